// What the user sees is what the commands act on: after saves, with no file open, over an
// existing file, and from the keyboard. Each row is driven through the real windows.
#include "list/AccountListModel.h"
#include "list/Find.h"
#include "app/Form_about.h"
#include "list/KindBar.h"
#include "TestSupport.h"

#include <editors/AccountEditor.h>
#include <editors/AccountEditors.h>

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QDir>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

namespace Keyhold::Testing {
namespace {

// The using lines make protected fixture members public, because the lambdas in the row tables are
// not members and reach the fixture from outside.
class ScenarioFixture : public MainFixture {
public:
    using MainFixture::action;
    using MainFixture::main;
    using MainFixture::platform;
    using MainFixture::popups;
    using MainFixture::T;

    void openWith(std::initializer_list<AccountSpec> accounts)
    {
        // The password here and the one typed below have to agree, or the file does not open.
        path = makePasswordFile(folder.path(), QStringLiteral("vault.kh"), "secret1", accounts);
        start();
        main->session().ask_MasterPassword(path);
        typePassword(QStringLiteral("secret1"));
        // Fails early when the password was not taken. It leaves only this helper, so the calling
        // test goes on.
        ASSERT_TRUE(store.isLoaded());
        main->ListAccounts(0);
    }
    void TearDown() override
    {
        // Editors left open by a test are closed while the window still exists; the fixture's
        // destructor, which runs after TearDown, deletes it.
        if (main)
            main->commands().editors().closeAllUnattended();
        // Objects given to deleteLater() wait for the event loop, which the tests do not run at
        // this point. Sending the events by hand destroys them now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Selects the listed accounts with these account names, as a user's clicks would.
    void selectNamed(std::initializer_list<const char *> names)
    {
        QItemSelectionModel *selection = main->list().view().selectionModel();
        selection->clearSelection();
        AccountListModel &model = main->list().model();
        for (const char *name : names) {
            for (int row = 0; row < model.rowCount(); ++row) {
                if (model.row(row).accountName == QLatin1String(name)) {
                    // Select without Clear adds each row to those before it; with clearing, only
                    // the last name would stay selected.
                    selection->setCurrentIndex(model.index(row, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
                }
            }
        }
        // Catches a name that is not in the list or is there more than once. With two names,
        // exactly two rows must be selected.
        ASSERT_EQ(main->list().count_Selected(), static_cast<int>(names.size()));
    }
    void deleteNamed(std::initializer_list<const char *> names)
    {
        selectNamed(names);
        // One account and several are asked about with different texts. The question has to be
        // scripted before the command, which shows it at once.
        platform.expectQuestion(names.size() == 1 ? T(816) : T(818), true);
        main->commands().delete_Accounts();
    }
    void save()
    {
        action("menu_save")->trigger();
        // The save must have gone through, as the rows depend on the renumbering that comes with
        // it.
        ASSERT_FALSE(main->session().IsModified());
    }
    // The account names in the store, in stored order.
    QStringList storedNames()
    {
        // Read from the store and not from the list, so a search or a sort order in the window has
        // no effect on the result.
        std::vector<QX_KH::AccountSummary> all;
        store.get_AccountSummaries(all);
        QStringList names;
        for (const auto &account : all)
            names.append(QString::fromStdString(account.AccountName));
        return names;
    }

    QString path;
};

// The secret of each site carries its letter, so the clipboard shows which account a copy was
// taken from.
const std::initializer_list<AccountSpec> FiveSites = {
    {0, "Site A", "A", "pwA"}, {0, "Site B", "B", "pwB"}, {0, "Site C", "C", "pwC"},
    {0, "Site D", "D", "pwD"}, {0, "Site E", "E", "pwE"}};

// After a save renumbers the accounts, a command acts on the account the user sees.
struct AfterSave {
    // Becomes part of the test's name, for which GoogleTest accepts only letters, digits and
    // underscores, and no two rows alike.
    const char *name;
    std::function<void(ScenarioFixture &)> act;
    // The account names expected in the store after act, in stored order.
    QStringList stored;
    const char *clipboard;
};

// GoogleTest finds this by its name and uses it to print the row in messages; otherwise it would
// print the bytes of the struct.
void PrintTo(const AfterSave &row, std::ostream *out)
{
    *out << row.name;
}

class AccountsAfterASave : public ScenarioFixture, public ::testing::WithParamInterface<AfterSave> {};

TEST_P(AccountsAfterASave, CommandsActOnTheAccountShown)
{
    openWith(FiveSites);
    // A known text to start from: rows that copy nothing expect it unchanged, so a stray copy
    // shows up.
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
    // Deleting from the middle and saving leaves A, C, D and E, the accounts each row starts with.
    deleteNamed({"B"});
    save();
    GetParam().act(*this);
    EXPECT_EQ(storedNames(), GetParam().stored);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QLatin1String(GetParam().clipboard));
    // Fails the test when a scripted question was never asked.
    platform.verifyAndClear();
}

const AfterSave AfterSaveRows[] = {
    {"DeleteTwo",
     [](ScenarioFixture &f) { f.deleteNamed({"C", "D"}); },
     {"A", "E"},
     "untouched"},
    {"SelectionOfSeveralFollows",
     [](ScenarioFixture &f) {
         // A goes as well, leaving C, D and E. C and E are selected before the save, and the two
         // rows must still be the selected ones after it, so that deleting them leaves only D.
         f.deleteNamed({"A"});
         f.selectNamed({"C", "E"});
         f.save();
         EXPECT_EQ(f.main->list().count_Selected(), 2);
         // The 2 after the text is the number of accounts to delete, so the question itself shows
         // that both were still selected.
         f.platform.expectQuestion(f.T(818) + "2", true);
         f.main->commands().delete_Accounts();
     },
     {"D"},
     "untouched"},
    {"CopyPassword",
     [](ScenarioFixture &f) {
         f.selectNamed({"C"});
         f.main->commands().copy_Password();
         // The notice names the account, so the name shown and the password copied are checked
         // against the same C.
         EXPECT_EQ(popUpTexts(f.popups).back(), f.T(25) + "C" + f.T(26));
     },
     {"A", "C", "D", "E"},
     "pwC"},
    {"EditorOpenAcrossTheSave",
     [](ScenarioFixture &f) {
         // The editor was filled before a second save renumbers again.
         f.selectNamed({"D"});
         f.main->commands().edit_Account();
         // C stands before D, so its deletion moves D while the editor is open. Saving the editor
         // must then change D to D2 and leave A and E alone.
         f.deleteNamed({"C"});
         f.save();
         AccountEditor *editor = f.main->commands().editors().opened(0);
         ASSERT_NE(editor, nullptr);
         editor->setBoxText(0, QStringLiteral("D2"));
         ASSERT_TRUE(editor->save());
     },
     {"A", "D2", "E"},
     "untouched"},
    {"EditedAccountDeletedAndSaved",
     [](ScenarioFixture &f) {
         // The edited account is gone: the typing is kept as a new account, nothing is overwritten.
         f.selectNamed({"E"});
         f.main->commands().edit_Account();
         f.deleteNamed({"E"});
         f.save();
         AccountEditor *editor = f.main->commands().editors().opened(0);
         ASSERT_NE(editor, nullptr);
         // An ID of 0 means that the editor holds no stored account, so its save adds one. That is
         // why E is in the expected names although it was deleted.
         EXPECT_EQ(editor->heldID(), 0);
         ASSERT_TRUE(editor->save());
     },
     {"A", "C", "D", "E"},
     "untouched"},
    {"SelectionFollowsInASortedSearch",
     [](ScenarioFixture &f) {
         // A, D and E are left, and the search for "site" finds all three by their descriptions.
         f.deleteNamed({"C"});
         f.main->list().Find_Account(QStringLiteral("site"));
         // Emits the header's signal as a click on the column would. The second one turns the
         // order round, which puts E in the first row.
         f.main->list().view().header()->sectionClicked(1);
         f.main->list().view().header()->sectionClicked(1);
         f.selectNamed({"D"});
         f.save();
         EXPECT_EQ(f.main->list().model().row(0).accountName, "E") << "still sorted descending";
         EXPECT_EQ(f.main->list().model().rowCount(), 3) << "still the search's matches";
         // The question names the account by description and name, so a selection that had slipped
         // to another row would fail here, before the deletion.
         f.platform.expectQuestion(f.T(816) + "Site D/D?", true);
         f.main->commands().delete_Accounts();
     },
     {"A", "E"},
     "untouched"},
};

INSTANTIATE_TEST_SUITE_P(Rows, AccountsAfterASave, ::testing::ValuesIn(AfterSaveRows),
                         [](const auto &info) { return std::string(info.param.name); });

// With no file open nothing that needs one can run, from any path.
struct NoFile {
    const char *name;
    // Takes the open file away; the test then checks that none is loaded.
    std::function<void(ScenarioFixture &)> lose;
};

void PrintTo(const NoFile &row, std::ostream *out)
{
    *out << row.name;
}

class WithoutAFile : public ScenarioFixture, public ::testing::WithParamInterface<NoFile> {};

TEST_P(WithoutAFile, NothingNeedingAFileRuns)
{
    // A web site with an address, so that the visit entry is visible first and its disappearance
    // later means something.
    openWith({{0, "Bank site", "me", "pw", "https://bank.example"}});
    ASSERT_TRUE(action("menu_visit_website_main")->isVisible());
    main->activateWindow();
    // Keyboard shortcuts work only in the active window, so without this wait the key checks would
    // prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    // The shortcuts reach the window while a file is open.
    QTest::keySequence(main.get(), QKeySequence(Qt::CTRL | Qt::Key_F));
    ASSERT_NE(main->findChild<Find *>(), nullptr);
    main->findChild<Find *>()->close();
    // Find has to be destroyed now, or the search for it at the end would come upon this one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    GetParam().lose(*this);
    ASSERT_FALSE(store.isLoaded());

    // Covers the main menu's entries and their second copies, such as the two for copying a
    // password.
    for (const char *name : {"menu_save", "menu_close", "menu_new_account", "menu_new_bank", "menu_edit_account",
                             "menu_delete_account", "menu_find_account", "menu_copy_password_main",
                             "menu_export_account_main", "menu_visit_website_main", "menu_showAll",
                             "menu_new_hidden_account", "menu_copy_password", "menu_copy_twofactor_main",
                             "menu_copy_twofactor"})
        EXPECT_FALSE(action(name)->isEnabled()) << name;
    EXPECT_TRUE(action("menu_exit")->isEnabled());
    EXPECT_TRUE(action("menu_open")->isEnabled());
    EXPECT_FALSE(action("menu_visit_website_main")->isVisible());
    // The entry carries the address to open; an old one left in it could still be opened after the
    // file has gone.
    EXPECT_EQ(action("menu_visit_website_main")->data().toString(), "");
    EXPECT_EQ(main->list().panelText(1), T(887));
    EXPECT_EQ(main->list().panelText(2), "");
    EXPECT_FALSE(main->list().kindBar().itemByKey(QStringLiteral("WebSites"))->flags() & Qt::ItemIsEnabled);
    EXPECT_FALSE(main->list().kindBar().itemByKey(QStringLiteral("New"))->flags() & Qt::ItemIsEnabled);
    EXPECT_TRUE(main->list().kindBar().itemByKey(QStringLiteral("Exit"))->flags() & Qt::ItemIsEnabled);

    // The same keys as a user would press, of which Ctrl+F was shown to work above. The checks
    // that follow look for what each could have left behind: an editor, a Find window, a pending
    // new account, a modified file or an opened address.
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_N), QKeySequence(Qt::CTRL | Qt::Key_S),
                                    QKeySequence(Qt::CTRL | Qt::Key_F), QKeySequence(Qt::CTRL | Qt::Key_J)})
        QTest::keySequence(main.get(), keys);
    EXPECT_EQ(main->commands().editors().opened(0), nullptr);
    EXPECT_EQ(main->findChild<Find *>(), nullptr);
    EXPECT_FALSE(main->PendingNew());
    EXPECT_FALSE(main->session().IsModified());
    EXPECT_TRUE(platform.openedAddresses().isEmpty());
    platform.verifyAndClear();
}

const NoFile NoFileRows[] = {
    {"Closed", [](ScenarioFixture &f) { f.action("menu_close")->trigger(); }},
    {"Locked",
     [](ScenarioFixture &f) {
         // Stands in for three periods without activity, after which the file must be locked; the
         // test does not wait for real time.
         for (int period = 0; period < 3; ++period)
             f.main->autoLock().inactivity_MaxTimeExceeded();
     }},
};

INSTANTIATE_TEST_SUITE_P(Rows, WithoutAFile, ::testing::ValuesIn(NoFileRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ScenarioFixture, JumpEntriesAndPanelsFollowTheListFromEveryPath)
{
    // Three cases for the visit entry: a web site with an address, one without, and an account of
    // another kind.
    openWith({{0, "Bank site", "me", "pw", "https://bank.example"}, {0, "Plain", "you", "pw", ""},
              {10, "Bank", "teller", "pw"}});
    QAction *jump = action("menu_visit_website_main");
    ASSERT_TRUE(jump->isVisible());
    // The arrow keys go to the list itself, to show that the entry follows the current row and not
    // only mouse clicks.
    main->list().view().setFocus();
    QTest::keyClick(&main->list().view(), Qt::Key_Down);
    EXPECT_EQ(main->list().model().row(main->list().view().currentIndex().row()).accountName, "you");
    EXPECT_FALSE(jump->isVisible()) << "a keyboard move";
    QTest::keyClick(&main->list().view(), Qt::Key_Up);
    EXPECT_TRUE(jump->isVisible());

    main->list().Find_Account(QStringLiteral("nothing like it"));
    EXPECT_FALSE(jump->isVisible()) << "a search with no match";
    // The panel still counts the 3 accounts of the file, although the search shows none.
    EXPECT_EQ(main->list().panelText(1), T(802) + T(720) + "3");
    // The search finds an account again, and the entry is back without a click on a row.
    main->list().Find_Account(QStringLiteral("bank"));
    EXPECT_TRUE(jump->isVisible());
    // The file has no account of kind 5, so the list is empty and there is nothing to edit or
    // visit.
    main->ListAccounts(5);
    EXPECT_FALSE(jump->isVisible()) << "an empty kind";
    EXPECT_FALSE(action("menu_edit_account")->isEnabled());
}

TEST_F(ScenarioFixture, NewOverAnExistingFileKeepsItUntilTheNewOneIsWritten)
{
    const QString old = makePasswordFile(folder.path(), QStringLiteral("old.kh"), "secret1", {{0, "Kept", "kept"}});
    start();
    // The name is typed without its extension; the question is ours alone.
    platform.expectSaveFile(folder.path() + QStringLiteral("/old")).expectQuestion(T(883), true);
    action("menu_new")->trigger();
    ASSERT_NE(main->session().inputPassword(), nullptr);
    EXPECT_EQ(main->session().inputPassword()->file(), old);
    EXPECT_EQ(platform.fileRequests().back().filter, "Keyhold files (*.kh)|*.kh");
    main->session().inputPassword()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QX_KH::KH reader;
    // Opening it with the old password and finding its one account shows that agreeing to the
    // question did not yet touch the file.
    ASSERT_TRUE(reader.load_KHFile(old.toStdString(), "secret1")) << "a cancelled create keeps the old file";
    EXPECT_EQ(reader.get_PasswordsCount(), 1);

    // No fresh.kh exists, so no question is scripted for it.
    platform.expectSaveFile(folder.path() + QStringLiteral("/fresh"));
    action("menu_new")->trigger();
    typePassword(QStringLiteral("abcde"));
    // A new file's password is asked for twice, and the file is created only after the second
    // time.
    typePassword(QStringLiteral("abcde"));
    ASSERT_TRUE(store.isLoaded());
    EXPECT_EQ(QString::fromStdString(store.get_FullFileName()), folder.path() + QStringLiteral("/fresh.kh"));
    platform.verifyAndClear();
}

TEST_F(ScenarioFixture, ARecentFileThatIsGoneSaysSoAndCanLeaveTheList)
{
    const QString gone = makePasswordFile(folder.path(), QStringLiteral("gone.kh"), "secret1", {});
    openWith({{0, "Site", "me"}});
    // Entered in the list while the file still exists and removed afterwards, as when a file is
    // deleted outside the program.
    main->session().add_LastUsed(gone);
    ASSERT_TRUE(QFile::remove(gone));
    auto goneEntry = [&]() -> QAction * {
        for (QAction *entry : main->findChildren<QAction *>(QStringLiteral("last_menu"))) {
            // Entries that are not in use can stay as hidden actions, so only a visible one counts
            // as listed.
            if (entry->data().toString() == gone && entry->isVisible())
                return entry;
        }
        return nullptr;
    };
    // No comes first and must leave the entry in place, because the second round needs it to
    // answer yes.
    for (const bool remove : {false, true}) {
        SCOPED_TRACE(remove);
        ASSERT_NE(goneEntry(), nullptr);
        platform.expectQuestion(T(971), remove);
        goneEntry()->trigger();
        EXPECT_EQ(platform.shownBoxes().back().text, T(971) + "\n\n" + gone);
        EXPECT_TRUE(store.isLoaded()) << "the open file stays when there is nothing to open";
        EXPECT_EQ(main->session().recentFiles().contains(gone), !remove);
    }
    EXPECT_EQ(goneEntry(), nullptr);
    QSettings settings(QStringLiteral("Keyhold"), QStringLiteral("Keyhold"));
    // With the entry gone the open file is first and no second one is stored, so the list has
    // closed up in the settings too.
    EXPECT_EQ(settings.value(QStringLiteral("History/1")).toString(), path);
    EXPECT_FALSE(settings.contains(QStringLiteral("History/2")));
    platform.verifyAndClear();
}

TEST_F(ScenarioFixture, TheSaveErrorHasItsOwnTitle)
{
    openWith({});
    // The file has no accounts and no changes, so it is marked by hand to give the save something
    // to do.
    main->set_Modified(true);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkdir(path)) << "a folder where the file was is never written over";
    platform.expectError(T(1206).arg(QStringLiteral("vault.kh")));
    // After the first error the program asks for another place. This one is in a folder that does
    // not exist, so the second attempt fails as well and brings the second error.
    platform.expectSaveFile(folder.path() + QStringLiteral("/no such folder/vault.kh"));
    platform.expectError(T(10900));
    action("menu_save")->trigger();
    EXPECT_EQ(platform.shownBoxes().back().title, T(970));
    // Neither attempt wrote anything, so the changes must still count as unsaved.
    EXPECT_TRUE(main->session().IsModified());
    platform.verifyAndClear();
    QDir().rmdir(path);
}

TEST_F(ScenarioFixture, KeyboardWorksAsInAnyDialog)
{
    openWith({{0, "Site A", "A"}, {0, "Site B", "B"}});
    selectNamed({"B"});
    QTest::keyClick(&main->list().view(), Qt::Key_Return);
    AccountEditor *editor = main->commands().editors().opened(0);
    ASSERT_NE(editor, nullptr);
    // Box 0 holds the account name, so this also shows that the selected row was opened and not
    // the first.
    EXPECT_EQ(editor->boxText(0), "B") << "Enter on a row edits it";

    main->list().show_Find();
    auto *find = main->findChild<Find *>();
    ASSERT_NE(find, nullptr);
    // Sent to a button inside the window and not to the window itself, since that is where the
    // focus would be.
    QTest::keyClick(find->cancelButton(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main->findChild<Find *>(), nullptr) << "Escape closes Find";

    main->list().show_Find();
    find = main->findChild<Find *>();
    find->searchBox()->setText(QStringLiteral("Site A"));
    // The focus is moved from the search box to the button, so that Enter has to act on the
    // button. One of the two sites is then left in the list.
    find->findButton()->setFocus();
    QTest::keyClick(find->findButton(), Qt::Key_Return);
    EXPECT_EQ(main->list().model().rowCount(), 1) << "Enter presses the focused button";

    // Both keys have to close the window; a fresh one is opened for each.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        main->show_About();
        auto *about = main->findChild<Form_about *>();
        ASSERT_NE(about, nullptr);
        QTest::keyClick(about->okButton(), key);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(main->findChild<Form_about *>(), nullptr) << key;
    }
}

} // namespace
} // namespace Keyhold::Testing
