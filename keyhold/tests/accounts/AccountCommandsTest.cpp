/*
 * Runs the account commands of one main window against a real password file and checks the store,
 * the list, the clipboard and the pop-ups. Most tests begin with openWith(), which writes the
 * file, starts the window once and types the master password. It also puts a marker text on the
 * clipboard, so finding "untouched" later proves that a command copied nothing. Answers to
 * questions and inputs are scripted on the platform before the command that asks for them.
 */
#include "TestSupport.h"
#include "app/Form_about.h"
#include "list/AccountListModel.h"
#include "list/Find.h"

#include <editors/AccountEditor.h>
#include <editors/AccountEditors.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace Keyhold::Testing {
namespace {

// Objects released with deleteLater() go when an event loop handles their delete event. The tests
// run no loop of their own, so the events are delivered here, for all receivers.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class CommandsFixture : public MainFixture {
protected:
    void openWith(std::initializer_list<AccountSpec> accounts)
    {
        // The name is the same on each call, so a second call within one test writes a fresh
        // commands.kh over the last one, while the start-up steps run just once.
        path = makePasswordFile(folder.path(), QStringLiteral("commands.kh"), "secret1", accounts);
        if (!started) {
            start();
            started = true;
        }
        main->session().ask_MasterPassword(path);
        typePassword(QStringLiteral("secret1"));
        ASSERT_TRUE(store.isLoaded());
        QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
    }
    void TearDown() override
    {
        // The editors are closed while the window still exists, because the base fixture destroys
        // it only after TearDown.
        if (main)
            main->commands().editors().closeAll();
        flushDeletes();
    }
    // Selects the list rows given, in this order.
    void selectRows(std::initializer_list<int> rows)
    {
        // This changes the selection alone and sends no clicked signal. Tests that need the
        // reaction to a click emit that signal themselves.
        QItemSelectionModel *selection = main->list().view().selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(main->list().model().index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The count is the return value; the vector is there because the call needs one to fill.
    int storedCount()
    {
        std::vector<QX_KH::Account> accounts;
        return store.get_Accounts(accounts, QX_KH::Accounts::nd);
    }
    QString clipboardText() const { return QGuiApplication::clipboard()->text(); }
    bool clipboardMarkedSecret() const
    {
        // This is the hint KDE's clipboard manager looks for: with the value "secret" it keeps the
        // text out of its history.
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        return data && data->data(QStringLiteral("x-kde-passwordManagerHint")) == "secret";
    }

    QString path;
    bool started = false;
};

TEST_F(CommandsFixture, SecondNewAccountAsksAndNoKeepsTheFirstEditor)
{
    openWith({{0, "Mail", "me"}});
    main->commands().new_AccountOfKind(10);
    AccountEditor *bank = main->commands().editors().opened(10);
    ASSERT_NE(bank, nullptr);
    EXPECT_TRUE(main->PendingNew());
    // The typing gives the first editor something to lose when a second new account is asked for.
    QTest::keyClicks(bank->textBox(0), "typed");

    // The scripted answer is No: no editor of kind 4 may open, and the typed text must still be in
    // the first one.
    platform.expectQuestion(T(813), false);
    main->commands().new_AccountOfKind(4);
    EXPECT_TRUE(popUpTexts(popups).contains(T(3)));
    EXPECT_EQ(main->commands().editors().opened(4), nullptr);
    EXPECT_EQ(bank->boxText(0), "typed");

    // Saving the pending editor ends the pending state: the next new account asks nothing.
    ASSERT_TRUE(bank->save());
    EXPECT_FALSE(main->PendingNew());
    EXPECT_TRUE(main->session().IsModified());
    main->commands().new_AccountOfKind(4);
    EXPECT_NE(main->commands().editors().opened(4), nullptr);
    // The kind shown by the list follows the new account, from whatever it was to 4.
    EXPECT_EQ(main->list().CurrentKind(), 4);
}

TEST_F(CommandsFixture, CommandsThatNeedASelectionSayWhenThereIsNone)
{
    openWith({});
    for (auto command : {&AccountCommands::edit_Account, &AccountCommands::duplicate_Account,
                         &AccountCommands::delete_Accounts, &AccountCommands::export_Accounts,
                         &AccountCommands::copy_AccountName, &AccountCommands::copy_Password}) {
        // The same pop-up text comes up for each command, so a plain search would be satisfied by
        // the one from the pass before. Comparing the number before and after ties the new text to
        // this command.
        const auto before = popUpTexts(popups).size();
        (main->commands().*command)();
        ASSERT_EQ(popUpTexts(popups).size(), before + 1);
        EXPECT_EQ(popUpTexts(popups).back(), T(822));
    }
    EXPECT_EQ(clipboardText(), "untouched");
}

TEST_F(CommandsFixture, EditAndDuplicateOpenTheSelectedAccount)
{
    openWith({{12, "Board", "poster", "pw"}});
    // No row is selected by hand: listing the kind already leaves its one account selected, which
    // the edit below relies on.
    main->ListAccounts(12);
    main->commands().edit_Account();
    AccountEditor *editor = main->commands().editors().opened(12);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->boxText(0), "poster");
    // Box 13 carries the account's ID. Editing fills it with "1"; duplicating empties it, and that
    // makes save() add an account instead of replacing number 1, so the count goes from 1 to 2.
    EXPECT_EQ(editor->boxText(13), "1");
    EXPECT_FALSE(main->PendingNew());

    main->commands().duplicate_Account();
    EXPECT_EQ(main->commands().editors().opened(12), editor) << "one window per kind";
    EXPECT_EQ(editor->boxText(13), "");
    ASSERT_TRUE(editor->save());
    EXPECT_EQ(storedCount(), 2);
    // The original must still be there under its old ID after the copy was stored.
    EXPECT_EQ(store.get_Account_ByID(1, QX_KH::Accounts::Forum).Common.Credentials.AccountName, "poster");
    EXPECT_EQ(main->list().model().rowCount(), 2) << "the list was refilled";
}

TEST_F(CommandsFixture, DeleteOneAsksWithItsNames)
{
    openWith({{0, "Mail", "me"}, {0, "Shop", "buyer"}});
    main->ListAccounts(0);
    selectRows({1});
    // The question names the account as description/name, here Shop/buyer for row 1. The first
    // answer is No, so neither the store nor the modified state may change.
    platform.expectQuestion(T(816) + "Shop/buyer?", false);
    main->commands().delete_Accounts();
    EXPECT_EQ(storedCount(), 2);
    EXPECT_FALSE(main->session().IsModified());

    // Selected again so that the second round does not depend on what the refused delete left
    // selected.
    selectRows({1});
    platform.expectQuestion(T(816) + "Shop/buyer?", true);
    main->commands().delete_Accounts();
    EXPECT_EQ(storedCount(), 1);
    EXPECT_TRUE(popUpTexts(popups).contains(T(4) + "Shop/buyer" + T(5)));
    EXPECT_TRUE(main->session().IsModified());
    EXPECT_EQ(main->list().model().rowCount(), 1);
}

TEST_F(CommandsFixture, DeleteSeveralAsksWithTheirNumber)
{
    openWith({{0, "A", "a"}, {0, "B", "b"}, {0, "C", "c"}, {0, "D", "d"}});
    main->ListAccounts(0);
    // Rows with a gap between them show that the delete does not go by shifting positions.
    // Removing row 0 first would leave B, C, D, where row 2 is D and row 3 is none, so C would
    // wrongly survive. Only B may remain.
    selectRows({0, 2, 3});
    platform.expectQuestion(T(818) + "3" + T(819), true);
    main->commands().delete_Accounts();
    ASSERT_EQ(storedCount(), 1);
    EXPECT_EQ(main->list().model().cellText(0, 1), "B");
    EXPECT_EQ(popUpTexts(popups).back(), T(6));
    EXPECT_TRUE(main->session().IsModified());
}

TEST_F(CommandsFixture, DeleteKeepsWhatTheListShowedAndForgetsTheDescribedAccount)
{
    openWith({{0, "Mail", "me"}, {10, "Bank", "saver"}, {4, "Box", "post"}});
    // Two fillings in a row: first the web sites alone, then every account. The delete has to
    // repeat the second one. Refilling with the web sites would leave one row, Mail, instead of
    // two.
    main->ListAccounts(0);
    main->list().RefreshInfo();
    ASSERT_EQ(main->list().model().rowCount(), 3);
    // Finds a row by its description, so the test does not assume an order of the list; -1 means
    // that it is not listed.
    const auto rowOf = [&](const char *description) {
        for (int row = 0; row < main->list().model().rowCount(); ++row) {
            if (main->list().model().cellText(row, 1) == QLatin1String(description))
                return row;
        }
        return -1;
    };
    const int bank = rowOf("Bank");
    selectRows({bank});
    // The description panel is filled on a click, and selecting the row in code sends none.
    emit main->list().view().clicked(main->list().model().index(bank, 0));
    ASSERT_TRUE(main->list().panelText(2).contains(QStringLiteral("saver")));

    platform.expectQuestion(T(816) + "Bank/saver?", true);
    main->commands().delete_Accounts();
    platform.verifyAndClear();
    EXPECT_EQ(main->list().model().rowCount(), 2) << "still every account, not the web sites last listed";
    // Three accounts less one: the panel gives 2 as listed and 2 as the total.
    EXPECT_EQ(main->list().panelText(1), T(719) + "2" + T(720) + "2" + T(721));
    EXPECT_EQ(main->list().panelText(2), QString()) << "the deleted account is described no more";

    // An account that stays keeps its description through a save that renumbers.
    const int box = rowOf("Box");
    emit main->list().view().clicked(main->list().model().index(box, 0));
    ASSERT_TRUE(main->session().save_File());
    EXPECT_TRUE(main->list().panelText(2).contains(QStringLiteral("post")));
}

TEST_F(CommandsFixture, ADoubleClickOnAnotherAccountShowsItWhateverTheAnswer)
{
    openWith({{0, "Site A", "a"}, {0, "Site B", "b"}});
    main->ListAccounts(0);
    // A real double click selects the row before it sends its signal, so both steps are done here
    // in that order.
    const auto doubleClick = [&](int row) {
        selectRows({row});
        emit main->list().view().doubleClicked(main->list().model().index(row, 0));
    };
    // Reads the name through the list's own selected ID, so it shows which account a command would
    // act on, not just which row is highlighted.
    const auto selectedName = [&] {
        return store.get_Account_ByID(main->list().get_SelectedID(), QX_KH::Accounts::WebSite)
            .Common.Credentials.AccountName;
    };
    struct Case {
        const char *what;
        bool answer;
        const char *notesOfTheFirst;  // what the first account holds afterwards
    };
    // The order counts, as both cases use the same store. No comes first and leaves the notes of
    // the first account empty; after a Yes they would already hold "typed" and the No case could
    // not tell the difference.
    const Case cases[] = {{"No: the typing goes", false, ""}, {"Yes: the typing is stored", true, "typed"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        doubleClick(0);
        AccountEditor *editor = main->commands().editors().opened(0);
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(editor->boxText(0), "a");
        QTest::keyClicks(editor->textBox(11), QStringLiteral("typed"));
        ASSERT_TRUE(editor->IsChanged());

        platform.expectQuestion(QString(), c.answer);
        doubleClick(1);
        platform.verifyAndClear();
        EXPECT_EQ(editor->boxText(0), "b") << "the editor shows the account asked for";
        EXPECT_FALSE(editor->IsChanged());
        EXPECT_EQ(selectedName(), "b") << "and so does the list";
        // Nothing was saved to the file, so the first account keeps its ID.
        EXPECT_EQ(store.get_Account_ByID(1, QX_KH::Accounts::WebSite).Common.Notes, c.notesOfTheFirst);
    }
}

TEST_F(CommandsFixture, CopyWithNothingSelectedOnlySelectsTheFirst)
{
    openWith({{0, "Mail", "me", "pw"}});
    main->ListAccounts(0);
    // Listing the kind left a row selected, and the empty list of rows clears it again.
    selectRows({});
    // The command selects a row and stops there. Copying at once would put a password on the
    // clipboard that the user had not chosen.
    main->commands().copy_Password();
    EXPECT_EQ(main->list().count_Selected(), 1);
    EXPECT_EQ(clipboardText(), "untouched");
}

TEST_F(CommandsFixture, CopyPasswordMarksTheClipboardSecretAndArmsTheWatch)
{
    openWith({{0, "Mail", "me", "s3cret pw"}});
    main->ListAccounts(0);
    // The account name goes first as the contrast: it is copied without the secret mark, which
    // only the password must bring.
    main->commands().copy_AccountName();
    EXPECT_EQ(clipboardText(), "me");
    EXPECT_FALSE(clipboardMarkedSecret());
    EXPECT_EQ(popUpTexts(popups).back(), T(22) + "me" + T(23));

    main->commands().copy_Password();
    EXPECT_EQ(clipboardText(), "s3cret pw");
    EXPECT_TRUE(clipboardMarkedSecret());
    // The watch holds the MD5 of the copied text and not the text itself, so the expected value is
    // computed from the same password.
    EXPECT_EQ(main->commands().WatchDigest(), QString::fromStdString(store.get_MD5("s3cret pw")));
    EXPECT_EQ(popUpTexts(popups).back(), T(25) + "me" + T(26));
}

TEST_F(CommandsFixture, ExportWritesOneQuotedLinePerSelectedAccount)
{
    openWith({{0, "Say \"hi\"", "me"}, {0, "Shop", "buyer"}});
    main->ListAccounts(0);
    selectRows({0, 1});
    main->commands().export_Accounts();
    // Each line holds description, name and password and ends with a carriage return and line
    // feed. The third field is empty because these accounts were made without a password.
    EXPECT_EQ(clipboardText(), "\"Say \"hi\"\",\"me\",\"\"\r\n\"Shop\",\"buyer\",\"\"\r\n");
    // The lines have room for passwords, so the whole text is marked like a single copied
    // password.
    EXPECT_TRUE(clipboardMarkedSecret());
    EXPECT_EQ(popUpTexts(popups).back(), T(2));
}

TEST_F(CommandsFixture, TrainWithTheProposedValuesGivesOneHundredLines)
{
    openWith({});
    // The first answer is the number of passwords and the second their length; they are asked in
    // this order.
    platform.expectInput(T(587), QStringLiteral("100")).expectInput(T(589), QStringLiteral("10"));
    main->commands().generate_Train();
    const QStringList lines = clipboardText().split(QStringLiteral("\r\n"));
    // The last line is also closed by a line break, so splitting gives 100 passwords and one empty
    // piece at the end.
    ASSERT_EQ(lines.size(), 101);
    EXPECT_EQ(lines.back(), "");
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(lines[i].size(), 10);
    EXPECT_TRUE(clipboardMarkedSecret());
    EXPECT_TRUE(popUpTexts(popups).contains(T(591)));
}

TEST_F(CommandsFixture, TrainStopsOnAnswersThatAreNoPositiveNumber)
{
    openWith({});
    // No answer at all stands among the wrong ones. The last value is a number, but far above
    // 2147483647, the largest 32-bit integer.
    const std::optional<QString> counts[] = {QStringLiteral("0"), QStringLiteral("-5"), QStringLiteral("abc"),
                                             std::nullopt, QStringLiteral("99999999999")};
    for (const auto &count : counts) {
        platform.expectInput(T(587), count);
        // The oversized count does not stop at the first question: the length is asked too, and
        // only then does the command end without copying.
        if (count == QStringLiteral("99999999999"))
            platform.expectInput(T(589), QStringLiteral("10"));
        main->commands().generate_Train();
        EXPECT_EQ(clipboardText(), "untouched");
    }
    // A good count does not help when the length is zero.
    platform.expectInput(T(587), QStringLiteral("5")).expectInput(T(589), QStringLiteral("0"));
    main->commands().generate_Train();
    EXPECT_EQ(clipboardText(), "untouched");
}

TEST_F(CommandsFixture, FindWithABlankTextStaysOpenAndAMatchFillsTheList)
{
    openWith({{0, "Mail", "me"}, {10, "Bank", "acct"}});
    main->list().show_Find();
    auto *find = main->findChild<Find *>();
    ASSERT_NE(find, nullptr);
    find->searchBox()->setText(QStringLiteral("   "));
    find->findButton()->click();
    EXPECT_TRUE(find->isVisible());

    // The blanks around the text and its case are ignored, so " ACCT " finds "acct". Enter in the
    // search box starts the search just like the button.
    find->searchBox()->setText(QStringLiteral(" ACCT "));
    QTest::keyClick(find->searchBox(), Qt::Key_Return);
    EXPECT_FALSE(find->isVisible());
    ASSERT_EQ(main->list().model().rowCount(), 1);
    EXPECT_EQ(main->list().model().cellText(0, 2), "acct");

    main->list().Find_Account(QStringLiteral("nothing like it"));
    // A search without a match empties the list; the row found before must not stay.
    EXPECT_EQ(main->list().model().rowCount(), 0);
    EXPECT_EQ(popUpTexts(popups).back(), T(1));
}

TEST_F(CommandsFixture, ClosingOrExitingAsksTheEditorFirstSoYesReachesTheFile)
{
    // Closing and exiting must ask the same questions in the same order. Both passes share one
    // window, and openWith() writes the file anew for the second.
    for (const char *command : {"menu_close", "menu_exit"}) {
        SCOPED_TRACE(command);
        openWith({{0, "Mail", "me"}});
        main->commands().new_AccountOfKind(0);
        AccountEditor *editor = main->commands().editors().opened(0);
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor->textBox(0), "late");
        // Yes to the first question puts the typed account into the store, and Yes to the second
        // writes the store to the file. The other way round, the file would be written without it.
        platform.expectQuestion(T(924), true).expectQuestion(T(885), true);
        action(command)->trigger();
        flushDeletes();
        EXPECT_FALSE(store.isLoaded());
        EXPECT_EQ(main->commands().editors().opened(0), nullptr);

        // A store of its own reads the file from disk, so the 2 accounts, Mail and the late one,
        // are known to be written and not just held in memory.
        QX_KH::KH reader;
        ASSERT_TRUE(reader.load_KHFile(path.toStdString(), "secret1"));
        std::vector<QX_KH::Account> accounts;
        EXPECT_EQ(reader.get_Accounts(accounts, QX_KH::Accounts::nd), 2);
        platform.verifyAndClear();
    }
}

TEST_F(CommandsFixture, RandomPasswordJumpAndStayOnTop)
{
    openWith({{0, "Mail", "me", "pw", "www.example.org"}});
    main->ListAccounts(0);
    main->commands().generate_Password();
    // No question is asked: the command itself settles on 10 characters.
    EXPECT_EQ(clipboardText().size(), 10);
    EXPECT_TRUE(clipboardMarkedSecret());

    main->jump_ToWebSite();
    ASSERT_EQ(platform.openedAddresses().size(), 1);
    EXPECT_TRUE(platform.openedAddresses()[0].contains("www.example.org"));

    // The same entry switches the flag on and, triggered again, off.
    action("menu_stay_on_top")->trigger();
    EXPECT_TRUE(main->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    action("menu_stay_on_top")->trigger();
    EXPECT_FALSE(main->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(CommandsFixture, AboutBoxShowsTheVersionAndOpensTheAddresses)
{
    // No password file is needed, so just the start-up steps run.
    start();
    main->show_About();
    auto *about = main->findChild<Form_about *>();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->versionLabel()->text(), T(79) + " 4.0.19");
    QTest::mouseClick(about->webLabel(), Qt::LeftButton);
    QTest::mouseClick(about->mailLabel(), Qt::LeftButton);
    ASSERT_EQ(platform.openedAddresses().size(), 2);
    EXPECT_TRUE(platform.openedAddresses()[1].startsWith("mailto:"));
    about->okButton()->click();
    EXPECT_FALSE(about->isVisible());
}

} // namespace
} // namespace Keyhold::Testing
