// kh-cli merge: the accounts of other password files merged into one, by the rules of
// docs/MERGE.md with no common base (the files are all there is). Only copies of FILE merge
// unless --foreign is given.
#include "Cli.h"

#include "Arguments.h"
#include "CliError.h"
#include "Printable.h"

#include <kh_csv/Fields.h>
#include <kh_merge/StoreMerge.h>

#include <algorithm>
#include <filesystem>
#include <utility>

namespace KhCli {

using KhCsv::kindName;

namespace {

void printNames(std::ostream& out, std::string_view what, const std::vector<KhMerge::Named>& names)
{
    for (const auto& name : names)
        out << "  " << what << '\t' << kindName(name.kind) << '\t' << printable(name.accountName, false) << '\t'
            << printable(name.description, false) << '\n';
}

// The word is used as it is given, with no plural made: count(2, "added") is "2 added". A caller
// whose word changes with the number has to choose it, as merge does for conflicts.
std::string count(size_t n, std::string_view what)
{
    return std::to_string(n) + " " + std::string(what);
}

}  // namespace

void Cli::merge(const Arguments& args)
{
    args.allowOnly({"foreign"});
    KhMerge::Options options;
    options.acceptForeign = args.has("foreign");
    const auto& files = args.positionals();
    if (files.size() < 2)
        throw usageError("merge needs the file to merge into and at least one other: merge FILE OTHER...");
    const std::string& file = files[0];
    open(file, "Master password of " + file + ": ");

    std::vector<std::pair<std::string, KhMerge::Summary>> summaries;
    bool changed = false;
    // Each file is merged into the same store in memory, so with A B C, C meets the result of
    // merging B into A. Nothing is written until the loop is done: a failure at any file throws
    // and leaves FILE on disk as it was, even when earlier ones had merged.
    for (size_t i = 1; i < files.size(); ++i) {
        const std::string& other = files[i];
        const QX_KH::DiskStamp stamp = QX_KH::DiskStamp::of(other);
        const QX_KH::DiskStamp opened = kh().get_LoadedStamp();
        // Device and inode are compared instead of the paths, so another spelling of FILE's path
        // or a hard link to it is recognised as well. A file that does not exist passes here and
        // fails the next check.
        if (stamp.exists && stamp.device == opened.device && stamp.inode == opened.inode)
            throw usageError(other + " is " + file + " itself");
        std::error_code error;
        if (!std::filesystem::is_regular_file(other, error))
            throw failure(other + ": no such password file");
        // Each file under its own master password.
        const Secret password = readSecret("Master password of " + other + ": ", "master password");
        const std::string path = std::filesystem::absolute(other, error).string();
        QX_KH::StoredCopy copy;
        // The attempt may run twice, the second time with the blanks kept, so it must be
        // repeatable; copy holds what the last read put there.
        const QX_KH::LoadResult read = withEarlierBlanks(password, [&](const std::string& text) {
            // A costly file's key, allowed, is derived ahead: a copy is never derived unasked.
            if (allowCostly_)
                QX_KH::KH::prepare_Key(path, text, true);
            return kh().read_Copy(path, copy, &text);
        });
        // Costly has a message of its own because it has a remedy, --allow-costly. The other
        // results share one line, which leaves open whether the password or the file is at fault.
        if (read == QX_KH::LoadResult::Costly)
            throw failure(loadFailure(read, other));
        if (read != QX_KH::LoadResult::Opened)
            throw failure("wrong master password, or " + other + " is not a Keyhold password file");
        KhMerge::StoreMergeResult result = KhMerge::mergeIntoStore(kh(), std::move(copy), nullptr, options);
        // Another file (or one of the earlier form, whose dates anyone can move) could name
        // FILE's accounts in its deletions: it merges only when asked to.
        if (result.foreign) {
            // An empty identifier in the store means that the reason lies with FILE itself, so it
            // is named; otherwise the message speaks of the other file.
            const std::string why = kh().get_FileUid().empty()
                                        ? file + " is of the earlier form, which has no file identifier until it is saved"
                                        : "another password file, or one of the earlier form";
            throw failure(other + " is not a copy of " + file + " (" + why +
                          "); nothing was written. Give --foreign to merge it all the same: its deletions are "
                          "then ignored");
        }
        if (!result.ok)
            throw failure("cannot store the accounts of " + other + " in " + file + "; nothing was written");
        // Once a merge has altered the store this stays true, so a later file that adds nothing
        // cannot cancel the save.
        changed = changed || result.changed;
        summaries.emplace_back(other, std::move(result.summary));
    }
    // The two flags tell three outcomes apart. With neither set there was nothing to merge. A
    // summary with entries but no change means that the store already had the newer side: the
    // report is printed and nothing is saved. With changed set, the file is saved and then the
    // report is printed.
    const bool differed = std::any_of(summaries.begin(), summaries.end(),
                                      [](const auto& named) { return !named.second.empty(); });
    if (!differed && !changed) {
        out_ << "Nothing to merge: " << file << " already holds every account of the other files; it is unchanged\n";
        return;
    }
    // The save comes before the report, so "Merged" is never printed for a result that could not
    // be written.
    if (changed)
        save(file);

    // The files are reported in the order they were given, each with a line of counts and then one
    // line for each account; an empty list prints no lines.
    for (const auto& [other, summary] : summaries) {
        out_ << "Merged " << other << " into " << file << ": " << count(summary.added.size(), "added") << ", "
             << count(summary.updated.size(), "updated") << ", " << count(summary.combined.size(), "combined")
             << ", " << count(summary.deleted.size(), "deleted") << ", " << count(summary.restored.size(), "restored")
             << ", " << count(summary.conflicts.size(), summary.conflicts.size() == 1 ? "conflict" : "conflicts")
             << ", " << count(summary.keptNewer.size(), "kept newer") << '\n';
        printNames(out_, "added", summary.added);
        printNames(out_, "updated", summary.updated);
        printNames(out_, "combined", summary.combined);
        printNames(out_, "deleted", summary.deleted);
        printNames(out_, "restored", summary.restored);
        printNames(out_, "conflict", summary.conflicts);
        printNames(out_, "kept-newer", summary.keptNewer);
    }
    if (!changed)
        out_ << file << " already holds the newer version of every account that differed; it is unchanged\n";
}

}  // namespace KhCli
