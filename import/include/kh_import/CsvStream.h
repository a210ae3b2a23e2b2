// Comma-separated records read from a stream one at a time, so that a file of any
// size is read in bounded memory. Takes what Csv::parse takes (quoted or bare fields,
// CR LF or LF, a UTF-8 byte order mark) and refuses text that is not UTF-8.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace KhImport {

class CsvStream {
public:
    using Row = std::vector<std::string>;

    // A record longer than this is refused: no account of a foreign export holds that much.
    static constexpr size_t MaximumRecordBytes = 1 << 20;
    // Keyhold's own records carry attachments: up to 8 MiB of extras in Base64 and JSON.
    static constexpr size_t MaximumOwnRecordBytes = 32 << 20;

    enum class Result { Record, End, Error };

    explicit CsvStream(std::istream& input);
    // Wipes the buffer: it held the file's text, secret codes included.
    ~CsvStream();
    CsvStream(const CsvStream&) = delete;
    CsvStream& operator=(const CsvStream&) = delete;

    // The next record and the 1-based line on which it starts. On Error, error()
    // says what is wrong and errorLine() where.
    Result next(Row& row, size_t& line);
    // The bound of the records that follow (MaximumRecordBytes until then).
    void setMaximumRecordBytes(size_t bytes) { maximumRecordBytes_ = bytes; }

    const std::string& error() const { return error_; }
    size_t errorLine() const { return errorLine_; }

private:
    int peek();
    int get();
    Result fail(std::string message, size_t line);
    Result tooLong(size_t line);

    std::istream& input_;
    std::vector<char> buffer_;
    size_t position_ = 0;
    size_t filled_ = 0;
    size_t line_ = 1;
    size_t maximumRecordBytes_ = MaximumRecordBytes;
    bool started_ = false;
    std::string error_;
    size_t errorLine_ = 0;
};

// True when text is well-formed UTF-8 (no overlong forms, no surrogates).
bool isUtf8(std::string_view text);

}  // namespace KhImport
