/*
 * Gives tests a scratch folder, whole-file reads and writes, and a way to spell out a file's bytes
 * by hand. A test can chain calls on Bytes, pass its s to writeAll with a path from TempDir::file,
 * and compare what readAll returns. The TempDir must outlast the use of its files.
 */
#pragma once

#include <qx_language/Types.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace QX_Language::Support {

// A folder of its own under the system's temporary folder, removed at the end of a test.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("qx_language_test_" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // The error_code form keeps a failed removal from throwing, since an exception leaving a
        // destructor ends the program.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A copy's destructor would remove the folder while the other object still used it.
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    std::string file(const std::string &name) const { return (path_ / name).string(); }
    const std::filesystem::path &path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::string readAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeAll(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Builds a byte string field by field, little-endian, for hand-made language files.
class Bytes {
public:
    Bytes &u8(std::uint8_t v) {
        s.push_back(static_cast<char>(v));
        return *this;
    }
    Bytes &i16(std::int16_t v) { return le(static_cast<std::uint16_t>(v), 2); }
    Bytes &i32(std::int32_t v) { return le(static_cast<std::uint32_t>(v), 4); }
    // The length goes first in two bytes, with no terminator after the text: "ab" becomes 02 00 61
    // 62.
    Bytes &text(const std::string &t) {
        le(t.size(), 2);
        s += t;
        return *this;
    }
    Bytes &raw(std::initializer_list<int> bytes) {
        for (int b : bytes)
            u8(static_cast<std::uint8_t>(b));
        return *this;
    }
    Bytes &named(std::int32_t id, const std::string &name, bool modified) {
        return i32(id).text(name).i16(modified ? -1 : 0);
    }

    std::string s;

private:
    // Lowest byte first: 0x0102 with n = 2 gives 02 01, and a modified flag of -1 gives FF FF.
    Bytes &le(std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i)
            u8(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
};

inline Translations translation(std::int32_t languageId, const std::string &language, std::int32_t objectId,
                                const std::string &object, const std::string &value) {
    return {{languageId, language, false}, {objectId, object, false}, false, value};
}

} // namespace QX_Language::Support
