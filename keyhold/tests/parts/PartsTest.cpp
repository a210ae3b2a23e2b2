// Each part of the main window on its own, on a bare window: what it does without the
// others, and what it asks of them through its signals.
#include "TestSupport.h"

#include "accounts/AccountCommands.h"
#include "app/ProgramObjects.h"
#include "app/QX_Language_shared.h"
#include "file/FileSession.h"
#include "list/AccountList.h"
#include "list/KindBar.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTreeView>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

namespace Keyhold::Testing {
namespace {

// The program-wide objects and a bare window, with no main window around the part.
class PartFixture : public ::testing::Test {
protected:
    PartFixture()
    {
        // Comes first so that settings left by an earlier test cannot change the language or the
        // parts built afterwards.
        clearSettings();
        QX_Language_shared(translator, QStringLiteral(KEYHOLD_LANGUAGE_FILE));
        translator.set_Language("English");
        platform.setNow(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    }
    ~PartFixture() override
    {
        for (PopUpNotice *notice : popups.notices())
            delete notice;
    }
    // Loads straight into the store, with no password dialog and no session. A part under test
    // therefore meets a file that is already open.
    void load(std::initializer_list<AccountSpec> accounts)
    {
        path = makePasswordFile(folder.path(), QStringLiteral("part.kh"), "secret1", accounts);
        ASSERT_TRUE(store.load_KHFile(path.toStdString(), "secret1"));
    }

    QTemporaryDir folder;
    QString path;
    QX_KH::KH store;
    QX_Language::Main translator;
    IniAccess ini;
    SharedForm popups;
    ScriptedPlatform platform;
    // Declared after the five members it is built from: members are constructed in the order of
    // declaration and destroyed in reverse, so it never outlives them.
    ProgramObjects objects{store, translator, ini, popups, platform};
    QWidget window;
};

// What the editors would need of a main window, over the program-wide objects.
class FakeEditorHost final : public EditorHost {
public:
    // Keeps references only, so the objects and the window must outlive the host.
    FakeEditorHost(ProgramObjects &objects, QWidget &window) : objects_(objects), window_(window) {}
    QX_KH::KH &store() override { return objects_.store; }
    Platform &platform() override { return objects_.platform; }
    QWidget *ownerWindow() override { return &window_; }
    QString translate(int index) override { return objects_.translate(index); }
    void translateWindow(QWidget &window) override { objects_.translateWindow(window); }
    QString languageUsed() override { return QStringLiteral("English"); }
    void showPopUpMessage(const QString &message, int secs, int kind) override
    {
        objects_.showPopUpMessage(message, secs, kind);
    }
    void copySecret(const QString &, const QString &) override {}
    QString hiddenChar() override { return QStringLiteral("#"); }
    void setHiddenChar(const QString &) override {}
    int lastType() override { return 0; }
    // What the editors would report back is dropped here. A test on this host therefore sees
    // changes through the store, the list and the signals of the part itself.
    void set_Modified(bool) override {}
    void set_UndoNew() override {}
    void ListAccounts(int) override {}
    void UpdateBar() override {}
    bool PendingNew() const override { return false; }

private:
    ProgramObjects &objects_;
    QWidget &window_;
};

using AccountListAlone = PartFixture;

// Puts the list in a state that is easy to lose, with a search, a descending sort and a selection
// off the first row, and then lets a save change the account numbers beneath it.
TEST_F(AccountListAlone, KeepsItsSortedSearchAndSelectionThroughARenumberingSave)
{
    load({{0, "beta site", "b1"}, {10, "alpha bank", "a1"}, {0, "bravo site", "b2"}, {4, "mail", "m1"}});
    AccountList list(objects, window);
    list.build_Texts();
    // The letter matches "beta site", "alpha bank" and "bravo site" but not the mail account,
    // hence three rows.
    list.Find_Account(QStringLiteral("b"));
    emit list.view().header()->sectionClicked(1);
    // The first click sorts the column, the second turns it round. Descending gives bravo, beta,
    // alpha, so row 1 is "beta site".
    emit list.view().header()->sectionClicked(1);
    ASSERT_EQ(list.model().rowCount(), 3);
    list.view().selectionModel()->setCurrentIndex(list.model().index(1, 0),
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_EQ(list.model().cellText(1, 1), u"beta site");

    // The mail account goes: the save renumbers the accounts after it.
    store.delete_Account(4, QX_KH::Accounts::MailBox, false);
    ASSERT_TRUE(store.save_KHFile());
    // Created after the selection was made, so it counts only what following the renumbering
    // emits.
    QSignalSpy selection(&list, &AccountList::selectionChanged);
    list.follow_Renumbering();

    EXPECT_EQ(list.model().rowCount(), 3) << "still the search's matches";
    EXPECT_EQ(list.model().cellText(0, 1), u"bravo site") << "still sorted descending";
    ASSERT_EQ(list.count_Selected(), 1);
    // Looks the account up in the store by the number the list now holds. A number from before the
    // save would find another account or none.
    const QX_KH::Account selected = store.get_Account_ByID(list.get_SelectedID(), static_cast<QX_KH::Accounts>(list.get_SelectedKind()));
    EXPECT_EQ(selected.Common.Description, "beta site") << "not merely the first row";
    EXPECT_GE(selection.count(), 1);
}

TEST_F(AccountListAlone, KindBarListsKindsItselfAndPassesCommandsOn)
{
    AccountList list(objects, window);
    list.build_Texts();
    QSignalSpy commands(&list, &AccountList::commandRequested);
    // Sends the bar's own signal, so the keys take the same way through the list as a real click,
    // without the mouse.
    const auto click = [&](const char *key) { emit list.kindBar().itemActivated(QString::fromLatin1(key)); };

    click("WebSites");
    EXPECT_EQ(popUpTexts(popups).size(), 1) << "no file open: a notice, nothing listed";
    // Without an open file New is held back in the list and no command is sent, while Exit below
    // still gets through.
    click("New");
    EXPECT_EQ(commands.count(), 0);
    click("Exit");
    ASSERT_EQ(commands.count(), 1) << "Exit in every state";

    load({{0, "site", "s1"}, {10, "bank", "k1"}});
    click("Banks");
    // Kinds are handled inside the list: the click changes the kind and the rows but sends no
    // command. That is why New afterwards brings the count to 2, after Exit.
    EXPECT_EQ(list.CurrentKind(), 10);
    EXPECT_EQ(list.model().rowCount(), 1);
    click("New");
    ASSERT_EQ(commands.count(), 2);
    EXPECT_EQ(commands.last().at(0).toString(), u"New");
}

using FileSessionAlone = PartFixture;

TEST_F(FileSessionAlone, ClosingAModifiedFileClosesTheAccountWindowsFirstThenAsks)
{
    load({{0, "site", "s1"}});
    FileSession session(objects, window);
    QStringList steps;
    // Both signals write into one list of steps, so their order can be checked and not only that
    // they came.
    QObject::connect(&session, &FileSession::closingAccountWindows, [&](bool unattended) {
        steps << (unattended ? QStringLiteral("windows unattended") : QStringLiteral("windows"));
    });
    QObject::connect(&session, &FileSession::closed, [&] { steps << QStringLiteral("closed"); });
    session.set_Modified(true);
    // Deleted only in memory. The store now has no accounts while the file still has one, which is
    // how the last check tells that No wrote nothing.
    store.delete_Account(1, QX_KH::Accounts::WebSite, false);

    platform.expectQuestion(QString(), false);
    // No discards the changes but does not stop the closing, so the result is still true.
    EXPECT_TRUE(session.close_File());
    platform.verifyAndClear();
    EXPECT_EQ(steps, QStringList({QStringLiteral("windows"), QStringLiteral("closed")}));
    EXPECT_FALSE(store.isLoaded());
    EXPECT_FALSE(session.IsModified());
    QX_KH::KH reader;
    ASSERT_TRUE(reader.load_KHFile(path.toStdString(), "secret1"));
    EXPECT_EQ(reader.get_PasswordsCount(), 1) << "No: nothing was written";
}

TEST_F(FileSessionAlone, TheLockSavesUnaskedAndASaveSaysItRenumbered)
{
    load({{0, "one", "s1"}, {0, "two", "s2"}});
    FileSession session(objects, window);
    QSignalSpy renumbered(&session, &FileSession::renumbered);
    QSignalSpy closing(&session, &FileSession::closingAccountWindows);
    store.delete_Account(1, QX_KH::Accounts::WebSite, false);
    session.set_Modified(true);

    // No question was announced to the platform, because the lock must save without asking anyone.
    // The file read back afterwards has one account left of two.
    EXPECT_EQ(session.lock_File(), LockOutcome::Closed);
    platform.verifyAndClear();
    EXPECT_EQ(renumbered.count(), 1);
    // Only the first signal matters: it must already carry the unattended flag, since nobody may
    // be there to answer an editor.
    ASSERT_GE(closing.count(), 1);
    EXPECT_TRUE(closing.first().at(0).toBool()) << "unattended: the editors ask nothing";
    EXPECT_FALSE(store.isLoaded());
    QX_KH::KH reader;
    ASSERT_TRUE(reader.load_KHFile(path.toStdString(), "secret1"));
    EXPECT_EQ(reader.get_PasswordsCount(), 1);
}

using AccountCommandsAlone = PartFixture;

TEST_F(AccountCommandsAlone, DeleteTakesTheSelectedAccountAndSaysTheFileChanged)
{
    load({{0, "one", "s1"}, {0, "two", "s2"}});
    AccountList list(objects, window);
    list.build_Texts();
    FakeEditorHost host(objects, window);
    AccountCommands commands(objects, list, host, window);
    QSignalSpy changed(&commands, &AccountCommands::accountsChanged);
    // The test selects nothing itself, yet the question below names "one": filling the list leaves
    // its first account selected, and that is the one the command takes.
    list.ListAccounts(0);
    ASSERT_EQ(list.model().rowCount(), 2);

    platform.expectQuestion(QStringLiteral("one"), true);
    commands.delete_Accounts();
    platform.verifyAndClear();
    // One signal for the whole command. It is how the rest of the program learns of the change,
    // since the fake host ignores set_Modified.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(store.get_PasswordsCount(), 1);
    ASSERT_EQ(list.model().rowCount(), 1) << "the list was refilled";
    EXPECT_EQ(list.model().cellText(0, 1), u"two");
}

} // namespace
} // namespace Keyhold::Testing
