/*
 * Takes a file's size, modification time and, outside Windows, its device and inode into one
 * stamp; when the file cannot be queried, the stamp goes back as it was constructed.
 */
#include <qx_kh/DiskStamp.h>

#ifdef _WIN32
#include <filesystem>
#else
#include <sys/stat.h>
#endif

namespace QX_KH {

DiskStamp DiskStamp::of(const std::string& path)
{
    DiskStamp stamp;
#ifdef _WIN32
    // No inode here: the size and the time to the file system's resolution.
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error)
        return stamp;
    const auto time = std::filesystem::last_write_time(path, error);
    if (error)
        return stamp;
    const auto since = time.time_since_epoch();
    // Set only after both queries succeeded, so a file that vanishes between them leaves no
    // half-filled stamp.
    stamp.exists = true;
    stamp.size = size;
    stamp.modifiedSeconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    // What is left below the whole second: 5.25 s gives 5 above and 250000000 here.
    stamp.modifiedNanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() % 1000000000;
#else
    struct stat info {};
    // stat follows symbolic links, so the stamp describes the file a link leads to.
    if (::stat(path.c_str(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.size = static_cast<uint64_t>(info.st_size);
    stamp.modifiedSeconds = static_cast<int64_t>(info.st_mtim.tv_sec);
    stamp.modifiedNanoseconds = static_cast<int64_t>(info.st_mtim.tv_nsec);
    stamp.device = static_cast<uint64_t>(info.st_dev);
    stamp.inode = static_cast<uint64_t>(info.st_ino);
#endif
    return stamp;
}

}  // namespace QX_KH
