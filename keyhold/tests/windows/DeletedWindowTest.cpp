// Manager > Recently deleted...: bringing deleted accounts back, forgetting them, and the
// window's life beside the open file, driven through the main window.
#include "TestSupport.h"

#include "app/Texts.h"
#include "windows/DeletedWindow.h"
#include "windows/FileWindows.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace Keyhold::Testing {
namespace {

using namespace Texts;

// The file holds two accounts of kind 0 and one of kind 10, so a test can delete both of one kind
// or list a kind without the deleted account. Each row gives kind, description, account name and,
// where needed, the secret.
class DeletedWindowTest : public MainFixture {
protected:
    void open()
    {
        start();
        path = makePasswordFile(folder.path(), QStringLiteral("d.kh"), "a long master",
                                {{0, "Mail", "ann", "pw-1"}, {0, "Shop", "bob", "pw-2"}, {10, "Savings", "carl"}});
        main->session().ask_MasterPassword(path);
        typePassword(QStringLiteral("a long master"));
        ASSERT_TRUE(store.isLoaded());
    }
    // Deletes the listed account of that account name through the main window's command.
    void deleteAccount(int kind, const QString &name)
    {
        // Only a listed account can be selected, so the kind passed in has to be the account's
        // own.
        main->ListAccounts(kind);
        const QAbstractItemModel &model = *main->list().view().model();
        // Column 2 holds the account name. ClearAndSelect drops what was selected before, so the
        // command gets just the matching row.
        for (int row = 0; row < model.rowCount(); ++row) {
            if (main->list().model().cellText(row, 2) == name)
                main->list().view().selectionModel()->select(
                    model.index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
        // The question comes up inside delete_Accounts, so its answer has to be queued first.
        // verifyAndClear then checks that it was asked and leaves nothing over for the next
        // question.
        platform.expectQuestion(name, true);
        main->commands().delete_Accounts();
        platform.verifyAndClear();
    }
    // Looked up afresh at each call and null while there is no such window, so button() may be
    // used only once it is open.
    DeletedWindow *window() const { return main->findChild<DeletedWindow *>(QStringLiteral("DeletedWindow")); }
    QPushButton *button(const char *name) const { return window()->findChild<QPushButton *>(QLatin1String(name)); }

    QString path;
};

// Restore brings the account back with its identifier, marks the file modified and selects
// the account in the list: where the list is when it shows that kind, or else among its kind.
TEST_F(DeletedWindowTest, RestoreBringsTheAccountBackWithItsIdentifierAndSelectsIt)
{
    struct Case {
        const char *name;
        int listed;
    };
    // The account restored is of kind 0, so with 10 listed the restore has to change the list
    // before it can select it.
    const Case cases[] = {{"the list shows its kind", 0}, {"the list shows another kind", 10}, {"every kind", 99}};
    open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Read before the deletion, to compare after the restore. It must not be empty, or two
        // missing identifiers would count as equal.
        const std::string uid = store.get_AccountUid(idOf("ann"));
        ASSERT_FALSE(uid.empty());
        deleteAccount(0, QStringLiteral("ann"));
        main->ListAccounts(c.listed);
        // Cleared after the deletion, so that the flag checked below can come only from the
        // restore.
        main->session().set_Modified(false);
        action("menu_deleted")->trigger();
        DeletedWindow *deleted = window();
        ASSERT_NE(deleted, nullptr);
        ASSERT_EQ(deleted->count(), 1);
        const QTreeWidgetItem *row = deleted->list().topLevelItem(0);
        EXPECT_EQ(row->text(1), T(TextFirstKindName));
        EXPECT_EQ(row->text(2), u"ann");
        EXPECT_EQ(row->text(3), u"Mail");

        // The test selects no row itself: the button acts on the window's own selection, here its
        // single row.
        button("Command_restore")->click();
        const int32_t id = idOf("ann");
        ASSERT_NE(id, 0);
        EXPECT_EQ(store.get_AccountUid(id), uid) << "the same identifier, so that every copy agrees";
        EXPECT_TRUE(main->session().IsModified());
        EXPECT_EQ(main->list().count_Selected(), 1);
        EXPECT_EQ(main->list().get_SelectedID(), id);
        EXPECT_EQ(main->list().get_SelectedKind(), 0);
        EXPECT_EQ(deleted->count(), 0);
        // isVisibleTo asks whether the label would show if the window did, so the result does not
        // depend on the window being on screen.
        EXPECT_TRUE(deleted->findChild<QLabel *>(QStringLiteral("Label_none"))->isVisibleTo(deleted));
        EXPECT_FALSE(button("Command_restore")->isEnabled());
        EXPECT_FALSE(button("Command_empty")->isEnabled());
        EXPECT_EQ(popUpTexts(popups).back(), T(TextUndeleted).arg(QStringLiteral("ann")));
    }
}

// Every case deletes ann and then bob, answers one button's question, and compares the window, the
// store and the modified flag. The end of each pass rebuilds the starting accounts for the next.
TEST_F(DeletedWindowTest, DeleteForGoodAndEmptyAskFirst)
{
    struct Case {
        const char *name;
        const char *button;
        QString question;
        bool answer;
        int keptAfter;
    };
    open();
    // Two accounts are deleted each time. Purge takes only the selected one, bob in the top row,
    // and leaves 1; empty takes both, and its question gives their number. After a No both are
    // still there.
    const Case cases[] = {
        {"delete for good, No", "Command_purge", T(TextPurgeQuestion).arg(QStringLiteral("bob")), false, 2},
        {"delete for good, Yes", "Command_purge", T(TextPurgeQuestion).arg(QStringLiteral("bob")), true, 1},
        {"empty, No", "Command_empty", T(TextEmptyQuestion).arg(2), false, 2},
        {"empty, Yes", "Command_empty", T(TextEmptyQuestion).arg(2), true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        deleteAccount(0, QStringLiteral("ann"));
        deleteAccount(0, QStringLiteral("bob"));
        main->session().set_Modified(false);
        DeletedWindow *deleted = main->fileWindows().show_Deleted();
        ASSERT_EQ(deleted->count(), 2);
        // The latest deletion first.
        EXPECT_EQ(deleted->list().topLevelItem(0)->text(2), u"bob");
        platform.expectQuestion(c.question, c.answer);
        button(c.button)->click();
        platform.verifyAndClear();
        EXPECT_EQ(deleted->count(), c.keptAfter);
        std::vector<QX_KH::DeletedAccount> kept;
        // The store is asked as well, so the window cannot merely show the right number. The
        // vector filled here is also what the clean-up below restores from.
        EXPECT_EQ(store.get_DeletedAccounts(kept), c.keptAfter);
        // Only a Yes may mark the file modified.
        EXPECT_EQ(main->session().IsModified(), c.answer);
        // The next case starts again from the three accounts.
        for (const auto &account : kept)
            ASSERT_NE(store.undelete_Account(account.Uid), 0);
        store.empty_DeletedAccounts();
        ASSERT_EQ(store.get_DeletedAccounts(kept), 0);
        // Accounts purged or emptied cannot be restored, so they are made anew: bob after the
        // purge, both after the empty. idOf gives 0 for a name that is not in the store.
        for (const char *name : {"ann", "bob"}) {
            if (idOf(name) == 0) {
                QX_KH::Account account;
                account.Common.Credentials.AccountName = name;
                // The type keeps its default, and the next pass has to find the account under kind
                // 0. Comparing with a std::string compares the text, not the pointers.
                account.Common.Description = name == std::string("ann") ? "Mail" : "Shop";
                ASSERT_TRUE(store.set_Account(account));
            }
        }
    }
}

// One window at a time, which follows deletions made in the main window, and goes with
// the file, however it closes.
TEST_F(DeletedWindowTest, OneWindowThatFollowsDeletionsAndGoesWithTheFile)
{
    start();
    EXPECT_FALSE(action("menu_deleted")->isEnabled()) << "no file open";
    EXPECT_EQ(main->fileWindows().show_Deleted(), nullptr);
    const std::pair<const char *, std::function<void()>> closings[] = {
        {"closed",
         [this] {
             // The question is answered No and the file must still close, as the check on the
             // store below shows.
             platform.expectQuestion(T(885), false);
             main->session().close_File();
         }},
        {"locked", [this] { EXPECT_EQ(main->session().lock_File(), LockOutcome::Closed); }},
    };
    for (const auto &[how, closeFile] : closings) {
        SCOPED_TRACE(how);
        // Each way of closing gets a file of its own, closed.kh and locked.kh, so the second round
        // does not depend on what the first left.
        main->session().ask_MasterPassword(
            makePasswordFile(folder.path(), QString::fromLatin1(how) + QStringLiteral(".kh"), "a long master",
                             {{0, "Mail", "ann"}, {0, "Shop", "bob"}}));
        typePassword(QStringLiteral("a long master"));
        ASSERT_TRUE(store.isLoaded());
        EXPECT_TRUE(action("menu_deleted")->isEnabled());
        // A QPointer becomes null when its window is destroyed, which is what the last check
        // reads; a plain pointer would be left dangling.
        QPointer<DeletedWindow> shown = main->fileWindows().show_Deleted();
        ASSERT_TRUE(shown);
        // A second call hands back the window already open, and the count of children makes sure
        // that no other was made beside it.
        EXPECT_EQ(main->fileWindows().show_Deleted(), shown.data());
        EXPECT_EQ(main->findChildren<DeletedWindow *>().size(), 1);
        EXPECT_EQ(shown->count(), 0);
        deleteAccount(0, QStringLiteral("bob"));
        EXPECT_EQ(shown->count(), 1) << "follows a deletion made in the main window";

        closeFile();
        // Deletions put off with deleteLater wait for the event loop, which the test does not
        // return to here. They are carried out by hand, or the window could still exist at the
        // check below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(store.isLoaded());
        EXPECT_FALSE(shown) << "gone with the file";
    }
}

} // namespace
} // namespace Keyhold::Testing
