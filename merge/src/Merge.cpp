/*
 * Merges two sides into a result that starts as a copy of mine and is then edited. With a base,
 * the accounts it knows are settled first by what each side did to them; the rest are paired
 * directly and judged by dates and remembered deletions. merge() chooses the case for each
 * account, Merger applies it and fills the summary, and finish() comes last because it removes the
 * deleted accounts and gives the result away.
 */
#include <kh_merge/Merge.h>

#include "AccountFields.h"
#include "Pairing.h"

#include <algorithm>
#include <unordered_map>

namespace KhMerge {

using QX_KH::Account;

bool Result::changesMine() const
{
    // Remembered deletions taken from the other side do not count as a change by themselves.
    return !deletedMine.empty() ||
           std::any_of(accounts.begin(), accounts.end(), [](const Outcome& outcome) { return outcome.changed; });
}

namespace {

Named nameOf(const Account& account)
{
    return {account.Type, account.Common.Credentials.AccountName, account.Common.Description};
}

double dateOf(const Entry& entry)
{
    return entry.account.Common.AccountDate;
}

// The latest remembered deletion of each identifier.
std::unordered_map<std::string_view, double> deletionTimes(const std::vector<Deletion>& deletions)
{
    // The keys are views into the uids of the list, so the Side must outlive this map.
    std::unordered_map<std::string_view, double> times;
    for (const auto& deletion : deletions) {
        // Without this, an account that has no identifier would match a deletion that has none.
        if (deletion.uid.empty())
            continue;
        auto [at, added] = times.emplace(deletion.uid, deletion.when);
        if (!added)
            at->second = std::max(at->second, deletion.when);
    }
    return times;
}

// Until finish(), position i of result_.accounts is account i of mine: new accounts are only
// appended, and deletions only flagged. replace() relies on this. The sides and options are held
// by reference and must outlive the object.
class Merger {
public:
    Merger(const Side& mine, const Side& theirs, const Options& options)
        : mine_(mine), theirs_(theirs), options_(options), mineDeleted_(deletionTimes(mine.deletions)),
          theirsDeleted_(deletionTimes(theirs.deletions))
    {
        result_.accounts.reserve(mine.accounts.size());
        for (size_t i = 0; i < mine.accounts.size(); ++i)
            result_.accounts.push_back({mine.accounts[i], static_cast<int>(i), false});
        deleted_.assign(mine.accounts.size(), false);
    }

    Result finish()
    {
        // The flagged accounts can go now that nothing looks an account up by its position any
        // more. New accounts have no index in mine and stay.
        if (std::find(deleted_.begin(), deleted_.end(), true) != deleted_.end()) {
            std::vector<Outcome> kept;
            kept.reserve(result_.accounts.size());
            for (auto& outcome : result_.accounts) {
                if (outcome.mine < 0 || !deleted_[static_cast<size_t>(outcome.mine)])
                    kept.push_back(std::move(outcome));
            }
            result_.accounts = std::move(kept);
        }
        // Both lists are joined as they are, mine first; an identifier deleted on both sides
        // appears twice.
        for (const auto* deletions : {&mine_.deletions, &theirs_.deletions}) {
            for (const auto& deletion : *deletions)
                result_.deletions.push_back(deletion);
        }
        return std::move(result_);
    }

    // Both sides hold the account and no base says what each changed: the later one
    // wins, or, where both were added since the base, the two are a conflict.
    void twoSided(int m, int t, bool laterWins)
    {
        const Entry& mineEntry = mine_.accounts[static_cast<size_t>(m)];
        const Entry& theirsEntry = theirs_.accounts[static_cast<size_t>(t)];
        if (sameContent(mineEntry.account, theirsEntry.account))
            return;
        // laterWins is true only without a base. Then dates 10 for mine and 12 for theirs bring
        // theirs in, and 12 against 10 leaves mine as it is. Equal dates with different content do
        // not say which is newer, so they go on to the conflict.
        if (laterWins && dateOf(theirsEntry) != dateOf(mineEntry)) {
            if (dateOf(theirsEntry) > dateOf(mineEntry))
                replace(m, theirsEntry);
            return;
        }
        conflict(m, t);
    }

    void threeWay(const Entry& base, int m, int t)
    {
        const Entry& mineEntry = mine_.accounts[static_cast<size_t>(m)];
        const Entry& theirsEntry = theirs_.accounts[static_cast<size_t>(t)];
        // Nothing to take: the sides agree, or theirs is still the base and any change is already
        // in mine.
        if (sameContent(mineEntry.account, theirsEntry.account) || sameContent(base.account, theirsEntry.account))
            return;
        if (sameContent(base.account, mineEntry.account)) {
            replace(m, theirsEntry);
            return;
        }
        Entry combined{{}, mineEntry.uid};
        if (combine(base.account, mineEntry.account, theirsEntry.account, combined.account)) {
            // combine() leaves the date of mine. With 10 for mine and 12 for theirs the account
            // gets 12, so that it does not look older than a change it contains.
            combined.account.Common.AccountDate = std::max(dateOf(mineEntry), dateOf(theirsEntry));
            replace(m, combined);
            return;
        }
        conflict(m, t);
    }

    // Both changed one field: the later change takes the account's place and the
    // earlier one is kept beside it; at the same time, theirs is the copy.
    void conflict(int m, int t)
    {
        const Entry& mineEntry = mine_.accounts[static_cast<size_t>(m)];
        const Entry& theirsEntry = theirs_.accounts[static_cast<size_t>(t)];
        // With dates 10 for mine and 12 for theirs, theirs takes the place and mine becomes the
        // copy, and the summary lists both an update and a conflict. With 12 and 12, mine stays
        // and only the copy is new.
        if (dateOf(theirsEntry) > dateOf(mineEntry)) {
            Entry earlier = mineEntry;
            replace(m, theirsEntry);
            keepCopy(earlier);
        } else {
            keepCopy(theirsEntry);
        }
    }

    // Theirs deleted an account that mine holds.
    void deletedByTheirs(int m, bool unchangedHere)
    {
        const auto& entry = mine_.accounts[static_cast<size_t>(m)];
        // A change outweighs a deletion. The kept account needs no edit, as the result already
        // holds it from mine, so it is reported but not marked changed.
        if (unchangedHere) {
            deleted_[static_cast<size_t>(m)] = true;
            result_.deletedMine.push_back(m);
            result_.summary.deleted.push_back(nameOf(entry.account));
        } else {
            result_.summary.restored.push_back(nameOf(entry.account));
        }
    }

    // Mine deleted an account that theirs holds.
    void deletedByMine(int t, bool unchangedThere)
    {
        // Theirs did nothing to it since, so the deletion in mine stands and the summary stays
        // silent.
        if (unchangedThere)
            return;
        const auto& entry = theirs_.accounts[static_cast<size_t>(t)];
        // Mine has no such account any more, so it returns as a new one.
        result_.accounts.push_back({entry, -1, true});
        result_.summary.restored.push_back(nameOf(entry.account));
    }

    // An account that only mine holds and that no base knows.
    void onlyMine(int m)
    {
        const auto& entry = mine_.accounts[static_cast<size_t>(m)];
        const auto deletion = theirsDeleted_.find(entry.uid);
        // Without a base, the dates tell whether the account changed after the deletion. For a
        // deletion at 10, an account dated 10 is deleted and one dated 11 is kept. With no
        // remembered deletion it simply stays and is not reported.
        if (deletion != theirsDeleted_.end())
            deletedByTheirs(m, dateOf(entry) <= deletion->second);
    }

    // An account that only theirs holds and that no base knows.
    void onlyTheirs(int t)
    {
        const auto& entry = theirs_.accounts[static_cast<size_t>(t)];
        const auto deletion = mineDeleted_.find(entry.uid);
        // The mirror of onlyMine: a remembered deletion decides by date, and without one the
        // account counts as added by theirs.
        if (deletion != mineDeleted_.end()) {
            deletedByMine(t, dateOf(entry) <= deletion->second);
            return;
        }
        result_.accounts.push_back({entry, -1, true});
        result_.summary.added.push_back(nameOf(entry.account));
    }

private:
    void replace(int m, const Entry& entry)
    {
        Outcome& outcome = result_.accounts[static_cast<size_t>(m)];
        outcome.entry.account = entry.account;
        // The ID is numbering of the file it came from, so the account keeps the one it has in
        // mine.
        outcome.entry.account.Common.ID = mine_.accounts[static_cast<size_t>(m)].account.Common.ID;
        // An identifier of mine is kept; that of the entry is adopted only where mine had none.
        if (outcome.entry.uid.empty())
            outcome.entry.uid = entry.uid;
        outcome.changed = true;
        result_.summary.updated.push_back(nameOf(outcome.entry.account));
    }

    // Adds a copy of the entry beside the account it conflicts with.
    void keepCopy(const Entry& entry)
    {
        Outcome copy{entry, -1, true};
        // The copy is an account of its own and must not share the identifier or the number of the
        // one it stands beside.
        copy.entry.uid.clear();
        copy.entry.account.Common.ID = 0;
        copy.entry.account.Common.Description += options_.conflictSuffix;
        // Kept already by an earlier merge of the same two versions (one whose write failed).
        for (const auto& held : mine_.accounts) {
            // The comparison ignores ID and date but includes the description with its suffix, so
            // the earlier copy is recognised. Nothing is then added or reported.
            if (sameContent(held.account, copy.entry.account))
                return;
        }
        result_.summary.conflicts.push_back(nameOf(copy.entry.account));
        result_.accounts.push_back(std::move(copy));
    }

    const Side& mine_;
    const Side& theirs_;
    const Options& options_;
    std::unordered_map<std::string_view, double> mineDeleted_;
    std::unordered_map<std::string_view, double> theirsDeleted_;
    // One flag for each account of mine, set by deletedByTheirs and read by finish().
    std::vector<bool> deleted_;
    Result result_;
};

}  // namespace

Result merge(const Side& mine, const Side& theirs, const Side* base, const Options& options)
{
    Merger merger(mine, theirs, options);
    // Marks the accounts that the base pass has settled, so that the direct pairing below leaves
    // them out.
    std::vector<bool> mineTaken(mine.accounts.size(), false);
    std::vector<bool> theirsTaken(theirs.accounts.size(), false);
    if (base != nullptr) {
        const Pairs inMine = pairAccounts(base->accounts, mine.accounts);
        const Pairs inTheirs = pairAccounts(base->accounts, theirs.accounts);
        for (size_t b = 0; b < base->accounts.size(); ++b) {
            // A negative index means that the side no longer has the account. When both are
            // negative, both sides deleted it and there is nothing to do.
            const int m = inMine.ofLeft[b];
            const int t = inTheirs.ofLeft[b];
            const Entry& original = base->accounts[b];
            if (m >= 0 && t >= 0)
                merger.threeWay(original, m, t);
            else if (m >= 0)
                merger.deletedByTheirs(m, sameContent(original.account, mine.accounts[static_cast<size_t>(m)].account));
            else if (t >= 0)
                merger.deletedByMine(t, sameContent(original.account, theirs.accounts[static_cast<size_t>(t)].account));
            // Marked even when theirs has no partner: the deletion has been judged against the
            // base, and onlyMine must not judge it again by date.
            if (m >= 0)
                mineTaken[static_cast<size_t>(m)] = true;
            if (t >= 0)
                theirsTaken[static_cast<size_t>(t)] = true;
        }
    }
    // What remains was added since the base, or is all there is without one.
    const Pairs direct = pairAccounts(mine.accounts, theirs.accounts, &mineTaken, &theirsTaken);
    for (size_t m = 0; m < mine.accounts.size(); ++m) {
        if (mineTaken[m])
            continue;
        // With a base, a pair found here was added on both sides separately, so a later date does
        // not make one a newer version of the other, and differing content is a conflict.
        if (direct.ofLeft[m] >= 0)
            merger.twoSided(static_cast<int>(m), direct.ofLeft[m], base == nullptr);
        else
            merger.onlyMine(static_cast<int>(m));
    }
    // Runs over theirs for the accounts that neither the base pass nor the direct pairing matched;
    // pairs were handled in the loop over mine.
    for (size_t t = 0; t < theirs.accounts.size(); ++t) {
        if (!theirsTaken[t] && direct.ofRight[t] < 0)
            merger.onlyTheirs(static_cast<int>(t));
    }
    return merger.finish();
}

}  // namespace KhMerge
