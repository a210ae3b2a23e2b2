#include "FileOps.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QX_KH::detail {

namespace {

std::string folderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// A large file read whole touches every page of its buffer once: on huge pages that is a
// few hundred page faults instead of tens of thousands. Only a hint; the kernel may say no.
void adviseHugePages(char* buffer, size_t length)
{
#if defined(MADV_HUGEPAGE)
    constexpr uintptr_t Huge = 2u << 20;
    const auto begin = (reinterpret_cast<uintptr_t>(buffer) + Huge - 1) & ~(Huge - 1);
    const auto end = (reinterpret_cast<uintptr_t>(buffer) + length) & ~(Huge - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)buffer;
    (void)length;
#endif
}

// The file a path finally names, following symbolic links (also one whose target does
// not exist yet), so that a save writes the target and the link stays a link.
std::string resolveLinks(const std::string& path)
{
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info{};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        std::string target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<size_t>(length) >= target.size())
            return current;
        target.resize(static_cast<size_t>(length));
        current = target.starts_with('/') ? target : folderOf(current) + "/" + target;
    }
    return current;
}

}  // namespace

void FileContent::reserveFor(size_t bytes)
{
    size = 0;
    if (data && capacity >= bytes && capacity / 2 <= bytes + (1u << 20))
        return;
    data.reset();
    // A little room to grow, so that a file that gains accounts is not given new
    // memory at every save.
    capacity = bytes + bytes / 8 + 1;
    data = std::make_unique_for_overwrite<char[]>(capacity);
    adviseHugePages(data.get(), capacity);
}

void FileContent::assign(std::string_view bytes)
{
    reserveFor(bytes.size());
    std::copy(bytes.begin(), bytes.end(), data.get());
    size = bytes.size();
}

bool FileOps::readAll(const std::string& path, FileContent& content)
{
    // Without O_NONBLOCK, opening a FIFO would wait for a writer forever; anything but
    // a regular file is refused below anyway.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info{};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok) {
        const auto expected = static_cast<size_t>(info.st_size);
        content.reserveFor(expected);
        size_t done = 0;
        // A file that shrinks meanwhile is read as far as it goes; one that grows, as
        // far as it went.
        while (done < expected) {
            const ssize_t n = ::read(fd, content.data.get() + done, expected - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                ok = false;
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        content.size = done;
    }
    ::close(fd);
    return ok;
}

bool FileOps::createTemp(const std::string& target, TempFile& temp)
{
    // A short name of fixed length, so that any name that loads can be saved.
    std::string pattern = folderOf(target) + "/.kh-XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    temp.handle = fd;
    temp.path = pattern;
    struct stat old{};
    if (::stat(target.c_str(), &old) == 0) {
        if (::fchmod(fd, old.st_mode & 07777) != 0)
            return false;
        // Only root may hand the file back to its owner; elsewhere it already is his.
        if (::geteuid() == 0 && ::fchown(fd, old.st_uid, old.st_gid) != 0)
            return false;
    } else if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
        return false;
    }
    return true;
}

bool FileOps::write(TempFile& temp, const char* data, size_t length)
{
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(temp.handle, data + done, length - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool FileOps::flush(TempFile& temp)
{
    return ::fsync(temp.handle) == 0;
}

bool FileOps::close(TempFile& temp)
{
    const int fd = temp.handle;
    temp.handle = -1;
    return ::close(fd) == 0;
}

bool FileOps::rename(const TempFile& temp, const std::string& target)
{
    if (::rename(temp.path.c_str(), target.c_str()) != 0)
        return false;
    // Make the new name itself durable; a folder that cannot be synced is no failure.
    const int dir = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void FileOps::discard(TempFile& temp)
{
    if (temp.handle >= 0)
        close(temp);
    if (!temp.path.empty())
        ::unlink(temp.path.c_str());
    temp.path.clear();
}

bool FileOps::remove(const std::string& path)
{
    return ::unlink(path.c_str()) == 0;
}

std::shared_ptr<FileOps> systemFileOps()
{
    static const auto ops = std::make_shared<FileOps>();
    return ops;
}

bool saveFile(FileOps& ops, const std::string& path, const std::string& bytes)
{
    if (path.empty())
        return false;
    const std::string target = resolveLinks(path);
    TempFile temp;
    if (!ops.createTemp(target, temp)) {
        ops.discard(temp);
        return false;
    }
    if (!ops.write(temp, bytes.data(), bytes.size()) || !ops.flush(temp) || !ops.close(temp) ||
        !ops.rename(temp, target)) {
        ops.discard(temp);
        return false;
    }
    return true;
}

}  // namespace QX_KH::detail
