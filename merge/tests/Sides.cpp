/*
 * Turns short texts into in-memory merge sides, changes those sides as a store would, and applies
 * merge results to them. Text goes through split and account into a Side, whose earlier versions
 * and deleted accounts sit in a TableArchive behind a shared pointer. An account and its history
 * share one index, so code that adds or removes one must do the same to the other. Copied sides
 * can share an archive, which is why edit, remove and add first take their own through ownArchive
 * and then touch the contents.
 */
#include "Sides.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace KhMerge::Sides {

using QX_KH::Account;

namespace {

// Returns at least one part: an empty text gives one empty part, and "a|b|" gives "a", "b" and "".
// Callers rely on this when they take versions[0] unchecked.
std::vector<std::string> split(const std::string& text, const std::string& separator)
{
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + separator.size())
        parts.push_back(text.substr(from, at - from));
    parts.push_back(text.substr(from));
    return parts;
}

// Used both for a side's deletion record and for its recently deleted account, so the two agree on
// the day.
constexpr double DeletedOn = 15;

}  // namespace

Account account(const std::string& shorthand)
{
    Account a;
    // The last '@' starts the date, so a name or note may hold one itself. Without any '@', stod
    // below gets the whole text and throws unless it starts with a number.
    const size_t at = shorthand.rfind('@');
    std::vector<std::string> parts = split(shorthand.substr(0, at), "|");
    // Missing trailing parts become empty and parts past the fourth are dropped: "A||a1|@12" gives
    // name A, no description, secret a1, no notes and day 12.
    parts.resize(4);
    a.Type = QX_KH::Accounts::WebSite;
    a.Common.Credentials.AccountName = parts[0];
    a.Common.Description = parts[1];
    a.Common.Credentials.SecretCode = parts[2];
    a.Common.Notes = parts[3];
    a.Common.AccountDate = std::stod(shorthand.substr(at + 1));
    return a;
}

std::string shown(const Account& a)
{
    const auto& c = a.Common;
    return c.Credentials.AccountName + "|" + c.Description + "|" + c.Credentials.SecretCode + "|" + c.Notes;
}

std::vector<Account> TableArchive::history(size_t index) const
{
    ++asked;
    // A position past the table gets an empty history, not an error.
    return index < histories.size() ? histories[index] : std::vector<Account>{};
}

std::vector<QX_KH::DeletedAccount> TableArchive::deleted() const
{
    ++asked;
    return deletedAccounts;
}

bool TableArchive::deleted(const std::string& uid, QX_KH::DeletedAccount& found) const
{
    ++asked;
    // The first match wins; `found` keeps its old value when the identifier is not held.
    for (const auto& d : deletedAccounts) {
        if (d.Uid == uid) {
            found = d;
            return true;
        }
    }
    return false;
}

Side side(const SideContents& contents, bool identifiers)
{
    Side s;
    s.fileUid = "file";
    auto archive = std::make_shared<TableArchive>();
    for (const auto& text : contents.accounts) {
        const std::vector<std::string> versions = split(text, " < ");
        // For "A||a2|@5 < A||a1|@3" the entry holds a2 under identifier A, and the loop below puts
        // a1 into the history added for the same position.
        s.accounts.push_back({account(versions[0]), identifiers ? text.substr(0, 1) : ""});
        archive->histories.emplace_back();
        for (size_t i = 1; i < versions.size(); ++i)
            archive->histories.back().push_back(account(versions[i]));
    }
    // Without identifiers contents.deleted is ignored, as a deletion is recorded by identifier.
    if (identifiers) {
        for (const auto& text : contents.deleted) {
            const std::string uid = text.substr(0, 1);
            s.deletions.push_back({uid, DeletedOn});
            // A lone identifier leaves a deletion record but no recently deleted account to go
            // with it.
            if (text.size() == 1)
                continue;
            QX_KH::DeletedAccount d;
            d.Uid = uid;
            d.When = DeletedOn;
            const std::vector<std::string> versions = split(text, " < ");
            d.Account = account(versions[0]);
            for (size_t i = 1; i < versions.size(); ++i)
                d.History.push_back(account(versions[i]));
            archive->deletedAccounts.push_back(std::move(d));
        }
    }
    s.archive = std::move(archive);
    return s;
}

TableArchive& archiveOf(const Side& side)
{
    // The reference cast throws std::bad_cast for another kind of archive. Removing const is legal
    // because the archives here are created as non-const objects.
    return const_cast<TableArchive&>(dynamic_cast<const TableArchive&>(*side.archive));
}

Side applied(const Side& mine, const Result& result)
{
    const TableArchive& before = archiveOf(mine);
    Side after;
    after.fileUid = mine.fileUid;
    auto archive = std::make_shared<TableArchive>();
    for (const auto& outcome : result.accounts) {
        after.accounts.push_back(outcome.entry);
        // An unchanged account takes its old history from its position in `mine`, which can differ
        // from its new position. A negative outcome.mine means there is no such position, so the
        // result's history is used.
        archive->histories.push_back(outcome.changed || outcome.mine < 0
                                         ? outcome.history
                                         : before.histories[static_cast<size_t>(outcome.mine)]);
    }
    archive->deletedAccounts = before.deletedAccounts;
    for (const auto& deletion : result.deletedMine) {
        const auto m = static_cast<size_t>(deletion.mine);
        QX_KH::DeletedAccount d;
        d.Uid = mine.accounts[m].uid;
        d.When = deletion.when;
        d.Account = mine.accounts[m].account;
        d.History = before.histories[m];
        archive->deletedAccounts.push_back(std::move(d));
    }
    for (const auto& d : result.deletedAccounts) {
        // An account already held under the same identifier stays as it is; the result's copy is
        // added just for identifiers not yet there.
        if (std::none_of(archive->deletedAccounts.begin(), archive->deletedAccounts.end(),
                         [&](const QX_KH::DeletedAccount& held) { return held.Uid == d.Uid; }))
            archive->deletedAccounts.push_back(d);
    }
    std::map<std::string, double> deletions;
    for (const auto& deletion : result.deletions) {
        // Two records for one identifier collapse to the later day: C on 15 and C on 20 become C
        // on 20.
        auto [at, added] = deletions.emplace(deletion.uid, deletion.when);
        if (!added)
            at->second = std::max(at->second, deletion.when);
    }
    // Runs after the loop above so that the day of a deletion made by this merge replaces whatever
    // was collected.
    for (const auto& deletion : result.deletedMine)
        deletions[mine.accounts[static_cast<size_t>(deletion.mine)].uid] = deletion.when;
    for (const auto& [uid, when] : deletions)
        after.deletions.push_back({uid, when});
    after.archive = std::move(archive);
    return after;
}

namespace {

// The side's archive, made its own before a change.
TableArchive& ownArchive(Side& side)
{
    auto archive = std::make_shared<TableArchive>(archiveOf(side));
    archive->asked = 0;
    // Taken before the pointer is moved away; it stays valid as long as the side holds this
    // archive.
    TableArchive& own = *archive;
    side.archive = std::move(archive);
    return own;
}

size_t positionOf(const Side& side, const std::string& uid)
{
    for (size_t i = 0; i < side.accounts.size(); ++i) {
        if (side.accounts[i].uid == uid)
            return i;
    }
    throw std::invalid_argument("no account " + uid);
}

}  // namespace

void edit(Side& side, const std::string& uid, const std::function<void(Account&)>& change, double date)
{
    TableArchive& archive = ownArchive(side);
    const size_t i = positionOf(side, uid);
    Account& account = side.accounts[i].account;
    auto& history = archive.histories[i];
    // Must come before change(), which alters the account in place; afterwards the replaced
    // version would be lost.
    history.insert(history.begin(), account);
    if (history.size() > QX_KH::MaxVersions)
        history.pop_back();
    change(account);
    // Set last, so a date written by `change` does not survive.
    account.Common.AccountDate = date;
}

void edit(Side& side, const std::string& uid, const std::string& field, const std::string& value, double date)
{
    edit(
        side, uid,
        [&](Account& a) { (field == "secret" ? a.Common.Credentials.SecretCode : a.Common.Notes) = value; }, date);
}

void remove(Side& side, const std::string& uid, double date)
{
    TableArchive& archive = ownArchive(side);
    const size_t i = positionOf(side, uid);
    QX_KH::DeletedAccount d;
    d.Uid = uid;
    d.When = date;
    // The account and its history are copied out before the two erases below, which both use the
    // same index.
    d.Account = side.accounts[i].account;
    d.History = archive.histories[i];
    archive.deletedAccounts.insert(archive.deletedAccounts.begin(), std::move(d));
    archive.histories.erase(archive.histories.begin() + static_cast<std::ptrdiff_t>(i));
    side.accounts.erase(side.accounts.begin() + static_cast<std::ptrdiff_t>(i));
    side.deletions.push_back({uid, date});
}

void add(Side& side, const std::string& shorthand, double date)
{
    TableArchive& archive = ownArchive(side);
    // account() needs a date to parse, so "@0" is a filler and the real day is set directly on the
    // next line.
    Entry entry{account(shorthand + "@0"), shorthand.substr(0, 1)};
    entry.account.Common.AccountDate = date;
    side.accounts.push_back(std::move(entry));
    archive.histories.emplace_back();
}

Side mergedInto(const Side& mine, const Side& theirs, const Options& options)
{
    return applied(mine, merge(mine, theirs, nullptr, options));
}

std::vector<std::string> shownAccounts(const Side& side)
{
    std::vector<std::string> accounts;
    for (const auto& entry : side.accounts)
        accounts.push_back(shown(entry.account));
    // Sorting lets results be compared without regard to account order; equal texts stay as
    // separate entries.
    std::sort(accounts.begin(), accounts.end());
    return accounts;
}

std::vector<std::string> shownAccounts(const Result& result)
{
    std::vector<std::string> accounts;
    for (const auto& outcome : result.accounts)
        accounts.push_back(shown(outcome.entry.account));
    std::sort(accounts.begin(), accounts.end());
    return accounts;
}

}  // namespace KhMerge::Sides
