#pragma once

#include "app/ProgramObjects.h"
#include "autotype/AutoType.h"

#include <editors/EditorHost.h>
#include <kh_common/QtLanguage.h>

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;

namespace QX_Inactivity {
class QX_Inactivity_;
}

namespace Keyhold {

class AccountCommands;
class AccountList;
class AutoLock;
class FileSession;
class FileWindows;
class MainMenus;
class TwoFactorPanel;

// The main window: the menus (MainMenus), the caption and the status bar, around
// the parts it composes and wires together: the open file's session (FileSession, with
// the automatic lock), the account list with its kind bar (AccountList), the commands on
// the accounts with their editors (AccountCommands) and the windows over the whole file
// (FileWindows). The parts know nothing of each other but what their headers say; this
// window connects their signals and enables the menus as the file and the selection allow.
// The editors reach the program through it (EditorHost).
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
    // The desktop that auto-type types on and its global shortcut, before Form_Load; they
    // must outlive the window. Without them auto-type says it needs an X11 session.
    void setAutoTypeDesktop(KhAutoType::Desktop &desktop, KhAutoType::GlobalShortcut &shortcut,
                            AutoType::Watch watch = AutoType::Watch::Descriptor);
    // What ends the program after quit_Program's own steps (tests replace it).
    void setEndProgram(std::function<void()> end) { endProgram_ = std::move(end); }

    FileSession &session() const { return *session_; }
    AccountList &list() const { return *list_; }
    AccountCommands &commands() const { return *commands_; }
    FileWindows &fileWindows() const { return *fileWindows_; }
    AutoType &autoType() const { return *autoType_; }
    AutoLock &autoLock() const { return *autoLock_; }
    TwoFactorPanel &twoFactorPanel() const { return *twoFactor_; }
    QX_Inactivity::QX_Inactivity_ *inactivityMonitor() const { return inactivity_; }

    // EditorHost
    QX_KH::KH &store() override;
    Platform &platform() override;
    QWidget *ownerWindow() override;
    QString translate(int index) override;
    void translateWindow(QWidget &window) override;
    QString languageUsed() override;
    void showPopUpMessage(const QString &message, int secs, int kind) override;
    void copySecret(const QString &secret, const QString &accountName) override;
    void copyTwoFactorCode(const QString &code, const QString &accountName) override;
    QString hiddenChar() override;
    void setHiddenChar(const QString &value) override;
    int lastType() override;
    void set_Modified(bool value) override;
    void set_UndoNew() override;
    void ListAccounts(int LimitedTo) override;
    void UpdateBar() override;
    bool PendingNew() const override;

    void update_caption();
    void UpdateMenus();
    void build_RecentMenu();
    void quit_Program();

    void build_LanguagesMenu();
    void check_Language(const QString &Language);
    // Switches every caption of this window to the language at once and remembers it.
    void choose_Language(const QString &Language);

    void menu_exit_Click();
    void jump_ToWebSite();
    void stay_OnTop();
    void open_HomePage();
    void open_Support();
    void show_About();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void build_Layout();
    void connect_Parts();
    // Each menu entry runs its command.
    void connect_Menus();
    // The entries that need a selection, and the jump entries, follow the list.
    void update_SelectionMenus();
    // Closes the find dialog, the about box and the account editors; unattended, the
    // editors ask nothing and keep what can be stored.
    void close_AccountWindows(bool unattended);
    void kindBar_Command(const QString &key);
    QAction *action(const char *name) const;

    ProgramObjects objects_;
    QString languageFile_;
    QtLanguage qtLanguage_;
    std::function<void()> endProgram_;
    bool quitting_ = false;

    // Declared after objects_, which they use, so that they go first.
    std::unique_ptr<FileSession> session_;
    std::unique_ptr<AccountList> list_;
    std::unique_ptr<AccountCommands> commands_;
    std::unique_ptr<FileWindows> fileWindows_;
    std::unique_ptr<AutoType> autoType_;
    AutoLock *autoLock_ = nullptr;
    TwoFactorPanel *twoFactor_ = nullptr;

    MainMenus *menus_ = nullptr;
    QPointer<QWidget> aboutBox_;
    QX_Inactivity::QX_Inactivity_ *inactivity_ = nullptr;
};

} // namespace Keyhold
