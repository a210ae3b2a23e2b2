// The health of every account with a secret code in a password store: its strength and
// the problems found (weak, holds the account's or the site's name, reused, expired,
// expiring within 30 days, unchanged for over a year, in a breached-password list).
// Each secret code is deciphered only while its account is checked; what remains is a
// keyed hash under a key of this run, to find reuse, and no secret text.
#pragma once

#include "Strength.h"

#include <qx_kh/KH.h>

#include <cstdint>
#include <string>
#include <vector>

namespace KhHealth {

class BreachList;

enum class Problem : unsigned {
    Weak = 1u << 0,
    HoldsName = 1u << 1,
    Reused = 1u << 2,
    Expired = 1u << 3,
    Expiring = 1u << 4,
    Old = 1u << 5,
    Breached = 1u << 6,
};
inline constexpr Problem AllProblems[] = {Problem::Breached, Problem::Reused,   Problem::Expired, Problem::Weak,
                                          Problem::HoldsName, Problem::Expiring, Problem::Old};

// "weak", "holds-name", "reused", "expired", "expiring", "old", "breached".
std::string_view problemKey(Problem problem);

struct Finding {
    int32_t id = 0;
    QX_KH::Accounts kind = QX_KH::Accounts::WebSite;
    std::string accountName;
    std::string description;
    Strength strength;
    unsigned problems = 0;
    std::vector<int32_t> reusedWith;  // the other accounts with the same secret code
    double expiration = 0;            // 0: none
    double modified = 0;
    uint64_t breachCount = 0;

    bool has(Problem problem) const { return (problems & static_cast<unsigned>(problem)) != 0; }
    // Higher is worse: the sort key of the report.
    int severity() const;
};

struct HealthReport {
    std::vector<Finding> findings;  // worst first
    std::string breachError;        // why the breach check stopped, when it did

    size_t count(Problem problem) const;
};

inline constexpr double ExpiringDays = 30;
inline constexpr double OldDays = 365;

// now is the store's date of today (QX_KH::nowDate()); breaches may be null.
HealthReport checkHealth(QX_KH::KH& store, double now, BreachList* breaches = nullptr);

}  // namespace KhHealth
