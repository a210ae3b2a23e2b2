/*
 * Drives the idle lock, its recovery files and the clipboard timeout through a test main window,
 * with a fake clock and a scripted platform. Time passes only when a helper advances the clock one
 * second and ticks the inactivity monitor, so minutes of idleness run at once and boundaries can
 * be tested to the second. An idle period is 60 seconds: the second one in a row warns, the third
 * saves a modified file and closes it. The fixtures build on each other, sharing the path of the
 * file under test and the list of pop-ups, which keeps growing through a test.
 */
#include "TestSupport.h"

#include "app/Texts.h"
#include "file/LockRecovery.h"

#include "windows/FileWindows.h"
#include "windows/HealthWindow.h"

#include <editors/AccountEditor.h>
#include <editors/AccountEditors.h>
#include <qx_inactivity/QX_Inactivity_.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace Keyhold::Testing {
namespace {

using namespace Texts;

// Objects released with deleteLater are destroyed only when their DeferredDelete event is
// delivered, and these tests mostly run outside an event loop. Sending those events here lets a
// test check that a window is really gone.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Gives an empty array when the file cannot be opened, so a missing file and an empty one look
// alike to the caller.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads the file from disk with a reader of its own, so the result shows what was saved and not
// what the program holds in memory. A file that does not load gives -1, which no test can mistake
// for a file with 0 accounts.
int storedAccounts(const QString &path)
{
    QX_KH::KH reader;
    if (!reader.load_KHFile(path.toStdString(), "secret1"))
        return -1;
    std::vector<QX_KH::Account> accounts;
    return reader.get_Accounts(accounts, QX_KH::Accounts::nd);
}

// The monitor is driven by hand: the fake clock moves a second and the monitor looks once,
// as its timer would.
class AutoLockFixture : public MainFixture {
protected:
    // Writes lock.kh anew on each call, so a test that loops over cases starts every pass from the
    // given accounts. The main window is started once only, on the first call; later calls just
    // open the new file in it. The subfolder lets a test move the file's folder away while the
    // temporary folder stays.
    void openWith(std::initializer_list<AccountSpec> accounts, const QString &subfolder = {})
    {
        const QString where = subfolder.isEmpty() ? folder.path() : folder.path() + u'/' + subfolder;
        QDir().mkpath(where);
        path = makePasswordFile(where, QStringLiteral("lock.kh"), "secret1", accounts);
        if (!started) {
            start();
            started = true;
        }
        reopen();
    }
    // Opens the file by typing into the master password dialog, which counts as input and sets the
    // idle count back. A failing ASSERT leaves only this helper, not the test that called it.
    void reopen()
    {
        main->session().ask_MasterPassword(path);
        typePassword(QStringLiteral("secret1"));
        ASSERT_TRUE(store.isLoaded());
    }
    // The loop goes second by second because the monitor has to look after each one: idle(180) is
    // 180 ticks, not one jump of three minutes.
    void idle(int seconds)
    {
        for (int i = 0; i < seconds; ++i) {
            platform.advanceSeconds(1);
            main->inactivityMonitor()->tick();
        }
    }
    // Each call moves on to a new position, (5, 3), then (10, 6) and so on, because a pointer
    // found where it was last time would count as idle. It also takes one second of the fake
    // clock, so calling it in a loop passes time without an idle period ever completing.
    void movePointer()
    {
        pointer += QPoint(5, 3);
        platform.setPointer(pointer);
        platform.advanceSeconds(1);
        main->inactivityMonitor()->tick();
    }
    // Counts exact matches over all pop-ups so far, and nothing resets the list between the passes
    // of a loop. Tests that loop therefore compare with a count taken beforehand.
    qsizetype popUpCount(int index) const { return popUpTexts(popups).count(T(index)); }
    void TearDown() override
    {
        // A test that never started the program has no main window to clean up. Editors are closed
        // first so that flushDeletes can then destroy them.
        if (main)
            main->commands().editors().closeAll();
        flushDeletes();
    }

    // The file under test, set by openWith or by the test itself; reopen and the checks on disk
    // use it.
    QString path;
    QPoint pointer;
    // Keeps openWith from starting the program a second time within one test.
    bool started = false;
};

// 400 seconds hold six whole idle periods, twice what closes an open file, yet the count stays at
// 0 because there is no file to lock.
TEST_F(AutoLockFixture, IdlenessWithoutAFileNeverWarnsOrCloses)
{
    start();
    idle(400);
    EXPECT_EQ(popUpCount(7), 0);
    EXPECT_EQ(popUpCount(8), 0);
    EXPECT_EQ(main->autoLock().InactiveCount(), 0);
}

TEST_F(AutoLockFixture, WarnsAtTwoMinutesAndLocksAtThreeSavingOnlyAModifiedFile)
{
    // The modified pass leaves two accounts on disk, so the unchanged pass relies on openWith
    // writing the file again with one.
    for (const bool modified : {true, false}) {
        SCOPED_TRACE(modified ? "modified" : "unchanged");
        openWith({{0, "Mail", "me", "pw"}});
        const QByteArray before = fileBytes(path);
        if (modified) {
            QX_KH::Account account;
            account.Type = QX_KH::Accounts::Misc;
            account.Common.Credentials.AccountName = "added";
            ASSERT_TRUE(store.set_Account(account));
            // The account goes straight into the store, so the session has to be told of the
            // change; this flag is what makes the lock save.
            main->set_Modified(true);
        }
        const qsizetype warnings = popUpCount(7);
        // Checks both sides of each boundary: no warning at 119 seconds and one at 120, still open
        // at 179 and closed at 180.
        idle(119);
        EXPECT_EQ(popUpCount(7), warnings);
        idle(1);
        EXPECT_EQ(popUpCount(7), warnings + 1);
        idle(59);
        EXPECT_TRUE(store.isLoaded());
        idle(1);
        // The lock asks nothing: the scripted platform fails the test on any box.
        EXPECT_FALSE(store.isLoaded());
        EXPECT_EQ(popUpTexts(popups).back(), T(8));
        EXPECT_FALSE(main->session().IsModified());
        EXPECT_EQ(main->list().model().rowCount(), 0);
        EXPECT_EQ(storedAccounts(path), modified ? 2 : 1);
        if (!modified) {
            // Equal bytes show that the lock did not write an unchanged file at all; a count of
            // accounts alone would not tell a rewrite from no write.
            EXPECT_EQ(fileBytes(path), before);
        }
        EXPECT_TRUE(main->isVisible()) << "locking does not hide the window";
        EXPECT_EQ(main->autoLock().InactiveCount(), 3) << "kept across the close";
        // With no file open, a completed idle period puts the count back to 0 instead of raising
        // it from 3 to 4.
        idle(60);
        EXPECT_EQ(main->autoLock().InactiveCount(), 0) << "an idle period without a file";
    }
    EXPECT_TRUE(platform.shownBoxes().empty());
}

TEST_F(AutoLockFixture, ActivityRestartsTheCount)
{
    openWith({});
    // Two periods and a half: the count is 2 and the first warning is out. The pointer then
    // discards the 30 spare seconds as well as the count, so the next warning takes a full 120
    // seconds and the lock 180.
    idle(150);
    EXPECT_EQ(main->autoLock().InactiveCount(), 2);
    movePointer();
    EXPECT_EQ(main->autoLock().InactiveCount(), 0);
    idle(119);
    EXPECT_EQ(popUpCount(7), 1);
    idle(1);
    EXPECT_EQ(popUpCount(7), 2);
    idle(59);
    EXPECT_TRUE(store.isLoaded());
    idle(1);
    EXPECT_FALSE(store.isLoaded());
}

// The count survives the lock's own close: a file reopened with no input that the monitor
// sees goes again at the end of its first idle period. Typing the master password is
// input, and so gives the reopened file the full three periods.
TEST_F(AutoLockFixture, AFileReopenedAfterALockClosesAfterOneIdlePeriodUnlessThePasswordWasTyped)
{
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "typed" : "no input");
        openWith({});
        idle(180);
        ASSERT_FALSE(store.isLoaded());
        main->session().ask_MasterPassword(path);
        InputPassword *dialog = main->session().inputPassword();
        ASSERT_NE(dialog, nullptr);
        if (typed) {
            typePassword(QStringLiteral("secret1"));
        } else {
            // Setting the text and calling click() send no key or mouse events, so the monitor
            // sees no input and the count stays at 3.
            dialog->findChild<QLineEdit *>(QStringLiteral("Text_LogIn"))->setText(QStringLiteral("secret1"));
            dialog->findChild<QAbstractButton *>(QStringLiteral("Command_OK"))->click();
        }
        ASSERT_TRUE(store.isLoaded());
        // Without input this is the fourth period in a row, past the limit of three, and the file
        // closes. After typing it is only the first, and the 120 seconds that follow complete the
        // three.
        idle(60);
        EXPECT_EQ(store.isLoaded(), typed);
        idle(120);
        EXPECT_FALSE(store.isLoaded());
    }
}

TEST_F(AutoLockFixture, AnOpenEditorKeepsWhatCanBeStoredAndNeverStopsTheLock)
{
    struct Case {
        const char *name;
        int box;
        const char *typed;
        int accountsAfter;
    };
    // Box 0 is the account name; box 99 the description, which alone cannot be stored.
    const Case cases[] = {{"storable", 0, "late", 2}, {"nameless", 99, "only a description", 1}};
    // "late" in the name box makes an account that can be stored, so the lock saves it beside Mail
    // and the file holds 2. The description alone is dropped and the file keeps 1. In neither case
    // may a question hold up the lock.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        openWith({{0, "Mail", "me"}});
        main->commands().new_AccountOfKind(0);
        AccountEditor *editor = main->commands().editors().opened(0);
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor->textBox(c.box), c.typed);
        idle(180);
        flushDeletes();
        EXPECT_FALSE(store.isLoaded());
        EXPECT_EQ(main->commands().editors().opened(0), nullptr);
        EXPECT_FALSE(main->session().IsModified());
        EXPECT_EQ(storedAccounts(path), c.accountsAfter);
    }
    EXPECT_TRUE(platform.shownBoxes().empty());
}

// Typing or clicking in an editor for minutes, without touching the pointer, is not
// idleness: no warning, no lock.
TEST_F(AutoLockFixture, KeysAndClicksInAnEditorKeepTheFileOpen)
{
    struct Case {
        const char *name;
        std::function<void(QWidget *)> input;
    };
    const Case cases[] = {
        {"typing", [](QWidget *box) { QTest::keyClick(box, Qt::Key_A); }},
        {"clicking", [](QWidget *box) { QTest::mouseClick(box, Qt::LeftButton); }},
    };
    openWith({{0, "Mail", "me"}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        main->commands().new_AccountOfKind(0);
        AccountEditor *editor = main->commands().editors().opened(0);
        ASSERT_NE(editor, nullptr);
        // 200 seconds is longer than the 180 that would lock the file. Input comes at seconds 0,
        // 20, 40 and so on up to 180, so no gap reaches the 60 seconds of an idle period and the
        // count never leaves 0.
        for (int second = 0; second < 200; ++second) {
            platform.advanceSeconds(1);
            if (second % 20 == 0)
                c.input(editor->textBox(11));
            main->inactivityMonitor()->tick();
        }
        EXPECT_TRUE(store.isLoaded());
        EXPECT_EQ(popUpCount(7), 0);
        EXPECT_EQ(main->autoLock().InactiveCount(), 0);
        // Typing changes the editor, and closing it then asks about the unsaved text; the answer
        // has to be scripted before closeAll, as an unexpected box fails the test. The answer No
        // keeps the typed text out of the next case.
        if (editor->IsChanged())
            platform.expectQuestion(T(924), false);
        main->commands().editors().closeAll();
        flushDeletes();
    }
}

// The warning and the master password dialog leave the focus with the program the user
// works in.
TEST_F(AutoLockFixture, WhileAnotherProgramIsActiveNothingOfOursTakesTheFocus)
{
    openWith({{0, "Mail", "me"}});
    // The dialog asks for a second file while lock.kh stays open, so the idle warning is still due
    // with the dialog up.
    const QString other = makePasswordFile(folder.path(), QStringLiteral("other.kh"), "secret1", {});
    main->session().ask_MasterPassword(other);
    InputPassword *dialog = main->session().inputPassword();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    // Having no active window is how Qt reports that another application has the focus.
    QApplication::setActiveWindow(nullptr);
    idle(120);
    EXPECT_EQ(popUpCount(7), 1);
    EXPECT_EQ(QApplication::activeWindow(), nullptr);
    dialog->close();
    flushDeletes();
}

TEST_F(AutoLockFixture, ALockWhileAQuestionIsUpLeavesNothingForTheAnswerToDo)
{
    openWith({{0, "Mail", "me"}, {0, "Shop", "buyer"}});
    main->ListAccounts(0);
    main->list().view().selectionModel()->select(main->list().model().index(0, 0),
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The callback runs three idle periods while the question is on screen, so the file is locked
    // before the Yes is delivered. The deletion must then find nothing to act on, and both
    // accounts stay in the saved file.
    platform.expectQuestion(T(816), true).whenShown([this] { idle(180); });
    main->commands().delete_Accounts();
    EXPECT_FALSE(store.isLoaded());
    EXPECT_FALSE(main->session().IsModified());
    EXPECT_EQ(popUpTexts(popups).back(), T(8)) << "no word of a deletion";
    EXPECT_EQ(storedAccounts(path), 2);

    // The editor's own question about unsaved typing, overtaken by a lock.
    reopen();
    main->commands().new_AccountOfKind(0);
    AccountEditor *editor = main->commands().editors().opened(0);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor->textBox(0), "late");
    // Here the lock itself stores the typed account, making 3 with the two already there. The Yes
    // that arrives afterwards must not store it again, which would give 4, nor mark the closed
    // session as modified.
    platform.expectQuestion(T(924), true).whenShown([this] { idle(180); });
    editor->close();
    flushDeletes();
    EXPECT_FALSE(store.isLoaded());
    EXPECT_FALSE(main->session().IsModified());
    EXPECT_EQ(storedAccounts(path), 3);
    platform.verifyAndClear();
}

// Left open, they would show a locked file's account names, and a double-click an empty editor.
TEST_F(AutoLockFixture, TheLockClosesTheHealthWindowAndTheImportPreviewWhichThenAddsNothing)
{
    openWith({{0, "Mail", "me", "s3cret pw"}});
    // A QPointer turns null when its window is destroyed, so it can be tested after the lock
    // without touching a deleted object.
    QPointer<HealthWindow> health = main->fileWindows().show_Health();
    ASSERT_TRUE(health);
    const QString csv = folder.path() + QStringLiteral("/import.csv");
    {
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("name,url,username,password\nShop,https://shop.example,ann,pw-1\n");
    }
    platform.expectOpenFile(csv);
    // Looks the preview up afresh on each call, since the lock may have destroyed it between two
    // calls.
    const auto preview = [] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->objectName() == u"ImportPreview" && window->isVisible())
                return qobject_cast<QDialog *>(window);
        return static_cast<QDialog *>(nullptr);
    };
    bool previewShown = false;
    bool previewStayed = false;
    // import_File does not return while the preview is up, so the idle time has to pass from
    // inside its event loop. The timer is set before the call and fires once that loop runs.
    QTimer::singleShot(0, [&] {
        previewShown = preview() != nullptr;
        idle(180);
        // Still up after the lock: answered Import, as a returning user might.
        if (QDialog *left = preview()) {
            previewStayed = true;
            left->accept();
        }
    });
    main->fileWindows().import_File();
    flushDeletes();
    EXPECT_TRUE(previewShown);
    EXPECT_FALSE(previewStayed) << "the preview went with the lock";
    EXPECT_FALSE(store.isLoaded());
    EXPECT_FALSE(health) << "the health window is gone with the file";
    // The CSV has one row, Shop; had it been imported and saved, the file would hold 2 accounts.
    EXPECT_EQ(storedAccounts(path), 1) << "nothing imported into the locked file";
    platform.verifyAndClear();
}

// The lock's save fails when the folder goes away (a share or a stick unmounted): nobody is
// there to say where else to save.
class LockRecoveryFixture : public AutoLockFixture {
protected:
    // Clears the recovery location whatever stands there: the first call removes a plain file,
    // which one of the tests below puts in the folder's place, and the second removes a real
    // folder with its contents.
    void SetUp() override
    {
        // What an earlier test of this process left in the data folder.
        QFile::remove(LockRecovery::folder());
        QDir(LockRecovery::folder()).removeRecursively();
    }
    // Leaves an open file with one unsaved Misc account, kept in a subfolder of its own so that
    // the save at the lock can be made to fail. Sets the recovery path that the other helpers rely
    // on, so it has to run before them.
    void openAndChange()
    {
        openWith({{0, "Mail", "me"}}, QStringLiteral("gone"));
        QX_KH::Account account;
        account.Type = QX_KH::Accounts::Misc;
        account.Common.Credentials.AccountName = "unsaved";
        ASSERT_TRUE(store.set_Account(account));
        main->set_Modified(true);
        recovery = LockRecovery::fileFor(path);
        ASSERT_FALSE(recovery.isEmpty());
    }
    // Renaming makes the path invalid for saving but keeps the file, so bringTheFolderBack
    // restores it exactly as it was.
    void takeTheFolderAway() { ASSERT_TRUE(QDir().rename(folder.path() + QStringLiteral("/gone"), away())); }
    void bringTheFolderBack() { ASSERT_TRUE(QDir().rename(away(), folder.path() + QStringLiteral("/gone"))); }
    QString away() const { return folder.path() + QStringLiteral("/away"); }
    // The mask drops the file type and keeps the permission bits: a regular file's 0100600 becomes
    // 0600. A path that cannot be examined gives -1, which equals no mode.
    static int modeOf(const QString &path)
    {
        struct stat status {};
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? static_cast<int>(status.st_mode & 07777)
                                                                          : -1;
    }
    // Asks for exactly one Misc account, so a change that was lost and one that was stored twice
    // both fail. A file that does not open with the password counts as not holding it.
    bool holdsUnsaved(const QString &file, const std::string &password = "secret1")
    {
        QX_KH::KH reader;
        if (!reader.load_KHFile(file.toStdString(), password))
            return false;
        std::vector<QX_KH::Account> accounts;
        reader.get_Accounts(accounts, QX_KH::Accounts::Misc);
        return accounts.size() == 1 && accounts[0].Common.Credentials.AccountName == "unsaved";
    }
    // The question names the recovery file's time of writing, read from disk at the moment of the
    // call. It must therefore be built while that file still exists and before the open that asks
    // it.
    QString recoveryQuestion() const
    {
        return T(TextRecoveryQuestion)
            .arg(QStringLiteral("lock.kh"), QLocale().toString(QFileInfo(recovery).lastModified(), QLocale::ShortFormat));
    }

    QString recovery;
};

TEST_F(LockRecoveryFixture, ASaveThatFailsAtTheLockGoesToARecoveryFileAndTheFileClosesAllTheSame)
{
    openAndChange();
    takeTheFolderAway();
    idle(180);
    EXPECT_FALSE(store.isLoaded()) << "the lock always locks";
    EXPECT_FALSE(main->session().IsModified());
    EXPECT_EQ(main->list().model().rowCount(), 0);
    EXPECT_EQ(popUpCount(8), 0) << "no word of a save that did not happen";
    EXPECT_TRUE(popUpTexts(popups).contains(T(TextRecoveryWritten).arg(QStringLiteral("lock.kh"), recovery)));
    // The recovery file is a copy of a password file, so only its owner may read it, and only the
    // owner may enter its folder.
    EXPECT_EQ(modeOf(recovery), 0600);
    EXPECT_EQ(modeOf(LockRecovery::folder()), 0700);
    EXPECT_TRUE(holdsUnsaved(recovery)) << "under the file's own master password";
    EXPECT_TRUE(platform.shownBoxes().empty());
}

TEST_F(LockRecoveryFixture, WhenNotEvenTheRecoveryFileCanBeWrittenTheFileStaysOpenAndTheLockTriesAgain)
{
    openAndChange();
    // A file where the recovery folder should be: no folder can be made there.
    QDir(LockRecovery::folder()).removeRecursively();
    // The parent folder has to exist, or the blocking file could not be created.
    QDir().mkpath(QFileInfo(LockRecovery::folder()).absolutePath());
    {
        QFile blocker(LockRecovery::folder());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    takeTheFolderAway();
    idle(180);
    EXPECT_TRUE(store.isLoaded());
    EXPECT_TRUE(main->session().IsModified());
    EXPECT_EQ(popUpTexts(popups).back(), T(TextRecoveryFailed).arg(QStringLiteral("lock.kh")));
    EXPECT_EQ(popUpCount(8), 0) << "no word of a close that did not happen";
    // Once the file is back, the next idle period saves and closes it.
    bringTheFolderBack();
    // The failed lock left the count at 3 and nothing was input since, so one more period is
    // enough for the next attempt. This time the ordinary save works, and the usual closing
    // message appears instead of a recovery notice.
    idle(60);
    EXPECT_FALSE(store.isLoaded());
    EXPECT_EQ(popUpTexts(popups).back(), T(8));
    EXPECT_TRUE(holdsUnsaved(path));
    EXPECT_TRUE(platform.shownBoxes().empty());
}

// The next open offers the recovery file: Yes merges its changes in (unsaved, until the
// user saves, when it goes); No deletes it.
TEST_F(LockRecoveryFixture, TheNextOpenOffersTheRecoveryFile)
{
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        openAndChange();
        takeTheFolderAway();
        idle(180);
        ASSERT_FALSE(store.isLoaded());
        ASSERT_TRUE(QFileInfo::exists(recovery));
        bringTheFolderBack();
        // Ends the run of idle periods that led to the lock, so the reopened file does not inherit
        // a count of 3.
        movePointer();
        platform.expectQuestion(recoveryQuestion(), yes);
        reopen();
        platform.verifyAndClear();
        std::vector<QX_KH::Account> misc;
        store.get_Accounts(misc, QX_KH::Accounts::Misc);
        EXPECT_EQ(misc.size(), yes ? 1u : 0u);
        EXPECT_EQ(main->session().IsModified(), yes);
        EXPECT_EQ(QFileInfo::exists(recovery), yes) << "kept until the merged changes are saved";
        if (yes) {
            EXPECT_TRUE(popUpTexts(popups).back().startsWith(T(TextRecoveryMerged).arg(QStringLiteral("lock.kh"))));
            EXPECT_EQ(main->list().model().rowCount() > 0, true);
            // Saving is the point where the merged changes are safely in the file itself; only
            // then does the recovery file go.
            ASSERT_TRUE(main->session().save_File());
            EXPECT_FALSE(QFileInfo::exists(recovery));
            EXPECT_TRUE(holdsUnsaved(path));
        }
        // Asked once: the next open has nothing to offer.
        main->session().close_File();
        movePointer();
        // No question is scripted here, so an offer made a second time would fail the test.
        reopen();
        platform.verifyAndClear();
        EXPECT_FALSE(main->session().IsModified());
        main->session().close_File();
    }
}

TEST_F(LockRecoveryFixture, ARecoveryFileThatIsNotThisFilesIsLeftAloneWithANotice)
{
    struct Case {
        const char *name;
        std::function<void(const QString &)> make;
    };
    // Three ways a file at the recovery path can fail to belong to this one. The second opens with
    // the same master password, so a password that fits is not enough for a merge to be offered.
    const Case cases[] = {
        {"another master password",
         [](const QString &at) {
             makePasswordFile(QFileInfo(at).absolutePath(), QFileInfo(at).fileName(), "other password", {});
         }},
        {"another file under the same password",
         [](const QString &at) { makePasswordFile(QFileInfo(at).absolutePath(), QFileInfo(at).fileName(), "secret1", {}); }},
        {"damaged",
         [](const QString &at) {
             QFile file(at);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("not a password file");
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        openWith({{0, "Mail", "me"}});
        // The recovery file has to be in place before the open that looks for it, so the file is
        // closed first and opened again below.
        main->session().close_File();
        recovery = LockRecovery::fileFor(path);
        QDir().mkpath(LockRecovery::folder());
        c.make(recovery);
        const QByteArray before = fileBytes(recovery);
        movePointer();
        // Nothing is asked about a copy that cannot be merged: the platform fails on a box.
        reopen();
        EXPECT_EQ(popUpTexts(popups).back(), T(TextRecoveryLeftAlone).arg(recovery));
        EXPECT_EQ(fileBytes(recovery), before) << "left as it is";
        EXPECT_FALSE(main->session().IsModified());
        main->session().close_File();
        // Otherwise the openWith of the next case would come upon this copy before the case has
        // set up its own.
        QFile::remove(recovery);
    }
}

// Two files of one name in two folders have a recovery file each.
TEST(LockRecovery, TheRecoveryFileIsNamedAfterTheFileAndItsFolder)
{
    const QString one = LockRecovery::fileFor(QStringLiteral("/home/ann/vault.kh"));
    const QString two = LockRecovery::fileFor(QStringLiteral("/media/stick/vault.kh"));
    EXPECT_TRUE(QFileInfo(one).fileName().startsWith(QStringLiteral("vault-")));
    EXPECT_TRUE(one.endsWith(QStringLiteral(".kh")));
    EXPECT_NE(one, two);
    EXPECT_EQ(QFileInfo(one).absolutePath(), LockRecovery::folder());
    // Two spellings of one path must lead to the same recovery file, or a file opened by the other
    // spelling would not find its copy.
    EXPECT_EQ(one, LockRecovery::fileFor(QStringLiteral("/home/ann/./vault.kh")));
}

// Starts each test with the Mail account selected, which the copy commands act on, and with a
// known text on the clipboard that shows whether a command replaced it.
class ClipboardWatchFixture : public AutoLockFixture {
protected:
    void SetUp() override
    {
        openWith({{0, "Mail", "me", "s3cret pw"}});
        main->ListAccounts(0);
        main->list().view().selectionModel()->select(main->list().model().index(0, 0),
                                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        clipboard()->setText(QStringLiteral("untouched"));
    }
    static QClipboard *clipboard() { return QGuiApplication::clipboard(); }
};

TEST_F(ClipboardWatchFixture, ASecretCodeLeavesTheClipboardOnceAfterAMinute)
{
    struct Case {
        const char *name;
        bool copySecret;
        const char *typedOver; // text the user copies meanwhile, or nullptr
        int wait;
        bool replaced;
    };
    // The text is replaced only when more than 60 seconds have passed: it is still there at
    // exactly 60 and gone at 61. An account name is never timed, and text the user copied over the
    // password is not ours to remove.
    const Case cases[] = {
        {"61 s", true, nullptr, 61, true},
        {"exactly 60 s", true, nullptr, 60, false},
        {"59 s", true, nullptr, 59, false},
        {"an account name", false, nullptr, 61, false},
        {"other text copied over it", true, "mine", 61, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts on a clean clock: the pointer moves so the file stays open.
        movePointer();
        const qsizetype warnings = popUpCount(800);
        if (c.copySecret)
            main->commands().copy_Password();
        else
            main->commands().copy_AccountName();
        if (c.typedOver)
            clipboard()->setText(QString::fromUtf8(c.typedOver));
        const QString copied = clipboard()->text();
        // Time passes by pointer moves, not by idle(), so the clipboard timeout is seen to run
        // while the user is active and the lock stays out of it.
        for (int second = 0; second < c.wait; ++second)
            movePointer();
        EXPECT_EQ(clipboard()->text(), c.replaced ? T(582) : copied);
        EXPECT_EQ(popUpCount(800), warnings + (c.replaced ? 1 : 0));
        if (c.replaced) {
            // At most once: what replaced it no longer matches.
            movePointer();
            EXPECT_EQ(popUpCount(800), warnings + 1);
        }
        // Nothing left armed for the next case.
        clipboard()->setText(QStringLiteral("untouched"));
    }
}

TEST_F(ClipboardWatchFixture, EverySecretPutOnTheClipboardIsMarkedAndLeavesAfterAMinute)
{
    struct Case {
        const char *name;
        std::function<void()> command;
    };
    const Case cases[] = {
        {"copy password", [this] { main->commands().copy_Password(); }},
        {"export", [this] { main->commands().export_Accounts(); }},
        {"generated password", [this] { main->commands().generate_Password(); }},
        {"train",
         [this] {
             platform.expectInput(T(587), QStringLiteral("3")).expectInput(T(589), QStringLiteral("12"));
             main->commands().generate_Train();
         }},
        // The clicked account's secret code differs from the pending one.
        {"generated password, then an item clicked with passwords shown",
         [this] {
             main->commands().generate_Password();
             auto *panel = main->findChildren<QLabel *>(QStringLiteral("StatusBar_KH_Panels")).at(1);
             // The double-click is made only when passwords are hidden, so that the click on the
             // item that follows finds them shown.
             if (!main->list().ShowPasswords())
                 QTest::mouseDClick(panel, Qt::LeftButton);
             emit main->list().view().clicked(main->list().model().index(0, 0));
             QTest::mouseDClick(panel, Qt::LeftButton);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        movePointer();
        c.command();
        platform.verifyAndClear();
        ASSERT_NE(clipboard()->text(), QStringLiteral("untouched"));
        const QMimeData *data = clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        // This is the hint by which KDE's clipboard manager and others that follow it recognise a
        // password and keep it out of their history.
        EXPECT_EQ(data->data(QStringLiteral("x-kde-passwordManagerHint")), "secret");
        for (int second = 0; second < 61; ++second)
            movePointer();
        EXPECT_EQ(clipboard()->text(), T(582));
        clipboard()->setText(QStringLiteral("untouched"));
    }
}

TEST_F(ClipboardWatchFixture, EndingTheProgramTakesOurSecretOffTheClipboard)
{
    main->commands().copy_Password();
    ASSERT_EQ(clipboard()->text(), "s3cret pw");
    // No second has passed since the copy, so it is the ending of the program that replaces the
    // password, not the timeout.
    main->quit_Program();
    EXPECT_TRUE(ended);
    EXPECT_EQ(clipboard()->text(), T(582));
}

TEST_F(AutoLockFixture, TheMasterPasswordDialogTakesTheFocusBackEachSecond)
{
    path = makePasswordFile(folder.path(), QStringLiteral("focus.kh"), "secret1", {});
    // Started by hand and not through openWith, because the dialog has to be up with no file open.
    start();
    main->session().ask_MasterPassword(path);
    InputPassword *dialog = main->session().inputPassword();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    // A single tick is enough: the monitor gives the focus back to the dialog when another window
    // of this program has taken it.
    idle(1);
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
    EXPECT_EQ(QApplication::activeWindow(), dialog);
    dialog->close();
    flushDeletes();
}

} // namespace
} // namespace Keyhold::Testing
