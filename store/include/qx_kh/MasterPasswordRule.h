// The one rule for master passwords, shared by every program that sets or types one:
// white space at either end is removed (the Unicode white space that Qt's trimmed()
// removes, so that files made by earlier versions of the dialog still open), and what
// remains must be valid UTF-8 of 5 to 128 characters (code points, not bytes).
#pragma once

#include <cstddef>
#include <string_view>

namespace QX_KH {

inline constexpr size_t MasterPasswordMinimum = 5;
inline constexpr size_t MasterPasswordMaximum = 128;

enum class MasterPasswordVerdict {
    Acceptable,
    Empty,     // nothing but white space
    TooShort,  // fewer than MasterPasswordMinimum characters
    TooLong,   // more than MasterPasswordMaximum characters
    NotText,   // not valid UTF-8
};

struct MasterPasswordCheck {
    MasterPasswordVerdict verdict = MasterPasswordVerdict::Empty;
    // The trimmed text, a view into the typed one (no copy of the secret is made);
    // empty unless the verdict is Acceptable.
    std::string_view password;
};

// Whether the typed text can be a master password, and the password it stands for.
MasterPasswordCheck checkMasterPassword(std::string_view typed);

// The typed text without its white space at either end, for opening a file: no length
// applies there. The text as it is when it is not UTF-8.
std::string_view trimMasterPassword(std::string_view typed);

}  // namespace QX_KH
