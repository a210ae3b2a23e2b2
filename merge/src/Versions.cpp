/*
 * Orders the versions of an account, finds the one two sides share and builds the history a merged
 * account keeps. Dates are compared only after counted has bounded them, and equal dates are
 * settled by content, so the outcome does not depend on which side is called mine. Contents are
 * matched by hash first and then in full.
 */
#include "Versions.h"

#include "AccountFields.h"

#include <algorithm>

namespace KhMerge {

using QX_KH::Account;

bool later(const Account& a, const Account& b, double now)
{
    const double x = counted(a.Common.AccountDate, now);
    const double y = counted(b.Common.AccountDate, now);
    if (x != y)
        return x > y;
    return compareContent(a, b) > 0;
}

// Keeps a pointer, not a copy: the account must outlive this list and stay where it is in memory.
// The hash is taken once here, so a later change to the account would make it stale.
void Versions::add(const Account& account)
{
    versions_.push_back({&account, contentHash(account)});
}

std::optional<Common> commonVersion(const Versions& mine, const Versions& theirs, double now)
{
    std::optional<Common> best;
    double bestDate = 0;
    for (size_t i = 0; i < mine.size(); ++i) {
        for (size_t j = 0; j < theirs.size(); ++j) {
            if (mine.hash(i) != theirs.hash(j) || !sameContent(mine[i], theirs[j]))
                continue;
            const double date =
                std::max(counted(mine[i].Common.AccountDate, now), counted(theirs[j].Common.AccountDate, now));
            if (best) {
                // A position is the number of newer versions before it. Positions 1 and 1 beat 0
                // and 2: the sums are equal, but the larger position is 1 against 2. Mirrored
                // pairs such as 0 and 1 against 1 and 0 tie on both, and go to the later date,
                // then the greater content.
                const size_t sum = i + j;
                const size_t bestSum = best->mine + best->theirs;
                const size_t most = std::max(i, j);
                const size_t bestMost = std::max(best->mine, best->theirs);
                if (sum != bestSum || most != bestMost) {
                    if (sum > bestSum || (sum == bestSum && most > bestMost))
                        continue;
                } else if (date != bestDate ? date < bestDate : compareContent(mine[i], mine[best->mine]) <= 0) {
                    continue;
                }
            }
            best = Common{i, j};
            bestDate = date;
        }
    }
    return best;
}

std::vector<Account> historyOf(const Account& current, const std::vector<const Versions*>& lists, double now)
{
    struct Candidate {
        const Account* account;
        uint64_t hash;
        double date;
    };
    std::vector<Candidate> candidates;
    for (const Versions* list : lists) {
        for (size_t i = 0; i < list->size(); ++i)
            candidates.push_back({&(*list)[i], list->hash(i), counted((*list)[i].Common.AccountDate, now)});
    }
    // Since counted turns dates that are not numbers into 0, this stays a strict ordering, as
    // std::sort requires.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.date != b.date)
            return a.date > b.date;
        return compareContent(*a.account, *b.account) > 0;
    });
    const uint64_t currentHash = contentHash(current);
    std::vector<const Candidate*> kept;
    for (const Candidate& candidate : candidates) {
        if (kept.size() == QX_KH::MaxVersions)
            break;
        const auto alike = [&](uint64_t hash, const Account& other) {
            return hash == candidate.hash && sameContent(other, *candidate.account);
        };
        // Newest come first, so the copy of a content that is kept has its latest date. An account
        // changed from A to B and back to A keeps only B.
        if (alike(currentHash, current) ||
            std::any_of(kept.begin(), kept.end(), [&](const Candidate* k) { return alike(k->hash, *k->account); }))
            continue;
        kept.push_back(&candidate);
    }
    std::vector<Account> history;
    history.reserve(kept.size());
    for (const Candidate* candidate : kept) {
        history.push_back(*candidate->account);
        history.back().Common.AccountDate = candidate->date;
        history.back().Common.ID = 0;
    }
    return history;
}

}  // namespace KhMerge
