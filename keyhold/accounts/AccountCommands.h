#pragma once

#include <kh_common/ClipboardWatch.h>

#include <QDateTime>
#include <QObject>
#include <QString>

namespace Keyhold {

class AccountEditors;
class AccountList;
class EditorHost;
struct ProgramObjects;

// The commands on the accounts the list shows: new, edit, duplicate and delete through the
// account editors, and the clipboard ones (copy a name or a secret code, export lines,
// random passwords and trains), with the watch that takes a copied secret off the
// clipboard again. It owns the editors and the new-account state; it reads the selection
// from the list and refills it after a delete, and says by a signal that the file changed.
class AccountCommands final : public QObject {
    Q_OBJECT
public:
    AccountCommands(ProgramObjects &objects, AccountList &list, EditorHost &host, QWidget &window);
    ~AccountCommands() override;

    // The thirteen account editors, one window per kind.
    AccountEditors &editors();

    void new_Account();
    void new_AccountOfKind(int kind);
    void edit_Account();
    void duplicate_Account();
    void delete_Accounts();
    void show_Account(int AccountID, int Kind, bool IgnoreID);
    void copy_AccountName();
    void copy_Password();
    // Copies a secret of the account through the watch, with the secret code's notice.
    void copy_Secret(const QString &secret, const QString &accountName);
    // Copies the selected account's current two-factor code through the watch.
    void copy_TwoFactorCode();
    // Copies a two-factor code of the account through the watch, with the code's notice.
    void copy_Code(const QString &code, const QString &accountName);
    // Asks for the selected account to be typed into the window the user came from.
    void autoType_Selected();
    void export_Accounts();
    void generate_Password();
    void generate_Train();

    // True while a new-account editor is open and neither saved nor cancelled.
    bool PendingNew() const { return pendingNew_; }
    void set_UndoNew() { pendingNew_ = false; }

    // Closes the account editors; unattended, they ask nothing and keep what can be stored.
    void close_Editors(bool unattended);
    // The open editors follow their accounts to the new IDs after a save or a reload.
    void follow_Renumbering();
    // Editors without unsaved typing show their accounts as they are now.
    void refresh_Untouched();

    // Puts text 582 on the clipboard in place of a secret code that we put there.
    // Without force, only once the copy is more than a minute old.
    void take_SecretOffClipboard(bool force);
    // A secret shown on the screen, which the user may copy by hand.
    void watch_Shown(const QString &secretCode);
    QString WatchDigest() const { return clipboardWatch_.watchedDigest(); }
    QDateTime CopyTime() const { return clipboardWatch_.putTime(); }

signals:
    // Accounts were deleted: the file holds unsaved changes.
    void accountsChanged();
    // The user asked for the account to be typed by auto-type.
    void autoTypeRequested(int id, int kind);

private:
    // True when a new account may be started: asks first while another one is pending.
    bool begin_NewAccount();
    // Copies the selected account's name or, with secretCode, its secret code.
    void copy_Selected(bool secretCode);
    QString translate(int index) const;

    ProgramObjects &objects_;
    AccountList &list_;
    EditorHost &host_;
    QWidget &window_;
    bool pendingNew_ = false;
    AccountEditors *editors_ = nullptr;
    // Every secret put on the clipboard, marked and taken off again after a minute.
    ClipboardWatch clipboardWatch_;
};

} // namespace Keyhold
