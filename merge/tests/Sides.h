// Sides of a merge written as short texts, kept in memory with their earlier versions and
// recently deleted accounts the way the store keeps them, and the application of a merge's
// result to such a side.
#pragma once

#include <kh_merge/Merge.h>

#include <functional>
#include <string>
#include <vector>

namespace KhMerge::Sides {

// "name|description|secret code|notes@date": an account of kind WebSite; the date is the day
// number of its last store.
QX_KH::Account account(const std::string& shorthand);
// "name|description|secret code|notes": what a result shows of an account.
std::string shown(const QX_KH::Account& account);

// The side's earlier versions and recently deleted accounts, as the store's copies answer
// them; counts how often it is asked.
class TableArchive : public QX_KH::CopyArchive {
public:
    std::vector<std::vector<QX_KH::Account>> histories;  // by account position
    std::vector<QX_KH::DeletedAccount> deletedAccounts;  // the latest deletion first
    mutable int asked = 0;

    std::vector<QX_KH::Account> history(size_t index) const override;
    std::vector<QX_KH::DeletedAccount> deleted() const override;
    bool deleted(const std::string& uid, QX_KH::DeletedAccount& found) const override;
};

struct SideContents {
    // Each account as "current < earlier < ...", its earlier versions newest first.
    std::vector<std::string> accounts;
    // Accounts deleted on this side at day 15: an identifier alone, or the account as it was
    // deleted ("current < earlier ..."), whose identifier is its first letter.
    std::vector<std::string> deleted;
};

// With identifiers, an account's identifier is its first letter: a rename keeps it. Every
// side is a copy of the file "file".
Side side(const SideContents& contents, bool identifiers = true);

// The side's archive (a TableArchive for every side made here).
TableArchive& archiveOf(const Side& side);

// What the store does with a result: changed accounts take the result's history, deleted
// ones go to the recently deleted accounts with theirs, the deletions are kept each once.
Side applied(const Side& mine, const Result& result);

// What a store does to a side, as a user's changes: a copy's archive is its own after each.
// Stores the account with the identifier changed by `change` on day `date`, keeping the
// version it replaces.
void edit(Side& side, const std::string& uid, const std::function<void(QX_KH::Account&)>& change, double date);
// Sets "secret" (the secret code) or "notes" of the account.
void edit(Side& side, const std::string& uid, const std::string& field, const std::string& value, double date);
void remove(Side& side, const std::string& uid, double date);
void add(Side& side, const std::string& shorthand, double date);
// theirs merged into mine without a base, and applied.
Side mergedInto(const Side& mine, const Side& theirs, const Options& options = {});

// The accounts of a side or of a result, each shown, sorted.
std::vector<std::string> shownAccounts(const Side& side);
std::vector<std::string> shownAccounts(const Result& result);

}  // namespace KhMerge::Sides
