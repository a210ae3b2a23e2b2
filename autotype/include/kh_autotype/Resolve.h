// A parsed sequence made concrete for one account: its fields replaced by the account's
// values, ready to type. Control characters in the values become keys (a line break
// Enter, a tab Tab) or are dropped, so that a note cannot type a key combination.
#pragma once

#include <kh_autotype/Sequence.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace KhAutoType {

// The values of one account, as the caller reads them from the store. Wiped when it goes.
struct AccountValues {
    std::string userName;
    std::string password;
    std::string url;    // the kind's link
    std::string notes;
    std::string title;  // the description
    // The current two-factor code, worked out by the caller for the time of typing;
    // absent when the account has no two-factor secret.
    std::optional<std::string> totp;

    AccountValues() = default;
    AccountValues(const AccountValues&) = default;
    AccountValues(AccountValues&&) noexcept = default;
    AccountValues& operator=(const AccountValues&) = default;
    AccountValues& operator=(AccountValues&&) noexcept = default;
    ~AccountValues();
};

using Step = std::variant<TypeText, PressKey, Pause, SetKeyDelay>;

enum class ResolveReason {
    None,
    NoTwoFactor,  // {TOTP} in the sequence, and the account has no two-factor secret
    NotUtf8,      // a value is not valid UTF-8
};

struct ResolveError {
    ResolveReason reason = ResolveReason::None;
    Field field = Field::UserName;  // the field at fault
    bool operator==(const ResolveError&) const = default;
};

struct ResolvedSequence {
    std::vector<Step> steps;  // empty on error
    ResolveError error;

    bool ok() const { return error.reason == ResolveReason::None; }
};

[[nodiscard]] ResolvedSequence resolveSequence(const std::vector<Action>& actions, const AccountValues& values);

}  // namespace KhAutoType
