// A local copy of a breached-password list: lines "SHA1HEX:COUNT" sorted by hash,
// possibly many gigabytes. Looked up by binary search over the file, a few small reads
// per secret code; the file is never loaded and the secret code never leaves the process.
#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace KhHealth {

class BreachList {
public:
    // False, with the reason in error(), when the file cannot be read or its first or
    // last line is not of the form.
    bool open(const std::string& path);

    // How often the secret code appears in the list (0: not found); nothing when a line
    // met on the way is not of the form or out of order (the reason in error()).
    std::optional<uint64_t> count(std::string_view secretCode);
    // The same for a hash given as 40 upper-case hex digits.
    std::optional<uint64_t> countHash(const std::string& sha1Hex);

    const std::string& error() const { return error_; }

    // Upper-case hex SHA-1 of the text.
    static std::string sha1Hex(std::string_view text);

private:
    struct Line {
        std::string hash;
        uint64_t count = 0;
        uint64_t end = 0;  // offset after the line's end
    };
    // The line that starts at offset; false (and error_) when it is not of the form.
    bool readLine(uint64_t start, Line& line);
    // The start of the first line at or after offset; size_ when there is none.
    bool nextLineStart(uint64_t offset, uint64_t& start);
    bool refuse(uint64_t start, const std::string& why);

    std::ifstream file_;
    uint64_t size_ = 0;
    std::string error_;
};

}  // namespace KhHealth
