/*
 * Builds the main window, runs the start-up and switches the language, and answers the calls that
 * editors make through EditorHost. The constructor creates menus and widgets with fixed English
 * captions; Form_Load then loads the language file, translates what was built and ends by asking
 * for the master password. A path given to setLanguageFile therefore counts only before Form_Load.
 * Menu entries are found again by object name in actions_, while the recent files and the
 * languages have lists of their own. Texts fetched by number come from translator_, so they follow
 * whichever language was last set there.
 */
#include "Main.h"

#include "FileWatch.h"
#include "Funzioni.h"
#include "Identity.h"
#include "IniAccess.h"
#include "InputPassword.h"
#include "KindBar.h"
#include "ListViewHandling.h"
#include "MainShared.h"
#include "QX_Language_shared.h"
#include "cmnDlg.h"

#include <kh_common/Platform.h>
#include <kh_common/ProgramFiles.h>
#include <kh_common/SharedForm.h>
#include <qx_inactivity/QX_Inactivity_.h>
#include <qx_kh/KH.h>
#include <qx_language/Main.h>

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSettings>
#include <QStatusBar>
#include <QTreeView>

namespace Keyhold {
namespace {

// Twips of the window's design at 15 twips a pixel.
constexpr int px(int twips)
{
    // Integer division drops the remainder: px(10215) is 681, px(330) is 22 and px(1700) is 113.
    return twips / 15;
}

// name becomes the action's object name and its key in actions_, caption is the English text, and
// kind is what new_AccountOfKind receives.
struct KindMenuEntry {
    const char *name;
    const char *caption;
    int kind;
};

// The order is that of the captions, not of the kind numbers, so each row has to carry its kind.
// The kinds 0 to 12 appear once each.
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
    // taken is shared by all calls of one menu build and holds lower-case letters. After English
    // it is "e", so Español passes over its E and becomes E&spañol. A name whose letters are all
    // taken gets no accelerator.
    QString caption;
    bool placed = false;
    for (const QChar c : name) {
        if (!placed && c.isLetterOrNumber() && !taken.contains(c.toLower())) {
            taken.append(c.toLower());
            caption.append(u'&');
            placed = true;
        }
        caption.append(c);
        // An ampersand in the name itself is doubled, since a single one would be read as an
        // accelerator mark.
        if (c == u'&')
            caption.append(u'&');
    }
    return caption;
}

} // namespace

using namespace MainShared;

// The store, translator, settings, pop-ups and platform are kept as references, so they must
// outlive the window. The three functions given to the clipboard watch run when it calls them, so
// text 582 comes out in the language of that moment. Ending the program defaults to leaving the
// event loop with code 0, until setEndProgram replaces it.
Main::Main(QX_KH::KH &store, QX_Language::Main &translator, IniAccess &ini, SharedForm &popups,
           Platform &platform, QWidget *parent)
    : QMainWindow(parent), store_(store), translator_(translator), ini_(ini), popups_(popups),
      platform_(platform),
      clipboardWatch_([this] { return platform_.now(); }, [this] { return translate(582); },
                      [this](const QString &text) { return fromStd(store_.get_MD5(text.toStdString())); }),
      languageFile_(default_LanguageFile()),
      endProgram_([] { QCoreApplication::exit(0); })
{
    setObjectName(QStringLiteral("Main"));
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(8.25);
    setFont(font);
    build_Menus();
    build_Layout();
    resize(px(10215), px(7800));
    update_caption();
    connect(&clipboardWatch_, &ClipboardWatch::replaced, this,
            [this] { showPopUpMessage(translate(800), PopUpSecs, PopUpWarning); });
    fileWatch_ = new FileWatch(store_, this);
    connect(fileWatch_, &FileWatch::changedOnDisk, this, &Main::file_ChangedOnDisk);
    connect(fileWatch_, &FileWatch::conflictCopiesFound, this, &Main::merge_ConflictCopies);
}

Main::~Main() = default;

QString Main::default_LanguageFile()
{
    return languageFile();
}

// Knows only the entries made by add in build_Menus. For any other name, the recent files and
// languages included, it returns null.
QAction *Main::action(const char *name) const
{
    const auto found = actions_.find(QString::fromLatin1(name));
    return found == actions_.end() ? nullptr : found->second;
}

void Main::build_Menus()
{
    // slot may be a member function or a lambda. The name is the key in actions_, so it must be
    // unique: a second entry of the same name would replace the first in the map. Empty braces as
    // the shortcut mean none. The entry is returned so that a caller can hide it or make it
    // checkable.
    auto add = [this](QMenu *menu, const char *name, const QString &caption, const QKeySequence &shortcut,
                      auto slot) {
        auto *entry = new QAction(caption, this);
        entry->setObjectName(QString::fromLatin1(name));
        entry->setShortcut(shortcut);
        menu->addAction(entry);
        connect(entry, &QAction::triggered, this, slot);
        actions_[entry->objectName()] = entry;
        return entry;
    };
    // Without a parent the menu goes on the menu bar, otherwise it becomes a submenu.
    auto menu = [this](QMenu *parentMenu, const char *name, const QString &title) {
        QMenu *created = parentMenu ? parentMenu->addMenu(title) : menuBar()->addMenu(title);
        created->setObjectName(QString::fromLatin1(name));
        // The action that opens the menu gets a name distinct from the menu's own, such as
        // menu_file_entry for menu_file.
        created->menuAction()->setObjectName(QString::fromLatin1(name) + QStringLiteral("_entry"));
        return created;
    };

    fileMenu_ = menu(nullptr, "menu_file", QStringLiteral("&File"));
    add(fileMenu_, "menu_new", QStringLiteral("New passwords file"), {}, &Main::menu_new_Click);
    add(fileMenu_, "menu_open", QStringLiteral("Open passwords file"), QKeySequence(QStringLiteral("Ctrl+O")),
        &Main::menu_open_Click);
    add(fileMenu_, "menu_close", QStringLiteral("Close passwords file"), {}, &Main::menu_close_Click);
    add(fileMenu_, "menu_save", QStringLiteral("Save passwords file"), QKeySequence(QStringLiteral("Ctrl+S")),
        &Main::menu_save_Click);
    fileMenu_->addSeparator();
    add(fileMenu_, "menu_import", QStringLiteral("Import..."), {}, &Main::import_File);
    add(fileMenu_, "menu_export", QStringLiteral("Export..."), {}, &Main::export_File);
    add(fileMenu_, "menu_change_password", QStringLiteral("Change master password..."), {},
        &Main::change_MasterPassword);
    fileMenu_->addSeparator();
    QMenu *utility = menu(fileMenu_, "menu_utility", QStringLiteral("Utility"));
    add(utility, "menu_generate_train", QStringLiteral("Generate train"), {}, &Main::generate_Train);
    lastSplit_ = fileMenu_->addSeparator();
    lastSplit_->setObjectName(QStringLiteral("last_split"));
    // The first recent entry is made here, hidden and without a path. The path is read from its
    // data at the click, so the entry can be given another file without a new connection.
    auto *firstRecent = new QAction(this);
    firstRecent->setObjectName(QStringLiteral("last_menu"));
    firstRecent->setProperty("index", 0);
    firstRecent->setVisible(false);
    connect(firstRecent, &QAction::triggered, this, [this, firstRecent] { recent_Click(firstRecent->data().toString()); });
    fileMenu_->addAction(firstRecent);
    recentActions_.append(firstRecent);
    // Together with lastSplit_ this encloses the place of the recent files, and both are kept as
    // members so that they can be reached later.
    exitSeparator_ = fileMenu_->addSeparator();
    add(fileMenu_, "menu_exit", QStringLiteral("&Exit"), QKeySequence(QStringLiteral("Ctrl+Q")), &Main::menu_exit_Click);

    managerMenu_ = menu(nullptr, "menu_manager", QStringLiteral("Man&ager"));
    add(managerMenu_, "menu_new_account", QStringLiteral("N&ew account"), QKeySequence(QStringLiteral("Ctrl+N")),
        &Main::new_Account);
    QMenu *newKind = menu(managerMenu_, "menu_newpassword", QStringLiteral("&New account"));
    for (const KindMenuEntry &entry : KindMenu) {
        // Captured by value, because the click comes long after the loop has ended.
        const int kind = entry.kind;
        add(newKind, entry.name, QString::fromLatin1(entry.caption), {}, [this, kind] { new_AccountOfKind(kind); });
    }
    add(managerMenu_, "menu_edit_account", QStringLiteral("&Edit account"), QKeySequence(QStringLiteral("Ctrl+E")),
        &Main::edit_Account);
    add(managerMenu_, "menu_delete_account", QStringLiteral("&Delete account"), QKeySequence(Qt::Key_Delete),
        &Main::delete_Accounts);
    add(managerMenu_, "menu_duplicate_account", QStringLiteral("D&uplicate"), {}, &Main::duplicate_Account);
    add(managerMenu_, "menu_find_account", QStringLiteral("F&ind"), QKeySequence(QStringLiteral("Ctrl+F")),
        &Main::show_Find);
    managerMenu_->addSeparator();
    add(managerMenu_, "menu_copy_account_main", QStringLiteral("Copy account to the clipboard"),
        QKeySequence(QStringLiteral("Ctrl+F1")), &Main::copy_AccountName);
    add(managerMenu_, "menu_copy_password_main", QStringLiteral("Copy password to the clipboard"),
        QKeySequence(QStringLiteral("Ctrl+F2")), &Main::copy_Password);
    add(managerMenu_, "menu_export_account_main", QStringLiteral("Export account(s) to the clipboard"), {},
        &Main::export_Accounts);
    add(managerMenu_, "menu_visit_website_main", QStringLiteral("Jump to web site"),
        QKeySequence(QStringLiteral("Ctrl+J")), &Main::jump_ToWebSite)
        ->setVisible(false);
    managerMenu_->addSeparator();
    add(managerMenu_, "menu_health", QStringLiteral("Password health..."), {}, &Main::show_Health);
    add(managerMenu_, "menu_showAll", QStringLiteral("Show all"), {}, &Main::show_All);
    add(managerMenu_, "menu_stay_on_top", QStringLiteral("Stay on top"), {}, &Main::stay_OnTop)->setCheckable(true);

    // The menu has the window as parent but is not put on the menu bar. It repeats commands of the
    // Manager menu under other names, as actions_ holds one entry a name. The repeats carry no
    // shortcuts: Qt treats a key sequence that two active actions share as ambiguous and triggers
    // neither.
    hiddenMenu_ = new QMenu(this);
    hiddenMenu_->setObjectName(QStringLiteral("menu_hidden"));
    add(hiddenMenu_, "menu_copy_account", QStringLiteral("Copy account to the clipboard"), {}, &Main::copy_AccountName);
    add(hiddenMenu_, "menu_copy_password", QStringLiteral("Copy password to the clipboard"), {}, &Main::copy_Password);
    add(hiddenMenu_, "menu_export_account", QStringLiteral("Export account(s) to the clipboard"), {},
        &Main::export_Accounts);
    add(hiddenMenu_, "menu_visit_website", QStringLiteral("Jump to web site"), {}, &Main::jump_ToWebSite)
        ->setVisible(false);
    hiddenMenu_->addSeparator();
    add(hiddenMenu_, "menu_generate_password", QStringLiteral("Generate random password and copy to the clipboard"),
        {}, &Main::generate_Password);
    hiddenMenu_->addSeparator();
    add(hiddenMenu_, "menu_new_hidden_account", QStringLiteral("New account"), {}, &Main::new_Account);
    add(hiddenMenu_, "menu_edit_hidden_account", QStringLiteral("Edit account"), {}, &Main::edit_Account);
    add(hiddenMenu_, "menu_delete_hidden_account", QStringLiteral("Delete account"), {}, &Main::delete_Accounts);
    add(hiddenMenu_, "menu_duplicate_hidden_account", QStringLiteral("Duplicate account"), {},
        &Main::duplicate_Account);
    add(hiddenMenu_, "menu_find_hidden_account", QStringLiteral("Find account"), {}, &Main::show_Find);
    hiddenMenu_->addSeparator();
    add(hiddenMenu_, "menu_exit_hidden", QStringLiteral("Exit"), {}, &Main::menu_exit_Click);

    languagesMenu_ = menu(nullptr, "menu_languages", QStringLiteral("&Languages"));
    // This entry stays for the life of the window; build_LanguagesMenu gives it the default
    // language and rebuilds only those after it. The language is read from its data at the click.
    auto *firstLanguage = new QAction(this);
    firstLanguage->setObjectName(QStringLiteral("menu_qx_languages"));
    firstLanguage->setProperty("index", 0);
    firstLanguage->setCheckable(true);
    connect(firstLanguage, &QAction::triggered, this,
            [this, firstLanguage] { choose_Language(firstLanguage->data().toString()); });
    languagesMenu_->addAction(firstLanguage);
    languageActions_.append(firstLanguage);

    QMenu *help = menu(nullptr, "menu_help", QStringLiteral("&Help"));
    add(help, "menu_KHHomePage", QStringLiteral("KH home page"), {}, &Main::open_HomePage);
    add(help, "menu_Support_Web", QStringLiteral("Support on the web"), {}, &Main::open_Support);
    help->addSeparator();
    add(help, "menu_about", QStringLiteral("&About"), {}, &Main::show_About);
}

void Main::build_Layout()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("Main_client"));
    auto *row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);

    kindBar_ = new KindBar(central);
    connect(kindBar_, &KindBar::itemActivated, this, &Main::kindBar_Click);
    row->addWidget(kindBar_);

    // The list lies over a picture that shows while the list is hidden.
    auto *listPlace = new QWidget(central);
    // Picture and list share cell 0,0. The list is created later, so it is stacked above the
    // picture and covers it until it is hidden.
    auto *stack = new QGridLayout(listPlace);
    stack->setContentsMargins(0, 0, 0, 0);
    background_ = new QLabel(listPlace);
    background_->setObjectName(QStringLiteral("Image_background"));
    background_->setPixmap(letterIcon(QStringLiteral("KH"), 0x3050C0, 96).pixmap(96, 96));
    background_->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    stack->addWidget(background_, 0, 0);

    model_ = new AccountListModel(this);
    listView_ = new QTreeView(listPlace);
    listView_->setObjectName(QStringLiteral("ListView_Accounts"));
    // setModel gives the view a new selection model, so the connection to selectionModel() further
    // down has to come after it.
    listView_->setModel(model_);
    listView_->setRootIsDecorated(false);
    listView_->setUniformRowHeights(true);
    listView_->setAllColumnsShowFocus(true);
    listView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    listView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    listView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listView_->setAlternatingRowColors(true);
    // The view does not sort by itself. Header clicks are handled below, and the header must be
    // clickable for sectionClicked to be sent at all.
    listView_->setSortingEnabled(false);
    listView_->header()->setSectionsMovable(true);
    listView_->header()->setSectionsClickable(true);
    listView_->header()->setStretchLastSection(false);
    listView_->setStyleSheet(QStringLiteral(
        "QTreeView::item { border-right: 1px solid #d8d8d8; border-bottom: 1px solid #d8d8d8; }"
        "QTreeView::item:selected { background: palette(highlight); color: palette(highlighted-text); }"));
    // The selection stays visible while the list has no focus.
    QPalette listPalette = listView_->palette();
    listPalette.setColor(QPalette::Inactive, QPalette::Highlight, listPalette.color(QPalette::Active, QPalette::Highlight));
    listPalette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         listPalette.color(QPalette::Active, QPalette::HighlightedText));
    listView_->setPalette(listPalette);
    QFont listFont(QStringLiteral("MS Sans Serif"));
    listFont.setPointSizeF(8.25);
    listView_->setFont(listFont);
    connect(listView_->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        // The column's present order decides the next one. Order 0 hides the arrow, 2 points it
        // down as descending, and any other value shows ascending.
        const int order = ListViewHandling::next_SortOrder(model_->sortOrder(column));
        model_->sortByColumn(column, order);
        listView_->header()->setSortIndicatorShown(order != 0);
        listView_->header()->setSortIndicator(column, order == 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
    });
    connect(listView_, &QTreeView::clicked, this, &Main::item_Click);
    connect(listView_, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
        // The key of the row that was double-clicked is used, not the selection, which may hold
        // several rows. Both the ID and the kind are read out of that key.
        const QString key = index.data(AccountListModel::KeyRole).toString();
        show_Account(get_SelectedID(key), get_SelectedKind(key), false);
    });
    // Mouse events of an item view arrive at its viewport and key events at the view itself, so
    // eventFilter is installed on both.
    listView_->viewport()->installEventFilter(this);
    listView_->installEventFilter(this);
    // Keyboard moves, refills and clicks alike: the jump entries follow the selection.
    connect(listView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { update_SelectionMenus(); });
    stack->addWidget(listView_, 0, 0);
    // The stretch of 1 gives the list all width that the kind bar does not need.
    row->addWidget(listPlace, 1);
    setCentralWidget(central);

    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar_KH"));
    bar->setSizeGripEnabled(false);
    bar->setFixedHeight(px(330));
    panel1_ = new QLabel(bar);
    panel1_->setObjectName(QStringLiteral("StatusBar_KH_Panels"));
    // Both panels have the same object name; the index property, 1 or 2, tells them apart.
    panel1_->setProperty("index", 1);
    panel2_ = new QLabel(bar);
    panel2_->setObjectName(QStringLiteral("StatusBar_KH_Panels"));
    panel2_->setProperty("index", 2);
    panel2_->setToolTip(QStringLiteral("Double click on this panel for viewing also passwords in clear"));
    // A QLabel has no signal for a double click, so the panel's mouse events are caught in
    // eventFilter.
    panel2_->installEventFilter(this);
    bar->addWidget(panel1_, 1);
    bar->addWidget(panel2_, 1);

    // Only set up and connected here; the monitoring starts with StartMonitor in Form_Load.
    inactivity_ = new QX_Inactivity::QX_Inactivity_(this);
    inactivity_->setObjectName(QStringLiteral("QX_Inactivity_1"));
    // Its picture is for design time; at run time it watches unseen.
    inactivity_->setVisible(false);
    inactivity_->setMaxTime(60);
    // Time and pointer position come from platform_, so the monitor runs on the same clock as the
    // rest of the window.
    inactivity_->setClock([this] { return platform_.now(); });
    inactivity_->setPointerSource([this] { return platform_.pointerPosition(); });
    connect(inactivity_, &QX_Inactivity::QX_Inactivity_::MaxTimeExceeded, this, &Main::inactivity_MaxTimeExceeded);
    connect(inactivity_, &QX_Inactivity::QX_Inactivity_::EventRaised, this, &Main::inactivity_EventRaised);
    connect(inactivity_, &QX_Inactivity::QX_Inactivity_::TimeElapsed, this, &Main::inactivity_TimeElapsed);
}

void Main::setup_ListColumns()
{
    // The first text of each column is a fixed key and the second its translated heading.
    // refresh_IndexedTexts finds the heading by that key, so the keys must not be translated.
    model_->setColumns({{QStringLiteral("Type"), translate(14), 0},
                        {QStringLiteral("Description"), translate(16), 0},
                        {QStringLiteral("AccountName"), translate(18), 0}});
    // Sections can be sized only once the columns exist. These are default widths of 113, 200 and
    // 200 pixels; a stored layout is restored after this call.
    listView_->header()->resizeSection(0, px(1700));
    listView_->header()->resizeSection(1, px(3000));
    listView_->header()->resizeSection(2, px(3000));
}

void Main::Form_Load(const QString &FileToOpen)
{
    // The language file is loaded first, then the language is set, and only then are texts fetched
    // by number, since translate answers in the translator's current language.
    QX_Language_shared(translator_, languageFile_);
    translator_.set_Language(Funzioni::get_LanguageUsed().toStdString());
    qtLanguage_.apply(translate(TextLocaleName));
    translateWindow(*this);
    update_caption();
    build_LanguagesMenu();
    check_Language(Funzioni::get_LanguageUsed());
    kindBar_->build_KindBar([this](int index) { return translate(index); });
    setup_ListColumns();
    // Has to follow setup_ListColumns, which would otherwise put the default widths over the
    // restored ones.
    ListViewHandling::restore_ListLayout(*listView_, ini_);
    showPasswords_ = false;
    inactivity_->StartMonitor();
    {
        // The block ends the life of settings at once, and its destructor writes out the pending
        // value.
        QSettings settings(QStringLiteral("Keyhold"), QStringLiteral("Keyhold"));
        settings.setValue(QStringLiteral("Preferences/Path"), QCoreApplication::applicationFilePath());
    }
    const QDate today = platform_.now().date();
    if (Funzioni::is_BackupDue(today)) {
        showPopUpMessage(translate(864), 10, PopUpWarning);
        // The day is recorded only when the warning was shown, so a start without a warning leaves
        // the earlier date in place.
        Funzioni::set_LastBackupWarning(today);
    }
    UpdateMenus();
    build_RecentMenu();
    // Comes last, when the window is translated and its menus are built. A file named by the
    // caller wins over the one opened last, and its path is made absolute so that it no longer
    // depends on the working directory.
    ask_MasterPassword(FileToOpen.isEmpty() ? Funzioni::get_LastOpen() : QFileInfo(FileToOpen).absoluteFilePath());
}

// Held in a QPointer, so this is null before the first dialog and again once the dialog has been
// destroyed. Callers have to check.
InputPassword *Main::inputPassword() const
{
    return inputPassword_;
}

QX_KH::KH &Main::store()
{
    return store_;
}

Platform &Main::platform()
{
    return platform_;
}

QWidget *Main::ownerWindow()
{
    return this;
}

// The number is looked up as decimal text, so translate(14) asks for "14". The language is the one
// last given to translator_.set_Language.
QString Main::translate(int index)
{
    return fromStd(translator_.Translate(std::to_string(index)));
}

void Main::translateWindow(QWidget &window)
{
    // Unlike translate, this passes the language stored in the settings and does not rely on the
    // translator's current one.
    translate_Window(translator_, window, Funzioni::get_LanguageUsed());
}

QString Main::languageUsed()
{
    return Funzioni::get_LanguageUsed();
}

void Main::showPopUpMessage(const QString &message, int secs, int kind)
{
    popups_.ShowPopUpMessage(message, secs, kind);
}

QString Main::hiddenChar()
{
    return Funzioni::get_HiddenChar();
}

void Main::setHiddenChar(const QString &value)
{
    Funzioni::set_HiddenChar(value);
}

int Main::lastType()
{
    return Funzioni::get_LastType();
}

void Main::set_Modified(bool value)
{
    // The flag is set before the caption is refreshed, and callers need not refresh it themselves.
    isModified_ = value;
    update_caption();
}

void Main::set_UndoNew()
{
    // From here on PendingNew() answers false to the editors.
    pendingNew_ = false;
}

void Main::build_LanguagesMenu()
{
    const QString defaultLanguage = fromStd(translator_.get_DefaultLanguage());
    QAction *first = languageActions_.front();
    // The first entry is kept, because front() is reused on each build. Deleting an action also
    // takes it out of the menu.
    while (languageActions_.size() > 1)
        delete languageActions_.takeLast();
    // Starts empty on each build, so the default language has the first choice of an accelerator.
    QString taken;
    first->setText(languageCaption(defaultLanguage, taken));
    first->setData(defaultLanguage);
    first->setChecked(false);
    // Without a language file there is no language to offer.
    first->setVisible(!defaultLanguage.isEmpty());
    const int count = translator_.get_NumberOfLanguages();
    // Identifiers may have gaps where languages were deleted; walk until every one is found.
    int found = 0;
    // With three languages at 1, 2 and 5 the loop passes the gap and stops after 5. The bound of
    // count + 1000 ends the walk if fewer names turn up than were counted.
    for (int id = 1; found < count && id <= count + 1000; ++id) {
        const QString name = fromStd(translator_.get_LanguageName(id));
        if (name.isEmpty())
            continue;
        // Counted before the default language is skipped. Otherwise found would stay one short of
        // count, and three languages would send the loop on to 1003.
        ++found;
        if (name == defaultLanguage)
            continue;
        auto *entry = new QAction(languageCaption(name, taken), this);
        entry->setObjectName(QStringLiteral("menu_qx_languages"));
        // The size before the append is the position that the entry is about to take, so the first
        // one after the default gets 1.
        entry->setProperty("index", static_cast<int>(languageActions_.size()));
        entry->setCheckable(true);
        // The plain name is kept as data because the caption may hold an accelerator mark.
        // Comparing and choosing both go by the data.
        entry->setData(name);
        connect(entry, &QAction::triggered, this, [this, entry] { choose_Language(entry->data().toString()); });
        languagesMenu_->addAction(entry);
        languageActions_.append(entry);
    }
}

void Main::check_Language(const QString &Language)
{
    // The entries form no exclusive group, and a click toggles only the entry clicked. Setting
    // every one leaves just the chosen language checked, or none when the name matches no entry.
    for (QAction *entry : std::as_const(languageActions_))
        entry->setChecked(entry->data().toString() == Language);
}

void Main::choose_Language(const QString &Language)
{
    // An entry without a language has empty data; it must neither translate the window nor
    // overwrite the stored choice.
    if (Language.isEmpty())
        return;
    // The language is passed along here, so this works although the translator is switched only
    // further down.
    translate_Window(translator_, *this, Language);
    Funzioni::set_LanguageUsed(Language);
    check_Language(Language);
    // Texts fetched by index follow at once too, so the whole window speaks the new language.
    translator_.set_Language(Language.toStdString());
    // Has to follow set_Language, as translate would still fetch the locale name of the old
    // language before it.
    qtLanguage_.apply(translate(TextLocaleName));
    refresh_IndexedTexts();
}

void Main::refresh_IndexedTexts()
{
    const bool loaded = store_.isLoaded();
    kindBar_->build_KindBar([this](int index) { return translate(index); });
    // The bar was just built anew, so it is told again whether a file is open.
    kindBar_->setFileOpen(loaded);
    if (loaded) {
        UpdateBar();
        // The Type column names the kinds in the language too.
        refill_List();
    }
    for (int column = 0; column < model_->columnCount(); ++column) {
        // The heading is chosen by the column's key and not by its position.
        const QString &key = model_->columns()[static_cast<size_t>(column)].key;
        // The numbers match those in setup_ListColumns. Every key other than Type and Description
        // gets 18, so a further column would need a case of its own here.
        const int index = key == u"Type" ? 14 : key == u"Description" ? 16 : 18;
        // Only the heading changes. Running setup_ListColumns again would also reset the widths to
        // their defaults.
        model_->setColumnText(column, translate(index));
    }
    update_caption();
}

} // namespace Keyhold
