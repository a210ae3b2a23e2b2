/*
 * Carries out a merge inside an open store. The store's current copy, the other copy and the
 * optional base each become a Side, merge() compares them, and its result is applied as deletions,
 * then changed accounts, then deletion records. The result refers to the store's accounts by index
 * into mine, so that side stays unaltered until the end. Both copies passed in are emptied.
 */
#include <kh_merge/StoreMerge.h>

#include <utility>

namespace KhMerge {

Side sideOf(QX_KH::StoredCopy&& copy)
{
    Side side;
    side.accounts.reserve(copy.Accounts.size());
    // Uids may be shorter than Accounts: an account beyond its end gets an empty uid and is then
    // paired by its names.
    for (size_t i = 0; i < copy.Accounts.size(); ++i)
        side.accounts.push_back({std::move(copy.Accounts[i]), i < copy.Uids.size() ? copy.Uids[i] : std::string()});
    side.deletions.reserve(copy.Deletions.size());
    for (auto& deletion : copy.Deletions)
        side.deletions.push_back({std::move(deletion.Uid), deletion.When});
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
    const Side mine = sideOf(std::move(current));
    const Side theirSide = sideOf(std::move(theirs));
    Side baseSide;
    if (base != nullptr)
        baseSide = sideOf(std::move(*base));
    Result result = merge(mine, theirSide, base != nullptr ? &baseSide : nullptr, options);
    outcome.summary = std::move(result.summary);
    outcome.changed = result.changesMine();

    for (const int m : result.deletedMine)
        store.delete_Account(mine.accounts[static_cast<size_t>(m)].account.Common.ID, QX_KH::Accounts::nd);
    for (auto& merged : result.accounts) {
        if (!merged.changed)
            continue;
        QX_KH::Account& account = merged.entry.account;
        // An account without a partner in mine goes in with ID 0. The uid lines below read the ID
        // again after set_Account.
        account.Common.ID = merged.mine >= 0 ? mine.accounts[static_cast<size_t>(merged.mine)].account.Common.ID : 0;
        // Returning here leaves ok false, with the deletions and the accounts before this one
        // already applied to the store.
        if (!store.set_Account(account))
            return outcome;
        // An account brought from the other copy keeps its identifier there, so that the
        // next merge pairs the two again.
        if (!merged.entry.uid.empty() && store.get_AccountUid(account.Common.ID) != merged.entry.uid)
            store.set_AccountUid(account.Common.ID, merged.entry.uid);
    }
    std::vector<QX_KH::AccountDeletion> deletions;
    deletions.reserve(result.deletions.size());
    for (auto& deletion : result.deletions)
        deletions.push_back({std::move(deletion.uid), deletion.when});
    if (!deletions.empty()) {
        const size_t before = store.get_Deletions().size();
        store.add_Deletions(deletions);
        outcome.changed = outcome.changed || store.get_Deletions().size() != before;
    }
    outcome.ok = true;
    return outcome;
}

}  // namespace KhMerge
