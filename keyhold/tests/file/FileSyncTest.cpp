// The open file on a synchronised folder: another program replaces it (with and without
// unsaved changes here), a save finds it changed, it is deleted, and a service leaves a
// conflict copy beside it. Driven through the real main window; the other computer is a
// second store writing a copy that another process then renames over the file.
#include "list/AccountListModel.h"
#include "file/FileWatch.h"
#include "list/KindBar.h"
#include "TestSupport.h"

#include <editors/AccountEditor.h>
#include <editors/AccountEditors.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTreeWidgetItem>
#include <QTreeView>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <set>

namespace Keyhold::Testing {
namespace {

// Drives the open password file through the real main window while a second store and an mv
// process change the folder underneath it. The usual path is to open a small file, let a copy be
// changed and renamed into place, wait for a notice or a list change, and then compare the store,
// the list and a fresh read of the disk. Questions, errors and file dialogs are answered by a
// scripted platform, so a test states its expectations before the step that raises them and ends
// by verifying that none is left over.
constexpr const char *Password = "secret1";
// An upper bound and not a delay: qWaitFor runs the event loop and returns as soon as its
// condition holds, so only a failing test waits this long.
constexpr int WatchWaitMs = 10000;

class FileSyncFixture : public MainFixture {
public:
    // Opens the file the way a user does, through the password dialog, so that the session behind
    // the main window knows of the file and not the store alone. The assertion on isLoaded stops
    // here if the password was not taken.
    void openWith(std::initializer_list<AccountSpec> accounts)
    {
        path = makePasswordFile(folder.path(), QStringLiteral("vault.kh"), Password, accounts);
        start();
        main->session().ask_MasterPassword(path);
        typePassword(QString::fromLatin1(Password));
        ASSERT_TRUE(store.isLoaded());
        main->list().RefreshInfo();
    }

    // The other computer: changes a copy of the file, which another process then renames
    // over it, as a synchronisation service delivers a file.
    void otherComputer(const std::function<void(QX_KH::KH &)> &change, const QString &as = {})
    {
        // The copy lies in the same folder as its target, so mv only has to rename it. From
        // another file system it would copy the bytes, and the watched file could be seen half
        // written.
        const QString copy = folder.path() + QStringLiteral("/incoming.tmp");
        // QFile::copy refuses to overwrite an existing file, so a leftover from an earlier call
        // has to go first.
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(path, copy));
        {
            // The inner block ends this store's life before the rename, so nothing of it still
            // holds the copy when mv takes over.
            QX_KH::KH other;
            ASSERT_TRUE(other.load_KHFile(copy.toStdString(), Password));
            change(other);
            ASSERT_TRUE(other.save_KHFile());
        }
        // execute waits for mv to end and returns its exit code, so the new file is in place when
        // this function returns. An empty target name means the open file itself.
        ASSERT_EQ(QProcess::execute(QStringLiteral("mv"), {copy, as.isEmpty() ? path : as}), 0);
    }

    // Works on the open store and on the other computer's alike, and being static it can be called
    // from lambdas that capture nothing. The secret code is derived from the name: "Mine" gets
    // "pwMine".
    static void add(QX_KH::KH &kh, const char *name)
    {
        QX_KH::Account account;
        account.Common.Credentials.AccountName = name;
        account.Common.Credentials.SecretCode = std::string("pw") + name;
        ASSERT_TRUE(kh.set_Account(account));
    }

    // The account names of the file on disk.
    std::set<std::string> namesOnDisk(const QString &file)
    {
        QX_KH::KH reader;
        // A reader of its own shows what was really written, whatever the open store holds in
        // memory. The check is an EXPECT because the ASSERT macros need a function that returns
        // void.
        EXPECT_TRUE(reader.load_KHFile(file.toStdString(), Password));
        std::vector<QX_KH::AccountSummary> accounts;
        reader.get_AccountSummaries(accounts);
        std::set<std::string> names;
        for (const auto &account : accounts)
            names.insert(account.AccountName);
        return names;
    }

    QStringList listedNames() const
    {
        QStringList names;
        for (int row = 0; row < main->list().model().rowCount(); ++row)
            names << main->list().model().row(row).accountName;
        // Sorted so that the comparisons do not depend on the list's own order. Unlike the set
        // read from disk, this keeps duplicates, so an account merged in twice would show.
        names.sort();
        return names;
    }

    bool popUpSays(const QString &text) const
    {
        // Looks through the texts of the notices kept so far and not just the last one. A message
        // that has been shown once can therefore satisfy a later wait at once; to wait for a
        // second reload, look at something that changes with it.
        for (const QString &shown : popUpTexts(popups)) {
            if (shown.contains(text))
                return true;
        }
        return false;
    }

    void saveOverAnotherFile(bool merge);
    void openWithForeignConflictCopy(bool merge);

    QString path;
};

TEST_F(FileSyncFixture, ReplacedFileIsReloadedKeepingTheSelection)
{
    openWith({{0, "Site A", "A"}, {0, "Site B", "B"}, {0, "Site C", "C"}});
    // The last of the three rows is chosen because account 1 is then deleted elsewhere. A
    // selection kept by row number alone could land on a neighbour, which is why the name is
    // remembered and compared.
    main->list().view().setCurrentIndex(main->list().model().index(2, 0));
    const QString selected = main->list().model().row(2).accountName;
    otherComputer([](QX_KH::KH &other) {
        other.delete_Account(1, QX_KH::Accounts::nd);
        add(other, "D");
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return popUpSays(T(1200).arg(QStringLiteral("vault.kh"))); }, WatchWaitMs));
    EXPECT_EQ(listedNames(), QStringList({"B", "C", "D"}));
    // After a plain reload the store matches the disk, so there is nothing to save.
    EXPECT_FALSE(main->session().IsModified());
    const QModelIndex current = main->list().view().currentIndex();
    ASSERT_TRUE(current.isValid());
    EXPECT_EQ(main->list().model().row(current.row()).accountName, selected) << "the selection stays on its account";

    // Watched again after the rename: a second change is seen too.
    otherComputer([](QX_KH::KH &other) { add(other, "E"); });
    // Waits on the list and not on the notice, whose text is already there from the first reload.
    EXPECT_TRUE(QTest::qWaitFor([&] { return listedNames() == QStringList({"B", "C", "D", "E"}); }, WatchWaitMs));
    platform.verifyAndClear();
}

TEST_F(FileSyncFixture, AnOpenEditorShowsTheAccountAsChangedElsewhere)
{
    openWith({{0, "Site A", "A", "old"}, {0, "Site B", "B", "b"}});
    // The editor is opened before the file is replaced and nothing is typed in it, so the reload
    // may refresh its boxes. The next test covers the editor with typing.
    AccountEditor *untouched = main->commands().editors().showAccount(0, 1, false);
    ASSERT_NE(untouched, nullptr);
    ASSERT_EQ(untouched->boxText(1), "old");
    otherComputer([](QX_KH::KH &other) {
        QX_KH::Account account = other.get_Account_ByID(1, QX_KH::Accounts::WebSite);
        account.Common.Credentials.SecretCode = "new";
        // A second field is changed besides the secret code. If the editor still saved the account
        // as it was when opened, this note would be lost.
        account.Common.Notes = "changed elsewhere";
        ASSERT_TRUE(other.set_Account(account));
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return popUpSays(T(1200).arg(QStringLiteral("vault.kh"))); }, WatchWaitMs));
    EXPECT_EQ(untouched->boxText(1), "new");
    // Its Save now keeps what the other computer wrote.
    untouched->save();
    EXPECT_EQ(store.get_Account_ByID(1, QX_KH::Accounts::WebSite).Common.Notes, "changed elsewhere");
    platform.verifyAndClear();
}

TEST_F(FileSyncFixture, AnEditorWithTypingKeepsWhatChangedElsewhereInOtherFields)
{
    openWith({{0, "Site A", "A", "old"}});
    AccountEditor *editor = main->commands().editors().showAccount(0, 1, false);
    ASSERT_NE(editor, nullptr);
    QWidget *notes = editor->textBox(11);
    ASSERT_NE(notes, nullptr);
    // Real key presses make the editor count as changed, which the assertion below makes sure of;
    // without that, this would only repeat the untouched case.
    QTest::keyClicks(notes, QStringLiteral("typed here"));
    ASSERT_TRUE(editor->IsChanged());
    otherComputer([](QX_KH::KH &other) {
        QX_KH::Account account = other.get_Account_ByID(1, QX_KH::Accounts::WebSite);
        account.Common.Credentials.SecretCode = "new";
        ASSERT_TRUE(other.set_Account(account));
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return popUpSays(T(1200).arg(QStringLiteral("vault.kh"))); }, WatchWaitMs));
    // The editor was opened on "old" and only its notes were typed in. The save must write the
    // typed field and leave the secret code at the "new" that the reload brought, so the two
    // changes are joined field by field.
    ASSERT_TRUE(editor->save());
    const QX_KH::Account stored = store.get_Account_ByID(1, QX_KH::Accounts::WebSite);
    EXPECT_EQ(stored.Common.Notes, "typed here");
    EXPECT_EQ(stored.Common.Credentials.SecretCode, "new") << "the other computer's change is not written back over";
    platform.verifyAndClear();
}

TEST_F(FileSyncFixture, ReplacedFileWithUnsavedChangesIsMergedAtTheSave)
{
    openWith({{0, "Site A", "A"}, {0, "Site B", "B"}});
    // The account goes straight into the store, past the window's commands, so the modified flag
    // has to be set by hand on the next line.
    add(store, "Mine");
    main->set_Modified(true);
    otherComputer([](QX_KH::KH &other) { add(other, "Theirs"); });
    // With unsaved changes the notice is another one than the reload's 1200: the disk's version is
    // announced but the merge waits for the save.
    ASSERT_TRUE(QTest::qWaitFor([&] { return popUpSays(T(1201).arg(QStringLiteral("vault.kh"))); }, WatchWaitMs));
    EXPECT_EQ(namesOnDisk(path), (std::set<std::string>{"A", "B", "Theirs"})) << "nothing written yet";

    // Saves through the menu entry, so the path from the menu to the merge is covered too.
    // Afterwards disk and list must both hold the two common accounts and one new one from each
    // side.
    action("menu_save")->trigger();
    EXPECT_FALSE(main->session().IsModified());
    EXPECT_EQ(namesOnDisk(path), (std::set<std::string>{"A", "B", "Mine", "Theirs"}));
    EXPECT_EQ(listedNames(), QStringList({"A", "B", "Mine", "Theirs"}));
    EXPECT_TRUE(popUpSays(T(1208).arg(QStringLiteral("vault.kh"))));
    platform.verifyAndClear();
}

TEST_F(FileSyncFixture, TheKindBarCountsWhatAMergedSaveBrought)
{
    openWith({{0, "Site A", "A"}});
    add(store, "Mine");
    main->set_Modified(true);
    otherComputer([](QX_KH::KH &other) {
        QX_KH::Account forum;
        // The file starts with a single web site and "Mine" is added without a type, so the one
        // forum account can only come from the merge. The bar must then end in "(1)", which shows
        // that it was counted again after the save.
        forum.Type = QX_KH::Accounts::Forum;
        forum.Common.Credentials.AccountName = "Theirs";
        ASSERT_TRUE(other.set_Account(forum));
    });
    EXPECT_TRUE(main->session().save_File());
    const QTreeWidgetItem *forums = main->list().kindBar().itemByKey(QStringLiteral("Forums"));
    ASSERT_NE(forums, nullptr);
    EXPECT_TRUE(forums->text(0).endsWith(QStringLiteral("(1)"))) << forums->text(0).toStdString();
    platform.verifyAndClear();
}

TEST_F(FileSyncFixture, SaveChecksTheDiskEvenBeforeTheWatcherReports)
{
    openWith({{0, "Site A", "A"}});
    add(store, "Mine");
    main->set_Modified(true);
    // No event is processed between the change on disk and the save.
    otherComputer([](QX_KH::KH &other) { add(other, "Theirs"); });
    // The save itself has to compare the file with what was loaded. If it relied on the watcher's
    // report, "Theirs" would be overwritten here.
    EXPECT_TRUE(main->session().save_File());
    EXPECT_EQ(namesOnDisk(path), (std::set<std::string>{"A", "Mine", "Theirs"}));
    platform.verifyAndClear();
}

TEST_F(FileSyncFixture, FileDeletedWhileOpenIsSavedWhereTheUserSays)
{
    openWith({{0, "Site A", "A"}});
    // The modified flag is deliberately not set here: the deletion has to turn it on, as checked
    // after the wait.
    add(store, "Mine");
    ASSERT_TRUE(QFile::remove(path));
    // The accounts on screen are now the only copy: they count as unsaved.
    ASSERT_TRUE(QTest::qWaitFor([&] { return popUpSays(T(1221).arg(QStringLiteral("vault.kh"))); }, WatchWaitMs));
    EXPECT_TRUE(main->session().IsModified());
    const QString elsewhere = folder.path() + QStringLiteral("/rescued.kh");
    // Stated in advance because the save raises both while it runs: first the error that the file
    // is gone, then the dialog, which is answered with the new name.
    platform.expectError(T(1205).arg(QStringLiteral("vault.kh")));
    platform.expectSaveFile(elsewhere);
    EXPECT_TRUE(main->session().save_File());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(namesOnDisk(elsewhere), (std::set<std::string>{"A", "Mine"}));
    // The session goes on with the new file, and the old path is not created again.
    EXPECT_EQ(QString::fromStdString(store.get_FullFileName()), elsewhere);
    platform.verifyAndClear();
}

TEST_F(FileSyncFixture, ConflictCopyBesideTheFileIsMergedThenTrashed)
{
    const QString folderPath = folder.path();
    // The copy a service made when two computers saved at once, and an unrelated file.
    path = makePasswordFile(folderPath, QStringLiteral("vault.kh"), Password, {{0, "Site A", "A"}});
    const QString copy = folderPath + QStringLiteral("/vault.sync-conflict-20261216-120000-ABCDEFG.kh");
    // Copied before anything is added, so both files share the same past. That sets this case
    // apart from a copy made on its own, which brings a second question.
    ASSERT_TRUE(QFile::copy(path, copy));
    {
        QX_KH::KH other;
        ASSERT_TRUE(other.load_KHFile(copy.toStdString(), Password));
        add(other, "FromCopy");
        ASSERT_TRUE(other.save_KHFile());
    }
    makePasswordFile(folderPath, QStringLiteral("vault (1).kh"), Password, {{0, "Other", "Other"}});
    // Points the trash into the test's folder, where the check below looks for it. The data folder
    // does not exist yet, so trashing has to create it.
    qputenv("XDG_DATA_HOME", (folderPath + QStringLiteral("/data")).toUtf8());

    platform.expectQuestion(QStringLiteral("vault.sync-conflict-20261216-120000-ABCDEFG.kh"), true);
    start();
    main->session().ask_MasterPassword(path);
    typePassword(QString::fromLatin1(Password));
    // Opening does not wait for the conflict copy to be handled, so the event loop runs until the
    // question has been asked and answered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return platform.pendingExpectations() == 0; }, WatchWaitMs));
    EXPECT_EQ(namesOnDisk(path), (std::set<std::string>{"A", "FromCopy"}));
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_TRUE(QFile::exists(folderPath + QStringLiteral("/data/Trash/files/") + QFileInfo(copy).fileName()))
        << "moved to the desktop's trash, even on an account without a data folder yet";
    EXPECT_TRUE(QFile::exists(folderPath + QStringLiteral("/vault (1).kh"))) << "not a conflict copy";
    platform.verifyAndClear();
}

// Another password file (same password, no common past) put where the open one was: the
// save asks before it merges it, and No keeps it apart, asking where to save.
void FileSyncFixture::saveOverAnotherFile(bool merge)
{
    openWith({{0, "Site A", "A"}});
    add(store, "Mine");
    main->set_Modified(true);
    const QString other = makePasswordFile(folder.path(), QStringLiteral("other.kh"), Password, {{0, "Site O", "O"}});
    ASSERT_EQ(QProcess::execute(QStringLiteral("mv"), {other, path}), 0);
    platform.expectQuestion(T(1350).arg(QStringLiteral("vault.kh")), merge);
    // Yes needs nothing more. After No the save reports an error and asks for another place; the
    // empty answer cancels that dialog, so save_File returns false and the file on disk keeps only
    // "O".
    if (!merge) {
        platform.expectError(T(1354).arg(QStringLiteral("vault.kh")));
        platform.expectSaveFile(std::nullopt);
    }
    EXPECT_EQ(main->session().save_File(), merge);
    EXPECT_EQ(namesOnDisk(path), merge ? (std::set<std::string>{"A", "Mine", "O"}) : (std::set<std::string>{"O"}));
    platform.verifyAndClear();
}

TEST_F(FileSyncFixture, AnotherFileInPlaceOfTheOpenOneIsMergedWhenTheUserSaysSo)
{
    saveOverAnotherFile(true);
}

TEST_F(FileSyncFixture, AnotherFileInPlaceOfTheOpenOneIsLeftAloneOtherwise)
{
    saveOverAnotherFile(false);
}

// A copy named like a conflict copy but made on its own is another file: asked about.
void FileSyncFixture::openWithForeignConflictCopy(bool merge)
{
    const QString folderPath = folder.path();
    path = makePasswordFile(folderPath, QStringLiteral("vault.kh"), Password, {{0, "Site A", "A"}});
    const QString copy = makePasswordFile(folderPath, QStringLiteral("vault.sync-conflict-20261216-120000-ABCDEFG.kh"),
                                          Password, {{0, "Site F", "F"}});
    qputenv("XDG_DATA_HOME", (folderPath + QStringLiteral("/data")).toUtf8());
    start();
    // Two questions come in this order. The first offers the copy and is always accepted; the
    // second says that it belongs to another file, and only its answer decides.
    platform.expectQuestion(QFileInfo(copy).fileName(), true);
    platform.expectQuestion(T(1351).arg(QFileInfo(copy).fileName(), QStringLiteral("vault.kh")), merge);
    main->session().ask_MasterPassword(path);
    typePassword(QString::fromLatin1(Password));
    ASSERT_TRUE(QTest::qWaitFor([&] { return platform.pendingExpectations() == 0; }, WatchWaitMs));
    EXPECT_EQ(namesOnDisk(path), merge ? (std::set<std::string>{"A", "F"}) : (std::set<std::string>{"A"}));
    // The copy leaves the folder only once its accounts have been merged; after No it stays where
    // it was.
    EXPECT_EQ(QFile::exists(copy), !merge);
    platform.verifyAndClear();
}

TEST_F(FileSyncFixture, AConflictCopyOfAnotherFileIsMergedWhenTheUserSaysSo)
{
    openWithForeignConflictCopy(true);
}

TEST_F(FileSyncFixture, AConflictCopyOfAnotherFileIsLeftAloneOtherwise)
{
    openWithForeignConflictCopy(false);
}

} // namespace
} // namespace Keyhold::Testing
