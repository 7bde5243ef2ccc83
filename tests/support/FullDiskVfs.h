#pragma once
// A disk that can be filled and emptied at will: an SQLite VFS over the default one whose writes
// fail with SQLITE_FULL while `Full(true)` holds. Installed as the default VFS for its lifetime,
// so a store opened meanwhile goes through it.
//
//   FullDiskVfs disk;
//   PrefsStore store(file);
//   disk.Full(true);   // every write now fails as on a full disk
#include <atomic>

struct sqlite3_vfs;

namespace pelko::test {

class FullDiskVfs {
public:
    FullDiskVfs();
    ~FullDiskVfs();
    FullDiskVfs(const FullDiskVfs&) = delete;
    FullDiskVfs& operator=(const FullDiskVfs&) = delete;

    void Full(bool full);
    bool full() const;
    // Writes refused since the disk was made.
    int refusedWrites() const;
};

}  // namespace pelko::test
