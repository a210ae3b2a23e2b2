/*
 * Runs the New, Open, Save, Close, Exit and recent-file commands through the main window's menu
 * actions, then checks the store, the window and the file on disk. A test first makes the password
 * files it needs, calls start(), and queues on platform the answers to the dialogs, questions and
 * errors it expects. It then triggers the action, and typePassword feeds the prompt that the
 * session holds in inputPassword(). A null prompt means that the command stopped before asking for
 * a password. Where a test ends with platform.verifyAndClear(), the queued expectations are
 * checked as well as the visible result.
 */
#include "app/Funzioni.h"
#include "app/Identity.h"
#include "list/KindBar.h"
#include "TestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QSettings>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace Keyhold::Testing {
namespace {

// The window title while no file is loaded. It is compared in full, so a leftover file name or
// modified mark in the caption fails the test.
const QString BaseCaption = QStringLiteral("Keyhold 4.0.19 - www.keyhold.example.org");

class NewFileFixture : public MainFixture {
protected:
    // Searches below the current password prompt, so a prompt must be open when this is called.
    // The result is null when no tool button has that object name.
    QToolButton *button(const char *name) const
    {
        return main->session().inputPassword()->findChild<QToolButton *>(QString::fromLatin1(name));
    }
};

TEST_F(NewFileFixture, ProposedNameHasNoLeadingZeros)
{
    // Day, month and year are joined without padding: day 5, month 3 and year 2024 give 532024.
    EXPECT_EQ(FileSession::proposed_FileName(QDate(2024, 3, 5)), QStringLiteral("pwd_532024.kh"));
    EXPECT_EQ(FileSession::proposed_FileName(QDate(2006, 7, 14)), QStringLiteral("pwd_1472006.kh"));
}

TEST_F(NewFileFixture, CancelledSaveDialogChangesNothing)
{
    start();
    // An empty optional stands for a dialog that the user cancelled.
    platform.expectSaveFile(std::nullopt);
    action("menu_new")->trigger();
    EXPECT_EQ(main->session().inputPassword(), nullptr);
    ASSERT_EQ(platform.fileRequests().size(), 1u);
    // This is the name for 5 March 2024, so the test relies on the window working with that fixed
    // date and not with the real clock.
    EXPECT_EQ(platform.fileRequests()[0].proposedName, QStringLiteral("pwd_532024.kh"));
    EXPECT_EQ(platform.fileRequests()[0].title, QStringLiteral("New Keyhold file"));
}

TEST_F(NewFileFixture, DoubleEntryCreatesTheFile)
{
    start();
    const QString path = folder.path() + QStringLiteral("/new.kh");
    platform.expectSaveFile(path);
    action("menu_new")->trigger();
    ASSERT_NE(main->session().inputPassword(), nullptr);
    // isVisibleTo asks whether the button would show along with its prompt, so the check holds
    // even if the prompt itself is not on screen.
    EXPECT_TRUE(button("Command_GeneneratePassword")->isVisibleTo(main->session().inputPassword()));
    EXPECT_TRUE(popUpTexts(popups).contains(T(773) + "\r\n" + T(774) + "\r\n"));

    // Three errors are queued for the four entries below. Blanks give 809, "abcd" gives 80,
    // "abcde" is taken as the first entry and raises notice 81 instead of an error, and "abcdf"
    // then differs from it and gives 82.
    platform.expectError(T(809)).expectError(T(80)).expectError(T(82));
    typePassword(QStringLiteral("   "));
    typePassword(QStringLiteral("abcd"));
    typePassword(QStringLiteral("abcde"));
    EXPECT_TRUE(popUpTexts(popups).contains(T(81)));
    typePassword(QStringLiteral("abcdf"));
    EXPECT_FALSE(QFile::exists(path));

    // After a mismatch the next entry starts over as the first one.
    typePassword(QStringLiteral(" abcde"));
    // One accepted entry writes nothing; the file appears once a second entry confirms it.
    EXPECT_FALSE(QFile::exists(path));
    // The two entries carry their blank on opposite sides and still match, because both are
    // reduced to "abcde" before they are compared. The load at the end of the test shows that the
    // file is sealed with the reduced form.
    typePassword(QStringLiteral("abcde "));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(store.isLoaded());
    EXPECT_EQ(main->session().recentFiles(), QStringList{path});
    platform.verifyAndClear();

    // A second reader takes the file from disk, so the result does not depend on what the window's
    // store holds in memory.
    QX_KH::KH check;
    EXPECT_TRUE(check.load_KHFile(path.toStdString(), "abcde"));
}

// Runs the length limits through one prompt that stays open for the whole table. Each case must
// therefore leave the prompt waiting for a first entry again, or the next case would be read as a
// confirmation.
TEST_F(NewFileFixture, NewPasswordsFollowTheOneRuleForMasterPasswords)
{
    start();
    const QString path = folder.path() + QStringLiteral("/rule.kh");
    platform.expectSaveFile(path);
    action("menu_new")->trigger();
    ASSERT_NE(main->session().inputPassword(), nullptr);
    struct Case {
        const char *what;
        QString typed;
        int refusal; // 0 when the text is taken as a first entry
    };
    // The length is taken after outer blanks are removed, and U+3000 counts as a blank. "  abcd  "
    // is 8 long as typed but 4 after trimming, so it gets 80. The accepted range is 5 to 128
    // characters, counted as code points: 128 characters outside the BMP fill 256 UTF-16 units in
    // a QString and must still pass, while 129 of them get 950.
    const Case cases[] = {
        {"blanks", QStringLiteral(" \t\u3000 "), 809},
        {"4 characters", QStringLiteral("abcd"), 80},
        {"4 characters inside blanks", QStringLiteral("  abcd  "), 80},
        {"5 characters", QStringLiteral("abcde"), 0},
        {"128 characters", QString(128, u'p'), 0},
        {"128 characters inside blanks", QStringLiteral("  ") + QString(128, u'p') + QStringLiteral("  "), 0},
        {"129 characters", QString(129, u'p'), 950},
        {"128 characters outside the BMP", QString::fromUtf8(QByteArray("\xF0\x9F\x94\x91").repeated(128)), 0},
        {"129 characters outside the BMP", QString::fromUtf8(QByteArray("\xF0\x9F\x94\x91").repeated(129)), 950},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Notices pile up in popups from case to case, so each case compares against the count at
        // its own start.
        const qsizetype notices = popUpTexts(popups).count(T(81));
        if (c.refusal != 0) {
            platform.expectError(T(c.refusal));
            typePassword(c.typed);
            // An unchanged count shows that the refused text was not kept as a first entry.
            EXPECT_EQ(popUpTexts(popups).count(T(81)), notices);
        } else {
            typePassword(c.typed);
            EXPECT_EQ(popUpTexts(popups).count(T(81)), notices + 1);
            // A second entry that differs starts over.
            platform.expectError(T(82));
            // This differs from each text in the table, so it causes the mismatch that returns the
            // prompt to its starting state for the next case.
            typePassword(QStringLiteral("something else"));
        }
        platform.verifyAndClear();
    }
    // No two entries in a row matched, so nothing may have been created.
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(NewFileFixture, GeneratorFillsTheChosenLength)
{
    start();
    platform.expectSaveFile(folder.path() + QStringLiteral("/gen.kh"));
    action("menu_new")->trigger();
    ASSERT_NE(main->session().inputPassword(), nullptr);
    auto *box = main->session().inputPassword()->findChild<QLineEdit *>(QStringLiteral("Text_LogIn"));
    QMenu *lengths = button("Command_GeneneratePassword")->menu();
    // Guards the fixed positions used below; at() with an index past the end would abort the test
    // program.
    ASSERT_EQ(lengths->actions().size(), 6);
    lengths->actions().at(5)->trigger(); // 100 characters
    EXPECT_EQ(box->text().size(), 100);
    lengths->actions().at(4)->trigger(); // 50 characters
    EXPECT_EQ(box->text().size(), 50);
    auto *meter = main->session().inputPassword()->findChild<QProgressBar *>(QStringLiteral("ARProgressBar_password"));
    // Read after the second pick, so the meter and the tooltip both describe the 50-character
    // password and not the earlier one of 100.
    EXPECT_EQ(meter->value(), 100);
    EXPECT_EQ(box->toolTip(), T(775) + "400" + T(776) + "128" + T(777));
    // Clicking the button itself, without its menu, gives 10 characters. The 50 picked just before
    // does not become the length for later clicks.
    QTest::mouseClick(button("Command_GeneneratePassword"), Qt::LeftButton);
    EXPECT_EQ(box->text().size(), 10);
}

TEST_F(NewFileFixture, KeysOtherThanEnterShowAConfusionPicture)
{
    const QString path = makePasswordFile(folder.path(), QStringLiteral("c.kh"), "secret1", {});
    start();
    main->session().ask_MasterPassword(path);
    InputPassword *dialog = main->session().inputPassword();
    ASSERT_NE(dialog, nullptr);
    auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("Text_LogIn"));
    // -1 means that no picture is shown, which is the state until the first key arrives.
    EXPECT_EQ(dialog->shownConfusionPlace(), -1);
    // Shift, Left and Backspace in an empty box change no text, so the picture has to follow the
    // key press and not a change of the text.
    for (const Qt::Key key : {Qt::Key_Shift, Qt::Key_Left, Qt::Key_Backspace, Qt::Key_A}) {
        QTest::keyClick(box, key);
        const int place = dialog->shownConfusionPlace();
        EXPECT_GE(place, 0);
        EXPECT_LT(place, 6);
        // The six labels are reused: a key press must not add another one. Their number also sets
        // the valid places, 0 to 5.
        EXPECT_EQ(dialog->findChildren<QLabel *>(QStringLiteral("Image_confusion")).size(), 6);
    }
}

TEST_F(NewFileFixture, AnExistingFileIsKeptWhenTheUserSaysNo)
{
    const QString path = makePasswordFile(folder.path(), QStringLiteral("keep.kh"), "secret1", {});
    start();
    // The chosen path already exists, so question 883 follows the save dialog. False is the answer
    // No.
    platform.expectSaveFile(path).expectQuestion(T(883), false);
    action("menu_new")->trigger();
    EXPECT_EQ(main->session().inputPassword(), nullptr);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(popUpTexts(popups).contains(QStringLiteral("New Keyhold file aborted by user")));
    // The folder is remembered although the command was called off, and it is stored with a
    // trailing slash.
    EXPECT_EQ(Funzioni::get_LastFolder(), folder.path() + u'/');

    platform.expectSaveFile(path).expectQuestion(T(883), true);
    action("menu_new")->trigger();
    EXPECT_TRUE(QFile::exists(path)) << "replaced only once the new file is written";
    ASSERT_NE(main->session().inputPassword(), nullptr);
    // The old file is still on disk at this point, so the prompt must know that it is creating a
    // file and not opening the one at that path.
    EXPECT_TRUE(main->session().inputPassword()->isNewFile());
    platform.verifyAndClear();
}

TEST_F(NewFileFixture, NewWhileAModifiedFileIsOpenAsksToSaveItFirst)
{
    const QString old = makePasswordFile(folder.path(), QStringLiteral("old.kh"), "secret1", {});
    start();
    main->session().ask_MasterPassword(old);
    // An existing file needs a single entry, unlike a new one, which is typed twice.
    typePassword(QStringLiteral("secret1"));
    ASSERT_TRUE(store.isLoaded());
    main->set_Modified(true);
    // Answering No to 885 gives up the changes. The old file must then be closed and its modified
    // mark cleared before the prompt for the new file is shown.
    platform.expectSaveFile(folder.path() + QStringLiteral("/fresh.kh")).expectQuestion(T(885), false);
    action("menu_new")->trigger();
    EXPECT_FALSE(store.isLoaded());
    EXPECT_FALSE(main->session().IsModified());
    ASSERT_NE(main->session().inputPassword(), nullptr);
    platform.verifyAndClear();
}

TEST_F(NewFileFixture, ACreateThatFailsLeavesTheWindowPlainlyClosed)
{
    start();
    // The parent folder does not exist, so the path can be chosen and the password typed twice
    // before the write fails.
    const QString path = folder.path() + QStringLiteral("/missing-folder/new.kh");
    platform.expectSaveFile(path);
    action("menu_new")->trigger();
    typePassword(QStringLiteral("abcde"));
    // Queued between the two entries because the first one does not touch the disk; the error
    // belongs to the confirming entry.
    platform.expectError(T(10901));
    typePassword(QStringLiteral("abcde"));
    EXPECT_FALSE(store.isLoaded());
    EXPECT_EQ(main->windowTitle(), BaseCaption);
    // Panel 1 shows 887 when no file is open; the Open test below expects the same text after a
    // close.
    EXPECT_EQ(main->list().panelText(1), T(887));
    EXPECT_FALSE(action("menu_save")->isEnabled());
    // A path that was never written must not be offered again, neither in the recent list nor as
    // the file last opened.
    EXPECT_FALSE(main->session().recentFiles().contains(path));
    EXPECT_NE(Funzioni::get_LastOpen(), path);
    platform.verifyAndClear();
}

TEST_F(MainFixture, OpenCancelledKeepsTheOpenFile)
{
    const QString path = makePasswordFile(folder.path(), QStringLiteral("a.kh"), "secret1", {});
    start();
    main->session().ask_MasterPassword(path);
    typePassword(QStringLiteral("secret1"));
    platform.expectOpenFile(std::nullopt);
    action("menu_open")->trigger();
    // Cancelling has to be noticed before the current file is closed, or the user would lose it by
    // looking at the dialog.
    EXPECT_TRUE(store.isLoaded());
    ASSERT_EQ(platform.fileRequests().size(), 1u);
    // The open dialog starts with a pattern in place of a name, and its filter joins description
    // and pattern with a bar.
    EXPECT_EQ(platform.fileRequests()[0].proposedName, QStringLiteral("*.kh"));
    EXPECT_EQ(platform.fileRequests()[0].filter, QStringLiteral("Keyhold files (*.kh)|*.kh"));
}

TEST_F(MainFixture, OpenClosesTheCurrentFileAndAsksForTheChosenOne)
{
    const QString a = makePasswordFile(folder.path(), QStringLiteral("a.kh"), "secret1", {});
    const QString b = makePasswordFile(folder.path(), QStringLiteral("b.kh"), "secret2", {});
    start();
    main->session().ask_MasterPassword(a);
    typePassword(QStringLiteral("secret1"));
    platform.expectOpenFile(b);
    action("menu_open")->trigger();
    // The first file is closed as soon as another is chosen, before the second password is known.
    // Until that password is accepted, nothing is loaded.
    EXPECT_FALSE(store.isLoaded());
    EXPECT_EQ(main->list().panelText(1), T(887));
    ASSERT_NE(main->session().inputPassword(), nullptr);
    EXPECT_EQ(main->session().inputPassword()->file(), b);
    EXPECT_EQ(Funzioni::get_LastFolder(), folder.path() + u'/');
    typePassword(QStringLiteral("secret2"));
    // The newest file comes first, so b stands ahead of a after both were opened.
    EXPECT_EQ(main->session().recentFiles(), (QStringList{b, a}));
}

TEST_F(MainFixture, CloseAsksToSaveAndResetsTheModifiedMark)
{
    const QString path = makePasswordFile(folder.path(), QStringLiteral("a.kh"), "secret1", {});
    start();
    // The order matters because both passes use one file. Answering No first leaves it empty, so 0
    // accounts are expected, and Yes then gives 1. The other way round, the saved account would
    // still be there in the second pass.
    for (const bool save : {false, true}) {
        main->session().ask_MasterPassword(path);
        typePassword(QStringLiteral("secret1"));
        ASSERT_TRUE(store.isLoaded());
        QX_KH::Account account;
        account.Type = QX_KH::Accounts::Misc;
        account.Common.Credentials.AccountName = "added";
        ASSERT_TRUE(store.set_Account(account));
        // The account goes straight into the store, past the window, so the test sets the modified
        // mark itself.
        main->set_Modified(true);
        platform.expectQuestion(T(885), save);
        action("menu_close")->trigger();
        EXPECT_FALSE(store.isLoaded());
        EXPECT_FALSE(main->session().IsModified());
        EXPECT_EQ(main->windowTitle(), BaseCaption);
        QX_KH::KH check;
        ASSERT_TRUE(check.load_KHFile(path.toStdString(), "secret1"));
        EXPECT_EQ(check.get_PasswordsCount(), save ? 1 : 0) << save;
    }
    platform.verifyAndClear();
}

TEST_F(MainFixture, RecentFilesKeepTheirOrderAndShowInTheFileMenu)
{
    QStringList paths;
    for (int i = 0; i < 11; ++i)
        paths.append(makePasswordFile(folder.path(), QStringLiteral("f%1.kh").arg(i), "secret1", {}));
    start();
    for (int i = 0; i < 11; ++i)
        main->session().add_LastUsed(paths[i]);
    // The same path in capitals counts as already listed: there is no twelfth entry, and the file
    // does not move to the front either.
    main->session().add_LastUsed(paths[3].toUpper());
    ASSERT_EQ(main->session().recentFiles().size(), 11);
    EXPECT_EQ(main->session().recentFiles().front(), paths[10]);
    const QList<QAction *> entries = main->findChildren<QAction *>(QStringLiteral("last_menu"));
    int shown = 0;
    // Counts visible actions, since the menu may also hold hidden ones with the same object name.
    for (QAction *entry : entries)
        shown += entry->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, 11);
    // The ampersand makes the digit the entry's keyboard mnemonic in the menu.
    EXPECT_EQ(entries.front()->text(), "&1 " + paths[10]);

    // After a restart only the first ten stored entries come back.
    Main second(store, translator, ini, popups, platform);
    // The first window is still alive, so the list must already be in the shared settings and
    // cannot wait for that window to close.
    second.setLanguageFile(QStringLiteral(KEYHOLD_LANGUAGE_FILE));
    second.Form_Load();
    EXPECT_EQ(second.session().recentFiles().size(), 10);
    EXPECT_EQ(second.session().recentFiles().front(), paths[10]);
}

TEST_F(MainFixture, ARecentEntryReopensEvenTheOpenFile)
{
    const QString path = makePasswordFile(folder.path(), QStringLiteral("r.kh"), "secret1", {});
    start();
    main->session().ask_MasterPassword(path);
    typePassword(QStringLiteral("secret1"));
    ASSERT_TRUE(store.isLoaded());
    // The front entry is the file that is open now. Choosing it closes the file and asks for the
    // password again instead of doing nothing.
    main->findChildren<QAction *>(QStringLiteral("last_menu")).front()->trigger();
    EXPECT_FALSE(store.isLoaded());
    ASSERT_NE(main->session().inputPassword(), nullptr);
    EXPECT_EQ(main->session().inputPassword()->file(), path);
}

TEST_F(MainFixture, AChangedFileIsToldFromAWrongPassword)
{
    const QString notes = folder.path() + QStringLiteral("/notes.kh");
    QFile text(notes);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just some text, no password file");
    text.close();
    const QString changed = makePasswordFile(folder.path(), QStringLiteral("changed.kh"), "secret1", {});
    QFile sealed(changed);
    ASSERT_TRUE(sealed.open(QIODevice::ReadWrite));
    QByteArray bytes = sealed.readAll();
    // XOR with 1 flips the lowest bit, so the byte differs from before whatever its value was.
    bytes[bytes.size() - 1] = static_cast<char>(bytes[bytes.size() - 1] ^ 1);
    // readAll leaves the position at the end of the file. Without going back, the changed bytes
    // would be appended instead of overwriting the old ones.
    sealed.seek(0);
    sealed.write(bytes);
    sealed.close();

    // The changed file gives 930 with the right password but 810 with a wrong one. Damage is thus
    // reported once the password fits, while a file that is no password file gives 930 for
    // whatever is typed.
    const struct {
        QString path;
        QString password;
        int message;
    } cases[] = {
        {notes, QStringLiteral("whatever"), 930},
        {changed, QStringLiteral("secret1"), 930},
        {changed, QStringLiteral("secret2"), 810},
    };
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        main->session().ask_MasterPassword(c.path);
        platform.expectError(T(c.message));
        typePassword(c.password);
        EXPECT_FALSE(store.isLoaded());
        platform.verifyAndClear();
    }
}

TEST_F(MainFixture, AFailedSaveKeepsTheFileOpenWithItsChangesAndSaysSo)
{
    QDir(folder.path()).mkdir(QStringLiteral("gone"));
    const QString path = makePasswordFile(folder.path() + QStringLiteral("/gone"), QStringLiteral("s.kh"), "secret1", {});
    start();
    main->session().ask_MasterPassword(path);
    typePassword(QStringLiteral("secret1"));
    ASSERT_TRUE(store.isLoaded());
    main->set_Modified(true);
    // The folder disappears under the open file, and the place the user then chooses
    // cannot be written either.
    ASSERT_TRUE(QDir(folder.path() + QStringLiteral("/gone")).removeRecursively());
    const QString goneNotice = T(1205).arg(QStringLiteral("s.kh"));
    const QString unwritable = folder.path() + QStringLiteral("/gone/elsewhere.kh");
    // The save goes through three steps: a notice that the file is gone, a dialog for another
    // place, and an error because that place lies in the removed folder too.
    platform.expectError(goneNotice).expectSaveFile(unwritable).expectError(T(10900));
    action("menu_save")->trigger();
    EXPECT_TRUE(main->session().IsModified());
    EXPECT_TRUE(main->windowTitle().endsWith(QStringLiteral(" [modified]")));
    // Closing or quitting after the user asked for a save that fails would lose the changes.
    for (const char *command : {"menu_close", "menu_exit"}) {
        SCOPED_TRACE(command);
        // Yes to the save question leads into the same three steps, and their failure has to stop
        // the command that started them.
        platform.expectQuestion(T(885), true).expectError(goneNotice).expectSaveFile(unwritable).expectError(T(10900));
        action(command)->trigger();
        EXPECT_TRUE(store.isLoaded());
        EXPECT_TRUE(main->session().IsModified());
        // The failed save must also call off quitting, so the program has not ended.
        EXPECT_FALSE(ended);
    }
    // Saying No gives the changes up, as asked.
    platform.expectQuestion(T(885), false);
    action("menu_close")->trigger();
    EXPECT_FALSE(store.isLoaded());
    platform.verifyAndClear();
}

} // namespace
} // namespace Keyhold::Testing
