#include "file/FileSync.h"

#include "app/Funzioni.h"
#include "app/ProgramObjects.h"
#include "app/Texts.h"
#include "file/KeyWork.h"
#include "file/FileSession.h"
#include "file/FileWatch.h"

#include <kh_common/Platform.h>
#include <kh_common/SharedForm.h>
#include <kh_merge/SaveMerging.h>
#include <kh_merge/StoreMerge.h>
#include <qx_kh/KH.h>
#include <qx_kh/MasterPasswordRule.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

namespace Keyhold {

using namespace Texts;

namespace {

constexpr int MaxNamesShown = 5;

QString namesOf(const std::vector<KhMerge::Named> &names)
{
    QStringList shown;
    for (const auto &name : names) {
        // Tested before adding, so exactly five names show no dots, while seven give the first
        // five and then "...". The full number still appears, as summary_Lines puts it before the
        // names.
        if (shown.size() == MaxNamesShown) {
            shown << QStringLiteral("...");
            break;
        }
        QString text = fromStd(name.accountName);
        if (!name.description.empty())
            text += QStringLiteral(" - ") + fromStd(name.description);
        shown << text;
    }
    return shown.join(QStringLiteral(", "));
}

// Moves a merged conflict copy to the desktop's trash; false when it stays where it was.
bool moveToTrash(const QString &path)
{
    // Qt makes the trash folder but not the data folder it lives in: on a fresh account
    // it would otherwise fall back to a trash beside the current folder.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    // Qt fills this with the place the file got in the trash; the test below needs it to tell a
    // real trash from one beside the current folder.
    QString inTrash;
    if (!QFile::moveToTrash(path, &inTrash))
        return false;
    if (QFileInfo(inTrash).isAbsolute())
        return true;
    // A trash relative to the current folder is no trash: the copy goes back.
    QFile::rename(QDir::current().absoluteFilePath(inTrash), path);
    return false;
}

} // namespace

FileSync::FileSync(ProgramObjects &objects, FileSession &session, QWidget &window)
    : QObject(&session), objects_(objects), session_(session), window_(window), watch_(new FileWatch(objects.store, this))
{
    // FileWatch::check emits changedOnDisk first and both slots run directly, so a replaced file
    // is dealt with before its conflict copies are offered.
    connect(watch_, &FileWatch::changedOnDisk, this, &FileSync::file_ChangedOnDisk);
    connect(watch_, &FileWatch::conflictCopiesFound, this, &FileSync::merge_ConflictCopies);
}

FileSync::~FileSync() = default;

void FileSync::follow_File()
{
    // The watch takes the name from the store, so this must run after the store has opened,
    // renamed or closed its file. Calling it again for the same path changes nothing.
    watch_->follow();
}

std::string FileSync::conflict_Suffix() const
{
    // A translated word "conflict" gives " (conflict)"; the leading blank parts it from the
    // description it is added to. Saves and copy merges both use it, so the accounts they keep are
    // marked alike.
    return QStringLiteral(" (%1)").arg(objects_.translate(TextConflictWord)).toStdString();
}

QStringList FileSync::summary_Lines(const KhMerge::Summary &summary) const
{
    QStringList lines;
    const std::pair<int, const std::vector<KhMerge::Named> *> parts[] = {
        {TextMergedAdded, &summary.added},         {TextMergedUpdated, &summary.updated},
        {TextMergedCombined, &summary.combined},   {TextMergedDeleted, &summary.deleted},
        {TextMergedRestored, &summary.restored},   {TextMergedConflicts, &summary.conflicts},
        {TextMergedKeptNewer, &summary.keptNewer}};
    for (const auto &[text, names] : parts) {
        if (!names->empty())
            lines << objects_.translate(text).arg(names->size()) + QStringLiteral(": ") + namesOf(*names);
    }
    return lines;
}

bool FileSync::derive_KeyFor(const QString &path, const QString &open)
{
    const QString file = open.isEmpty() ? path : open;
    if (const std::function<void()> work = objects_.store.keyWork_For(path.toStdString()))
        runKeyWork(&window_, objects_.translate(TextWorking), work);
    // The automatic lock may have closed the file meanwhile.
    return session_.stillOpen(file);
}

// The text takes the bare file name as its argument. Cancelling gives nullopt, whereas confirming
// an empty box gives an empty string, which callers try as a password.
std::optional<std::string> FileSync::ask_FilePassword(int text, const QString &path)
{
    const std::optional<QString> typed =
        objects_.platform.passwordBox(&window_, objects_.translate(text).arg(QFileInfo(path).fileName()), objects_.translate(TextSyncTitle));
    if (!typed)
        return std::nullopt;
    const QByteArray utf8 = typed->toUtf8();
    // The trimmed view points into utf8, which ends with this method, so the result must be a
    // string of its own.
    return std::string(QX_KH::trimMasterPassword(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size()))));
}

void FileSync::file_ChangedOnDisk()
{
    if (!objects_.store.isLoaded())
        return;
    const QString path = fromStd(objects_.store.get_FullFileName());
    const QString name = QFileInfo(path).fileName();
    const QX_KH::DiskStamp onDisk = QX_KH::DiskStamp::of(path.toStdString());
    // The accounts on screen may now be the only copy: closing asks to save them, and the
    // save asks where.
    if (!onDisk.exists) {
        session_.set_Modified(true);
        objects_.showPopUpMessage(objects_.translate(TextGoneNotice).arg(name), PopUpSecs, PopUpWarning);
        return;
    }
    // Unsaved changes are never thrown away by a reload: the save merges them.
    if (session_.hasUnsavedWork()) {
        objects_.showPopUpMessage(objects_.translate(TextWillMerge).arg(name), PopUpSecs, PopUpInformation);
        return;
    }
    // A file written under a fresh salt (another computer's re-keying save) needs its key
    // derived again: off the interface thread, like every derivation.
    if (!derive_KeyFor(path))
        return;
    QX_KH::LoadResult result = objects_.store.reload_KHFile();
    if (result == QX_KH::LoadResult::WrongPassword) {
        const std::optional<std::string> password = ask_FilePassword(TextPasswordChangedReload, path);
        // The automatic lock may have closed the file while the box was up.
        if (!password || !session_.stillOpen(path))
            return;
        // The other password's key is derived off the interface thread; a costly file's is not derived.
        const std::string file = path.toStdString();
        runKeyWork(&window_, objects_.translate(TextWorking), [&] { QX_KH::KH::prepare_Key(file, *password); });
        if (!session_.stillOpen(path))
            return;
        result = objects_.store.reload_KHFile(&*password);
    }
    switch (result) {
    case QX_KH::LoadResult::Opened:
        emit session_.renumbered();
        emit session_.accountsRefreshed();
        objects_.showPopUpMessage(objects_.translate(TextReloaded).arg(name), PopUpSecs, PopUpInformation);
        break;
    case QX_KH::LoadResult::WrongPassword:
        objects_.platform.showError(&window_, objects_.translate(TextWrongPasswordKept), objects_.translate(TextSyncTitle));
        break;
    case QX_KH::LoadResult::Costly:
        // Never derived unasked: the user opens it again to read it.
        objects_.showPopUpMessage(objects_.translate(TextCostlyLeftAlone).arg(name), PopUpSecs, PopUpWarning);
        break;
    case QX_KH::LoadResult::Damaged:
    case QX_KH::LoadResult::Unreadable:
        session_.set_Modified(true);
        objects_.showPopUpMessage(objects_.translate(QX_KH::DiskStamp::of(path.toStdString()).exists ? TextForeignNotice : TextGoneNotice)
                             .arg(name),
                         PopUpSecs, PopUpWarning);
        break;
    }
}

bool FileSync::write_File(bool unattended, bool &explained)
{
    explained = false;
    const QString path = fromStd(objects_.store.get_FullFileName());
    const QString name = QFileInfo(path).fileName();
    KhMerge::SaveOptions options;
    options.merge.conflictSuffix = conflict_Suffix();
    std::optional<std::string> password;
    for (;;) {
        options.password = password ? &*password : nullptr;
        // The file on disk is read with the kept password when it changed; its key, when
        // the salt changed too, is derived first off the interface thread.
        if (!password && !derive_KeyFor(path)) {
            explained = true;
            return false;
        }
        const KhMerge::SaveOutcome outcome = KhMerge::saveMerging(objects_.store, options);
        const auto tell = [&](int text) {
            explained = true;
            if (unattended)
                objects_.showPopUpMessage(objects_.translate(text).arg(name), PopUpSecs, PopUpWarning);
            else
                objects_.platform.showError(&window_, objects_.translate(text).arg(name), objects_.translate(TextSyncTitle));
        };
        switch (outcome.status) {
        case KhMerge::SaveStatus::Saved:
            emit session_.renumbered();
            return true;
        case KhMerge::SaveStatus::Merged: {
            emit session_.renumbered();
            emit session_.accountsRefreshed();
            QStringList lines{objects_.translate(TextMergedHead).arg(name)};
            lines << summary_Lines(outcome.summary);
            objects_.showPopUpMessage(lines.join(u'\n'), PopUpSecs * 2, PopUpInformation);
            return true;
        }
        case KhMerge::SaveStatus::PasswordNeeded:
            if (password)
                objects_.platform.showError(&window_, objects_.translate(TextWrongPasswordKept), objects_.translate(TextSyncTitle));
            if (unattended) {
                tell(TextWillMerge);
                return false;
            }
            password = ask_FilePassword(TextPasswordChangedMerge, path);
            if (!password || !session_.stillOpen(path)) {
                explained = true;
                return false;
            }
            // The merge reads the file under it and writes under it with a fresh salt: both
            // keys are derived off the interface thread (a costly file's is not).
            {
                const std::string file = path.toStdString();
                runKeyWork(&window_, objects_.translate(TextWorking), [&] {
                    if (QX_KH::KH::prepare_Key(file, *password) == QX_KH::LoadResult::Opened)
                        QX_KH::KH::prepare_NewKey(*password);
                });
            }
            if (!session_.stillOpen(path)) {
                explained = true;
                return false;
            }
            continue;
        case KhMerge::SaveStatus::OtherFile:
            // Another file (or one of the earlier form) stands where the open one was: merged
            // only when the user says it is the same file after all.
            if (!unattended && !options.merge.acceptForeign &&
                objects_.platform.askYesNo(&window_, objects_.translate(TextOtherFileQuestion).arg(name),
                                           objects_.translate(TextSyncTitle))) {
                if (!session_.stillOpen(path)) {
                    explained = true;
                    return false;
                }
                options.merge.acceptForeign = true;
                continue;
            }
            [[fallthrough]];
        case KhMerge::SaveStatus::Gone:
        case KhMerge::SaveStatus::Foreign:
            // Unattended, nobody can say where else to save: the file stays open.
            if (unattended) {
                tell(outcome.status == KhMerge::SaveStatus::Gone        ? TextGoneNotice
                     : outcome.status == KhMerge::SaveStatus::OtherFile ? TextOtherFileNotice
                                                                        : TextForeignNotice);
                return false;
            }
            tell(outcome.status == KhMerge::SaveStatus::Gone        ? TextGoneSaveAs
                 : outcome.status == KhMerge::SaveStatus::OtherFile ? TextOtherFileSaveAs
                                                                    : TextForeignSaveAs);
            switch (save_As()) {
            case SaveAsResult::Saved:
                return true;
            case SaveAsResult::Cancelled:
                return false;
            case SaveAsResult::Failed:
                // The plain save error follows.
                explained = false;
                return false;
            }
            return false;
        case KhMerge::SaveStatus::Costly:
            tell(TextCostlyLeftAlone);
            return false;
        case KhMerge::SaveStatus::KeptChanging:
            // What was merged before the file changed again stays in the list, unsaved.
            emit session_.listStale();
            tell(TextKeptChanging);
            return false;
        case KhMerge::SaveStatus::Failed:
            emit session_.listStale();
            return false;
        }
        return false;
    }
}

// Nothing about the session changes until the store has written the new file: on Cancelled or
// Failed the recent files, caption and menus stay as they were.
FileSync::SaveAsResult FileSync::save_As()
{
    FileDialogRequest request;
    request.title = objects_.translate(TextSaveAsTitle);
    request.proposedName = QFileInfo(fromStd(objects_.store.get_FullFileName())).fileName();
    request.startFolder = Funzioni::get_LastFolder();
    request.filter = objects_.translate(TextFileFilter) + QStringLiteral("|*.kh");
    const std::optional<QString> chosen = objects_.platform.saveFileName(&window_, request);
    if (!chosen)
        return SaveAsResult::Cancelled;
    QString file = *chosen;
    // Only a name without a suffix is completed: "accounts" becomes "accounts.kh", while
    // "accounts.bak" is kept as typed.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".kh");
    if (!objects_.store.save_KHFileAs(file.toStdString()))
        return SaveAsResult::Failed;
    emit session_.renumbered();
    session_.add_LastUsed(file);
    Funzioni::set_LastOpen(file);
    emit session_.captionChanged();
    emit session_.menusChanged();
    return SaveAsResult::Saved;
}

FileSync::RecoveryResult FileSync::merge_Recovery(const QString &recovery)
{
    const QString file = fromStd(objects_.store.get_FullFileName());
    const QString name = QFileInfo(file).fileName();
    QX_KH::StoredCopy copy;
    const QX_KH::LoadResult read = objects_.store.read_Copy(recovery.toStdString(), copy);
    // Written under this file's key and identifier: another key or identifier means the
    // file was replaced or re-keyed since, and the copy is not this file's to merge. Nothing
    // is asked about a copy that cannot be merged.
    const std::string own = objects_.store.get_FileUid();
    if (read != QX_KH::LoadResult::Opened || (!own.empty() && !copy.FileUid.empty() && copy.FileUid != own)) {
        objects_.showPopUpMessage(objects_.translate(TextRecoveryLeftAlone).arg(recovery), PopUpSecs * 2,
                                  PopUpWarning);
        return RecoveryResult::LeftAlone;
    }
    const QString when = QLocale().toString(QFileInfo(recovery).lastModified(), QLocale::ShortFormat);
    if (!objects_.platform.askYesNo(&window_, objects_.translate(TextRecoveryQuestion).arg(name, when),
                                    objects_.translate(TextRecoveryTitle)))
        return RecoveryResult::Declined;
    // The automatic lock may have closed the file while the question was up.
    if (!session_.stillOpen(file))
        return RecoveryResult::LeftAlone;
    KhMerge::Options options;
    options.conflictSuffix = conflict_Suffix();
    // The recovery and the file have no common base the store knows of: every difference
    // is decided by the accounts' dates and the deletions, as for a conflict copy.
    const KhMerge::StoreMergeResult result = KhMerge::mergeIntoStore(objects_.store, std::move(copy), nullptr, options);
    if (result.changed) {
        session_.set_Modified(true);
        emit session_.listStale();
    }
    if (!result.ok) {
        objects_.showPopUpMessage(objects_.translate(TextRecoveryLeftAlone).arg(recovery), PopUpSecs * 2,
                                  PopUpWarning);
        return RecoveryResult::LeftAlone;
    }
    if (!result.changed) {
        objects_.showPopUpMessage(objects_.translate(TextRecoveryNothingNew).arg(name), PopUpSecs, PopUpInformation);
        return RecoveryResult::NothingNew;
    }
    QStringList lines{objects_.translate(TextRecoveryMerged).arg(name)};
    lines << summary_Lines(result.summary);
    objects_.showPopUpMessage(lines.join(u'\n'), PopUpSecs * 2, PopUpInformation);
    return RecoveryResult::Merged;
}

void FileSync::merge_ConflictCopies(const QStringList &paths)
{
    if (!objects_.store.isLoaded() || paths.isEmpty())
        return;
    const QString name = QFileInfo(fromStd(objects_.store.get_FullFileName())).fileName();
    QStringList names;
    for (const QString &path : paths)
        names << QFileInfo(path).fileName();
    const QString file = fromStd(objects_.store.get_FullFileName());
    if (!objects_.platform.askYesNo(&window_,
                            objects_.translate(TextCopiesFound).arg(name) + QStringLiteral("\n\n") + names.join(u'\n') +
                                QStringLiteral("\n\n") + objects_.translate(TextCopiesQuestion),
                            objects_.translate(TextSyncTitle)) ||
        !session_.stillOpen(file))
        return;
    KhMerge::Options options;
    options.conflictSuffix = conflict_Suffix();
    // A copy of another file gets this far only when the user agreed to it (below).
    options.acceptForeign = true;
    QStringList merged;
    QStringList leftAlone;
    QStringList done;
    bool changed = false;
    for (const QString &path : paths) {
        if (!derive_KeyFor(path, file))
            return;
        QX_KH::StoredCopy copy;
        QX_KH::LoadResult read = objects_.store.read_Copy(path.toStdString(), copy);
        if (read == QX_KH::LoadResult::WrongPassword) {
            if (const std::optional<std::string> password = ask_FilePassword(TextCopyPassword, path)) {
                runKeyWork(&window_, objects_.translate(TextWorking),
                           [&] { QX_KH::KH::prepare_Key(path.toStdString(), *password); });
                if (session_.stillOpen(file))
                    read = objects_.store.read_Copy(path.toStdString(), copy, &*password);
            }
            if (!session_.stillOpen(file))
                return;
        }
        if (read != QX_KH::LoadResult::Opened) {
            leftAlone << QFileInfo(path).fileName();
            continue;
        }
        // A copy made when two computers saved at once has no common base with the file.
        // One of another file is merged only when the user says so.
        if (copy.FileUid.empty() || copy.FileUid != objects_.store.get_FileUid()) {
            const bool wanted = objects_.platform.askYesNo(
                &window_, objects_.translate(TextForeignCopyQuestion).arg(QFileInfo(path).fileName(), name),
                objects_.translate(TextSyncTitle));
            if (!session_.stillOpen(file))
                return;
            if (!wanted) {
                leftAlone << QFileInfo(path).fileName();
                continue;
            }
        }
        const KhMerge::StoreMergeResult result = KhMerge::mergeIntoStore(objects_.store, std::move(copy), nullptr, options);
        changed = changed || result.changed;
        done << summary_Lines(result.summary);
        if (!result.ok) {
            leftAlone << QFileInfo(path).fileName();
            continue;
        }
        merged << path;
    }
    if (changed) {
        session_.set_Modified(true);
        emit session_.listStale();
        if (!session_.save_File())
            return;
    }
    QStringList trashed;
    QStringList untrashed;
    for (const QString &path : merged)
        (moveToTrash(path) ? trashed : untrashed) << QFileInfo(path).fileName();
    QStringList lines;
    if (!trashed.isEmpty())
        lines << objects_.translate(TextCopiesTrashed).arg(trashed.join(QStringLiteral(", ")));
    lines << done;
    for (const QString &copy : untrashed)
        lines << objects_.translate(TextCopyNotTrashed).arg(copy);
    for (const QString &copy : leftAlone)
        lines << objects_.translate(TextCopyLeftAlone).arg(copy);
    if (!lines.isEmpty())
        objects_.showPopUpMessage(lines.join(u'\n'), PopUpSecs,
                         leftAlone.isEmpty() && untrashed.isEmpty() ? PopUpInformation : PopUpWarning);
}

} // namespace Keyhold
