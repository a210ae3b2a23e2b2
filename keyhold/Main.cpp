#include "Main.h"

#include "Funzioni.h"
#include "Identity.h"
#include "IniAccess.h"
#include "InputPassword.h"
#include "KindBar.h"
#include "ListViewHandling.h"
#include "QX_Language_shared.h"
#include "cmnDlg.h"

#include <kh_common/Platform.h>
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

constexpr int AllKinds = 99;
const char *const NoFileOpen = "Please create or open a new passwords file";

QX_KH::Accounts toKind(int kind)
{
    return static_cast<QX_KH::Accounts>(kind);
}

QString fromStd(const std::string &text)
{
    return QString::fromStdString(text);
}

// Menu captions treat "&" as the access key; a path or an address shows it as it is.
QString literalCaption(QString text)
{
    return text.replace(u'&', QStringLiteral("&&"));
}

// Twips of the window's design at 15 twips a pixel.
constexpr int px(int twips)
{
    return twips / 15;
}

struct KindMenuEntry {
    const char *name;
    const char *caption;
    int kind;
};

constexpr KindMenuEntry KindMenu[] = {
    {"menu_new_bank", "Bank", 10},           {"menu_new_computerlogon", "Computer logon", 3},
    {"menu_new_creditcard", "Credit card", 11}, {"menu_new_dialup", "Dial up", 1},
    {"menu_new_file", "File", 2},            {"menu_new_forum", "Forum", 12},
    {"menu_new_mailbox", "Mail box", 4},     {"menu_new_messenger", "Messenger", 7},
    {"menu_new_misc", "Misc", 9},            {"menu_new_pin", "Pin", 5},
    {"menu_new_serial", "Serial", 6},        {"menu_new_service", "Service", 8},
    {"menu_new_website", "Web site", 0},
};

} // namespace

Main::Main(QX_KH::KH &store, QX_Language::Main &translator, IniAccess &ini, SharedForm &popups,
           Platform &platform, QWidget *parent)
    : QMainWindow(parent), store_(store), translator_(translator), ini_(ini), popups_(popups),
      platform_(platform), languageFile_(default_LanguageFile()),
      endProgram_([] { QCoreApplication::exit(0); })
{
    setObjectName(QStringLiteral("Main"));
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(8.25);
    setFont(font);
    build_Menus();
    build_Layout();
    setFixedSize(px(10215), px(7800));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    update_caption();
}

Main::~Main() = default;

QString Main::default_LanguageFile()
{
    const QString folder = QCoreApplication::applicationDirPath();
    const QString beside = folder + QStringLiteral("/Keyhold.lan");
    if (QFileInfo::exists(beside))
        return beside;
    const QString installed = folder + QStringLiteral("/../share/keyhold/Keyhold.lan");
    return QFileInfo::exists(installed) ? QFileInfo(installed).canonicalFilePath() : beside;
}

QAction *Main::action(const char *name) const
{
    const auto found = actions_.find(QString::fromLatin1(name));
    return found == actions_.end() ? nullptr : found->second;
}

void Main::build_Menus()
{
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
    auto menu = [this](QMenu *parentMenu, const char *name, const QString &title) {
        QMenu *created = parentMenu ? parentMenu->addMenu(title) : menuBar()->addMenu(title);
        created->setObjectName(QString::fromLatin1(name));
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
    auto *firstRecent = new QAction(this);
    firstRecent->setObjectName(QStringLiteral("last_menu"));
    firstRecent->setProperty("index", 0);
    firstRecent->setVisible(false);
    connect(firstRecent, &QAction::triggered, this, [this, firstRecent] { recent_Click(firstRecent->data().toString()); });
    fileMenu_->addAction(firstRecent);
    recentActions_.append(firstRecent);
    exitSeparator_ = fileMenu_->addSeparator();
    add(fileMenu_, "menu_exit", QStringLiteral("&Exit"), QKeySequence(QStringLiteral("Ctrl+Q")), &Main::menu_exit_Click);

    managerMenu_ = menu(nullptr, "menu_manager", QStringLiteral("Man&ager"));
    add(managerMenu_, "menu_new_account", QStringLiteral("N&ew account"), QKeySequence(QStringLiteral("Ctrl+N")),
        &Main::new_Account);
    QMenu *newKind = menu(managerMenu_, "menu_newpassword", QStringLiteral("&New account"));
    for (const KindMenuEntry &entry : KindMenu) {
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
    kindBar_->setFixedWidth(px(2475));
    connect(kindBar_, &KindBar::itemActivated, this, &Main::kindBar_Click);
    row->addWidget(kindBar_);

    // The list lies over a picture that shows while the list is hidden.
    auto *listPlace = new QWidget(central);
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
    listView_->setModel(model_);
    listView_->setRootIsDecorated(false);
    listView_->setUniformRowHeights(true);
    listView_->setAllColumnsShowFocus(true);
    listView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    listView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    listView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listView_->setAlternatingRowColors(true);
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
        const int order = ListViewHandling::next_SortOrder(model_->sortOrder(column));
        model_->sortByColumn(column, order);
        listView_->header()->setSortIndicatorShown(order != 0);
        listView_->header()->setSortIndicator(column, order == 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
    });
    connect(listView_, &QTreeView::clicked, this, &Main::item_Click);
    connect(listView_, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
        const QString key = index.data(AccountListModel::KeyRole).toString();
        show_Account(get_SelectedID(key), get_SelectedKind(key), false);
    });
    listView_->viewport()->installEventFilter(this);
    stack->addWidget(listView_, 0, 0);
    row->addWidget(listPlace, 1);
    setCentralWidget(central);

    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar_KH"));
    bar->setSizeGripEnabled(false);
    bar->setFixedHeight(px(330));
    panel1_ = new QLabel(bar);
    panel1_->setObjectName(QStringLiteral("StatusBar_KH_Panels"));
    panel1_->setProperty("index", 1);
    panel2_ = new QLabel(bar);
    panel2_->setObjectName(QStringLiteral("StatusBar_KH_Panels"));
    panel2_->setProperty("index", 2);
    panel2_->setToolTip(QStringLiteral("Double click on this panel for viewing also passwords in clear"));
    panel2_->installEventFilter(this);
    bar->addWidget(panel1_, 1);
    bar->addWidget(panel2_, 1);

    inactivity_ = new QX_Inactivity::QX_Inactivity_(this);
    inactivity_->setObjectName(QStringLiteral("QX_Inactivity_1"));
    // Its picture is for design time; at run time it watches unseen.
    inactivity_->setVisible(false);
    inactivity_->setMaxTime(60);
    inactivity_->setClock([this] { return platform_.now(); });
    inactivity_->setPointerSource([this] { return platform_.pointerPosition(); });
    connect(inactivity_, &QX_Inactivity::QX_Inactivity_::MaxTimeExceeded, this, &Main::inactivity_MaxTimeExceeded);
    connect(inactivity_, &QX_Inactivity::QX_Inactivity_::EventRaised, this, &Main::inactivity_EventRaised);
    connect(inactivity_, &QX_Inactivity::QX_Inactivity_::TimeElapsed, this, &Main::inactivity_TimeElapsed);
}

void Main::setup_ListColumns()
{
    model_->setColumns({{QStringLiteral("Type"), translate(14), 0},
                        {QStringLiteral("Description"), translate(16), 0},
                        {QStringLiteral("AccountName"), translate(18), 0}});
    listView_->header()->resizeSection(0, px(1700));
    listView_->header()->resizeSection(1, px(3000));
    listView_->header()->resizeSection(2, px(3000));
}

void Main::Form_Load()
{
    QX_Language_shared(translator_, languageFile_);
    translator_.set_Language(Funzioni::get_LanguageUsed().toStdString());
    translateWindow(*this);
    update_caption();
    build_LanguagesMenu();
    check_Language(Funzioni::get_LanguageUsed());
    kindBar_->build_KindBar([this](int index) { return translate(index); });
    setup_ListColumns();
    ListViewHandling::restore_ListLayout(*listView_, ini_);
    showPasswords_ = false;
    inactivity_->StartMonitor();
    {
        QSettings settings(QStringLiteral("Keyhold"), QStringLiteral("Keyhold"));
        settings.setValue(QStringLiteral("Preferences/Path"), QCoreApplication::applicationFilePath());
    }
    const QDate today = platform_.now().date();
    if (Funzioni::is_BackupDue(today)) {
        showPopUpMessage(translate(864), 10, PopUpWarning);
        Funzioni::set_LastBackupWarning(today);
    }
    UpdateMenus();
    build_RecentMenu();
    ask_MasterPassword(Funzioni::get_LastOpen());
}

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

QString Main::translate(int index)
{
    return fromStd(translator_.Translate(std::to_string(index)));
}

void Main::translateWindow(QWidget &window)
{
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
    isModified_ = value;
    update_caption();
}

void Main::set_UndoNew()
{
    pendingNew_ = false;
}

void Main::ListAccounts(int LimitedTo)
{
    currentKind_ = LimitedTo;
    Funzioni::set_LastType(LimitedTo);
    std::vector<QX_KH::Account> accounts;
    store_.get_Accounts(accounts, toKind(LimitedTo));
    Populate_ListView(*listView_, accounts);
}

void Main::RefreshInfo()
{
    std::vector<QX_KH::Account> accounts;
    store_.get_Accounts(accounts, toKind(AllKinds));
    Populate_ListView(*listView_, accounts);
}

void Main::Populate_ListView(QTreeView &MyListView, const std::vector<QX_KH::Account> &Accounts)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto n = static_cast<qint64>(Accounts.size());
    const qint64 total = store_.get_PasswordsCount();
    auto *model = qobject_cast<AccountListModel *>(MyListView.model());
    if (model)
        model->clear();
    if (n == 0)
        panel1_->setText(translate(802) + translate(720) + QString::number(total));
    else if (n == 1)
        panel1_->setText(translate(717) + QString::number(total) + translate(718));
    else
        panel1_->setText(translate(719) + QString::number(n) + translate(720) + QString::number(total) + translate(721));
    if (n == 0 || !model) {
        MyListView.setVisible(false);
        QApplication::restoreOverrideCursor();
        return;
    }

    // The kind names are looked up once per kind, not once per account.
    std::map<int, QString> kindNames;
    std::vector<ListRow> rows;
    rows.reserve(Accounts.size());
    for (const QX_KH::Account &account : Accounts) {
        const int kind = static_cast<int>(account.Type);
        auto name = kindNames.find(kind);
        if (name == kindNames.end())
            name = kindNames.emplace(kind, fromStd(store_.get_Description(account.Type))).first;
        rows.push_back({QStringLiteral("ID:%1:%2").arg(account.Common.ID).arg(kind), name->second,
                        fromStd(account.Common.Description), fromStd(account.Common.Credentials.AccountName)});
    }
    model->setRows(std::move(rows));
    MyListView.header()->setSortIndicatorShown(false);
    MyListView.setVisible(true);
    if (&MyListView == listView_)
        select_FirstItem();
    QApplication::restoreOverrideCursor();
}

void Main::UpdateBar()
{
    kindBar_->updateCounts([this](int index) { return translate(index); },
                           [this](int kind) { return static_cast<int>(store_.get_PasswordsCountSingle(toKind(kind))); });
}

QString Main::selected_Key() const
{
    const QItemSelectionModel *selection = listView_->selectionModel();
    if (!selection)
        return {};
    const QModelIndex current = listView_->currentIndex();
    if (current.isValid() && selection->isRowSelected(current.row(), {}))
        return model_->row(current.row()).key;
    const QModelIndexList rows = selection->selectedRows();
    if (rows.isEmpty())
        return {};
    int first = rows.front().row();
    for (const QModelIndex &index : rows)
        first = std::min(first, index.row());
    return model_->row(first).key;
}

int Main::get_SelectedID(const QString &Key) const
{
    QString key = Key.trimmed().isEmpty() ? selected_Key() : Key;
    key.remove(QStringLiteral("ID:"));
    const QStringList pieces = key.split(u':');
    if (pieces.isEmpty() || pieces.front().trimmed().isEmpty())
        return 0;
    const double value = ListViewHandling::leading_Number(pieces.front());
    if (value < 0 || value > 2147483647.0)
        return 0;
    return static_cast<int>(value);
}

int Main::get_SelectedKind(const QString &Key) const
{
    const bool useSelection = Key.trimmed().isEmpty();
    QString key = useSelection ? selected_Key() : Key;
    if (useSelection && key.isEmpty())
        return AllKinds;
    key.remove(QStringLiteral("ID:"));
    if (key.trimmed().isEmpty())
        return 0;
    const QStringList pieces = key.split(u':');
    if (pieces.size() < 2 || pieces[1].trimmed().isEmpty())
        return AllKinds;
    const double value = ListViewHandling::leading_Number(pieces[1]);
    if (value < -2147483648.0 || value > 2147483647.0)
        return AllKinds;
    return static_cast<int>(value);
}

int Main::count_Selected() const
{
    const QItemSelectionModel *selection = listView_->selectionModel();
    return selection ? static_cast<int>(selection->selectedRows().size()) : 0;
}

QStringList Main::selected_Keys() const
{
    QStringList keys;
    const QItemSelectionModel *selection = listView_->selectionModel();
    if (!selection)
        return keys;
    QModelIndexList rows = selection->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    for (const QModelIndex &index : rows)
        keys.append(model_->row(index.row()).key);
    return keys;
}

void Main::select_FirstItem()
{
    if (model_->rowCount() == 0)
        return;
    const QModelIndex first = model_->index(0, 0);
    listView_->selectionModel()->setCurrentIndex(
        first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    update_SelectionMenus();
}

void Main::update_SelectionMenus()
{
    QString address;
    const int id = get_SelectedID();
    if (id > 0)
        address = fromStd(store_.get_URL_ByID(id, toKind(get_SelectedKind())));
    QAction *jump = action("menu_visit_website");
    QAction *jumpMain = action("menu_visit_website_main");
    const bool hasAddress = !address.trimmed().isEmpty();
    jump->setVisible(hasAddress);
    jumpMain->setVisible(hasAddress);
    if (hasAddress) {
        jump->setText(translate(28) + literalCaption(address));
        jumpMain->setText(translate(29) + literalCaption(address));
    }
    jump->setData(hasAddress ? address : QString());
    jumpMain->setData(hasAddress ? address : QString());

    const bool hasItems = model_->rowCount() > 0;
    for (const char *name : {"menu_copy_account", "menu_copy_account_main", "menu_copy_password",
                             "menu_copy_password_main", "menu_edit_account", "menu_edit_hidden_account",
                             "menu_delete_account", "menu_delete_hidden_account", "menu_duplicate_account",
                             "menu_duplicate_hidden_account"})
        action(name)->setEnabled(hasItems);
}

void Main::item_Click(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const QString key = model_->row(index.row()).key;
    const QX_KH::Account account = store_.get_Account_ByID(get_SelectedID(key), toKind(get_SelectedKind(key)));
    QString text = u'"' + fromStd(account.Common.Description) + u'"' + translate(21)
        + fromStd(account.Common.Credentials.AccountName);
    if (showPasswords_) {
        text += QStringLiteral(" Pwd:") + fromStd(account.Common.Credentials.SecretCode);
        watchDigest_ = fromStd(store_.get_MD5(account.Common.Credentials.SecretCode));
    }
    panel2_->setText(text);
    update_SelectionMenus();
}

void Main::toggle_ShowPasswords()
{
    showPasswords_ = !showPasswords_;
    if (showPasswords_)
        showPopUpMessage(translate(812), 10, PopUpInformation);
}

QString Main::panelText(int panel) const
{
    return panel == 1 ? panel1_->text() : panel2_->text();
}

void Main::kindBar_Click(const QString &key)
{
    if (key == u"Exit") {
        quit_Program();
        return;
    }
    if (!store_.isLoaded()) {
        showPopUpMessage(QString::fromLatin1(NoFileOpen), 10, PopUpInformation);
        return;
    }
    if (key == u"New")
        new_Account();
    else if (key == u"Edit")
        edit_Account();
    else if (key == u"Delete")
        delete_Accounts();
    else if (key == u"Find")
        show_Find();
    else {
        for (const KindBarItem &item : kindBarKinds()) {
            if (key == QLatin1String(item.key)) {
                ListAccounts(item.kind);
                return;
            }
        }
    }
}

bool Main::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == listView_->viewport()) {
        if (event->type() == QEvent::MouseButtonPress && !store_.isLoaded()) {
            showPopUpMessage(QString::fromLatin1(NoFileOpen), 10, PopUpInformation);
        } else if (event->type() == QEvent::MouseButtonRelease && store_.isLoaded()) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            list_MouseRelease(mouse->button(), mouse->globalPosition().toPoint());
        }
    } else if (watched == panel2_ && event->type() == QEvent::MouseButtonDblClick) {
        toggle_ShowPasswords();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void Main::list_MouseRelease(Qt::MouseButton button, const QPoint &globalPos)
{
    update_SelectionMenus();
    if (button == Qt::RightButton)
        hiddenMenu_->popup(globalPos);
}

void Main::update_caption()
{
    QString caption = QStringLiteral("%1 %2 - %3")
                          .arg(QLatin1String(Identity::ProductName), Identity::versionText(),
                               QLatin1String(Identity::WebAddress));
    const QString fileName = fromStd(store_.get_FileName());
    if (!fileName.trimmed().isEmpty())
        caption += QStringLiteral(" - ") + fileName.toLower();
    if (isModified_)
        caption += QStringLiteral(" [modified]");
    setWindowTitle(caption);
}

void Main::UpdateMenus()
{
    const bool loaded = store_.isLoaded();
    action("menu_save")->setEnabled(loaded);
    for (const char *name : {"menu_import", "menu_export", "menu_change_password"})
        action(name)->setEnabled(loaded);
    managerMenu_->menuAction()->setEnabled(loaded);
    managerMenu_->setEnabled(loaded);
    hiddenMenu_->setEnabled(loaded);
}

QString Main::proposed_FileName(const QDate &date)
{
    return QStringLiteral("pwd_%1%2%3.kh").arg(date.day()).arg(date.month()).arg(date.year(), 4, 10, QLatin1Char('0'));
}

void Main::menu_new_Click()
{
    cmnDlg dialog(platform_);
    dialog.hWndOwner = this;
    dialog.CancelError = false;
    dialog.DialogTitle = QStringLiteral("New Keyhold file");
    dialog.FileName = proposed_FileName(platform_.now().date());
    dialog.InitDir = Funzioni::get_LastFolder();
    dialog.Filter = QStringLiteral("Keyhold files (*.kh)|*.kh");
    try {
        dialog.ShowSave();
    } catch (const cmnDlgError &) {
        return;
    }
    if (dialog.APIReturn != 1)
        return;
    const QString file = dialog.FileName;
    if (QFileInfo::exists(file)) {
        Funzioni::set_LastFolder(file);
        if (!platform_.askYesNo(this, translate(883), translate(884))) {
            showPopUpMessage(QStringLiteral("New Keyhold file aborted by user"), 10, PopUpInformation);
            return;
        }
        store_.deleteKHFile(file.toStdString());
    }
    if (store_.isLoaded() && !close_File())
        return;
    delete inputPassword_;
    inputPassword_ = new InputPassword(*this, translator_, popups_, platform_);
    inputPassword_->set_KHFile(file, true);
    inputPassword_->StartUI();
    inputPassword_->setGeneratorVisible(true);
    inputPassword_->show();
    UpdateMenus();
}

void Main::menu_open_Click()
{
    cmnDlg dialog(platform_);
    dialog.hWndOwner = this;
    dialog.CancelError = false;
    dialog.DialogTitle = QStringLiteral("Open Keyhold file");
    dialog.FileName = QStringLiteral("*.kh");
    dialog.InitDir = Funzioni::get_LastFolder();
    dialog.Filter = QStringLiteral("Keyhold files (*.kh)|*.kh");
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

void Main::ask_MasterPassword(const QString &FileName)
{
    if (FileName == fromStd(store_.get_FullFileName()))
        return;
    if (FileName.trimmed().isEmpty() || !QFileInfo(FileName).isFile())
        return;
    delete inputPassword_;
    inputPassword_ = new InputPassword(*this, translator_, popups_, platform_);
    inputPassword_->set_KHFile(FileName, false);
    inputPassword_->StartUI();
    inputPassword_->setGeneratorVisible(false);
    inputPassword_->show();
}

void Main::menu_close_Click()
{
    close_File();
}

bool Main::close_File()
{
    // The editors go first: an answer Yes to an editor's question about unsaved typing
    // stores the account while the file is still open, and the file is then offered for
    // saving with it.
    close_AccountWindows();
    // Closing after a failed save would throw away the changes the user wanted kept.
    if (store_.isLoaded() && !save_IfModified(false) && store_.isLoaded())
        return false;
    store_.close_KHFile();
    UpdateBar();
    model_->clear();
    // The next file must not start out marked modified by this one.
    isModified_ = false;
    update_caption();
    show_NoFile();
    return true;
}

void Main::show_NoFile()
{
    model_->clear();
    listView_->setVisible(true);
    panel1_->setText(translate(887));
    panel2_->clear();
}

bool Main::save_IfModified(bool Silent)
{
    recent_.save_History();
    if (!isModified_)
        return true;
    if (!Silent && !platform_.askYesNo(this, translate(885), translate(886)))
        return true;
    // An automatic lock may have saved and closed the file while the question was up.
    if (!isModified_ || !store_.isLoaded())
        return true;
    return save_File();
}

bool Main::save_File()
{
    if (store_.save_KHFile()) {
        set_Modified(false);
        return true;
    }
    // The changes are still unsaved: keep the mark so that closing asks again.
    platform_.showError(this, translate(10900), translate(83));
    if (!store_.isLoaded()) {
        UpdateBar();
        model_->clear();
        UpdateMenus();
    }
    update_caption();
    return false;
}

void Main::menu_save_Click()
{
    save_File();
}

void Main::menu_exit_Click()
{
    quit_Program();
}

void Main::build_RecentMenu()
{
    recent_.load_History();
    QAction *first = recentActions_.front();
    first->setText({});
    first->setData(QString());
    first->setVisible(false);
    lastSplit_->setVisible(false);
    while (recentActions_.size() > 1)
        delete recentActions_.takeLast();
    const QStringList &entries = recent_.entries();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QAction *entry = first;
        if (i > 0) {
            entry = new QAction(this);
            entry->setObjectName(QStringLiteral("last_menu"));
            entry->setProperty("index", static_cast<int>(i));
            connect(entry, &QAction::triggered, this, [this, entry] { recent_Click(entry->data().toString()); });
            fileMenu_->insertAction(exitSeparator_, entry);
            recentActions_.append(entry);
        }
        entry->setText(u'&' + QString::number(i + 1) + u' ' + literalCaption(entries[i]));
        entry->setData(entries[i]);
        entry->setVisible(true);
    }
    lastSplit_->setVisible(!entries.isEmpty());
}

void Main::add_LastUsed(const QString &NewItem)
{
    recent_.add(NewItem);
    recent_.save_History();
    build_RecentMenu();
}

void Main::recent_Click(const QString &path)
{
    if (!close_File())
        return;
    ask_MasterPassword(path);
}

void Main::build_LanguagesMenu()
{
    const QString defaultLanguage = fromStd(translator_.get_DefaultLanguage());
    QAction *first = languageActions_.front();
    while (languageActions_.size() > 1)
        delete languageActions_.takeLast();
    first->setText(u'&' + defaultLanguage);
    first->setData(defaultLanguage);
    first->setChecked(false);
    // Without a language file there is no language to offer.
    first->setVisible(!defaultLanguage.isEmpty());
    const int count = translator_.get_NumberOfLanguages();
    // Identifiers may have gaps where languages were deleted; walk until every one is found.
    int found = 0;
    for (int id = 1; found < count && id <= count + 1000; ++id) {
        const QString name = fromStd(translator_.get_LanguageName(id));
        if (name.isEmpty())
            continue;
        ++found;
        if (name == defaultLanguage)
            continue;
        auto *entry = new QAction(u'&' + name, this);
        entry->setObjectName(QStringLiteral("menu_qx_languages"));
        entry->setProperty("index", static_cast<int>(languageActions_.size()));
        entry->setCheckable(true);
        entry->setData(name);
        connect(entry, &QAction::triggered, this, [this, entry] { choose_Language(entry->data().toString()); });
        languagesMenu_->addAction(entry);
        languageActions_.append(entry);
    }
}

void Main::check_Language(const QString &Language)
{
    for (QAction *entry : std::as_const(languageActions_))
        entry->setChecked(entry->data().toString() == Language);
}

void Main::choose_Language(const QString &Language)
{
    if (Language.isEmpty())
        return;
    translate_Window(translator_, *this, Language);
    Funzioni::set_LanguageUsed(Language);
    check_Language(Language);
    // Texts fetched by index follow at once too, so the whole window speaks the new language.
    translator_.set_Language(Language.toStdString());
    refresh_IndexedTexts();
}

void Main::refresh_IndexedTexts()
{
    const bool loaded = store_.isLoaded();
    kindBar_->build_KindBar([this](int index) { return translate(index); });
    if (loaded)
        UpdateBar();
    for (int column = 0; column < model_->columnCount(); ++column) {
        const QString &key = model_->columns()[static_cast<size_t>(column)].key;
        const int index = key == u"Type" ? 14 : key == u"Description" ? 16 : 18;
        model_->setColumnText(column, translate(index));
    }
    update_caption();
}

void Main::closeEvent(QCloseEvent *event)
{
    if (quitting_) {
        event->accept();
        return;
    }
    showPopUpMessage(translate(583), 10, PopUpInformation);
    if (platform_.askYesNo(this, translate(820), translate(821))) {
        event->ignore();
        quit_Program();
    } else {
        event->ignore();
    }
}

void Main::quit_Program()
{
    // The editors ask about their unsaved typing first, so that Yes still reaches the file.
    close_AccountWindows();
    // A save the user asked for failed: the program stays, with the changes, and the error
    // box has said why.
    if (!save_IfModified(false) && store_.isLoaded())
        return;
    // No secret of ours outlives the program on the clipboard.
    take_SecretOffClipboard(true);
    ListViewHandling::save_ListLayout(*listView_, ini_);
    store_.close_KHFile();
    quitting_ = true;
    if (endProgram_)
        endProgram_();
}

} // namespace Keyhold
