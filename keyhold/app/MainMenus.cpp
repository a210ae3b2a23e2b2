#include "app/MainMenus.h"

#include "app/Texts.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <functional>

namespace Keyhold {

using namespace Texts;

namespace {

// One entry of the new-account submenu; kind is the number that newAccountOfKind emits when the
// entry is triggered.
struct KindMenuEntry {
    const char *name;
    const char *caption;
    int kind;
};

// The rows stand in menu order, by caption, so a row's position says nothing about its kind:
// "Bank" comes first with 10 and "Web site" last with 0. A row can move freely as long as its
// number moves with it.
constexpr KindMenuEntry KindMenu[] = {
    {"menu_new_bank", "Bank", 10},           {"menu_new_computerlogon", "Computer logon", 3},
    {"menu_new_creditcard", "Credit card", 11}, {"menu_new_dialup", "Dial up", 1},
    {"menu_new_file", "File", 2},            {"menu_new_forum", "Forum", 12},
    {"menu_new_mailbox", "Mail box", 4},     {"menu_new_messenger", "Messenger", 7},
    {"menu_new_misc", "Misc", 9},            {"menu_new_pin", "Pin", 5},
    {"menu_new_serial", "Serial", 6},        {"menu_new_service", "Service", 8},
    {"menu_new_website", "Web site", 0},
};

// The Languages menu entry for a language: its accelerator on the first letter that no
// earlier entry has taken, so that English and Español do not share one.
QString languageCaption(const QString &name, QString &taken)
{
    QString caption;
    bool placed = false;
    for (const QChar c : name) {
        // With "English" first, E is free and gives "&English"; "Español" then finds e taken and
        // becomes "E&spañol", leaving taken as "es". Letters are compared in lower case because
        // access keys ignore case. A name whose letters are all taken gets no access key.
        if (!placed && c.isLetterOrNumber() && !taken.contains(c.toLower())) {
            taken.append(c.toLower());
            caption.append(u'&');
            placed = true;
        }
        caption.append(c);
        // An ampersand within the name is doubled, so that Qt shows it instead of reading it as an
        // access key.
        if (c == u'&')
            caption.append(u'&');
    }
    return caption;
}

} // namespace

// The build order is the order in the menu bar: File, Manager, then Languages and Help. The build
// methods also set the menu and separator pointers that the later calls use without a null check,
// so all four must run here.
MainMenus::MainMenus(QMainWindow &window) : QObject(&window), window_(window)
{
    build_FileMenu();
    build_ManagerMenu();
    build_ContextMenu();
    build_OtherMenus();
}

// The map keeps one action per name, so names must be unique across all menus: a second entry with
// the same name would take the first one's place and action() would no longer find the first. An
// empty shortcut means none.
QAction *MainMenus::add(QMenu *menu, const char *name, const QString &caption, const QKeySequence &shortcut)
{
    auto *entry = new QAction(caption, &window_);
    entry->setObjectName(QString::fromLatin1(name));
    entry->setShortcut(shortcut);
    menu->addAction(entry);
    actions_[entry->objectName()] = entry;
    return entry;
}

// A null parentMenu puts the menu in the window's menu bar, otherwise it becomes a submenu. Menus
// are not entered in the map, so action() finds neither them nor their "_entry" actions.
QMenu *MainMenus::menu(QMenu *parentMenu, const char *name, const QString &title)
{
    QMenu *created = parentMenu ? parentMenu->addMenu(title) : window_.menuBar()->addMenu(title);
    created->setObjectName(QString::fromLatin1(name));
    created->menuAction()->setObjectName(QString::fromLatin1(name) + QStringLiteral("_entry"));
    return created;
}

// setFileOpen and setSelection use the result without a null check, so an entry renamed in a build
// method must be renamed in their lists too.
QAction *MainMenus::action(const char *name) const
{
    const auto found = actions_.find(QString::fromLatin1(name));
    return found == actions_.end() ? nullptr : found->second;
}

void MainMenus::build_FileMenu()
{
    fileMenu_ = menu(nullptr, "menu_file", QStringLiteral("&File"));
    add(fileMenu_, "menu_new", QStringLiteral("New passwords file"), {});
    add(fileMenu_, "menu_open", QStringLiteral("Open passwords file"), QKeySequence(QStringLiteral("Ctrl+O")));
    add(fileMenu_, "menu_close", QStringLiteral("Close passwords file"), {});
    add(fileMenu_, "menu_save", QStringLiteral("Save passwords file"), QKeySequence(QStringLiteral("Ctrl+S")));
    fileMenu_->addSeparator();
    add(fileMenu_, "menu_import", QStringLiteral("Import..."), {});
    add(fileMenu_, "menu_export", QStringLiteral("Export..."), {});
    add(fileMenu_, "menu_change_password", QStringLiteral("Change master password..."), {});
    fileMenu_->addSeparator();
    QMenu *utility = menu(fileMenu_, "menu_utility", QStringLiteral("Utility"));
    add(utility, "menu_generate_train", QStringLiteral("Generate train"), {});
    add(fileMenu_, "menu_autotype_shortcut", QStringLiteral("Auto-type shortcut..."), {});
    lastSplit_ = fileMenu_->addSeparator();
    lastSplit_->setObjectName(QStringLiteral("last_split"));
    auto *firstRecent = new QAction(&window_);
    firstRecent->setObjectName(QStringLiteral("last_menu"));
    firstRecent->setProperty("index", 0);
    firstRecent->setVisible(false);
    connect(firstRecent, &QAction::triggered, this, [this, firstRecent] { emit recentChosen(firstRecent->data().toString()); });
    fileMenu_->addAction(firstRecent);
    recentActions_.append(firstRecent);
    exitSeparator_ = fileMenu_->addSeparator();
    add(fileMenu_, "menu_exit", QStringLiteral("&Exit"), QKeySequence(QStringLiteral("Ctrl+Q")));
}

void MainMenus::build_ManagerMenu()
{
    managerMenu_ = menu(nullptr, "menu_manager", QStringLiteral("Man&ager"));
    add(managerMenu_, "menu_new_account", QStringLiteral("N&ew account"), QKeySequence(QStringLiteral("Ctrl+N")));
    QMenu *newKind = menu(managerMenu_, "menu_newpassword", QStringLiteral("&New account"));
    for (const KindMenuEntry &entry : KindMenu) {
        const int kind = entry.kind;
        connect(add(newKind, entry.name, QString::fromLatin1(entry.caption), {}), &QAction::triggered, this,
                [this, kind] { emit newAccountOfKind(kind); });
    }
    add(managerMenu_, "menu_edit_account", QStringLiteral("&Edit account"), QKeySequence(QStringLiteral("Ctrl+E")));
    add(managerMenu_, "menu_delete_account", QStringLiteral("&Delete account"), QKeySequence(Qt::Key_Delete));
    add(managerMenu_, "menu_duplicate_account", QStringLiteral("D&uplicate"), {});
    add(managerMenu_, "menu_find_account", QStringLiteral("F&ind"), QKeySequence(QStringLiteral("Ctrl+F")));
    managerMenu_->addSeparator();
    add(managerMenu_, "menu_copy_account_main", QStringLiteral("Copy account to the clipboard"),
        QKeySequence(QStringLiteral("Ctrl+F1")));
    add(managerMenu_, "menu_copy_password_main", QStringLiteral("Copy password to the clipboard"),
        QKeySequence(QStringLiteral("Ctrl+F2")));
    add(managerMenu_, "menu_copy_twofactor_main", QStringLiteral("Copy two-factor code"),
        QKeySequence(QStringLiteral("Ctrl+T")));
    add(managerMenu_, "menu_export_account_main", QStringLiteral("Export account(s) to the clipboard"), {});
    add(managerMenu_, "menu_autotype_main", QStringLiteral("Perform auto-type"), QKeySequence(QStringLiteral("Ctrl+Shift+V")));
    add(managerMenu_, "menu_visit_website_main", QStringLiteral("Jump to web site"), QKeySequence(QStringLiteral("Ctrl+J")))
        ->setVisible(false);
    managerMenu_->addSeparator();
    add(managerMenu_, "menu_health", QStringLiteral("Password health..."), {});
    add(managerMenu_, "menu_deleted", QStringLiteral("Recently deleted..."), {});
    add(managerMenu_, "menu_showAll", QStringLiteral("Show all"), {});
    add(managerMenu_, "menu_stay_on_top", QStringLiteral("Stay on top"), {})->setCheckable(true);
}

void MainMenus::build_ContextMenu()
{
    hiddenMenu_ = new QMenu(&window_);
    hiddenMenu_->setObjectName(QStringLiteral("menu_hidden"));
    add(hiddenMenu_, "menu_copy_account", QStringLiteral("Copy account to the clipboard"), {});
    add(hiddenMenu_, "menu_copy_password", QStringLiteral("Copy password to the clipboard"), {});
    add(hiddenMenu_, "menu_copy_twofactor", QStringLiteral("Copy two-factor code"), {});
    add(hiddenMenu_, "menu_export_account", QStringLiteral("Export account(s) to the clipboard"), {});
    add(hiddenMenu_, "menu_autotype", QStringLiteral("Perform auto-type"), {});
    add(hiddenMenu_, "menu_visit_website", QStringLiteral("Jump to web site"), {})->setVisible(false);
    hiddenMenu_->addSeparator();
    add(hiddenMenu_, "menu_generate_password", QStringLiteral("Generate random password and copy to the clipboard"), {});
    hiddenMenu_->addSeparator();
    add(hiddenMenu_, "menu_new_hidden_account", QStringLiteral("New account"), {});
    add(hiddenMenu_, "menu_edit_hidden_account", QStringLiteral("Edit account"), {});
    add(hiddenMenu_, "menu_delete_hidden_account", QStringLiteral("Delete account"), {});
    add(hiddenMenu_, "menu_duplicate_hidden_account", QStringLiteral("Duplicate account"), {});
    add(hiddenMenu_, "menu_find_hidden_account", QStringLiteral("Find account"), {});
    hiddenMenu_->addSeparator();
    add(hiddenMenu_, "menu_exit_hidden", QStringLiteral("Exit"), {});
}

void MainMenus::build_OtherMenus()
{
    languagesMenu_ = menu(nullptr, "menu_languages", QStringLiteral("&Languages"));
    // Permanent like the first recent file; setLanguages gives it the default language and adds
    // the others behind it.
    auto *firstLanguage = new QAction(&window_);
    firstLanguage->setObjectName(QStringLiteral("menu_qx_languages"));
    firstLanguage->setProperty("index", 0);
    firstLanguage->setCheckable(true);
    connect(firstLanguage, &QAction::triggered, this,
            [this, firstLanguage] { emit languageChosen(firstLanguage->data().toString()); });
    languagesMenu_->addAction(firstLanguage);
    languageActions_.append(firstLanguage);

    QMenu *help = menu(nullptr, "menu_help", QStringLiteral("&Help"));
    add(help, "menu_KHHomePage", QStringLiteral("KH home page"), {});
    add(help, "menu_Support_Web", QStringLiteral("Support on the web"), {});
    help->addSeparator();
    add(help, "menu_about", QStringLiteral("&About"), {});
}

void MainMenus::setFileOpen(bool open)
{
    action("menu_save")->setEnabled(open);
    action("menu_close")->setEnabled(open);
    for (const char *name : {"menu_import", "menu_export", "menu_change_password"})
        action(name)->setEnabled(open);
    managerMenu_->menuAction()->setEnabled(open);
    managerMenu_->setEnabled(open);
    hiddenMenu_->setEnabled(open);
    // A disabled menu still lets its entries' shortcuts through: each entry goes off too.
    const std::function<void(QMenu *)> setEntries = [&](QMenu *menu) {
        for (QAction *entry : menu->actions()) {
            if (entry->menu())
                setEntries(entry->menu());
            else if (!entry->isSeparator())
                entry->setEnabled(open);
        }
    };
    setEntries(managerMenu_);
    setEntries(hiddenMenu_);
    fileOpen_ = open;
    update_AutoTypeEntries();
}

void MainMenus::setSelection(bool hasItems, const QString &address, const QString &jumpCaption,
                             const QString &jumpMainCaption)
{
    QAction *jump = action("menu_visit_website");
    QAction *jumpMain = action("menu_visit_website_main");
    const bool hasAddress = !address.trimmed().isEmpty();
    jump->setVisible(hasAddress);
    jumpMain->setVisible(hasAddress);
    if (hasAddress) {
        jump->setText(jumpCaption + literalCaption(address));
        jumpMain->setText(jumpMainCaption + literalCaption(address));
    }
    jump->setData(hasAddress ? address : QString());
    jumpMain->setData(hasAddress ? address : QString());
    for (const char *name : {"menu_copy_account", "menu_copy_account_main", "menu_copy_password",
                             "menu_copy_password_main", "menu_edit_account", "menu_edit_hidden_account",
                             "menu_delete_account", "menu_delete_hidden_account", "menu_duplicate_account",
                             "menu_duplicate_hidden_account"})
        action(name)->setEnabled(hasItems);
    hasItems_ = hasItems;
    update_AutoTypeEntries();
}

void MainMenus::setAutoType(bool available, const QString &reason)
{
    autoTypeAvailable_ = available;
    autoTypeReason_ = reason;
    // A disabled entry shows no status tip: its tool tip says why.
    for (QMenu *menu : {fileMenu_, managerMenu_, hiddenMenu_})
        menu->setToolTipsVisible(true);
    update_AutoTypeEntries();
}

void MainMenus::update_AutoTypeEntries()
{
    for (const char *name : {"menu_autotype_main", "menu_autotype"}) {
        QAction *entry = action(name);
        entry->setEnabled(fileOpen_ && hasItems_ && autoTypeAvailable_);
        entry->setToolTip(autoTypeReason_);
        entry->setStatusTip(autoTypeReason_);
    }
    QAction *shortcut = action("menu_autotype_shortcut");
    shortcut->setEnabled(autoTypeAvailable_);
    shortcut->setToolTip(autoTypeReason_);
    shortcut->setStatusTip(autoTypeReason_);
}

void MainMenus::setTwoFactor(bool available)
{
    for (const char *name : {"menu_copy_twofactor", "menu_copy_twofactor_main"})
        action(name)->setEnabled(available);
}

void MainMenus::setNumberedTexts(const std::function<QString(int)> &translate)
{
    for (const char *name : {"menu_copy_twofactor", "menu_copy_twofactor_main"})
        action(name)->setText(translate(TextCopyTwoFactor));
}

void MainMenus::setRecentFiles(const QStringList &entries)
{
    QAction *first = recentActions_.front();
    first->setText({});
    first->setData(QString());
    first->setVisible(false);
    lastSplit_->setVisible(false);
    // Deleting an action also takes it out of the menu. The first one stays, so front() is valid
    // on every call.
    while (recentActions_.size() > 1)
        delete recentActions_.takeLast();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QAction *entry = first;
        if (i > 0) {
            entry = new QAction(&window_);
            entry->setObjectName(QStringLiteral("last_menu"));
            entry->setProperty("index", static_cast<int>(i));
            connect(entry, &QAction::triggered, this, [this, entry] { emit recentChosen(entry->data().toString()); });
            fileMenu_->insertAction(exitSeparator_, entry);
            recentActions_.append(entry);
        }
        // The number counts from 1 while the index property counts from 0: the first path "x&y"
        // gives "&1 x&&y". The access key is the first digit only, so 1 to 9 are distinct and
        // "&10" answers to 1 again.
        entry->setText(u'&' + QString::number(i + 1) + u' ' + literalCaption(entries[i]));
        entry->setData(entries[i]);
        entry->setVisible(true);
    }
    lastSplit_->setVisible(!entries.isEmpty());
}

void MainMenus::setLanguages(const QString &defaultLanguage, const QStringList &others)
{
    QAction *first = languageActions_.front();
    while (languageActions_.size() > 1)
        delete languageActions_.takeLast();
    // Starts empty on every rebuild, so the default language has first choice of access key and
    // the others follow in their order.
    QString taken;
    first->setText(languageCaption(defaultLanguage, taken));
    first->setData(defaultLanguage);
    first->setChecked(false);
    // Without a language file there is no language to offer.
    first->setVisible(!defaultLanguage.isEmpty());
    for (const QString &name : others) {
        auto *entry = new QAction(languageCaption(name, taken), &window_);
        entry->setObjectName(QStringLiteral("menu_qx_languages"));
        // The size before appending is the new entry's index: the default holds 0, so the first of
        // the others gets 1.
        entry->setProperty("index", static_cast<int>(languageActions_.size()));
        entry->setCheckable(true);
        entry->setData(name);
        connect(entry, &QAction::triggered, this, [this, entry] { emit languageChosen(entry->data().toString()); });
        languagesMenu_->addAction(entry);
        languageActions_.append(entry);
    }
}

// Compares the data, not the caption, which may contain an access key mark. The match is exact,
// and a language not in the list clears all marks. Call it again after setLanguages, which leaves
// every entry unchecked.
void MainMenus::checkLanguage(const QString &language)
{
    for (QAction *entry : std::as_const(languageActions_))
        entry->setChecked(entry->data().toString() == language);
}

// popup() returns at once, without waiting for a choice; the position is in screen coordinates.
void MainMenus::popupContextMenu(const QPoint &globalPos)
{
    hiddenMenu_->popup(globalPos);
}

} // namespace Keyhold
