#pragma once

#include "file/RecentFiles.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

namespace Keyhold {

class FileSync;
class InputPassword;
struct ProgramObjects;

// How the automatic lock ended.
enum class LockOutcome {
    Closed,              // saved when it was changed, and closed
    ClosedWithRecovery,  // the save failed: the changes went to a recovery file, the file closed
    StayedOpen,          // neither the save nor the recovery file could be written
};

// The open password file's session: new, open (through the master password dialog), save,
// close and the automatic lock's save-and-close, the unsaved-changes mark, the recent
// files, the lock's recovery file, and (through FileSync) the watch on the file and the
// merge at every save. It
// tells the window what happened by its signals; the window shows it. The one thing it
// asks before closing is that the windows over the accounts close first
// (closingAccountWindows), so that an editor's answer Yes still reaches the file.
class FileSession final : public QObject {
    Q_OBJECT
public:
    FileSession(ProgramObjects &objects, QWidget &window);
    ~FileSession() override;

    // The proposed name of a new password file: pwd_ + day + month + year + ".kh".
    static QString proposed_FileName(const QDate &date);

    // The File menu's commands.
    void menu_new_Click();
    void menu_open_Click();
    void open_Recent(const QString &path);

    // The master password dialog for a file, unless it is the open one or no file.
    void ask_MasterPassword(const QString &FileName);
    // Closes the open file after the account windows and the save question; false when the
    // file stays open because a save the user asked for failed.
    bool close_File();
    // Saves a modified file, asking first unless Silent; false when a wanted save failed.
    bool save_IfModified(bool Silent);
    bool save_File();
    // The automatic lock: saves a modified file without a question and closes it. When the
    // save fails, the image goes to the file's recovery file (LockRecovery) and the file
    // closes all the same; only when that fails too does it stay open, so nothing is lost.
    LockOutcome lock_File();
    // After the open of a file: offers to merge the recovery file that a lock left for it.
    // A merged recovery file goes once the file is saved, a declined one at once; one that
    // does not open with the file's key stays, with a notice.
    void offer_Recovery(const QString &path);
    // The open file was written (a save, or a master password change): unmarked, and a
    // recovery file merged into it goes.
    void file_Written();

    bool IsModified() const { return isModified_; }
    void set_Modified(bool value);
    // The unsaved new account of an open editor counts as an unsaved change too.
    void setNewAccountPending(std::function<bool()> pending) { newAccountPending_ = std::move(pending); }
    bool hasUnsavedWork() const;

    const QStringList &recentFiles() const { return recent_.entries(); }
    void load_History() { recent_.load_History(); }
    void add_LastUsed(const QString &NewItem);

    InputPassword *inputPassword() const;
    // The master password dialog opened or created the file.
    void file_Opened(const QString &path);
    // The master password dialog could not create the file: nothing is open.
    void file_NotCreated();

    // After a box: whether the file is still the open one (the automatic lock may have
    // closed it while the box was up).
    bool stillOpen(const QString &path) const;
    // The watch moves to the store's open file, or stops when none is open.
    void follow_File();

signals:
    // A file is open now: the list shows it and the menus follow.
    void opened();
    // The file was closed, or a failed step left none open.
    void closed();
    // A failed save found the file gone from the store: the list and menus follow.
    void lost();
    // The unsaved-changes mark or the file's name changed: the caption follows.
    void captionChanged();
    // The open file changed place or state: the menus follow.
    void menusChanged();
    void recentFilesChanged();
    // Before the file closes: the account windows close (unattended: without questions).
    void closingAccountWindows(bool unattended);
    // A save or reload renumbered the accounts.
    void renumbered();
    // The accounts were merged with or reloaded from another version of the file.
    void accountsRefreshed();
    // What the list shows is no longer what the store holds.
    void listStale();

private:
    void open_Dialog(const QString &file, bool newFile);

    ProgramObjects &objects_;
    QWidget &window_;
    bool isModified_ = false;
    std::function<bool()> newAccountPending_;
    RecentFiles recent_;
    QPointer<InputPassword> inputPassword_;
    FileSync *sync_ = nullptr;
    // The recovery file merged into the open file, deleted once the file is saved.
    QString mergedRecovery_;
};

} // namespace Keyhold
