// A global shortcut's text, in the form Qt's QKeySequence writes (PortableText):
// modifiers then one key joined by '+': "Ctrl+Alt+A", "Meta+Shift+F12", "Ctrl+Alt+Space".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace KhAutoType {

enum Modifier : unsigned {
    ShiftModifier = 1u << 0,
    ControlModifier = 1u << 1,
    AltModifier = 1u << 2,
    SuperModifier = 1u << 3,  // Qt's Meta
};

struct ShortcutKeys {
    unsigned modifiers = 0;
    std::string keyName;  // an X key name: "a", "F12", "space", "Prior"
    bool operator==(const ShortcutKeys&) const = default;
};

// Absent unless the text has at least one modifier among Ctrl, Alt and Meta (a global
// shortcut of a bare key or Shift+key would take that key from every program) and
// exactly one key. Names are case-insensitive; a letter key comes back in lower case.
[[nodiscard]] std::optional<ShortcutKeys> parseShortcut(std::string_view text);

}  // namespace KhAutoType
