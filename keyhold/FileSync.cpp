// A password file on a synchronised folder: what the main window does when another
// program changes the open file, when a save finds such a change, and with the conflict
// copies a synchronisation service leaves beside the file.
#include "Main.h"

#include "FileWatch.h"
#include "Funzioni.h"
#include "MainShared.h"

#include <editors/AccountEditor.h>
#include <editors/AccountEditors.h>

#include <kh_common/Platform.h>
#include <kh_common/SharedForm.h>
#include <kh_merge/SaveMerging.h>
#include <kh_merge/StoreMerge.h>
#include <qx_kh/KH.h>
#include <qx_kh/MasterPasswordRule.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace Keyhold {

using namespace MainShared;

namespace {

// Longer lists are cut here; the count that summary_Lines puts in front still gives the full
// number.
constexpr int MaxNamesShown = 5;

QString namesOf(const std::vector<KhMerge::Named> &names)
{
    QStringList shown;
    for (const auto &name : names) {
        // Tested before a name is added, so five names appear in full and a sixth turns into the
        // dots.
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
    // Receives the path the file got in the trash, which shows below whether a real trash was
    // used.
    QString inTrash;
    if (!QFile::moveToTrash(path, &inTrash))
        return false;
    if (QFileInfo(inTrash).isAbsolute())
        return true;
    // A trash relative to the current folder is no trash: the copy goes back.
    QFile::rename(QDir::current().absoluteFilePath(inTrash), path);
    // Reported as not trashed, so that merge_ConflictCopies tells the user about this copy.
    return false;
}

} // namespace

// Used for saves that merge and for conflict copies alike, so accounts in conflict are marked the
// same way in both.
std::string Main::conflict_Suffix()
{
    return QStringLiteral(" (%1)").arg(translate(TextConflictWord)).toStdString();
}

// Asked after a box has been up, with the path taken before it. Meanwhile the automatic lock may
// have closed the file, and work meant for it must not reach another one.
bool Main::stillOpen(const QString &path) const
{
    return store_.isLoaded() && fromStd(store_.get_FullFileName()) == path;
}

// Gives one line for each kind of change that occurred, in the order of the table; a summary
// without changes gives an empty list.
QStringList Main::summary_Lines(const KhMerge::Summary &summary)
{
    QStringList lines;
    const std::pair<int, const std::vector<KhMerge::Named> *> parts[] = {
        {TextMergedAdded, &summary.added},     {TextMergedUpdated, &summary.updated},
        {TextMergedDeleted, &summary.deleted}, {TextMergedRestored, &summary.restored},
        {TextMergedConflicts, &summary.conflicts}};
    for (const auto &[text, names] : parts) {
        if (!names->empty())
            lines << translate(text).arg(names->size()) + QStringLiteral(": ") + namesOf(*names);
    }
    return lines;
}

// A cancel returns nullopt, whereas an empty answer is still a password to try.
std::optional<std::string> Main::ask_FilePassword(int text, const QString &path)
{
    const std::optional<QString> typed =
        platform_.passwordBox(this, translate(text).arg(QFileInfo(path).fileName()), translate(TextSyncTitle));
    if (!typed)
        return std::nullopt;
    const QByteArray utf8 = typed->toUtf8();
    // Copied into a string of its own, because utf8 ends with this function.
    return std::string(QX_KH::trimMasterPassword(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size()))));
}

// The order of the checks matters: a missing file first, then unsaved work, and a reload only when
// neither applies. Only the reload replaces the accounts in memory.
void Main::file_ChangedOnDisk()
{
    if (!store_.isLoaded())
        return;
    const QString path = fromStd(store_.get_FullFileName());
    const QString name = QFileInfo(path).fileName();
    const QX_KH::DiskStamp onDisk = QX_KH::DiskStamp::of(path.toStdString());
    // The accounts on screen may now be the only copy: closing asks to save them, and the
    // save asks where.
    if (!onDisk.exists) {
        set_Modified(true);
        showPopUpMessage(translate(TextGoneNotice).arg(name), PopUpSecs, PopUpWarning);
        return;
    }
    // Unsaved changes are never thrown away by a reload: the save merges them.
    if (isModified_ || pendingNew_) {
        showPopUpMessage(translate(TextWillMerge).arg(name), PopUpSecs, PopUpInformation);
        return;
    }
    // Tried first with the password the store already has; only if that no longer fits is the user
    // asked, and only once.
    QX_KH::LoadResult result = store_.reload_KHFile();
    if (result == QX_KH::LoadResult::WrongPassword) {
        const std::optional<std::string> password = ask_FilePassword(TextPasswordChangedReload, path);
        // The automatic lock may have closed the file while the box was up.
        if (!password || !stillOpen(path))
            return;
        result = store_.reload_KHFile(&*password);
    }
    switch (result) {
    // The same order as after a merge in write_File: follow_Renumbering comes before the editors
    // are refreshed, and editors that don't exist aren't created for it.
    case QX_KH::LoadResult::Opened:
        follow_Renumbering();
        if (editors_)
            editors_->refresh_Untouched();
        UpdateBar();
        showPopUpMessage(translate(TextReloaded).arg(name), PopUpSecs, PopUpInformation);
        break;
    // Comes here only after the typed password failed too.
    case QX_KH::LoadResult::WrongPassword:
        platform_.showError(this, translate(TextWrongPasswordKept), translate(TextSyncTitle));
        break;
    case QX_KH::LoadResult::Damaged:
    case QX_KH::LoadResult::Unreadable:
        // The accounts in memory can't be matched with what is on disk now, so they count as
        // unsaved and closing will offer to save them.
        set_Modified(true);
        // The disk is looked at again because the file may have vanished since the first check;
        // the notice then says gone instead of foreign.
        showPopUpMessage(translate(QX_KH::DiskStamp::of(path.toStdString()).exists ? TextForeignNotice : TextGoneNotice)
                             .arg(name),
                         PopUpSecs, PopUpWarning);
        break;
    }
}

// Saves the open file, merging in what another program wrote to it, and returns true only once the
// accounts are on disk. The flag explained tells the caller whether the user already knows the
// reason for a failure: save_File and lock_File show their general message only when it is false.
// Neither outcome touches isModified_ here; the callers clear it.
bool Main::write_File(bool unattended, bool &explained)
{
    explained = false;
    const QString path = fromStd(store_.get_FullFileName());
    const QString name = QFileInfo(path).fileName();
    KhMerge::SaveOptions options;
    options.merge.conflictSuffix = conflict_Suffix();
    std::optional<std::string> password;
    // Only the password case comes round again; every other outcome returns.
    for (;;) {
        // Null in the first round, when no password has been typed yet. Set anew each round
        // because password changes between them.
        options.password = password ? &*password : nullptr;
        const KhMerge::SaveOutcome outcome = KhMerge::saveMerging(store_, options);
        // Unattended, a box would wait for an answer nobody gives, so a pop-up takes its place.
        const auto tell = [&](int text) {
            explained = true;
            if (unattended)
                showPopUpMessage(translate(text).arg(name), PopUpSecs, PopUpWarning);
            else
                platform_.showError(this, translate(text).arg(name), translate(TextSyncTitle));
        };
        switch (outcome.status) {
        case KhMerge::SaveStatus::Saved:
            follow_Renumbering();
            return true;
        case KhMerge::SaveStatus::Merged: {
            follow_Renumbering();
            if (editors_)
                editors_->refresh_Untouched();
            QStringList lines{translate(TextMergedHead).arg(name)};
            lines << summary_Lines(outcome.summary);
            showPopUpMessage(lines.join(u'\n'), PopUpSecs * 2, PopUpInformation);
            return true;
        }
        case KhMerge::SaveStatus::PasswordNeeded:
            // A password set at this point is one the user typed in the last round and that didn't
            // fit. Unattended runs never get that far, as they return below before asking.
            if (password)
                platform_.showError(this, translate(TextWrongPasswordKept), translate(TextSyncTitle));
            if (unattended) {
                tell(TextWillMerge);
                return false;
            }
            password = ask_FilePassword(TextPasswordChangedMerge, path);
            if (!password || !stillOpen(path)) {
                // A cancel is the user's own choice and a closed file has nothing left to save, so
                // the caller must add no error message.
                explained = true;
                return false;
            }
            continue;
        case KhMerge::SaveStatus::Gone:
        case KhMerge::SaveStatus::Foreign:
            // Unattended, nobody can say where else to save: the file stays open.
            if (unattended) {
                tell(outcome.status == KhMerge::SaveStatus::Gone ? TextGoneNotice : TextForeignNotice);
                return false;
            }
            // Says why first, then asks for another place. This also sets explained, so a cancel
            // in the dialog brings no second message.
            tell(outcome.status == KhMerge::SaveStatus::Gone ? TextGoneSaveAs : TextForeignSaveAs);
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
        case KhMerge::SaveStatus::KeptChanging:
            // What was merged before the file changed again stays in the list, unsaved.
            refill_List();
            tell(TextKeptChanging);
            return false;
        case KhMerge::SaveStatus::Failed:
            refill_List();
            // With explained still false, the caller shows the general save error.
            return false;
        }
        return false;
    }
}

// Saves under a name the user chooses and makes that file the last used and last opened one. The
// three results let write_File tell a cancel, which needs no message, from a failed save.
Main::SaveAsResult Main::save_As()
{
    FileDialogRequest request;
    request.title = translate(TextSaveAsTitle);
    request.proposedName = QFileInfo(fromStd(store_.get_FullFileName())).fileName();
    request.startFolder = Funzioni::get_LastFolder();
    request.filter = translate(TextFileFilter) + QStringLiteral("|*.kh");
    const std::optional<QString> chosen = platform_.saveFileName(this, request);
    if (!chosen)
        return SaveAsResult::Cancelled;
    QString file = *chosen;
    // "accounts" becomes "accounts.kh", while a name with any extension of its own stays as typed.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".kh");
    if (!store_.save_KHFileAs(file.toStdString()))
        return SaveAsResult::Failed;
    follow_Renumbering();
    add_LastUsed(file);
    Funzioni::set_LastOpen(file);
    update_caption();
    // UpdateMenus also calls fileWatch_->follow(), so it has to come after the save under the new
    // name.
    UpdateMenus();
    return SaveAsResult::Saved;
}

// Merges the copies into the open accounts one by one, saves once at the end and only then moves
// the merged copies to the trash. A copy that can't be read or merged stays where it is and is
// named in the closing message.
void Main::merge_ConflictCopies(const QStringList &paths)
{
    if (!store_.isLoaded() || paths.isEmpty())
        return;
    const QString name = QFileInfo(fromStd(store_.get_FullFileName())).fileName();
    QStringList names;
    for (const QString &path : paths)
        names << QFileInfo(path).fileName();
    // Kept from before the question, so that stillOpen can tell whether the same file is open
    // after each box.
    const QString file = fromStd(store_.get_FullFileName());
    if (!platform_.askYesNo(this,
                            translate(TextCopiesFound).arg(name) + QStringLiteral("\n\n") + names.join(u'\n') +
                                QStringLiteral("\n\n") + translate(TextCopiesQuestion),
                            translate(TextSyncTitle)) ||
        !stillOpen(file))
        return;
    KhMerge::Options options;
    options.conflictSuffix = conflict_Suffix();
    QStringList merged;
    QStringList leftAlone;
    QStringList done;
    bool changed = false;
    for (const QString &path : paths) {
        QX_KH::StoredCopy copy;
        QX_KH::LoadResult read = store_.read_Copy(path.toStdString(), copy);
        if (read == QX_KH::LoadResult::WrongPassword) {
            // After a cancel, read remains WrongPassword and the copy ends up among those left
            // alone. Each copy gets one attempt.
            if (const std::optional<std::string> password = ask_FilePassword(TextCopyPassword, path))
                read = store_.read_Copy(path.toStdString(), copy, &*password);
            // The merges made so far went into a file that is no longer open, so no copy may go to
            // the trash.
            if (!stillOpen(file))
                return;
        }
        if (read != QX_KH::LoadResult::Opened) {
            leftAlone << QFileInfo(path).fileName();
            continue;
        }
        // A copy made when two computers saved at once has no common base with the file.
        const KhMerge::StoreMergeResult result = KhMerge::mergeIntoStore(store_, std::move(copy), nullptr, options);
        // Noted before the test of ok, so that a merge which stopped after changing something
        // still leads to a save.
        changed = changed || result.changed;
        done << summary_Lines(result.summary);
        if (!result.ok) {
            leftAlone << QFileInfo(path).fileName();
            continue;
        }
        merged << path;
    }
    // Copies that brought nothing new need no save, but they still go to the trash below.
    if (changed) {
        set_Modified(true);
        refill_List();
        // Until the save succeeds, a copy may be the only place on disk that holds its accounts,
        // so a failed save leaves all copies in place.
        if (!save_File())
            return;
    }
    QStringList trashed;
    QStringList untrashed;
    // The result of the move picks the list that gets the file name.
    for (const QString &path : merged)
        (moveToTrash(path) ? trashed : untrashed) << QFileInfo(path).fileName();
    QStringList lines;
    if (!trashed.isEmpty())
        lines << translate(TextCopiesTrashed).arg(trashed.join(QStringLiteral(", ")));
    lines << done;
    for (const QString &copy : untrashed)
        lines << translate(TextCopyNotTrashed).arg(copy);
    for (const QString &copy : leftAlone)
        lines << translate(TextCopyLeftAlone).arg(copy);
    // One message for everything; it becomes a warning as soon as a copy is still lying beside the
    // file.
    if (!lines.isEmpty())
        showPopUpMessage(lines.join(u'\n'), PopUpSecs,
                         leftAlone.isEmpty() && untrashed.isEmpty() ? PopUpInformation : PopUpWarning);
}

} // namespace Keyhold
