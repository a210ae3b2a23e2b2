#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>

class QAction;
class QMainWindow;
class QMenu;
class QPoint;

namespace Keyhold {

// The main window's menus: the menu bar (File, Manager, Languages, Help), the list's
// context menu, the recent files and the languages among their entries, and which entries
// are on. Entries are found by their control names; the window connects them to the
// commands. The actions belong to the window, so that its translation reaches them.
class MainMenus final : public QObject {
    Q_OBJECT
public:
    explicit MainMenus(QMainWindow &window);

    // The entry of that control name; null for none.
    QAction *action(const char *name) const;

    // With no file open, the Manager menu, the context menu and the file entries go off.
    void setFileOpen(bool open);
    // The entries that need an account in the list, and the jump entries with the address
    // of the selected account (blank: hidden). jumpCaptions are the texts before it.
    void setSelection(bool hasItems, const QString &address, const QString &jumpCaption,
                      const QString &jumpMainCaption);
    // The entries that copy the selected account's two-factor code: on while it has one.
    void setTwoFactor(bool available);
    // The captions that come from numbered texts rather than from the window's own.
    void setNumberedTexts(const std::function<QString(int)> &translate);
    void setRecentFiles(const QStringList &entries);
    // The Languages menu: the default language first, then the others in file order.
    void setLanguages(const QString &defaultLanguage, const QStringList &others);
    void checkLanguage(const QString &language);
    void popupContextMenu(const QPoint &globalPos);
    // Whether auto-type can work here; its entries go off with the reason as their tip.
    void setAutoType(bool available, const QString &reason);

signals:
    void newAccountOfKind(int kind);
    void recentChosen(const QString &path);
    void languageChosen(const QString &language);

private:
    QAction *add(QMenu *menu, const char *name, const QString &caption, const QKeySequence &shortcut);
    QMenu *menu(QMenu *parentMenu, const char *name, const QString &title);
    void build_FileMenu();
    void build_ManagerMenu();
    void build_ContextMenu();
    void build_OtherMenus();
    // The auto-type entries follow the file, the list and the desktop.
    void update_AutoTypeEntries();

    QMainWindow &window_;
    std::map<QString, QAction *> actions_;
    QMenu *fileMenu_ = nullptr;
    QMenu *managerMenu_ = nullptr;
    QMenu *languagesMenu_ = nullptr;
    QMenu *hiddenMenu_ = nullptr;
    QAction *lastSplit_ = nullptr;
    QAction *exitSeparator_ = nullptr;
    QList<QAction *> recentActions_;
    QList<QAction *> languageActions_;
    bool fileOpen_ = false;
    bool hasItems_ = false;
    bool autoTypeAvailable_ = false;
    QString autoTypeReason_;
};

} // namespace Keyhold
