// The versions of one account in a merge, its current content first and then its earlier
// versions newest first; the newest version that two sides both hold (their common past);
// and the history a merged account keeps.
#pragma once

#include <qx_kh/KH.h>
#include <qx_kh/Records.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace KhMerge {

// A date as a merge weighs it: one later than now by more than the clock skew allowed
// counts as now (another computer's clock ran ahead), one that is not a number as the
// oldest. A now of 0 leaves dates as they are.
inline double counted(double date, double now)
{
    if (!std::isfinite(date))
        return 0;
    return now > 0 && date > now + QX_KH::ClockSkewDays ? now : date;
}

// True when a is the later of two versions: by their dates, and at the same date by their
// contents, so that every computer decides alike whichever copy it merges into which.
bool later(const QX_KH::Account& a, const QX_KH::Account& b, double now);

class Versions {
public:
    void add(const QX_KH::Account& account);
    size_t size() const { return versions_.size(); }
    const QX_KH::Account& operator[](size_t i) const { return *versions_[i].account; }
    uint64_t hash(size_t i) const { return versions_[i].hash; }

private:
    struct Version {
        const QX_KH::Account* account;
        uint64_t hash;
    };
    std::vector<Version> versions_;
};

// Positions of one content in two lists of versions.
struct Common {
    size_t mine = 0;
    size_t theirs = 0;
};

// The newest version both hold: the content that the two lists reach with the fewest
// versions after it, on either side together, then on the side with more. When two
// contents tie, the later one.
std::optional<Common> commonVersion(const Versions& mine, const Versions& theirs, double now);

// The earlier versions of an account whose content is now `current`: every version of the
// lists of another content, each content once (with its latest date), newest first, at most
// MaxVersions, their dates counted as above.
std::vector<QX_KH::Account> historyOf(const QX_KH::Account& current, const std::vector<const Versions*>& lists,
                                      double now);

}  // namespace KhMerge
