#include "app/Main.h"

#include "accounts/AccountCommands.h"
#include "app/Form_about.h"
#include "app/Funzioni.h"
#include "app/Identity.h"
#include "app/IniAccess.h"
#include "app/MainMenus.h"
#include "app/QX_Language_shared.h"
#include "app/Texts.h"
#include "file/AutoLock.h"
#include "file/FileSession.h"
#include "file/InputPassword.h"
#include "list/AccountList.h"
#include "list/KindBar.h"
#include "list/TwoFactorPanel.h"
#include "windows/FileWindows.h"

#include <editors/AccountEditors.h>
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
    // Whole pixels only, any remainder is dropped: 10215 twips give 681 pixels, 330 give 22.
    return twips / 15;
}

} // namespace

using namespace Texts;

Main::Main(QX_KH::KH &store, QX_Language::Main &translator, IniAccess &ini, SharedForm &popups,
           Platform &platform, QWidget *parent)
    : QMainWindow(parent), objects_{store, translator, ini, popups, platform},
      languageFile_(default_LanguageFile()), endProgram_([] { QCoreApplication::exit(0); }),
      session_(std::make_unique<FileSession>(objects_, *this)), list_(std::make_unique<AccountList>(objects_, *this)),
      commands_(std::make_unique<AccountCommands>(objects_, *list_, *this, *this)),
      fileWindows_(std::make_unique<FileWindows>(objects_, *this)),
      autoType_(std::make_unique<AutoType>(objects_, *session_, *this))
{
    setObjectName(QStringLiteral("Main"));
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(8.25);
    setFont(font);
    menus_ = new MainMenus(*this);
    build_Layout();
    resize(px(10215), px(7800));
    update_caption();
    connect_Parts();
    connect_Menus();
}

// Defined here, where the types held by the unique_ptr members are complete and can be deleted.
Main::~Main() = default;

void Main::setAutoTypeDesktop(KhAutoType::Desktop &desktop, KhAutoType::GlobalShortcut &shortcut, AutoType::Watch watch)
{
    autoType_->setDesktop(desktop, shortcut, watch);
}

QString Main::default_LanguageFile()
{
    return languageFile();
}

QAction *Main::action(const char *name) const
{
    return menus_->action(name);
}

void Main::connect_Menus()
{
    FileSession *session = session_.get();
    AccountList *list = list_.get();
    AccountCommands *commands = commands_.get();
    FileWindows *windows = fileWindows_.get();
    AutoType *autoType = autoType_.get();
    const std::pair<const char *, std::function<void()>> routes[] = {
        {"menu_new", [session] { session->menu_new_Click(); }},
        {"menu_open", [session] { session->menu_open_Click(); }},
        {"menu_close", [session] { session->close_File(); }},
        {"menu_save", [session] { session->save_File(); }},
        {"menu_import", [windows] { windows->import_File(); }},
        {"menu_export", [windows] { windows->export_File(); }},
        {"menu_change_password", [windows] { windows->change_MasterPassword(); }},
        {"menu_health", [windows] { windows->show_Health(); }},
        {"menu_deleted", [windows] { windows->show_Deleted(); }},
        {"menu_generate_train", [commands] { commands->generate_Train(); }},
        {"menu_generate_password", [commands] { commands->generate_Password(); }},
        {"menu_new_account", [commands] { commands->new_Account(); }},
        {"menu_new_hidden_account", [commands] { commands->new_Account(); }},
        {"menu_edit_account", [commands] { commands->edit_Account(); }},
        {"menu_edit_hidden_account", [commands] { commands->edit_Account(); }},
        {"menu_delete_account", [commands] { commands->delete_Accounts(); }},
        {"menu_delete_hidden_account", [commands] { commands->delete_Accounts(); }},
        {"menu_duplicate_account", [commands] { commands->duplicate_Account(); }},
        {"menu_duplicate_hidden_account", [commands] { commands->duplicate_Account(); }},
        {"menu_copy_account", [commands] { commands->copy_AccountName(); }},
        {"menu_copy_account_main", [commands] { commands->copy_AccountName(); }},
        {"menu_copy_password", [commands] { commands->copy_Password(); }},
        {"menu_copy_password_main", [commands] { commands->copy_Password(); }},
        {"menu_copy_twofactor", [commands] { commands->copy_TwoFactorCode(); }},
        {"menu_copy_twofactor_main", [commands] { commands->copy_TwoFactorCode(); }},
        {"menu_export_account", [commands] { commands->export_Accounts(); }},
        {"menu_autotype", [commands] { commands->autoType_Selected(); }},
        {"menu_autotype_main", [commands] { commands->autoType_Selected(); }},
        {"menu_autotype_shortcut", [autoType] { autoType->show_ShortcutDialog(); }},
        {"menu_export_account_main", [commands] { commands->export_Accounts(); }},
        {"menu_find_account", [list] { list->show_Find(); }},
        {"menu_find_hidden_account", [list] { list->show_Find(); }},
        {"menu_showAll", [list] { list->show_All(); }},
        {"menu_visit_website", [this] { jump_ToWebSite(); }},
        {"menu_visit_website_main", [this] { jump_ToWebSite(); }},
        {"menu_stay_on_top", [this] { stay_OnTop(); }},
        {"menu_exit", [this] { menu_exit_Click(); }},
        {"menu_exit_hidden", [this] { menu_exit_Click(); }},
        {"menu_KHHomePage", [this] { open_HomePage(); }},
        {"menu_Support_Web", [this] { open_Support(); }},
        {"menu_about", [this] { show_About(); }},
    };
    for (const auto &[name, run] : routes)
        connect(action(name), &QAction::triggered, this, run);
    connect(menus_, &MainMenus::newAccountOfKind, commands, &AccountCommands::new_AccountOfKind);
    connect(menus_, &MainMenus::recentChosen, session, &FileSession::open_Recent);
    connect(menus_, &MainMenus::languageChosen, this, &Main::choose_Language);
}

void Main::build_Layout()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("Main_client"));
    auto *row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(&list_->kindBar());
    row->addWidget(&list_->listPlace(), 1);
    setCentralWidget(central);

    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar_KH"));
    bar->setSizeGripEnabled(false);
    bar->setFixedHeight(px(330));
    bar->addWidget(&list_->statusPanel(1), 1);
    bar->addWidget(&list_->statusPanel(2), 1);
    twoFactor_ = new TwoFactorPanel(objects_, *list_, *this);
    bar->addPermanentWidget(&twoFactor_->panel());

    inactivity_ = new QX_Inactivity::QX_Inactivity_(this);
    inactivity_->setObjectName(QStringLiteral("QX_Inactivity_1"));
    // Its picture is for design time; at run time it watches unseen.
    inactivity_->setVisible(false);
    inactivity_->setMaxTime(60);
    inactivity_->setClock([this] { return objects_.platform.now(); });
    inactivity_->setPointerSource([this] { return objects_.platform.pointerPosition(); });
    autoLock_ = new AutoLock(objects_, *session_, *inactivity_);
}

void Main::connect_Parts()
{
    FileSession *session = session_.get();
    AccountList *list = list_.get();
    AccountCommands *commands = commands_.get();
    FileWindows *fileWindows = fileWindows_.get();
    session->setNewAccountPending([commands] { return commands->PendingNew(); });
    connect(session, &FileSession::captionChanged, this, &Main::update_caption);
    connect(session, &FileSession::menusChanged, this, &Main::UpdateMenus);
    connect(session, &FileSession::recentFilesChanged, this, &Main::build_RecentMenu);
    connect(session, &FileSession::closingAccountWindows, this, &Main::close_AccountWindows);
    connect(session, &FileSession::opened, list, [list] {
        list->UpdateBar();
        list->ListAccounts(Funzioni::get_LastType());
    });
    connect(session, &FileSession::closed, list, [list] {
        list->UpdateBar();
        list->show_NoFile();
    });
    connect(session, &FileSession::lost, list, [list] {
        list->UpdateBar();
        list->clear();
    });
    // A reload or a merge may bring accounts of any kind: the kind bar counts them too.
    connect(session, &FileSession::renumbered, list, [list, commands, fileWindows] {
        commands->follow_Renumbering();
        list->follow_Renumbering();
        list->UpdateBar();
        // Its findings name accounts by their IDs, which have changed.
        fileWindows->refresh_Health();
        fileWindows->refresh_Deleted();
    });
    connect(session, &FileSession::accountsRefreshed, commands, &AccountCommands::refresh_Untouched);
    connect(session, &FileSession::listStale, list, [list] {
        list->refill_List();
        list->UpdateBar();
    });

    connect(list, &AccountList::selectionChanged, this, &Main::update_SelectionMenus);
    connect(twoFactor_, &TwoFactorPanel::availabilityChanged, menus_, &MainMenus::setTwoFactor);
    connect(list, &AccountList::commandRequested, this, &Main::kindBar_Command);
    connect(list, &AccountList::accountActivated, commands,
            [commands](int id, int kind) { commands->show_Account(id, kind, false); });
    connect(list, &AccountList::editRequested, commands, &AccountCommands::edit_Account);
    connect(list, &AccountList::contextMenuRequested, menus_, &MainMenus::popupContextMenu);
    connect(list, &AccountList::secretShown, commands, &AccountCommands::watch_Shown);

    connect(commands, &AccountCommands::accountsChanged, this, [this, fileWindows] {
        set_Modified(true);
        fileWindows->refresh_Deleted();
    });
    connect(commands, &AccountCommands::autoTypeRequested, autoType_.get(), &AutoType::perform);
    connect(autoType_.get(), &AutoType::availabilityChanged, menus_, &MainMenus::setAutoType);
    connect(autoLock_, &AutoLock::secondElapsed, commands, [commands] { commands->take_SecretOffClipboard(false); });

    connect(fileWindows, &FileWindows::accountsImported, list, [this, list] {
        set_Modified(true);
        list->refill_List();
        list->UpdateBar();
    });
    connect(fileWindows, &FileWindows::passwordChanged, session, [session] {
        emit session->renumbered();
        session->file_Written();
    });
    connect(fileWindows, &FileWindows::fileClosed, this, [this, list] {
        list->show_NoFile();
        UpdateMenus();
    });
    connect(fileWindows, &FileWindows::accountRestored, list, [this, list](int id, int kind) {
        set_Modified(true);
        list->UpdateBar();
        // Shown where the list is, or else among its own kind.
        list->refill_List();
        list->select_Account(id, kind);
        if (list->get_SelectedID() != id || list->get_SelectedKind() != kind) {
            list->ListAccounts(kind);
            list->select_Account(id, kind);
        }
    });
    connect(fileWindows, &FileWindows::deletedChanged, this, [this] { set_Modified(true); });
    connect(fileWindows, &FileWindows::accountChosen, commands,
            [commands](int kind, int id) { commands->editors().showAccount(kind, id, false); });
}

// The keys are fixed words, not translated captions, and an unknown key does nothing. Exit skips
// the question that closeEvent asks.
void Main::kindBar_Command(const QString &key)
{
    if (key == u"Exit")
        quit_Program();
    else if (key == u"New")
        commands_->new_Account();
    else if (key == u"Edit")
        commands_->edit_Account();
    else if (key == u"Delete")
        commands_->delete_Accounts();
}

void Main::Form_Load(const QString &FileToOpen)
{
    QX_Language_shared(objects_.translator, languageFile_);
    objects_.translator.set_Language(Funzioni::get_LanguageUsed().toStdString());
    qtLanguage_.apply(translate(TextLocaleName));
    translateWindow(*this);
    menus_->setNumberedTexts([this](int index) { return translate(index); });
    update_caption();
    build_LanguagesMenu();
    check_Language(Funzioni::get_LanguageUsed());
    list_->build_Texts();
    list_->restoreLayout(objects_.ini);
    inactivity_->StartMonitor();
    {
        QSettings settings(QStringLiteral("Keyhold"), QStringLiteral("Keyhold"));
        settings.setValue(QStringLiteral("Preferences/Path"), QCoreApplication::applicationFilePath());
    }
    const QDate today = objects_.platform.now().date();
    if (Funzioni::is_BackupDue(today)) {
        showPopUpMessage(translate(864), 10, PopUpWarning);
        Funzioni::set_LastBackupWarning(today);
    }
    UpdateMenus();
    build_RecentMenu();
    autoType_->start();
    session_->ask_MasterPassword(FileToOpen.isEmpty() ? Funzioni::get_LastOpen()
                                                      : QFileInfo(FileToOpen).absoluteFilePath());
}

QX_KH::KH &Main::store()
{
    return objects_.store;
}

Platform &Main::platform()
{
    return objects_.platform;
}

QWidget *Main::ownerWindow()
{
    return this;
}

QString Main::translate(int index)
{
    return objects_.translate(index);
}

void Main::translateWindow(QWidget &window)
{
    objects_.translateWindow(window);
}

// This and the other settings below are read from KH.ini at each call, so a host user sees a
// change without being told.
QString Main::languageUsed()
{
    return Funzioni::get_LanguageUsed();
}

void Main::showPopUpMessage(const QString &message, int secs, int kind)
{
    objects_.showPopUpMessage(message, secs, kind);
}

void Main::copySecret(const QString &secret, const QString &accountName)
{
    commands_->copy_Secret(secret, accountName);
}

void Main::copyTwoFactorCode(const QString &code, const QString &accountName)
{
    commands_->copy_Code(code, accountName);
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

// Each change also renews the health findings, which may no longer fit the accounts. Clearing the
// mark changes no account, so it leaves them alone.
void Main::set_Modified(bool value)
{
    session_->set_Modified(value);
    if (value)
        fileWindows_->refresh_Health();
}

void Main::set_UndoNew()
{
    commands_->set_UndoNew();
}

void Main::ListAccounts(int LimitedTo)
{
    list_->ListAccounts(LimitedTo);
}

void Main::UpdateBar()
{
    list_->UpdateBar();
}

bool Main::PendingNew() const
{
    return commands_->PendingNew();
}

void Main::update_caption()
{
    QString caption = QStringLiteral("%1 %2 - %3")
                          .arg(QLatin1String(Identity::ProductName), Identity::versionText(),
                               QLatin1String(Identity::WebAddress));
    const QString fileName = fromStd(objects_.store.get_FileName());
    // Lower case is for display only; the store keeps the name as it is. The name is appended
    // rather than passed to arg, so a percent sign in it is shown unchanged.
    if (!fileName.trimmed().isEmpty())
        caption += QStringLiteral(" - ") + fileName.toLower();
    if (session_->IsModified())
        caption += QStringLiteral(" [modified]");
    setWindowTitle(caption);
}

// Call this after a file is opened or closed: menus, list and session all take their state from
// the store here. The selection comes last, as it depends on the same loaded state.
void Main::UpdateMenus()
{
    const bool loaded = objects_.store.isLoaded();
    menus_->setFileOpen(loaded);
    list_->setFileOpen(loaded);
    session_->follow_File();
    update_SelectionMenus();
}

void Main::update_SelectionMenus()
{
    QString address;
    const bool loaded = objects_.store.isLoaded();
    const int id = loaded ? list_->get_SelectedID() : 0;
    if (id > 0)
        address = fromStd(objects_.store.get_URL_ByID(id, toKind(list_->get_SelectedKind())));
    menus_->setSelection(loaded && list_->model().rowCount() > 0, address, translate(28), translate(29));
    twoFactor_->follow();
    menus_->setTwoFactor(twoFactor_->hasCode());
}

// Loads the history again before each rebuild, so the menu follows what is stored.
void Main::build_RecentMenu()
{
    session_->load_History();
    menus_->setRecentFiles(session_->recentFiles());
}

void Main::close_AccountWindows(bool unattended)
{
    list_->close_Find();
    autoType_->close_Chooser();
    if (aboutBox_)
        aboutBox_->close();
    commands_->close_Editors(unattended);
    fileWindows_->close_Windows();
}

void Main::closeEvent(QCloseEvent *event)
{
    // Set by quit_Program once everything is saved and closed; a close event arriving after that
    // must pass without another question.
    if (quitting_) {
        event->accept();
        return;
    }
    showPopUpMessage(translate(583), 10, PopUpInformation);
    // The event is refused whatever the answer. On Yes, quit_Program ends the program itself, and
    // if it gives up because a save failed, the window is still open.
    event->ignore();
    if (objects_.platform.askYesNo(this, translate(820), translate(821)))
        quit_Program();
}

void Main::menu_exit_Click()
{
    quit_Program();
}

// Up to the save, the program can still stay open. A false from save_IfModified stops the exit
// only while a file is loaded; with none loaded there is nothing to keep. The steps after it are
// final, so code that may still cancel belongs before them.
void Main::quit_Program()
{
    // The editors ask about their unsaved typing first, so that Yes still reaches the file.
    close_AccountWindows(false);
    // A save the user asked for failed: the program stays, with the changes, and the error
    // box has said why.
    if (!session_->save_IfModified(false) && objects_.store.isLoaded())
        return;
    // No secret of ours outlives the program on the clipboard.
    commands_->take_SecretOffClipboard(true);
    // Reached only when nothing holds the exit back. The store is closed after the save, and
    // quitting_ is set before endProgram_ so that a close event during shutdown is accepted.
    list_->saveLayout(objects_.ini);
    objects_.store.close_KHFile();
    quitting_ = true;
    if (endProgram_)
        endProgram_();
}

void Main::jump_ToWebSite()
{
    // The address travels in the data of the menu entry. A blank or unsuitable one is dropped by
    // open_Address, so no check is needed here.
    if (QAction *jump = action("menu_visit_website_main"))
        Funzioni::open_Address(objects_.platform, jump->data().toString());
}

void Main::stay_OnTop()
{
    // The entry is checkable: its mark has already switched over when this runs.
    if (QAction *entry = action("menu_stay_on_top"))
        Funzioni::set_StayOnTop(this, entry->isChecked());
}

void Main::open_HomePage()
{
    Funzioni::open_Address(objects_.platform, QStringLiteral("http://") + QString::fromLatin1(Identity::HomePage));
}

void Main::open_Support()
{
    Funzioni::open_Address(objects_.platform, QStringLiteral("http://") + QString::fromLatin1(Identity::SupportForum));
}

void Main::show_About()
{
    // An open box is used again instead of a second one being made; raise brings it forward if it
    // lies behind another window.
    if (!aboutBox_)
        aboutBox_ = new Form_about(*this, this);
    aboutBox_->show();
    aboutBox_->raise();
}

void Main::build_LanguagesMenu()
{
    const QString defaultLanguage = fromStd(objects_.translator.get_DefaultLanguage());
    QStringList others;
    const int count = objects_.translator.get_NumberOfLanguages();
    // Identifiers may have gaps where languages were deleted; walk until every one is found.
    int found = 0;
    // With three languages under the IDs 1, 2 and 5, the loop skips 3 and 4 and stops after 5. If
    // fewer names turn up than were counted, the limit of count + 1000, here 1003, still ends it.
    for (int id = 1; found < count && id <= count + 1000; ++id) {
        const QString name = fromStd(objects_.translator.get_LanguageName(id));
        if (name.isEmpty())
            continue;
        ++found;
        // The default language is passed to the menu separately, so listing it here would show it
        // twice.
        if (name != defaultLanguage)
            others << name;
    }
    menus_->setLanguages(defaultLanguage, others);
}

void Main::check_Language(const QString &Language)
{
    menus_->checkLanguage(Language);
}

void Main::choose_Language(const QString &Language)
{
    if (Language.isEmpty())
        return;
    translate_Window(objects_.translator, *this, Language);
    Funzioni::set_LanguageUsed(Language);
    check_Language(Language);
    // Texts fetched by index follow at once too, so the whole window speaks the new language.
    objects_.translator.set_Language(Language.toStdString());
    qtLanguage_.apply(translate(TextLocaleName));
    menus_->setNumberedTexts([this](int index) { return translate(index); });
    list_->retranslate();
    twoFactor_->refresh();
    update_caption();
}

} // namespace Keyhold
