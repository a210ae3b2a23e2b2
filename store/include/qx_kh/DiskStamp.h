// What tells one version of a file on disk from the next: its size, its modification
// time to the nanosecond and its inode. Taken when a file is read and compared just
// before it is written, it tells whether another program or a synchronisation service
// changed the file meanwhile. A rename over the file (how saves and sync services
// write) always changes the inode; a change in place changes the time, or the size.
#pragma once

#include <cstdint>
#include <string>

namespace QX_KH {

struct DiskStamp {
    bool exists = false;
    uint64_t size = 0;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;
    uint64_t device = 0;
    uint64_t inode = 0;

    // The stamp of the file at path (through links); exists is false when there is none.
    static DiskStamp of(const std::string& path);

    bool operator==(const DiskStamp&) const = default;
};

}  // namespace QX_KH
