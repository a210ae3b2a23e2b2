/*
 * Draws random identifiers and nonces, converts identifiers to and from hex, and keeps a list of
 * deletions within bounds. The lists belong to the callers; nothing is held between calls.
 * boundDeletions does the full cleaning, while addDeletion changes one entry and falls back on it
 * only when the list has grown past MaxDeletions.
 */
#include "Identifiers.h"

#include <botan/system_rng.h>

#include <algorithm>
#include <cmath>

namespace QX_KH::detail {

std::vector<Uid> freshUids(size_t count)
{
    std::vector<Uid> uids(count);
    // front() needs an element, hence the check. The arrays lie one after another, so a single
    // draw fills them all.
    if (count != 0)
        Botan::System_RNG().randomize(uids.front().data(), count * sizeof(Uid));
    return uids;
}

Uid freshUid()
{
    return freshUids(1).front();
}

std::vector<Nonce> freshNonces(size_t count)
{
    std::vector<Nonce> nonces(count);
    if (count != 0)
        Botan::System_RNG().randomize(nonces.front().data(), count * sizeof(Nonce));
    return nonces;
}

Nonce freshNonce()
{
    Nonce nonce;
    Botan::System_RNG().randomize(nonce.data(), nonce.size());
    return nonce;
}

std::string uidText(const Uid& uid)
{
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * uid.size());
    for (const uint8_t byte : uid) {
        text.push_back(Digits[byte >> 4]);
        text.push_back(Digits[byte & 0x0f]);
    }
    return text;
}

std::optional<Uid> parseUid(std::string_view text)
{
    Uid uid{};
    // Checked first, so that the loop below can index both digits of each byte.
    if (text.size() != 2 * uid.size())
        return std::nullopt;
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < uid.size(); ++i) {
        const int high = digit(text[2 * i]);
        const int low = digit(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // The high digit comes first, as uidText writes it: "a7" gives 10 << 4 | 7 = 167.
        uid[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return uid;
}

void boundDeletions(std::vector<Deletion>& deletions, double now)
{
    // A time that is no number says nothing about when; it goes rather than sort wrong.
    std::erase_if(deletions, [&](const Deletion& d) { return !std::isfinite(d.when) || d.when < now - DeletionDays; });
    // A deletion dated ahead of every clock would never be forgotten and would sort before
    // every real one: beyond a few minutes of skew it counts as made now.
    for (auto& deletion : deletions)
        deletion.when = clampedDate(deletion.when, now);
    // Groups equal identifiers with the latest time first, because unique drops only neighbours
    // and keeps the first: of times 100 and 105 for one identifier, 105 stays.
    std::sort(deletions.begin(), deletions.end(), [](const Deletion& a, const Deletion& b) {
        return a.uid != b.uid ? a.uid < b.uid : a.when > b.when;
    });
    deletions.erase(std::unique(deletions.begin(), deletions.end(),
                                [](const Deletion& a, const Deletion& b) { return a.uid == b.uid; }),
                    deletions.end());
    // Being stable, this leaves equal times in identifier order, so the result does not depend on
    // the order the entries came in.
    std::stable_sort(deletions.begin(), deletions.end(),
                     [](const Deletion& a, const Deletion& b) { return a.when > b.when; });
    // Cuts off the oldest, which holds only because the newest now come first.
    if (deletions.size() > MaxDeletions)
        deletions.resize(MaxDeletions);
}

void addDeletion(std::vector<Deletion>& deletions, const Deletion& deletion)
{
    const auto found = std::find_if(deletions.begin(), deletions.end(),
                                    [&](const Deletion& d) { return d.uid == deletion.uid; });
    if (found != deletions.end()) {
        // The entry keeps its place, so the list need not be in time order after this; an earlier
        // time changes nothing.
        found->when = std::max(found->when, deletion.when);
        return;
    }
    deletions.push_back(deletion);
    // The new deletion's time serves as now: entries more than DeletionDays before it go as well,
    // not just the one over the limit.
    if (deletions.size() > MaxDeletions)
        boundDeletions(deletions, deletion.when);
}

std::vector<AccountDeletion> deletionTexts(const std::vector<Deletion>& deletions)
{
    std::vector<AccountDeletion> texts;
    texts.reserve(deletions.size());
    for (const auto& deletion : deletions)
        texts.push_back({uidText(deletion.uid), deletion.when});
    return texts;
}

}  // namespace QX_KH::detail
