// The stable identifiers of accounts and the deletions a file remembers: what pairs
// the accounts of two copies of one file across a merge.
#pragma once

#include <qx_kh/KH.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QX_KH::detail {

using Uid = std::array<uint8_t, 16>;
// Drawn anew for an account whenever its texts are enciphered (docs/FORMAT.md).
using Nonce = std::array<uint8_t, 16>;

struct Deletion {
    Uid uid{};
    double when = 0;
};

// Deletions older than this many days are forgotten, and no more than the newest
// MaxDeletions are kept: a copy that stayed away longer than that may bring an
// account back, which a merge then shows as restored.
inline constexpr double DeletionDays = 400;
inline constexpr size_t MaxDeletions = 10000;

// The date, or now when it is later than now by more than ClockSkewDays (KH.h).
inline double clampedDate(double date, double now)
{
    return date > now + ClockSkewDays ? now : date;
}

// Fresh identifiers from the system's generator, in one draw.
std::vector<Uid> freshUids(size_t count);
Uid freshUid();
std::vector<Nonce> freshNonces(size_t count);
Nonce freshNonce();

// 32 lower-case hex digits.
std::string uidText(const Uid& uid);
// The identifier written as 32 hex digits (either case); none for anything else.
std::optional<Uid> parseUid(std::string_view text);

// Each identifier once with its latest time, the newest first, without those older
// than DeletionDays before now and beyond MaxDeletions.
void boundDeletions(std::vector<Deletion>& deletions, double now);

// One deletion more (or a later time for one already there), bounded in count; cheaper
// than boundDeletions for one at a time.
void addDeletion(std::vector<Deletion>& deletions, const Deletion& deletion);

std::vector<AccountDeletion> deletionTexts(const std::vector<Deletion>& deletions);

}  // namespace QX_KH::detail
