/*
 * Puts a thin layer between SQLite and its default VFS. The constructor fills two tables of
 * function pointers and registers them as the default, so databases opened afterwards come in
 * through Open, which pairs each file with a real one. From then on calls pass straight to the
 * real file, except that Write first asks Refuse whether the disk counts as full. The state is
 * global to the file because SQLite calls plain functions, which is why one instance may exist at
 * a time.
 */
#include "tests/support/FullDiskVfs.h"

#include <sqlite3.h>

#include <cstring>
#include <stdexcept>

namespace pelko::test {
namespace {

// Atomic, as is the counter, so that a test can switch it while a store writes on another thread.
std::atomic<bool> gFull{false};
std::atomic<int> gRefused{0};
// The VFS that was the default before. Being non-null also marks that an instance is alive.
sqlite3_vfs* gReal = nullptr;
// SQLite keeps the pointer it is given and does not copy the structure, so this has to outlive the
// registration.
sqlite3_vfs gVfs{};
sqlite3_io_methods gMethods{};

// Our file: the real one lives right behind it in the same allocation.
struct ShimFile {
    // Must stay the first member: SQLite knows the file only as a sqlite3_file pointer, and the
    // casts in Real and Open rely on both addresses being equal.
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* Real(sqlite3_file* f) {
    return reinterpret_cast<ShimFile*>(f)->real;
}

// Counts only while the disk is full, so the total is of refused writes, not of attempted ones.
bool Refuse() {
    if (!gFull.load()) return false;
    gRefused.fetch_add(1);
    return true;
}

// A real file whose open failed has no methods, and then there is nothing to close.
int Close(sqlite3_file* f) {
    sqlite3_file* r = Real(f);
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}
int Read(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
    return Real(f)->pMethods->xRead(Real(f), buf, n, off);
}
int Write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
    // Returns before the real file is touched, so a refused write leaves its contents as they
    // were.
    if (Refuse()) return SQLITE_FULL;
    return Real(f)->pMethods->xWrite(Real(f), buf, n, off);
}
// Not refused on a full disk, since cutting a file needs no new space. Reads, locks and syncs go
// on as well.
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
    return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    return Real(f)->pMethods->xFileSize(Real(f), size);
}
int Lock(sqlite3_file* f, int level) {
    return Real(f)->pMethods->xLock(Real(f), level);
}
int Unlock(sqlite3_file* f, int level) {
    return Real(f)->pMethods->xUnlock(Real(f), level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f) {
    return Real(f)->pMethods->xSectorSize(Real(f));
}
int DeviceCharacteristics(sqlite3_file* f) {
    return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) {
    Real(f)->pMethods->xShmBarrier(Real(f));
}
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
    return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
}
int Fetch(sqlite3_file* f, sqlite3_int64 off, int n, void** out) {
    return Real(f)->pMethods->xFetch(Real(f), off, n, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 off, void* p) {
    return Real(f)->pMethods->xUnfetch(Real(f), off, p);
}

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* shim = reinterpret_cast<ShimFile*>(f);
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    // Cleared so that pMethods reads as null below if the real open fails before setting it.
    std::memset(shim->real, 0, static_cast<size_t>(gReal->szOsFile));
    shim->base.pMethods = nullptr;
    // The real VFS gets itself as the first argument, not ours, because it may look up its own
    // data there.
    int rc = gReal->xOpen(gReal, name, shim->real, flags, outFlags);
    // SQLite calls xClose only when pMethods is set, so a failed open leaves it empty.
    if (shim->real->pMethods) shim->base.pMethods = &gMethods;
    return rc;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    return gReal->xDelete(gReal, name, syncDir);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
    return gReal->xAccess(gReal, name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return gReal->xFullPathname(gReal, name, n, out);
}
int Randomness(sqlite3_vfs*, int n, char* out) {
    return gReal->xRandomness(gReal, n, out);
}
int Sleep(sqlite3_vfs*, int us) {
    return gReal->xSleep(gReal, us);
}
int CurrentTime(sqlite3_vfs*, double* out) {
    return gReal->xCurrentTime(gReal, out);
}
int GetLastError(sqlite3_vfs*, int n, char* out) {
    return gReal->xGetLastError ? gReal->xGetLastError(gReal, n, out) : 0;
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return gReal->xCurrentTimeInt64(gReal, out);
}

}  // namespace

FullDiskVfs::FullDiskVfs() {
    // A second instance would find our own VFS as the default and take it for the real one, and
    // its calls would then forward to themselves without end.
    if (gReal) throw std::logic_error("one FullDiskVfs at a time");
    sqlite3_initialize();
    // Has to run before the registration at the end, while the default is still the real VFS.
    gReal = sqlite3_vfs_find(nullptr);
    gFull = false;
    gRefused = 0;
    gMethods = sqlite3_io_methods{};
    // Version 3 tells SQLite that the shared memory calls (from 2) and Fetch and Unfetch (from 3)
    // are there to use.
    gMethods.iVersion = 3;
    gMethods.xClose = Close;
    gMethods.xRead = Read;
    gMethods.xWrite = Write;
    gMethods.xTruncate = Truncate;
    gMethods.xSync = Sync;
    gMethods.xFileSize = FileSize;
    gMethods.xLock = Lock;
    gMethods.xUnlock = Unlock;
    gMethods.xCheckReservedLock = CheckReservedLock;
    gMethods.xFileControl = FileControl;
    gMethods.xSectorSize = SectorSize;
    gMethods.xDeviceCharacteristics = DeviceCharacteristics;
    gMethods.xShmMap = ShmMap;
    gMethods.xShmLock = ShmLock;
    gMethods.xShmBarrier = ShmBarrier;
    gMethods.xShmUnmap = ShmUnmap;
    gMethods.xFetch = Fetch;
    gMethods.xUnfetch = Unfetch;
    gVfs = sqlite3_vfs{};
    // Version 2 covers xCurrentTimeInt64. The system call members of version 3 stay unset and are
    // not announced.
    gVfs.iVersion = 2;
    // SQLite allocates this many bytes for each file: room for the shim and, right behind it, the
    // real file. With a shim of 16 bytes and a real file of 120 it would be 136.
    gVfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + gReal->szOsFile;
    gVfs.mxPathname = gReal->mxPathname;
    gVfs.zName = "pelko-full-disk";
    gVfs.xOpen = Open;
    gVfs.xDelete = Delete;
    gVfs.xAccess = Access;
    gVfs.xFullPathname = FullPathname;
    gVfs.xDlOpen = [](sqlite3_vfs*, const char* n) { return gReal->xDlOpen(gReal, n); };
    gVfs.xDlError = [](sqlite3_vfs*, int n, char* out) { gReal->xDlError(gReal, n, out); };
    gVfs.xDlSym = [](sqlite3_vfs*, void* h, const char* s) { return gReal->xDlSym(gReal, h, s); };
    gVfs.xDlClose = [](sqlite3_vfs*, void* h) { gReal->xDlClose(gReal, h); };
    gVfs.xRandomness = Randomness;
    gVfs.xSleep = Sleep;
    gVfs.xCurrentTime = CurrentTime;
    gVfs.xGetLastError = GetLastError;
    gVfs.xCurrentTimeInt64 = CurrentTimeInt64;
    // Last, once both tables are complete. The 1 makes it the default.
    sqlite3_vfs_register(&gVfs, 1);
}

// Databases opened through this disk must be closed first, because their calls still go through
// gReal, which becomes null here.
FullDiskVfs::~FullDiskVfs() {
    sqlite3_vfs_unregister(&gVfs);
    // The real VFS was registered all along. Registering it again only makes it the default once
    // more.
    sqlite3_vfs_register(gReal, 1);
    gReal = nullptr;
    gFull = false;
}

// Takes effect from the next write, also on files that are already open.
void FullDiskVfs::Full(bool full) {
    gFull = full;
}
bool FullDiskVfs::full() const {
    return gFull;
}
int FullDiskVfs::refusedWrites() const {
    return gRefused;
}

}  // namespace pelko::test
