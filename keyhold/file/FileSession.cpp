#include "file/FileSession.h"

#include "app/Funzioni.h"
#include "app/ProgramObjects.h"
#include "app/Texts.h"
#include "file/FileSync.h"
#include "file/InputPassword.h"
#include "file/LockRecovery.h"
#include "file/cmnDlg.h"

#include <kh_common/Platform.h>
#include <kh_common/SharedForm.h>
#include <qx_kh/KH.h>

#include <QFile>
#include <QFileInfo>

namespace Keyhold {

using namespace Texts;

FileSession::FileSession(ProgramObjects &objects, QWidget &window)
    : QObject(&window), objects_(objects), window_(window), sync_(new FileSync(objects, *this, window))
{
}

FileSession::~FileSession() = default;

QString FileSession::proposed_FileName(const QDate &date)
{
    return QStringLiteral("pwd_%1%2%3.kh").arg(date.day()).arg(date.month()).arg(date.year(), 4, 10, QLatin1Char('0'));
}

void FileSession::menu_new_Click()
{
    cmnDlg dialog(objects_.platform);
    dialog.hWndOwner = &window_;
    dialog.CancelError = false;
    dialog.DialogTitle = objects_.translate(TextNewFileTitle);
    dialog.FileName = proposed_FileName(objects_.platform.now().date());
    dialog.InitDir = Funzioni::get_LastFolder();
    dialog.Filter = objects_.translate(TextFileFilter) + QStringLiteral("|*.kh");
    try {
        dialog.ShowSave();
    } catch (const cmnDlgError &) {
        return;
    }
    if (dialog.APIReturn != 1)
        return;
    QString file = dialog.FileName;
    // A name typed without an extension gets ours, so that the Open dialog shows the file.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".kh");
    if (QFileInfo::exists(file)) {
        Funzioni::set_LastFolder(file);
        if (!objects_.platform.askYesNo(&window_, objects_.translate(883), objects_.translate(884))) {
            objects_.showPopUpMessage(objects_.translate(TextNewFileAborted), 10, PopUpInformation);
            return;
        }
        // The old file stays until the new one has been written over it: the store writes
        // a temporary file beside it and renames it, so a cancelled or failed create keeps it.
    }
    if (objects_.store.isLoaded() && !close_File())
        return;
    open_Dialog(file, true);
    emit menusChanged();
}

void FileSession::menu_open_Click()
{
    cmnDlg dialog(objects_.platform);
    dialog.hWndOwner = &window_;
    dialog.CancelError = false;
    dialog.DialogTitle = objects_.translate(TextOpenFileTitle);
    dialog.FileName = QStringLiteral("*.kh");
    dialog.InitDir = Funzioni::get_LastFolder();
    dialog.Filter = objects_.translate(TextFileFilter) + QStringLiteral("|*.kh");
    try {
        dialog.ShowOpen();
    } catch (const cmnDlgError &) {
        return;
    }
    const QString file = dialog.FileName;
    if (file == u"*.kh" || !QFileInfo(file).isFile())
        return;
    Funzioni::set_LastFolder(file);
    if (!close_File())
        return;
    ask_MasterPassword(file);
}

void FileSession::open_Recent(const QString &path)
{
    // Said before anything closes: the open file stays when there is nothing to open.
    if (!QFileInfo(path).isFile()) {
        if (objects_.platform.askYesNo(&window_, objects_.translate(971) + QStringLiteral("\n\n") + path,
                                       objects_.translate(972))) {
            recent_.remove(path);
            emit recentFilesChanged();
        }
        return;
    }
    if (!close_File())
        return;
    ask_MasterPassword(path);
}

void FileSession::ask_MasterPassword(const QString &FileName)
{
    if (FileName == QString::fromStdString(objects_.store.get_FullFileName()))
        return;
    if (FileName.trimmed().isEmpty() || !QFileInfo(FileName).isFile())
        return;
    open_Dialog(FileName, false);
}

void FileSession::open_Dialog(const QString &file, bool newFile)
{
    delete inputPassword_;
    inputPassword_ = new InputPassword(*this, objects_, window_);
    inputPassword_->set_KHFile(file, newFile);
    inputPassword_->StartUI();
    inputPassword_->setGeneratorVisible(newFile);
    inputPassword_->show();
}

InputPassword *FileSession::inputPassword() const
{
    return inputPassword_;
}

void FileSession::file_Opened(const QString &path)
{
    emit menusChanged();
    emit opened();
    emit captionChanged();
    add_LastUsed(path);
    Funzioni::set_LastOpen(path);
}

void FileSession::file_NotCreated()
{
    emit menusChanged();
    emit captionChanged();
    emit closed();
}

bool FileSession::close_File()
{
    // The account windows go first: an answer Yes to an editor's question about unsaved
    // typing stores the account while the file is still open, and the file is then offered
    // for saving with it.
    emit closingAccountWindows(false);
    // Closing after a failed save would throw away the changes the user wanted kept.
    if (objects_.store.isLoaded() && !save_IfModified(false) && objects_.store.isLoaded())
        return false;
    objects_.store.close_KHFile();
    // The next file must not start out marked modified by this one; a recovery file merged
    // into it and not saved stays for its next open.
    isModified_ = false;
    mergedRecovery_.clear();
    emit captionChanged();
    emit closed();
    emit menusChanged();
    return true;
}

bool FileSession::save_IfModified(bool Silent)
{
    recent_.save_History();
    if (!isModified_)
        return true;
    if (!Silent && !objects_.platform.askYesNo(&window_, objects_.translate(885), objects_.translate(886)))
        return true;
    // An automatic lock may have saved and closed the file while the question was up.
    if (!isModified_ || !objects_.store.isLoaded())
        return true;
    return save_File();
}

bool FileSession::save_File()
{
    bool explained = false;
    if (sync_->write_File(false, explained)) {
        file_Written();
        return true;
    }
    // The changes are still unsaved: keep the mark so that closing asks again.
    if (!explained)
        objects_.platform.showError(&window_, objects_.translate(10900), objects_.translate(970));
    if (!objects_.store.isLoaded()) {
        emit lost();
        emit menusChanged();
    }
    emit captionChanged();
    return false;
}

LockOutcome FileSession::lock_File()
{
    // Nobody is there to answer a question: the editors keep what they can, unasked.
    emit closingAccountWindows(true);
    recent_.save_History();
    bool explained = false;
    LockOutcome outcome = LockOutcome::Closed;
    if (isModified_ && sync_->write_File(true, explained)) {
        file_Written();
    } else if (isModified_) {
        if (!explained)
            objects_.showPopUpMessage(objects_.translate(10900), PopUpSecs, PopUpWarning);
        if (objects_.store.isLoaded()) {
            // A lock always locks: the changes wait in the recovery file for the next open.
            // Only when even that cannot be written does the file stay open with them, and
            // the next idle period tries again.
            const QString path = fromStd(objects_.store.get_FullFileName());
            const QString name = QFileInfo(path).fileName();
            const QString recovery = LockRecovery::fileFor(path);
            if (!LockRecovery::write(objects_.store, recovery)) {
                objects_.showPopUpMessage(objects_.translate(TextRecoveryFailed).arg(name), PopUpSecs, PopUpWarning);
                emit captionChanged();
                return LockOutcome::StayedOpen;
            }
            objects_.showPopUpMessage(objects_.translate(TextRecoveryWritten).arg(name, recovery), PopUpSecs * 2,
                                      PopUpWarning);
            outcome = LockOutcome::ClosedWithRecovery;
        }
    }
    isModified_ = false;
    close_File();
    return outcome;
}

void FileSession::offer_Recovery(const QString &path)
{
    if (!stillOpen(path))
        return;
    const QString recovery = LockRecovery::fileFor(path);
    if (recovery.isEmpty() || !QFileInfo(recovery).isFile())
        return;
    switch (sync_->merge_Recovery(recovery)) {
    case FileSync::RecoveryResult::Merged:
        // Until the file is saved the recovery file is the only copy of those changes on disk.
        mergedRecovery_ = recovery;
        break;
    case FileSync::RecoveryResult::NothingNew:
    case FileSync::RecoveryResult::Declined:
        QFile::remove(recovery);
        break;
    case FileSync::RecoveryResult::LeftAlone:
        break;
    }
}

void FileSession::file_Written()
{
    set_Modified(false);
    if (!mergedRecovery_.isEmpty()) {
        QFile::remove(mergedRecovery_);
        mergedRecovery_.clear();
    }
}

void FileSession::set_Modified(bool value)
{
    isModified_ = value;
    emit captionChanged();
}

bool FileSession::hasUnsavedWork() const
{
    return isModified_ || (newAccountPending_ && newAccountPending_());
}

void FileSession::add_LastUsed(const QString &NewItem)
{
    recent_.add(NewItem);
    recent_.save_History();
    emit recentFilesChanged();
}

void FileSession::follow_File()
{
    sync_->follow_File();
}

bool FileSession::stillOpen(const QString &path) const
{
    return objects_.store.isLoaded() && QString::fromStdString(objects_.store.get_FullFileName()) == path;
}

} // namespace Keyhold
