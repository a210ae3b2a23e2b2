// The file operations of the store behind one small seam, so that tests can make
// each step of a save fail. A save writes a short-named temporary file beside the target,
// flushes it to disk and renames it over the target.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace QX_KH::detail {

// A whole file read into memory that is not zeroed first (files run to 100 MB). The
// memory is kept for the next read of a file of about the same size: a save reads its
// file back, and fresh memory costs a page fault per page touched.
struct FileContent {
    std::unique_ptr<char[]> data;
    size_t size = 0;
    size_t capacity = 0;
    std::string_view view() const { return {data.get(), size}; }
    void assign(std::string_view bytes);
    // Room for size bytes, keeping the memory held when it fits and is not far too big.
    void reserveFor(size_t bytes);
};

struct TempFile {
    int handle = -1;
    std::string path;
};

class FileOps {
public:
    virtual ~FileOps() = default;

    virtual bool readAll(const std::string& path, FileContent& content);
    // A new file in target's folder, with target's permissions when it exists and
    // readable and writable by its owner only otherwise.
    virtual bool createTemp(const std::string& target, TempFile& temp);
    virtual bool write(TempFile& temp, const char* data, size_t length);
    virtual bool flush(TempFile& temp);
    virtual bool close(TempFile& temp);
    virtual bool rename(const TempFile& temp, const std::string& target);
    // Closes (when open) and deletes the temporary file; used after a failure.
    virtual void discard(TempFile& temp);
    virtual bool remove(const std::string& path);
};

std::shared_ptr<FileOps> systemFileOps();

// Replaces the content of the file at path by bytes, all or nothing; through a symbolic
// link, the file it leads to is replaced in its own folder.
bool saveFile(FileOps& ops, const std::string& target, const std::string& bytes);

}  // namespace QX_KH::detail
