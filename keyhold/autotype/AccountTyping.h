#pragma once

#include <kh_autotype/Resolve.h>
#include <kh_autotype/Sequence.h>
#include <kh_autotype/WindowMatch.h>

#include <cstdint>
#include <string>
#include <vector>

namespace QX_KH {
class KH;
struct Account;
} // namespace QX_KH

// What auto-type needs of the open file: the keys that a window's title is matched
// against, and one account's sequence made ready to type.
namespace Keyhold::AccountTyping {

// Every account of the file as a candidate of matchWindow: its ID, its description, its
// kind's site name and its kind's link; beside it what the chooser shows of it.
struct Accounts {
    std::vector<KhAutoType::Candidate> candidates;
    std::vector<int> kinds;                // of each candidate
    std::vector<std::string> accountNames; // of each candidate
};
[[nodiscard]] Accounts collect(QX_KH::KH &store);

enum class Trouble {
    None,
    BadSequence,         // the stored sequence does not parse (another program wrote it)
    NoTwoFactor,         // {TOTP}, and the account has no two-factor secret
    TwoFactorUnreadable, // {TOTP}, and the account's two-factor secret does not read
    NotText,             // a value is not valid UTF-8
};

struct Prepared {
    Trouble trouble = Trouble::None;
    KhAutoType::ParseError parseError; // of a BadSequence
    std::vector<KhAutoType::Step> steps;
};

// The account's own sequence (the default when it has none) filled with its values; the
// two-factor code is worked out for unixTime, and only when the sequence types it.
[[nodiscard]] Prepared prepare(const QX_KH::Account &account, int64_t unixTime);

} // namespace Keyhold::AccountTyping
