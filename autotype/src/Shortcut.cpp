/*
 * Turns a written shortcut such as "Ctrl+Alt+A" into modifier bits and an X key name, or into
 * nothing when some part is not understood. parseShortcut() cuts the text at the plus signs, then
 * looks up the last part as a key and the parts before it as modifiers. Letter case does not
 * matter in either lookup, and blanks are not trimmed, so "Ctrl + A" is refused.
 */
#include <kh_autotype/Shortcut.h>

#include <array>
#include <utility>
#include <vector>

namespace KhAutoType {

namespace {

// ASCII only and independent of the locale; the bytes of other characters pass unchanged.
std::string lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::optional<unsigned> modifierNamed(std::string_view name)
{
    const std::string l = lower(name);
    if (l == "ctrl" || l == "control")
        return ControlModifier;
    if (l == "alt")
        return AltModifier;
    if (l == "shift")
        return ShiftModifier;
    if (l == "meta" || l == "super" || l == "win")
        return SuperModifier;
    return std::nullopt;
}

// Qt's names where they differ from X's, and the keys a shortcut may sensibly use.
const std::array<std::pair<std::string_view, std::string_view>, 19> KeyNames = {{
    {"space", "space"},   {"tab", "Tab"},       {"esc", "Escape"},      {"escape", "Escape"},
    {"backspace", "BackSpace"}, {"return", "Return"}, {"enter", "KP_Enter"}, {"ins", "Insert"},
    {"insert", "Insert"}, {"del", "Delete"},    {"delete", "Delete"},   {"home", "Home"},
    {"end", "End"},       {"pgup", "Prior"},    {"pgdown", "Next"},     {"left", "Left"},
    {"right", "Right"},   {"up", "Up"},         {"down", "Down"},
}};

const std::array<std::pair<char, std::string_view>, 12> Punctuation = {{
    {',', "comma"}, {'.', "period"}, {'/', "slash"}, {';', "semicolon"}, {'\'', "apostrophe"},
    {'[', "bracketleft"}, {']', "bracketright"}, {'\\', "backslash"}, {'-', "minus"},
    {'=', "equal"}, {'`', "grave"}, {'+', "plus"},
}};

std::optional<std::string> keyNamed(std::string_view name)
{
    if (name.size() == 1) {
        const char c = name[0];
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            return std::string(1, c);
        if (c >= 'A' && c <= 'Z')
            return std::string(1, static_cast<char>(c - 'A' + 'a'));
        // Case-free characters get X's name for the unshifted symbol key, as in ',' to "comma"; a
        // character outside the table is refused.
        for (const auto& [character, x] : Punctuation)
            if (character == c)
                return std::string(x);
        return std::nullopt;
    }
    const std::string l = lower(name);
    for (const auto& [qt, x] : KeyNames)
        if (qt == l)
            return std::string(x);
    // A lone "f" was settled above as a letter, so l[1] exists here, and two digits keep number at
    // 99 or less. "f12" gives 1, then 12; "f05" fails on its leading zero. For an empty name l[0]
    // is the terminating null, so it falls through to the refusal.
    if (l.size() <= 3 && l[0] == 'f') {
        int number = 0;
        for (size_t i = 1; i < l.size(); ++i) {
            if (l[i] < '0' || l[i] > '9')
                return std::nullopt;
            number = number * 10 + (l[i] - '0');
        }
        // Appended rather than "F" + to_string(): GCC 12 at -O3 warns falsely on the latter.
        if (number >= 1 && number <= 35 && l[1] != '0')
            return std::string("F").append(std::to_string(number));
    }
    return std::nullopt;
}

}  // namespace

std::optional<ShortcutKeys> parseShortcut(std::string_view text)
{
    if (text.size() > 64)
        return std::nullopt;
    std::vector<std::string_view> parts;
    // "Ctrl++" ends in the plus key.
    const bool plusKey = text.size() >= 2 && text.ends_with("++");
    // Both plus signs are cut off, the separator and the key: "Ctrl++" leaves "Ctrl", and the key
    // is added back after the loop.
    const std::string_view head = plusKey ? text.substr(0, text.size() - 2) : text;
    size_t start = 0;
    // The <= lets an empty last piece through: "Ctrl+" gives "Ctrl" and "", and an empty text
    // gives one empty part. So parts.back() below exists for any input.
    while (start <= head.size()) {
        const size_t plus = head.find('+', start);
        const size_t end = plus == std::string_view::npos ? head.size() : plus;
        parts.push_back(head.substr(start, end - start));
        start = end + 1;
    }
    if (plusKey)
        parts.push_back("+");

    ShortcutKeys keys;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::optional<unsigned> modifier = modifierNamed(parts[i]);
        // A repeated modifier is refused, also under its other name, as in "Ctrl+Control+A".
        if (!modifier || (keys.modifiers & *modifier))
            return std::nullopt;
        keys.modifiers |= *modifier;
    }
    if ((keys.modifiers & (ControlModifier | AltModifier | SuperModifier)) == 0)
        return std::nullopt;
    const std::optional<std::string> key = keyNamed(parts.back());
    if (!key)
        return std::nullopt;
    keys.keyName = *key;
    return keys;
}

}  // namespace KhAutoType
