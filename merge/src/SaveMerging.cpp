/*
 * Saves an open store to its file and takes in what was written there since it was loaded. With
 * the file unchanged and no password given, it is written at once. Otherwise the copy on disk is
 * read, merged into the store against the copy last loaded, and the store is written only if the
 * file's stamp is still the one taken before the read. If it is not, the copy just merged becomes
 * the base and the round repeats, as often as the options allow.
 */
#include <kh_merge/SaveMerging.h>

#include <qx_kh/DiskStamp.h>

#include <utility>

namespace KhMerge {

namespace {

void append(std::vector<Named> &to, std::vector<Named> &&from)
{
    for (auto &name : from)
        to.push_back(std::move(name));
}

// The lists are joined end to end without looking for repeats, so an account updated in two rounds
// is named twice.
void append(Summary &to, Summary &&from)
{
    append(to.added, std::move(from.added));
    append(to.updated, std::move(from.updated));
    append(to.combined, std::move(from.combined));
    append(to.deleted, std::move(from.deleted));
    append(to.restored, std::move(from.restored));
    append(to.conflicts, std::move(from.conflicts));
    append(to.keptNewer, std::move(from.keptNewer));
}

SaveStatus statusOf(QX_KH::LoadResult result, const std::string &path)
{
    switch (result) {
    case QX_KH::LoadResult::WrongPassword:
        return SaveStatus::PasswordNeeded;
    case QX_KH::LoadResult::Damaged:
        return SaveStatus::Foreign;
    case QX_KH::LoadResult::Costly:
        return SaveStatus::Costly;
    case QX_KH::LoadResult::Unreadable:
    case QX_KH::LoadResult::Opened:
        break;
    }
    // An unreadable file that is still there counts as Foreign; one that went away after its stamp
    // was taken counts as Gone.
    return QX_KH::DiskStamp::of(path).exists ? SaveStatus::Foreign : SaveStatus::Gone;
}

}  // namespace

SaveOutcome saveMerging(QX_KH::KH &store, const SaveOptions &options)
{
    SaveOutcome outcome;
    if (!store.isLoaded())
        return outcome;
    const std::string path = store.get_FullFileName();
    const auto write = [&] {
        return options.password != nullptr ? store.change_MasterPassword(*options.password) : store.save_KHFile();
    };
    QX_KH::DiskStamp seen = QX_KH::DiskStamp::of(path);
    // A given password rules out this short way: even an unchanged file is then read with it and
    // merged before the password is changed.
    if (seen == store.get_LoadedStamp() && options.password == nullptr) {
        outcome.status = write() ? SaveStatus::Saved : SaveStatus::Failed;
        return outcome;
    }

    QX_KH::StoredCopy base;
    if (!store.get_LoadedCopy(base))
        return outcome;
    for (int attempt = 0; attempt < options.tries; ++attempt) {
        if (!seen.exists) {
            outcome.status = SaveStatus::Gone;
            return outcome;
        }
        QX_KH::StoredCopy theirs;
        const QX_KH::LoadResult read = store.read_Copy(path, theirs, options.password);
        if (read != QX_KH::LoadResult::Opened) {
            outcome.status = statusOf(read, path);
            return outcome;
        }
        // Only copies of the file as loaded merge unasked: one that was replaced by another
        // file (or by the earlier form, whose dates anyone can move) is left alone.
        if (isForeign(base.FileUid, theirs.FileUid) && !options.merge.acceptForeign) {
            outcome.status = SaveStatus::OtherFile;
            return outcome;
        }
        // What is merged now is the base of a merge again, should the file change meanwhile.
        QX_KH::StoredCopy merged;
        // Copied before the merge, because mergeIntoStore moves the contents out of both theirs
        // and base.
        merged.Accounts = theirs.Accounts;
        merged.Uids = theirs.Uids;
        merged.Deletions = theirs.Deletions;
        merged.FileUid = theirs.FileUid;
        merged.Archive = theirs.Archive;
        StoreMergeResult result = mergeIntoStore(store, std::move(theirs), &base, options.merge);
        append(outcome.summary, std::move(result.summary));
        if (result.foreign) {
            outcome.status = SaveStatus::OtherFile;
            return outcome;
        }
        if (!result.ok)
            return outcome;
        if (options.afterMerge)
            options.afterMerge();
        // The stamp in seen is older than the read, so a change during the read, the merge or
        // afterMerge shows here as a difference.
        const QX_KH::DiskStamp now = QX_KH::DiskStamp::of(path);
        if (now != seen) {
            seen = now;
            base = std::move(merged);
            continue;
        }
        outcome.status = write() ? SaveStatus::Merged : SaveStatus::Failed;
        return outcome;
    }
    // The file changed after each merge, or tries was below 1 and nothing was read. Merged
    // accounts stay in the store, unwritten.
    outcome.status = SaveStatus::KeptChanging;
    return outcome;
}

}  // namespace KhMerge
