#pragma once
// A file mapped read-only that survives being cut short under it.
//
// Reading a mapped page past a file's end raises SIGBUS, and another program may truncate a
// file while the game reads it (a cache cleaner, a user's shell). Every MappedFile is
// registered with one SIGBUS handler: a fault inside one of them gets a page of zeros mapped
// in place of what was cut, the read goes on (a cut sound plays on as silence), and the file
// counts as cut. A fault anywhere else goes to the handler that was there before (by default:
// the process ends, as without this).
//
// Mapping costs nothing in memory until read; MADV_DONTNEED (Release) gives read pages back.
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <memory>

namespace eng {

class MappedFile {
public:
    // The whole of `path` mapped read-only; null when it cannot be opened or mapped, is empty,
    // or too many files are mapped already.
    static std::shared_ptr<MappedFile> Open(const std::filesystem::path& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }
    // Whether a read has found the file shorter than it was when mapped.
    bool cut() const;
    // Drops the pages read so far from memory; the next read fetches them again.
    void Release() const;

    // How many faults the handler has mended since the process started (any file).
    static unsigned CutReads();

private:
    MappedFile(const unsigned char* data, std::size_t size, int slot)
        : data_(data), size_(size), slot_(slot) {}
    const unsigned char* data_;
    std::size_t size_;
    int slot_;
};

}  // namespace eng
