/*
 * Checks parseShortcut() against a table of texts, each with the keys it must give or nullopt
 * where it must be refused.
 */
#include <kh_autotype/Shortcut.h>

#include <gtest/gtest.h>

namespace {

using namespace KhAutoType;

struct Case {
    std::string_view text;
    std::optional<ShortcutKeys> keys;
};

class ShortcutText : public ::testing::TestWithParam<Case> {};

TEST_P(ShortcutText, Parses)
{
    const std::optional<ShortcutKeys> keys = parseShortcut(GetParam().text);
    EXPECT_EQ(keys.has_value(), GetParam().keys.has_value()) << GetParam().text;
    // The values are compared only when both exist; the line above has already reported a mismatch
    // between them.
    if (keys && GetParam().keys) {
        EXPECT_EQ(*keys, *GetParam().keys) << GetParam().text;
    }
}

// F0 and F36 lie just outside the accepted 1 to 35. "Ctrl+Alt" fails because its last part is
// looked up as a key, and "Ctrl+" because that part is empty.
const Case Cases[] = {
    {"Ctrl+Alt+A", ShortcutKeys{ControlModifier | AltModifier, "a"}},
    {"ctrl+alt+a", ShortcutKeys{ControlModifier | AltModifier, "a"}},
    {"Meta+Shift+F12", ShortcutKeys{SuperModifier | ShiftModifier, "F12"}},
    {"Ctrl+Alt+Space", ShortcutKeys{ControlModifier | AltModifier, "space"}},
    {"Ctrl+PgUp", ShortcutKeys{ControlModifier, "Prior"}},
    {"Alt+,", ShortcutKeys{AltModifier, "comma"}},
    {"Ctrl++", ShortcutKeys{ControlModifier, "plus"}},
    {"Ctrl+7", ShortcutKeys{ControlModifier, "7"}},
    {"A", std::nullopt},              // a bare key
    {"Shift+A", std::nullopt},        // Shift alone is typing, not a shortcut
    {"Ctrl+Ctrl+A", std::nullopt},
    {"Ctrl+Alt", std::nullopt},
    {"Ctrl+Hyper+A", std::nullopt},
    {"Ctrl+F0", std::nullopt},
    {"Ctrl+F36", std::nullopt},
    {"Ctrl+AB", std::nullopt},
    {"", std::nullopt},
    {"Ctrl+", std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Table, ShortcutText, ::testing::ValuesIn(Cases));

}  // namespace
