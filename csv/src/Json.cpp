/*
 * Reads the small part of JSON that the extras need, an array of flat objects whose values are
 * texts or true and false, and writes texts as JSON strings. The reader goes through the text once
 * with a single position and no backtracking. Each step answers false on failure, and the callers
 * hand that straight up to parseObjectArray, which passes on the message. Numbers, null and nested
 * values are refused.
 */
#include "Json.h"

#include <cstdint>
#include <cstdio>

namespace KhCsv::detail {

namespace {

// Holds only a view, so the text must outlive the reader. One object serves for one parse, as
// position and error are never reset.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool objectArray(std::vector<JsonObject>& objects)
    {
        if (!expect('['))
            return false;
        if (take(']'))
            return atEnd();
        for (;;) {
            JsonObject object;
            if (!readObject(object))
                return false;
            objects.push_back(std::move(object));
            // The closing bracket is looked for only after an object. A comma must thus be
            // followed by another object, and "[{},]" is refused.
            if (take(']'))
                return atEnd();
            if (!expect(','))
                return false;
        }
    }

    const std::string& error() const { return error_; }

private:
    bool readObject(JsonObject& object)
    {
        if (!expect('{'))
            return false;
        if (take('}'))
            return true;
        for (;;) {
            std::string key;
            skipSpace();
            if (!readString(key) || !expect(':'))
                return false;
            for (const auto& member : object) {
                if (member.first == key)
                    return fail("the member \"" + key + "\" appears twice");
            }
            // peek and word don't skip blanks themselves, unlike take and expect.
            skipSpace();
            JsonValue value;
            if (peek() == '"') {
                std::string text;
                if (!readString(text))
                    return false;
                value = std::move(text);
            } else if (word("true")) {
                value = true;
            } else if (word("false")) {
                value = false;
            } else {
                return fail("a value is neither a text nor true or false");
            }
            object.emplace_back(std::move(key), std::move(value));
            if (take('}'))
                return true;
            if (!expect(','))
                return false;
        }
    }

    // Appends the text to out with its escapes resolved, and leaves the position after the closing
    // quote.
    bool readString(std::string& out)
    {
        if (peek() != '"')
            return fail("a text in double quotes is expected");
        ++at_;
        for (;;) {
            if (at_ >= text_.size())
                return fail("a text is never closed");
            const char c = text_[at_++];
            if (c == '"')
                return true;
            // The cast matters where char is signed: without it the bytes of UTF-8 characters
            // would be negative and be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20)
                return fail("a control character stands unescaped in a text");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size())
                return fail("a text is never closed");
            const char escaped = text_[at_++];
            switch (escaped) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u':
                if (!readCodePoint(out))
                    return false;
                break;
            default: return fail("an unknown escape in a text");
            }
        }
    }

    // Reads exactly four digits, in either letter case. The length is checked beforehand, so the
    // loop needs no end test.
    bool readHex(uint32_t& value)
    {
        if (at_ + 4 > text_.size())
            return fail("a \\u escape is cut short");
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= static_cast<uint32_t>(c - 'A' + 10);
            else
                return fail("a \\u escape holds a character that is no hexadecimal digit");
        }
        return true;
    }

    bool readCodePoint(std::string& out)
    {
        uint32_t code = 0;
        if (!readHex(code))
            return false;
        if (code >= 0xDC00 && code <= 0xDFFF)
            return fail("a \\u escape is half of a character");
        if (code >= 0xD800 && code <= 0xDBFF) {
            uint32_t low = 0;
            if (at_ + 2 > text_.size() || text_[at_] != '\\' || text_[at_ + 1] != 'u')
                return fail("a \\u escape is half of a character");
            at_ += 2;
            if (!readHex(low))
                return false;
            if (low < 0xDC00 || low > 0xDFFF)
                return fail("a \\u escape is half of a character");
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        // The lead byte tells the length and each further byte carries 6 bits: 0xE9 becomes C3 A9.
        // Halves were refused or joined above, so none reaches the three-byte form.
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | code >> 6);
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | code >> 12);
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | code >> 18);
            out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
        return true;
    }

    void skipSpace()
    {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }
    // The byte is returned as 0 to 255, so that -1 for the end can't be confused with a byte 0xFF.
    int peek() const { return at_ < text_.size() ? static_cast<unsigned char>(text_[at_]) : -1; }
    // Skips blanks even when it then answers false; the character itself is consumed only on a
    // match.
    bool take(char c)
    {
        skipSpace();
        if (peek() != static_cast<unsigned char>(c))
            return false;
        ++at_;
        return true;
    }
    bool expect(char c)
    {
        return take(c) || fail(std::string("'") + c + "' is expected");
    }
    bool word(std::string_view w)
    {
        // Near the end substr gives a shorter piece, which simply doesn't match. It would throw
        // for a position past the end, so the other methods must never move at_ beyond the size.
        if (text_.substr(at_, w.size()) != w)
            return false;
        at_ += w.size();
        return true;
    }
    bool atEnd()
    {
        skipSpace();
        return at_ == text_.size() || fail("text follows the closing ']'");
    }
    bool fail(std::string message)
    {
        // The first message is kept, as it is the one closest to the cause. The constant false
        // lets callers write "return fail(...)".
        if (error_.empty())
            error_ = std::move(message);
        return false;
    }

    std::string_view text_;
    size_t at_ = 0;
    std::string error_;
};

}  // namespace

bool parseObjectArray(std::string_view text, std::vector<JsonObject>& objects, std::string& error)
{
    // On a false result objects may still hold the objects completed before the error, and the
    // caller has to deal with them.
    objects.clear();
    Reader reader(text);
    if (reader.objectArray(objects))
        return true;
    error = reader.error();
    return false;
}

// The counterpart of readString: what is escaped here is resolved there, and all other bytes,
// UTF-8 included, pass unchanged.
void appendJsonString(std::string& out, std::string_view text)
{
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

}  // namespace KhCsv::detail
