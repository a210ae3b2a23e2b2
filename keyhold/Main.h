#pragma once

#include "AccountListModel.h"
#include "RecentFiles.h"

#include <editors/EditorHost.h>
#include <kh_common/ClipboardWatch.h>
#include <kh_common/QtLanguage.h>

#include <QDateTime>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <optional>
#include <string>
#include <map>
#include <utility>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QTreeView;

namespace QX_KH {
class KH;
struct Account;
struct AccountSummary;
}
namespace QX_Language {
class Main;
}
namespace KhMerge {
struct Summary;
}
namespace QX_Inactivity {
class QX_Inactivity_;
}

namespace Keyhold {

class IniAccess;
class InputPassword;
class KindBar;
class Platform;
class SharedForm;
class AccountEditors;
class FileWatch;

// The main window: the menus, the kind bar, the account list and the status bar, the file
// commands and the start-up and shutdown of the program. The account commands live in
// AccountCommands.cpp; the editors reach this window through EditorHost.
class Main : public QMainWindow, public EditorHost {
    Q_OBJECT
public:
    Main(QX_KH::KH &store, QX_Language::Main &translator, IniAccess &ini, SharedForm &popups,
         Platform &platform, QWidget *parent = nullptr);
    ~Main() override;

    // The start-up steps, in order; each is attempted even when an earlier one failed.
    // The master password is asked for FileToOpen, or else for the file opened last.
    void Form_Load(const QString &FileToOpen = QString());
    // The language file loaded at start-up; next to the executable unless set.
    void setLanguageFile(const QString &path) { languageFile_ = path; }
    static QString default_LanguageFile();
    // What ends the program after quit_Program's own steps (tests replace it).
    void setEndProgram(std::function<void()> end) { endProgram_ = std::move(end); }

    // EditorHost
    QX_KH::KH &store() override;
    Platform &platform() override;
    QWidget *ownerWindow() override;
    QString translate(int index) override;
    void translateWindow(QWidget &window) override;
    QString languageUsed() override;
    void showPopUpMessage(const QString &message, int secs, int kind) override;
    QString hiddenChar() override;
    void setHiddenChar(const QString &value) override;
    int lastType() override;
    void set_Modified(bool value) override;
    void set_UndoNew() override;
    void ListAccounts(int LimitedTo) override;
    void UpdateBar() override;
    bool PendingNew() const override { return pendingNew_; }

    // The thirteen account editors, one window per kind.
    AccountEditors &editors();

    // The account list.
    void RefreshInfo();
    void Populate_ListView(QTreeView &MyListView, const std::vector<QX_KH::AccountSummary> &Accounts);

    // The open file, the caption and the menus.
    void update_caption();
    void UpdateMenus();
    void add_LastUsed(const QString &NewItem);
    void ask_MasterPassword(const QString &FileName);
    // Closes the open file after the editors' and the save question; false when the file
    // stays open because a save the user asked for failed.
    bool close_File();
    // Saves a modified file, asking first unless Silent; false when a wanted save failed.
    bool save_IfModified(bool Silent);
    bool save_File();
    // After a save renumbered the accounts: the list is refilled as it was (kind, all or
    // search, and its sort), and the selection and the open editors follow to the new IDs,
    // so that the next command acts on the account the user sees. Every save goes here.
    void follow_Renumbering();
    void build_RecentMenu();
    void quit_Program();
    // The automatic lock after three idle periods: saves a modified file without a
    // question and closes it. A file whose save fails stays open, so nothing is lost;
    // false then.
    bool lock_File();
    // Empties the list and says in the status bar that no file is open.
    void show_NoFile();

    void build_LanguagesMenu();
    void check_Language(const QString &Language);
    // Switches every caption of this window to the language at once and remembers it.
    void choose_Language(const QString &Language);

    bool IsModified() const { return isModified_; }
    int CurrentKind() const { return currentKind_; }
    bool ShowPasswords() const { return showPasswords_; }
    QString WatchDigest() const { return clipboardWatch_.watchedDigest(); }
    QDateTime CopyTime() const { return clipboardWatch_.putTime(); }
    qint16 InactiveCount() const { return inactiveCount_; }
    QStringList recentFiles() const { return recent_.entries(); }
    QString panelText(int panel) const;
    QTreeView &accountList() const { return *listView_; }
    AccountListModel &accountModel() const { return *model_; }
    KindBar &kindBar() const { return *kindBar_; }
    InputPassword *inputPassword() const;
    QX_Inactivity::QX_Inactivity_ *inactivityMonitor() const { return inactivity_; }

    // The proposed name of a new password file: pwd_ + day + month + year + ".kh".
    static QString proposed_FileName(const QDate &date);

public slots:
    void menu_new_Click();
    void menu_open_Click();
    void menu_close_Click();
    void menu_save_Click();
    void menu_exit_Click();
    void import_File();
    void export_File();
    void change_MasterPassword();
    void show_Health();

    // The account commands.
    void new_Account();
    void new_AccountOfKind(int kind);
    void edit_Account();
    void duplicate_Account();
    void delete_Accounts();
    void show_Find();
    void copy_AccountName();
    void copy_Password();
    void export_Accounts();
    void jump_ToWebSite();
    void generate_Password();
    void generate_Train();
    void show_All();
    void stay_OnTop();
    void open_HomePage();
    void open_Support();
    void show_About();
    void show_Account(int AccountID, int Kind, bool IgnoreID);
    void Find_Account(const QString &KeyToSearch);

    // The inactivity monitor's events.
    void inactivity_MaxTimeExceeded();
    void inactivity_EventRaised();
    void inactivity_TimeElapsed(int Seconds);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The account ID (or the kind) in an item key; a blank key means the selected item.
    int get_SelectedID(const QString &Key = {}) const;
    int get_SelectedKind(const QString &Key = {}) const;
    int count_Selected() const;
    // The keys of the selected items, in list order.
    QStringList selected_Keys() const;
    void select_FirstItem();
    void update_SelectionMenus();
    // Closes the find dialog, the about box and the account editors; unattended, the
    // editors ask nothing and keep what can be stored.
    void close_AccountWindows(bool unattended = false);
    // Puts text 582 on the clipboard in place of a secret code that we put there.
    // Without force, only once the copy is more than a minute old.
    void take_SecretOffClipboard(bool force);
    // True when a new account may be started: asks first while another one is pending.
    bool begin_NewAccount();
    // Copies the selected account's name or, with secretCode, its secret code.
    void copy_Selected(bool secretCode);
    QAction *action(const char *name) const;
    // Lists again what the list showed last: a kind, every account, or a search's matches.
    void refill_List();
    // Selects the rows with these keys; current becomes the current row when listed.
    void select_Keys(const QStringList &keys, const QString &current);
    // The column the list is sorted by, -1 for none.
    int sortedColumn() const;
    // Writes the file; every save of the program goes through here. A change that another
    // program made to the file since it was read is merged in first, never written over.
    // False when nothing was written; explained is set when the user was told why.
    // Unattended (the automatic lock), nothing is asked.
    bool write_File(bool unattended, bool &explained);
    // The file changed on disk: reloaded when the image holds no unsaved change.
    void file_ChangedOnDisk();
    // Offers to merge the conflict copies that a synchronisation service left beside the
    // file, and moves those merged to the trash once the file is saved.
    void merge_ConflictCopies(const QStringList &paths);
    // Saves the open accounts as another file, which becomes the open one.
    enum class SaveAsResult { Saved, Cancelled, Failed };
    SaveAsResult save_As();
    // After a box: whether the file is still the open one (the automatic lock may have
    // closed it while the box was up).
    bool stillOpen(const QString &path) const;
    // What a merge adds to the description of the copy a conflict keeps, translated.
    std::string conflict_Suffix();
    // What a merge did, a line for each kind of change that it made.
    QStringList summary_Lines(const KhMerge::Summary &summary);
    // Asks for the master password of a file that another computer changed; empty when
    // the user cancels.
    std::optional<std::string> ask_FilePassword(int text, const QString &path);

    // What the list shows, so that a refill after a save shows the same.
    enum class ListedView { Kind, All, Found };
    struct Listed {
        ListedView view = ListedView::Kind;
        int kind = 0;
        QString searched;
    };
    Listed listed_;

    QX_KH::KH &store_;
    QX_Language::Main &translator_;
    IniAccess &ini_;
    SharedForm &popups_;
    Platform &platform_;

    bool pendingNew_ = false;
    int currentKind_ = 0;
    bool showPasswords_ = false;
    // Every secret put on the clipboard, marked and taken off again after a minute.
    ClipboardWatch clipboardWatch_;
    qint16 inactiveCount_ = 0;

private:
    void build_Menus();
    void build_Layout();
    void setup_ListColumns();
    void refresh_IndexedTexts();
    void item_Click(const QModelIndex &index);
    void kindBar_Click(const QString &key);
    void recent_Click(const QString &path);
    void list_MouseRelease(Qt::MouseButton button, const QPoint &globalPos);
    void toggle_ShowPasswords();
    QString selected_Key() const;

    QString languageFile_;
    QtLanguage qtLanguage_;
    std::function<void()> endProgram_;
    bool isModified_ = false;
    bool quitting_ = false;
    RecentFiles recent_;
    std::map<QString, QAction *> actions_;

    KindBar *kindBar_ = nullptr;
    QTreeView *listView_ = nullptr;
    AccountListModel *model_ = nullptr;
    QLabel *background_ = nullptr;
    QLabel *panel1_ = nullptr;
    QLabel *panel2_ = nullptr;
    QMenu *fileMenu_ = nullptr;
    QMenu *managerMenu_ = nullptr;
    QMenu *languagesMenu_ = nullptr;
    QMenu *hiddenMenu_ = nullptr;
    QAction *lastSplit_ = nullptr;
    QAction *exitSeparator_ = nullptr;
    QList<QAction *> recentActions_;
    QList<QAction *> languageActions_;
    QPointer<InputPassword> inputPassword_;
    AccountEditors *editors_ = nullptr;
    FileWatch *fileWatch_ = nullptr;
    QPointer<QWidget> findDialog_;
    QPointer<QWidget> aboutBox_;
    QX_Inactivity::QX_Inactivity_ *inactivity_ = nullptr;
};

} // namespace Keyhold
