/*
 * Judges a typed master password by its length in Unicode characters, after white space at both
 * ends is taken off. One pass of trim decodes the UTF-8, finds the ends and counts;
 * checkMasterPassword turns that into a verdict, and trimMasterPassword hands out the text alone.
 * Text that is not UTF-8 is reported as such and not trimmed.
 */
#include <qx_kh/MasterPasswordRule.h>

#include <cstdint>

namespace QX_KH {

namespace {

// Decodes the code point at text[at]; false for a byte sequence that is not UTF-8
// (overlong forms, surrogates and values past U+10FFFF included).
bool decode(std::string_view text, size_t at, char32_t& point, size_t& length)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    char32_t lowest = 0;
    if (lead < 0x80) {
        point = lead;
        length = 1;
        return true;
    }
    // C0 and C1 could only begin overlong forms, so two-byte sequences start at C2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        point = lead & 0x1Fu;
        length = 2;
        lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        point = lead & 0x0Fu;
        length = 3;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        point = lead & 0x07u;
        length = 4;
        lowest = 0x10000;
    } else {
        return false;
    }
    // The length is checked before the following bytes are read, so a sequence cut off at the end
    // of the text is refused.
    if (text.size() - at < length)
        return false;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0u) != 0x80u)
            return false;
        // Each following byte adds six bits: E2 82 AC starts as 2, becomes 0x82 and then 0x20AC.
        point = (point << 6) | (byte(at + i) & 0x3Fu);
    }
    // The lead byte alone does not rule out every bad form: E0 80 80 falls below lowest, and ED A0
    // 80 gives the surrogate D800.
    return point >= lowest && point <= 0x10FFFF && (point < 0xD800 || point > 0xDFFF);
}

// Unicode's White_Space property: what QString::trimmed() removes.
bool isWhiteSpace(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// The text is a view into what was typed and must not outlive it. For invalid input it is the
// whole input, with characters left at 0.
struct Trimmed {
    bool valid = true;
    std::string_view text;
    size_t characters = 0;
};

Trimmed trim(std::string_view typed)
{
    Trimmed result;
    size_t first = typed.size();
    size_t end = 0;
    size_t characters = 0;
    size_t charactersAtEnd = 0;
    size_t charactersBeforeFirst = 0;
    for (size_t at = 0; at < typed.size();) {
        char32_t point = 0;
        size_t length = 0;
        if (!decode(typed, at, point, length)) {
            result.valid = false;
            result.text = typed;
            return result;
        }
        if (!isWhiteSpace(point)) {
            if (first == typed.size()) {
                first = at;
                charactersBeforeFirst = characters;
            }
            end = at + length;
            // Moved on at every character that is not white space, so the last one decides. White
            // space inside stays and counts: a space, "ab c" and a space give 5 - 1 = 4
            // characters.
            charactersAtEnd = characters + 1;
        }
        ++characters;
        at += length;
    }
    // With nothing but white space, first stays at the size and end at 0, and the result stays
    // empty.
    if (first < end) {
        result.text = typed.substr(first, end - first);
        result.characters = charactersAtEnd - charactersBeforeFirst;
    }
    return result;
}

}  // namespace

MasterPasswordCheck checkMasterPassword(std::string_view typed)
{
    // Validity has to be asked first: invalid text also has a count of 0 and would otherwise pass
    // for empty. Both limits are themselves acceptable lengths.
    const Trimmed trimmed = trim(typed);
    MasterPasswordCheck check;
    if (!trimmed.valid)
        check.verdict = MasterPasswordVerdict::NotText;
    else if (trimmed.characters == 0)
        check.verdict = MasterPasswordVerdict::Empty;
    else if (trimmed.characters < MasterPasswordMinimum)
        check.verdict = MasterPasswordVerdict::TooShort;
    else if (trimmed.characters > MasterPasswordMaximum)
        check.verdict = MasterPasswordVerdict::TooLong;
    else {
        check.verdict = MasterPasswordVerdict::Acceptable;
        check.password = trimmed.text;
    }
    return check;
}

std::string_view trimMasterPassword(std::string_view typed)
{
    return trim(typed).text;
}

}  // namespace QX_KH
