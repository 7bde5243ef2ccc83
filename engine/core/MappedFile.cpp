/*
 * Maps whole files read-only and keeps reads going when a file shrinks underneath. Open claims a
 * slot in a fixed global table for each mapping, and the destructor frees it. One process-wide
 * SIGBUS handler searches that table for the faulting address, replaces the page with zeros and
 * marks the slot cut. Slot fields are atomics because a fault can arrive while another thread
 * claims or frees a slot.
 */
#include "engine/core/MappedFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>

namespace eng {
namespace {

// The handler reads this table with plain atomic loads: no lock, no allocation.
struct Slot {
    std::atomic<std::uintptr_t> start{0};
    std::atomic<std::size_t> size{0};
    std::atomic<bool> cut{false};
};
constexpr int kSlots = 512;
Slot g_slots[kSlots];
std::atomic<unsigned> g_cutReads{0};
std::uintptr_t g_pageSize = 4096;
struct sigaction g_previous {};

void OnBusError(int sig, siginfo_t* info, void* context) {
    const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (Slot& s : g_slots) {
        const std::uintptr_t start = s.start.load(std::memory_order_acquire);
        const std::size_t size = s.size.load(std::memory_order_acquire);
        // A slot that is claimed but not yet sized has size 0, so the range test rejects it.
        if (start == 0 || at < start || at >= start + size) continue;
        // Zeros where the file was cut; the faulting read is retried and finds them.
        void* page = reinterpret_cast<void*>(at & ~(g_pageSize - 1));
        // MAP_FIXED replaces just the page holding the address: with 4096-byte pages, a fault at
        // 0x5234 patches 0x5000 to 0x5fff and leaves the other pages mapped.
        if (::mmap(page, g_pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) ==
            MAP_FAILED)
            break;
        s.cut.store(true, std::memory_order_release);
        g_cutReads.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    // Not ours: whoever handled it before.
    if ((g_previous.sa_flags & SA_SIGINFO) && g_previous.sa_sigaction) {
        g_previous.sa_sigaction(sig, info, context);
        return;
    }
    if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(sig);
        return;
    }
    // The default action: the retried read faults again and ends the process.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(SIGBUS, &dfl, nullptr);
}

void InstallHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Set before sigaction, because the handler rounds addresses with it.
        g_pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        struct sigaction sa {};
        sa.sa_sigaction = &OnBusError;
        sa.sa_flags = SA_SIGINFO;
        sigemptyset(&sa.sa_mask);
        ::sigaction(SIGBUS, &sa, &g_previous);
    });
}

int TakeSlot(std::uintptr_t start, std::size_t size) {
    for (int i = 0; i < kSlots; ++i) {
        // Reset on every turn: a failed exchange overwrites it with the start found in the slot.
        std::uintptr_t free = 0;
        if (g_slots[i].start.compare_exchange_strong(free, start, std::memory_order_acq_rel)) {
            g_slots[i].cut.store(false, std::memory_order_relaxed);
            g_slots[i].size.store(size, std::memory_order_release);
            return i;
        }
    }
    return -1;
}

}  // namespace

std::shared_ptr<MappedFile> MappedFile::Open(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    // Empty files are refused here, as mmap rejects a zero length.
    const bool sized = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
    void* at =
        sized ? ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0)
              : MAP_FAILED;
    ::close(fd);
    if (at == MAP_FAILED) return nullptr;
    const auto size = static_cast<std::size_t>(st.st_size);
    InstallHandler();
    // The mapping outlives the closed descriptor but needs a slot before anyone reads it; with all
    // 512 taken it is undone.
    const int slot = TakeSlot(reinterpret_cast<std::uintptr_t>(at), size);
    if (slot < 0) {
        ::munmap(at, size);
        return nullptr;
    }
    return std::shared_ptr<MappedFile>(
        new MappedFile(static_cast<const unsigned char*>(at), size, slot));
}

MappedFile::~MappedFile() {
    Slot& s = g_slots[slot_];
    // Once start is zero another Open may claim the slot, so clearing size later could wipe the
    // newcomer's. Unmapping comes last: the kernel may reuse the addresses, and a fault there must
    // not match this slot.
    s.size.store(0, std::memory_order_release);
    s.start.store(0, std::memory_order_release);
    ::munmap(const_cast<unsigned char*>(data_), size_);
}

bool MappedFile::cut() const {
    return g_slots[slot_].cut.load(std::memory_order_acquire);
}

void MappedFile::Release() const {
    ::madvise(const_cast<unsigned char*>(data_), size_, MADV_DONTNEED);
}

unsigned MappedFile::CutReads() {
    return g_cutReads.load(std::memory_order_relaxed);
}

}  // namespace eng
