// kh-cli merge: the accounts of other password files merged into one, by the rules of
// docs/MERGE.md with no common base (the files are all there is).
#include "Cli.h"

#include "Arguments.h"
#include "CliError.h"
#include "Fields.h"
#include "Printable.h"

#include <kh_merge/Merge.h>

#include <algorithm>
#include <filesystem>
#include <utility>

namespace KhCli {

using QX_KH::Account;

namespace {

// The accounts being merged, each with the ID of the target's account it stands for.
struct Merging {
    // The three members run in parallel: index i means the same account in each, so an entry has
    // to be added to or removed from all three together.
    KhMerge::Side side;
    std::vector<int32_t> targetId;  // 0 for an account new to the target
    std::vector<bool> changed;      // differs from the target's account

    // Replaces the state with the outcome of one merge. An outcome's mine is the index of the
    // entry it came from in the old side, and negative when the old side had none. With targetId
    // {4, 9}, outcomes whose mine is 1 and -1 give {9, 0}: the account with ID 4 has dropped out,
    // which merge later takes as a deletion.
    void take(KhMerge::Result& result)
    {
        Merging next;
        for (auto& outcome : result.accounts) {
            const bool known = outcome.mine >= 0;
            // A negative index turns into a huge one here, so both uses below must stay behind
            // known.
            const auto mine = static_cast<size_t>(outcome.mine);
            next.targetId.push_back(known ? targetId[mine] : 0);
            // A change sticks over several files: an account altered by the first file and left
            // alone by the second must still be stored at the end.
            next.changed.push_back(outcome.changed || (known && changed[mine]));
            next.side.accounts.push_back(std::move(outcome.entry));
        }
        *this = std::move(next);
    }
};

void printNames(std::ostream& out, std::string_view what, const std::vector<KhMerge::Named>& names)
{
    for (const auto& name : names)
        out << "  " << what << '\t' << kindName(name.kind) << '\t' << printable(name.accountName, false) << '\t'
            << printable(name.description, false) << '\n';
}

std::string count(size_t n, std::string_view what)
{
    return std::to_string(n) + " " + std::string(what);
}

}  // namespace

void Cli::merge(const Arguments& args)
{
    args.allowOnly({});
    const auto& files = args.positionals();
    if (files.size() < 2)
        throw usageError("merge needs the file to merge into and at least one other: merge FILE OTHER...");
    const std::string& file = files[0];
    open(file, "Master password of " + file + ": ");

    Merging merging;
    {
        std::vector<Account> stored;
        kh_.get_AccountsAsStored(stored);
        for (auto& account : stored) {
            merging.targetId.push_back(account.Common.ID);
            merging.changed.push_back(false);
            merging.side.accounts.push_back({std::move(account), {}});
        }
    }
    // Kept apart because take rewrites targetId after each file; the IDs missing from it at the
    // end are the accounts to delete.
    const std::vector<int32_t> targetIds = merging.targetId;

    std::vector<std::pair<std::string, KhMerge::Summary>> summaries;
    for (size_t i = 1; i < files.size(); ++i) {
        const std::string& other = files[i];
        const QX_KH::DiskStamp stamp = QX_KH::DiskStamp::of(other);
        // Device and inode are compared instead of paths, so the target is recognised under
        // another spelling of its path or through a link. The test comes before the password
        // prompt.
        if (stamp.exists && stamp.device == opened_.device && stamp.inode == opened_.inode)
            throw usageError(other + " is " + file + " itself");
        KhMerge::Side theirs;
        {
            // Each file under its own master password.
            QX_KH::KH reader;
            std::error_code error;
            if (!std::filesystem::is_regular_file(other, error))
                throw failure(other + ": no such password file");
            const Secret password = readSecret("Master password of " + other + ": ", "master password");
            // reader is a store of its own, so kh_ keeps the target loaded while the other file is
            // read.
            if (!reader.load_KHFile(std::filesystem::absolute(other, error).string(), password.text()))
                throw failure("wrong master password, or " + other + " is not a Keyhold password file");
            std::vector<Account> stored;
            reader.get_AccountsAsStored(stored);
            reader.close_KHFile();
            for (auto& account : stored)
                theirs.accounts.push_back({std::move(account), {}});
        }
        // Each file is merged with the result of the ones before it, not with the target as it was
        // opened.
        KhMerge::Result result = KhMerge::merge(merging.side, theirs);
        summaries.emplace_back(other, std::move(result.summary));
        merging.take(result);
    }

    std::vector<int32_t> gone = targetIds;
    // An ID is dropped from gone when some merged entry still carries it: {4, 9} checked against
    // {9, 0} leaves {4}.
    std::erase_if(gone, [&](int32_t id) {
        return std::find(merging.targetId.begin(), merging.targetId.end(), id) != merging.targetId.end();
    });
    // Deletions need a test of their own, because a deleted account has no entry left whose
    // changed flag could be set.
    const bool changes = !gone.empty() || std::find(merging.changed.begin(), merging.changed.end(), true) !=
                                              merging.changed.end();
    if (!changes) {
        out_ << "Nothing to merge: " << file << " already holds every account of the other files; it is unchanged\n";
        return;
    }

    for (const int32_t id : gone)
        kh_.delete_Account(id, QX_KH::Accounts::nd);
    for (size_t i = 0; i < merging.side.accounts.size(); ++i) {
        if (!merging.changed[i])
            continue;
        Account& account = merging.side.accounts[i].account;
        // Whatever ID the merged entry brings along, it is stored under the ID of the target's
        // account, or under 0 when it is new there.
        account.Common.ID = merging.targetId[i];
        if (!kh_.set_Account(account))
            throw failure("cannot store account '" + printable(account.Common.Credentials.AccountName, false) +
                          "' in " + file + "; nothing was written");
    }
    // Lets go of the merged accounts before the file is written; the report below needs only the
    // summaries.
    merging = {};
    // Throws when the file cannot be saved, so the report below appears only after a successful
    // save.
    save(file);

    for (const auto& [other, summary] : summaries) {
        out_ << "Merged " << other << " into " << file << ": "
             << count(summary.added.size(), "added") << ", " << count(summary.updated.size(), "updated") << ", "
             << count(summary.deleted.size(), "deleted") << ", " << count(summary.restored.size(), "restored")
             << ", " << count(summary.conflicts.size(), summary.conflicts.size() == 1 ? "conflict" : "conflicts")
             << '\n';
        printNames(out_, "added", summary.added);
        printNames(out_, "updated", summary.updated);
        printNames(out_, "deleted", summary.deleted);
        printNames(out_, "restored", summary.restored);
        printNames(out_, "conflict", summary.conflicts);
    }
}

}  // namespace KhCli
