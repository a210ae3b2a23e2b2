/*
 * Cuts a stream of CSV text into records of field values, with their quoting removed, and checks
 * that each field is UTF-8. next builds one record per call from bytes that peek and get take out
 * of a buffer, refilled when it is used up. The position in the buffer and the line number carry
 * over from call to call, so records come in file order. On malformed, over-long or wrongly
 * encoded text next returns Error, with the message and line kept by fail; the row may then hold
 * the fields read before the fault.
 */
#include <kh_import/CsvStream.h>

#include <algorithm>

namespace KhImport {

namespace {

constexpr size_t BufferBytes = 64 * 1024;

}  // namespace

bool isUtf8(std::string_view text)
{
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t length = 0;
        // The lead byte sets the range of the second byte: after E0 it starts at A0 to refuse
        // overlong forms, after ED it ends at 9F to refuse surrogates, after F0 it starts at 90
        // for overlong forms again, and after F4 it ends at 8F, as nothing lies beyond U+10FFFF.
        // Later bytes take 80 to BF.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (i + length > n)
            return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
                return false;
        }
        i += length;
    }
    return true;
}

CsvStream::CsvStream(std::istream& input) : input_(input), buffer_(BufferBytes) {}

CsvStream::~CsvStream()
{
    std::fill(buffer_.begin(), buffer_.end(), '\0');
}

int CsvStream::peek()
{
    if (position_ == filled_) {
        input_.read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        filled_ = static_cast<size_t>(input_.gcount());
        position_ = 0;
        if (filled_ == 0)
            return -1;
    }
    // The cast keeps byte values at 0 to 255, so that the byte FF is not taken for the -1 that
    // means the end.
    return static_cast<unsigned char>(buffer_[position_]);
}

int CsvStream::get()
{
    const int c = peek();
    if (c >= 0)
        ++position_;
    return c;
}

CsvStream::Result CsvStream::fail(std::string message, size_t line)
{
    error_ = std::move(message);
    errorLine_ = line;
    return Result::Error;
}

CsvStream::Result CsvStream::tooLong(size_t line)
{
    return fail("the record is longer than " + std::to_string(maximumRecordBytes_ >> 20) + " MiB", line);
}

CsvStream::Result CsvStream::next(Row& row, size_t& line)
{
    if (!started_) {
        started_ = true;
        // A byte order mark is skipped; anything else that starts with its first byte
        // is read as text (and refused below, as it is not UTF-8).
        if (peek() == 0xEF) {
            const char* at = buffer_.data() + position_;
            if (filled_ - position_ >= 3 && at[1] == '\xBB' && at[2] == '\xBF')
                position_ += 3;
        }
    }
    row.clear();
    if (peek() < 0)
        return Result::End;
    // A quoted field may span lines, so the record is reported under the line it starts on while
    // line_ moves ahead.
    line = line_;
    size_t recordBytes = 0;
    for (;;) {
        std::string field;
        if (peek() == '"') {
            get();
            for (;;) {
                const int c = get();
                if (c < 0)
                    return fail("malformed CSV: a quoted field is never closed", line);
                if (c == '"') {
                    if (peek() == '"') {
                        get();
                        field += '"';
                        continue;
                    }
                    break;
                }
                if (c == '\n')
                    ++line_;
                field += static_cast<char>(c);
                if (++recordBytes > maximumRecordBytes_)
                    return tooLong(line);
            }
            const int after = peek();
            if (after >= 0 && after != ',' && after != '\r' && after != '\n')
                return fail("malformed CSV: text follows a closing quote", line_);
        } else {
            for (int c = peek(); c >= 0 && c != ',' && c != '\r' && c != '\n'; c = peek()) {
                if (c == '"')
                    return fail("malformed CSV: a quote stands inside a field that does not start with one", line_);
                field += static_cast<char>(get());
                if (++recordBytes > maximumRecordBytes_)
                    return tooLong(line);
            }
        }
        if (!isUtf8(field))
            return fail("the text is not UTF-8", line_);
        row.push_back(std::move(field));
        // After a comma another field follows even if it is empty, so "a," gives two fields.
        if (peek() == ',') {
            get();
            continue;
        }
        break;
    }
    // A record may end in CR LF, in LF, or at the end of the file, with or without a CR before it.
    if (peek() == '\r')
        get();
    if (peek() == '\n') {
        get();
        ++line_;
    } else if (peek() >= 0) {
        return fail("malformed CSV: a lone carriage return ends no line", line_);
    }
    return Result::Record;
}

}  // namespace KhImport
