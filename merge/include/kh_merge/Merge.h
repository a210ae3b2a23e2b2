// Merges the accounts of two copies of one password file, such as the file on disk
// and the image in memory, or a password file and the conflict copy a synchronisation
// service made of it. docs/MERGE.md states the rules. No Qt, no I/O, no clock: the caller
// reads and writes the files and says what time it is.
#pragma once

#include <qx_kh/KH.h>
#include <qx_kh/Records.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace KhMerge {

// One account of a side. Its Common.AccountDate must be the date the account was last
// stored (its modification date), not the time it was read.
struct Entry {
    QX_KH::Account account;
    std::string uid;  // a stable identifier kept with the file; empty when it has none
};

// An account deleted from a side, remembered by its identifier and the time of the deletion.
struct Deletion {
    std::string uid;
    double when = 0;
};

struct Side {
    std::vector<Entry> accounts;
    std::vector<Deletion> deletions;
    // The file's identifier, the same in every copy of one file; empty for a file of the
    // earlier form.
    std::string fileUid;
    // The earlier versions of accounts[i] (history(i)) and the recently deleted accounts,
    // asked for only for the accounts that differ between the sides, since a copy of many
    // thousands of accounts with their histories is too big to decipher whole. Null for a
    // side that keeps none.
    std::shared_ptr<const QX_KH::CopyArchive> archive;
};

struct Options {
    // Appended to the description of the copy that a conflict keeps.
    std::string conflictSuffix = " (conflict)";
    // The current date (Dates.h): modification dates and deletions later than now by more
    // than QX_KH::ClockSkewDays count as now. 0 leaves every date as it is.
    double now = 0;
    // Merge a foreign side (isForeign) all the same, as docs/MERGE.md says; without it such a
    // merge is refused.
    bool acceptForeign = false;
};

// How a summary names an account: what a list of accounts shows of it.
struct Named {
    QX_KH::Accounts kind = QX_KH::Accounts::WebSite;
    std::string accountName;
    std::string description;
};

// What happened to every account that differed between the sides.
struct Summary {
    std::vector<Named> added;      // from the other side
    std::vector<Named> updated;    // the other side's version taken: only it changed
    std::vector<Named> combined;   // both sides changed other fields: the changes combined
    std::vector<Named> deleted;    // deleted on the other side, unchanged on this one
    std::vector<Named> restored;   // deleted on one side but changed on the other, so kept
    std::vector<Named> conflicts;  // the copy kept beside the account, named with its suffix
    std::vector<Named> keptNewer;  // this side's version stays: only it changed

    bool empty() const
    {
        return added.empty() && updated.empty() && combined.empty() && deleted.empty() && restored.empty() &&
               conflicts.empty() && keptNewer.empty();
    }
};

// One account of the merged result.
struct Outcome {
    Entry entry;           // AccountDate: the date of the version taken (counted as Options says)
    int mine = -1;         // the account of `mine` it keeps or replaces; -1 for a new one
    bool changed = false;  // differs from that account (always true for a new one)
    // For a changed account, all its earlier versions, newest first: both sides' and the
    // version it replaces.
    std::vector<QX_KH::Account> history;
};

// An account of `mine` that the other side deleted, and when.
struct MineDeletion {
    int mine = -1;
    double when = 0;
};

enum class MergeStatus {
    Merged,
    Foreign,  // theirs is a copy of another file and Options::acceptForeign was not given: nothing merged
};

struct Result {
    MergeStatus status = MergeStatus::Merged;
    std::vector<Outcome> accounts;          // mine's order, then the new accounts
    std::vector<MineDeletion> deletedMine;  // accounts of `mine` that the merge deletes
    // The other side's recently deleted accounts that mine neither holds nor remembers.
    std::vector<QX_KH::DeletedAccount> deletedAccounts;
    std::vector<Deletion> deletions;  // both sides' remembered deletions, to keep with the file
    Summary summary;

    // True when `mine` must be written: an account changed, added or deleted, or recently
    // deleted accounts taken over.
    bool changesMine() const;
};

// True when theirs is not known to be a copy of mine's file: its file identifier differs
// from mine's, or one of them has none.
bool isForeign(const Side& mine, const Side& theirs);
// The same for the two files' identifiers.
bool isForeign(std::string_view mineFileUid, std::string_view theirsFileUid);

// Merges `theirs` into `mine`. `base`, when the caller has it, is the common copy both
// came from (the file as last loaded); without it each account's common past is the newest
// version that both sides hold, current or earlier.
Result merge(const Side& mine, const Side& theirs, const Side* base = nullptr, const Options& options = {});

}  // namespace KhMerge
