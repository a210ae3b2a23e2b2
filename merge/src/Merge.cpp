#include <kh_merge/Merge.h>

#include "AccountFields.h"
#include "Identifiers.h"
#include "Pairing.h"
#include "Versions.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace KhMerge {

using QX_KH::Account;

bool Result::changesMine() const
{
    return !deletedMine.empty() || !deletedAccounts.empty() ||
           std::any_of(accounts.begin(), accounts.end(), [](const Outcome& outcome) { return outcome.changed; });
}

bool isForeign(const Side& mine, const Side& theirs)
{
    return isForeign(mine.fileUid, theirs.fileUid);
}

bool isForeign(std::string_view mineFileUid, std::string_view theirsFileUid)
{
    return mineFileUid.empty() || theirsFileUid != mineFileUid;
}

namespace {

Named nameOf(const Account& account)
{
    return {account.Type, account.Common.Credentials.AccountName, account.Common.Description};
}

// The latest remembered deletion of each identifier, counted as Options says.
std::unordered_map<std::string_view, double> deletionTimes(const std::vector<Deletion>& deletions, double now)
{
    std::unordered_map<std::string_view, double> times;
    for (const auto& deletion : deletions) {
        if (deletion.uid.empty() || !std::isfinite(deletion.when))
            continue;
        const double when = counted(deletion.when, now);
        auto [at, added] = times.emplace(deletion.uid, when);
        if (!added)
            at->second = std::max(at->second, when);
    }
    return times;
}

// The earlier versions of a side's accounts, asked of its archive once each, and only for
// the accounts the merge looks into.
class Lineages {
public:
    explicit Lineages(const Side& side) : side_(side) {}

    // The account's current content, then its earlier versions.
    const Versions& of(size_t index)
    {
        auto [at, added] = lineages_.try_emplace(index);
        Lineage& lineage = at->second;
        if (added) {
            if (side_.archive)
                lineage.history = side_.archive->history(index);
            lineage.versions.add(side_.accounts[index].account);
            for (const auto& version : lineage.history)
                lineage.versions.add(version);
        }
        return lineage.versions;
    }

    // The recently deleted account with the identifier, with its versions; null when the
    // side keeps none.
    const QX_KH::DeletedAccount* deleted(const std::string& uid, const Versions** versions)
    {
        auto [at, added] = deleted_.try_emplace(uid);
        Deleted& entry = at->second;
        if (added) {
            entry.known = side_.archive && side_.archive->deleted(uid, entry.account);
            if (entry.known) {
                entry.versions.add(entry.account.Account);
                for (const auto& version : entry.account.History)
                    entry.versions.add(version);
            }
        }
        *versions = &entry.versions;
        return entry.known ? &entry.account : nullptr;
    }

private:
    struct Lineage {
        std::vector<Account> history;
        Versions versions;
    };
    struct Deleted {
        bool known = false;
        QX_KH::DeletedAccount account;
        Versions versions;
    };
    const Side& side_;
    // Node-based: Versions point into the accounts held here.
    std::unordered_map<size_t, Lineage> lineages_;
    std::unordered_map<std::string, Deleted> deleted_;
};

class Merger {
public:
    Merger(const Side& mine, const Side& theirs, const Options& options, bool foreign)
        : mine_(mine), theirs_(theirs), options_(options), foreign_(foreign), now_(options.now),
          mineDeleted_(deletionTimes(mine.deletions, now_)), theirsDeleted_(deletionTimes(theirs.deletions, now_)),
          mineLineages_(mine), theirsLineages_(theirs)
    {
        result_.accounts.reserve(mine.accounts.size());
        for (size_t i = 0; i < mine.accounts.size(); ++i)
            result_.accounts.push_back({mine.accounts[i], static_cast<int>(i), false, {}});
        deleted_.assign(mine.accounts.size(), false);
        // A foreign side's deletions say nothing about this file's accounts.
        if (foreign_)
            theirsDeleted_.clear();
    }

    // Which account of theirs each account of mine is merged with, for the histories.
    void pair(int m, int t) { partners_[m] = t; }

    // Paired accounts that the base knows: what each side changed since is plain.
    void withBase(const Entry& base, int m, int t)
    {
        const Account& mineAccount = mineEntry(m).account;
        const Account& theirsAccount = theirsEntry(t).account;
        if (sameContent(mineAccount, theirsAccount))
            return;
        if (sameContent(base.account, theirsAccount))
            keptNewer(m);
        else if (sameContent(base.account, mineAccount))
            takeTheirs(m, t);
        else
            bothChanged(base.account, m, t);
    }

    // Paired accounts without a base: their common past is the newest version both hold.
    void twoSided(int m, int t)
    {
        if (sameContent(mineEntry(m).account, theirsEntry(t).account))
            return;
        const Versions& mineVersions = mineLineages_.of(static_cast<size_t>(m));
        const Versions& theirsVersions = theirsLineages_.of(static_cast<size_t>(t));
        const std::optional<Common> common = commonVersion(mineVersions, theirsVersions, now_);
        if (!common)
            conflict(m, t);
        else if (common->mine == 0)
            takeTheirs(m, t);
        else if (common->theirs == 0)
            keptNewer(m);
        else
            bothChanged(mineVersions[common->mine], m, t);
    }

    // The base held the account and theirs no longer does: theirs deleted it.
    void goneFromTheirs(int m, bool unchangedHere)
    {
        if (foreign_)
            return;
        if (unchangedHere)
            deleteMine(m, deletionTime(theirsDeleted_, mineEntry(m).uid));
        else
            result_.summary.restored.push_back(nameOf(mineEntry(m).account));
    }

    // The base held the account and mine no longer does.
    void goneFromMine(int t, bool unchangedThere)
    {
        if (!unchangedThere)
            restore(t, nullptr);
    }

    // An account that only mine holds and that no base knows.
    void onlyMine(int m)
    {
        const Entry& entry = mineEntry(m);
        const auto deletion = theirsDeleted_.find(entry.uid);
        if (deletion == theirsDeleted_.end())
            return;
        const Versions* deletedVersions = nullptr;
        if (theirsLineages_.deleted(entry.uid, &deletedVersions) != nullptr) {
            const std::optional<Common> common =
                commonVersion(mineLineages_.of(static_cast<size_t>(m)), *deletedVersions, now_);
            if (common) {
                // Deleted as this side holds it, or as it was before this side changed it.
                if (common->mine == 0)
                    deleteMine(m, deletion->second);
                else
                    result_.summary.restored.push_back(nameOf(entry.account));
                return;
            }
        }
        if (counted(entry.account.Common.AccountDate, now_) <= deletion->second)
            deleteMine(m, deletion->second);
        else
            result_.summary.restored.push_back(nameOf(entry.account));
    }

    // An account that only theirs holds and that no base knows.
    void onlyTheirs(int t)
    {
        const Entry& entry = theirsEntry(t);
        const auto deletion = mineDeleted_.find(entry.uid);
        if (deletion == mineDeleted_.end()) {
            add(t);
            return;
        }
        const Versions* deletedVersions = nullptr;
        if (mineLineages_.deleted(entry.uid, &deletedVersions) != nullptr) {
            const std::optional<Common> common =
                commonVersion(theirsLineages_.of(static_cast<size_t>(t)), *deletedVersions, now_);
            if (common) {
                // Here the first list is theirs': it changed the account after that version.
                if (common->mine != 0)
                    restore(t, deletedVersions);
                return;
            }
        }
        // A foreign account that is no version of the one deleted here is another account.
        if (foreign_ || counted(entry.account.Common.AccountDate, now_) > deletion->second)
            restore(t, deletedVersions);
    }

    Result finish()
    {
        std::unordered_set<std::string_view> held;
        for (const auto& entry : mine_.accounts)
            held.insert(entry.uid);
        if (std::find(deleted_.begin(), deleted_.end(), true) != deleted_.end()) {
            std::vector<Outcome> kept;
            kept.reserve(result_.accounts.size());
            for (auto& outcome : result_.accounts) {
                if (outcome.mine < 0 || !deleted_[static_cast<size_t>(outcome.mine)])
                    kept.push_back(std::move(outcome));
            }
            result_.accounts = std::move(kept);
        }
        for (const auto& outcome : result_.accounts)
            held.insert(outcome.entry.uid);
        for (const auto* side : {&mine_, &theirs_}) {
            if (side == &theirs_ && foreign_)
                break;
            for (const auto& deletion : side->deletions) {
                if (std::isfinite(deletion.when))
                    result_.deletions.push_back({deletion.uid, counted(deletion.when, now_)});
            }
        }
        if (!foreign_)
            takeDeletedAccounts(held);
        return std::move(result_);
    }

private:
    const Entry& mineEntry(int m) const { return mine_.accounts[static_cast<size_t>(m)]; }
    const Entry& theirsEntry(int t) const { return theirs_.accounts[static_cast<size_t>(t)]; }

    double deletionTime(const std::unordered_map<std::string_view, double>& times, const std::string& uid) const
    {
        const auto found = times.find(uid);
        return found != times.end() ? found->second : now_;
    }

    // Both changed the account since their common version: the changes combine when they
    // are to different fields.
    void bothChanged(const Account& common, int m, int t)
    {
        const Entry& mine = mineEntry(m);
        const Entry& theirs = theirsEntry(t);
        Account combined;
        if (!combine(common, mine.account, theirs.account, combined, later(mine.account, theirs.account, now_))) {
            conflict(m, t);
            return;
        }
        if (sameContent(combined, mine.account)) {
            keptNewer(m);
            return;
        }
        if (sameContent(combined, theirs.account)) {
            takeTheirs(m, t);
            return;
        }
        combined.Common.AccountDate =
            std::max(counted(mine.account.Common.AccountDate, now_), counted(theirs.account.Common.AccountDate, now_));
        replace(m, std::move(combined), theirs.uid);
        result_.summary.combined.push_back(nameOf(mine.account));
    }

    // Only theirs changed the account since the version both hold: its version is taken
    // with its own date.
    void takeTheirs(int m, int t)
    {
        replace(m, Account(theirsEntry(t).account), theirsEntry(t).uid);
        result_.summary.updated.push_back(nameOf(theirsEntry(t).account));
    }

    void keptNewer(int m) { result_.summary.keptNewer.push_back(nameOf(mineEntry(m).account)); }

    // Both changed one field, or the two versions share no past: both are kept. The later
    // takes the account's place and the other is kept beside it; a foreign side's never
    // takes the place.
    void conflict(int m, int t)
    {
        const Entry& mine = mineEntry(m);
        const Entry& theirs = theirsEntry(t);
        const std::string& uid = mine.uid.empty() ? theirs.uid : mine.uid;
        if (!foreign_ && later(theirs.account, mine.account, now_)) {
            replace(m, Account(theirs.account), theirs.uid);
            keepCopy(mine, conflictCopyUid(uid, theirs.account.Common.AccountDate, mine.account.Common.AccountDate));
        } else {
            keepCopy(theirs, conflictCopyUid(uid, mine.account.Common.AccountDate, theirs.account.Common.AccountDate));
        }
    }

    // Mine's account m becomes `account`; its history gathers both sides' versions.
    void replace(int m, Account&& account, const std::string& theirsUid)
    {
        Outcome& outcome = result_.accounts[static_cast<size_t>(m)];
        const Versions& mineVersions = mineLineages_.of(static_cast<size_t>(m));
        std::vector<const Versions*> lists{&mineVersions};
        const int t = partnerOf(m);
        if (t >= 0)
            lists.push_back(&theirsLineages_.of(static_cast<size_t>(t)));
        account.Common.ID = mineEntry(m).account.Common.ID;
        account.Common.AccountDate = counted(account.Common.AccountDate, now_);
        outcome.history = historyOf(account, lists, now_);
        outcome.entry.account = std::move(account);
        if (outcome.entry.uid.empty())
            outcome.entry.uid = theirsUid;
        outcome.changed = true;
    }

    // Theirs' account, new to mine.
    void add(int t)
    {
        pushNew(t, nullptr);
        result_.summary.added.push_back(nameOf(theirsEntry(t).account));
    }

    // Theirs' account comes back into mine, which had deleted it.
    void restore(int t, const Versions* deletedHere)
    {
        pushNew(t, deletedHere);
        result_.summary.restored.push_back(nameOf(theirsEntry(t).account));
    }

    void pushNew(int t, const Versions* deletedHere)
    {
        Outcome outcome{theirsEntry(t), -1, true, {}};
        std::vector<const Versions*> lists{&theirsLineages_.of(static_cast<size_t>(t))};
        if (deletedHere != nullptr)
            lists.push_back(deletedHere);
        outcome.entry.account.Common.ID = 0;
        outcome.entry.account.Common.AccountDate = counted(outcome.entry.account.Common.AccountDate, now_);
        outcome.history = historyOf(outcome.entry.account, lists, now_);
        result_.accounts.push_back(std::move(outcome));
    }

    void deleteMine(int m, double when)
    {
        deleted_[static_cast<size_t>(m)] = true;
        result_.deletedMine.push_back({m, when});
        result_.summary.deleted.push_back(nameOf(mineEntry(m).account));
    }

    // Adds a copy of the entry beside the account it conflicts with, unless a side holds it
    // already (made by an earlier merge of the same two versions: one whose write failed, or
    // one on another computer).
    void keepCopy(const Entry& entry, std::string uid)
    {
        Outcome copy{entry, -1, true, {}};
        copy.entry.uid = std::move(uid);
        copy.entry.account.Common.ID = 0;
        copy.entry.account.Common.AccountDate = counted(copy.entry.account.Common.AccountDate, now_);
        copy.entry.account.Common.Description += options_.conflictSuffix;
        for (const auto* side : {&mine_, &theirs_}) {
            for (const auto& held : side->accounts) {
                if ((!copy.entry.uid.empty() && held.uid == copy.entry.uid) ||
                    sameContent(held.account, copy.entry.account))
                    return;
            }
        }
        result_.summary.conflicts.push_back(nameOf(copy.entry.account));
        result_.accounts.push_back(std::move(copy));
    }

    // Theirs' recently deleted accounts that mine neither holds nor remembers as deleted.
    void takeDeletedAccounts(const std::unordered_set<std::string_view>& held)
    {
        std::unordered_set<std::string_view> asked;
        for (const auto& deletion : theirs_.deletions) {
            const std::string& uid = deletion.uid;
            if (uid.empty() || held.count(uid) != 0 || mineDeleted_.count(uid) != 0 || !asked.insert(uid).second)
                continue;
            const Versions* versions = nullptr;
            if (const QX_KH::DeletedAccount* found = theirsLineages_.deleted(uid, &versions)) {
                QX_KH::DeletedAccount taken = *found;
                taken.When = counted(taken.When, now_);
                result_.deletedAccounts.push_back(std::move(taken));
            }
        }
    }

    int partnerOf(int m) const
    {
        const auto found = partners_.find(m);
        return found == partners_.end() ? -1 : found->second;
    }

    const Side& mine_;
    const Side& theirs_;
    const Options& options_;
    const bool foreign_;
    const double now_;
    std::unordered_map<std::string_view, double> mineDeleted_;
    std::unordered_map<std::string_view, double> theirsDeleted_;
    Lineages mineLineages_;
    Lineages theirsLineages_;
    std::unordered_map<int, int> partners_;
    // One flag for each account of mine, set by deletedByTheirs and read by finish().
    std::vector<bool> deleted_;
    Result result_;
};

}  // namespace

Result merge(const Side& mine, const Side& theirs, const Side* base, const Options& options)
{
    const bool foreign = isForeign(mine, theirs);
    if (foreign && !options.acceptForeign)
        return Result{MergeStatus::Foreign, {}, {}, {}, {}, {}};
    Merger merger(mine, theirs, options, foreign);
    std::vector<bool> mineTaken(mine.accounts.size(), false);
    std::vector<bool> theirsTaken(theirs.accounts.size(), false);
    if (base != nullptr) {
        const Pairs inMine = pairAccounts(base->accounts, mine.accounts);
        // A base of the earlier form had no identifiers: this computer drew them at its load,
        // and theirs' were drawn elsewhere.
        const Pairs inTheirs = pairAccounts(base->accounts, theirs.accounts, nullptr, nullptr,
                                            base->fileUid.empty() ? PairBy::Names : PairBy::Identifiers);
        for (size_t b = 0; b < base->accounts.size(); ++b) {
            const int m = inMine.ofLeft[b];
            const int t = inTheirs.ofLeft[b];
            const Entry& original = base->accounts[b];
            if (m >= 0 && t >= 0) {
                merger.pair(m, t);
                merger.withBase(original, m, t);
            } else if (m >= 0) {
                merger.goneFromTheirs(m, sameContent(original.account, mine.accounts[static_cast<size_t>(m)].account));
            } else if (t >= 0) {
                merger.goneFromMine(t, sameContent(original.account, theirs.accounts[static_cast<size_t>(t)].account));
            }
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
        const int t = direct.ofLeft[m];
        if (t >= 0) {
            merger.pair(static_cast<int>(m), t);
            merger.twoSided(static_cast<int>(m), t);
        } else {
            merger.onlyMine(static_cast<int>(m));
        }
    }
    for (size_t t = 0; t < theirs.accounts.size(); ++t) {
        if (!theirsTaken[t] && direct.ofRight[t] < 0)
            merger.onlyTheirs(static_cast<int>(t));
    }
    return merger.finish();
}

}  // namespace KhMerge
