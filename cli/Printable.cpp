/*
 * Walks a text byte by byte, copying what can be shown and writing control characters as escapes,
 * with one byte of look-ahead for those that take two bytes in UTF-8.
 */
#include "Printable.h"

#include <cstdio>

namespace KhCli {

std::string printable(std::string_view text, bool multiLine)
{
    std::string shown;
    shown.reserve(text.size());
    char escape[8];
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n' && multiLine) {
            shown += "\n    ";
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c == '\t' && multiLine) {
            shown += '\t';
        } else if (c == '\t') {
            shown += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            // An escape character, byte 0x1B, becomes the four visible characters \x1B.
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            shown += escape;
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // A C1 control character in UTF-8.
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned char>(text[++i]));
            shown += escape;
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

}  // namespace KhCli
