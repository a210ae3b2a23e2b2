// Merges the accounts of two copies of one password file, such as the file on disk
// and the image in memory, or a password file and the conflict copy a synchronisation
// service made of it. docs/MERGE.md states the rules. No Qt, no I/O: the caller reads
// and writes the files.
#pragma once

#include <qx_kh/Records.h>

#include <string>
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
};

struct Options {
    // Appended to the description of the copy that a conflict keeps.
    std::string conflictSuffix = " (conflict)";
};

// How a summary names an account: what a list of accounts shows of it.
struct Named {
    QX_KH::Accounts kind = QX_KH::Accounts::WebSite;
    std::string accountName;
    std::string description;
};

struct Summary {
    std::vector<Named> added;      // from the other side
    std::vector<Named> updated;    // the other side's change taken, or both sides' changes combined
    std::vector<Named> deleted;    // deleted on the other side, unchanged on this one
    std::vector<Named> restored;   // deleted on one side but changed on the other, so kept
    std::vector<Named> conflicts;  // the copy kept beside the account, named with its suffix

    bool empty() const
    {
        return added.empty() && updated.empty() && deleted.empty() && restored.empty() && conflicts.empty();
    }
};

// One account of the merged result.
struct Outcome {
    Entry entry;
    int mine = -1;         // the account of `mine` it keeps or replaces; -1 for a new one
    bool changed = false;  // differs from that account (always true for a new one)
};

struct Result {
    std::vector<Outcome> accounts;  // mine's order, then the new accounts
    std::vector<int> deletedMine;   // accounts of `mine` that the merge deletes
    std::vector<Deletion> deletions;  // both sides' remembered deletions, to keep with the file
    Summary summary;

    // True when `mine` must be written: an account changed, added or deleted.
    bool changesMine() const;
};

// Merges `theirs` into `mine`. `base`, when the caller has it, is the common copy both
// came from (the file as last loaded); without it every difference is two-sided and
// the rules reduce as docs/MERGE.md says.
Result merge(const Side& mine, const Side& theirs, const Side* base = nullptr, const Options& options = {});

}  // namespace KhMerge
