#include <kh_merge/StoreMerge.h>

#include <qx_kh/Dates.h>

#include <algorithm>
#include <utility>

namespace KhMerge {

Side sideOf(QX_KH::StoredCopy&& copy)
{
    Side side;
    side.accounts.reserve(copy.Accounts.size());
    for (size_t i = 0; i < copy.Accounts.size(); ++i)
        side.accounts.push_back({std::move(copy.Accounts[i]), i < copy.Uids.size() ? copy.Uids[i] : std::string()});
    side.deletions.reserve(copy.Deletions.size());
    for (auto& deletion : copy.Deletions)
        side.deletions.push_back({std::move(deletion.Uid), deletion.When});
    side.fileUid = std::move(copy.FileUid);
    side.archive = std::move(copy.Archive);
    copy = {};
    return side;
}

StoreMergeResult mergeIntoStore(QX_KH::KH& store, QX_KH::StoredCopy&& theirs, QX_KH::StoredCopy* base,
                                const Options& options)
{
    StoreMergeResult outcome;
    QX_KH::StoredCopy current;
    if (!store.get_CurrentCopy(current))
        return outcome;
    Options timed = options;
    if (timed.now <= 0)
        timed.now = QX_KH::nowDate();
    const Side mine = sideOf(std::move(current));
    const Side theirSide = sideOf(std::move(theirs));
    Side baseSide;
    if (base != nullptr)
        baseSide = sideOf(std::move(*base));
    Result result = merge(mine, theirSide, base != nullptr ? &baseSide : nullptr, timed);
    if (result.status == MergeStatus::Foreign) {
        outcome.foreign = true;
        return outcome;
    }
    outcome.summary = std::move(result.summary);
    outcome.changed = result.changesMine();
    // Two copies that the user said are one file take one identifier, the same whichever
    // merges which (the lesser), so that they stop asking about each other.
    if (isForeign(mine, theirSide) && !theirSide.fileUid.empty() &&
        (mine.fileUid.empty() || theirSide.fileUid < mine.fileUid)) {
        if (!store.set_FileUid(theirSide.fileUid))
            return outcome;
        outcome.changed = true;
    }

    // Deleted first: an account that comes back under the identifier of one deleted here
    // takes its place among the deleted ones.
    for (const auto& deletion : result.deletedMine) {
        if (!store.delete_AccountAt(mine.accounts[static_cast<size_t>(deletion.mine)].account.Common.ID,
                                    deletion.when))
            return outcome;
    }
    for (auto& merged : result.accounts) {
        if (!merged.changed)
            continue;
        QX_KH::Account& account = merged.entry.account;
        account.Common.ID = merged.mine >= 0 ? mine.accounts[static_cast<size_t>(merged.mine)].account.Common.ID : 0;
        // Its own date and both sides' versions, and for a new one the other copy's
        // identifier, so that the next merge pairs the two again.
        if (!store.set_AccountMerged(account, merged.entry.uid, merged.history))
            return outcome;
    }
    if (!result.deletedAccounts.empty())
        store.add_DeletedAccounts(result.deletedAccounts);
    std::vector<QX_KH::AccountDeletion> deletions;
    deletions.reserve(result.deletions.size());
    for (auto& deletion : result.deletions)
        deletions.push_back({std::move(deletion.uid), deletion.when});
    if (!deletions.empty()) {
        const auto before = store.get_Deletions();
        store.add_Deletions(deletions);
        const auto after = store.get_Deletions();
        const auto same = [](const QX_KH::AccountDeletion& a, const QX_KH::AccountDeletion& b) {
            return a.Uid == b.Uid && a.When == b.When;
        };
        outcome.changed = outcome.changed || !std::equal(before.begin(), before.end(), after.begin(), after.end(), same);
    }
    outcome.ok = true;
    return outcome;
}

}  // namespace KhMerge
