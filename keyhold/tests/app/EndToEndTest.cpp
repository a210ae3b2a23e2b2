/*
 * Takes one password file through its whole life in the real main window: it is created, filled,
 * saved, closed, reopened from the recent files and listed. The last checks compare the list, the
 * panel and the kind bar with the three accounts put in.
 */
#include "list/KindBar.h"
#include "TestSupport.h"

#include <QAction>

#include <gtest/gtest.h>

namespace Keyhold::Testing {
namespace {

TEST_F(MainFixture, CreatedFileKeepsItsAccountsAcrossSaveCloseAndReopen)
{
    start();
    const QString path = folder.path() + QStringLiteral("/journey.kh");
    platform.expectSaveFile(path);
    action("menu_new")->trigger();
    typePassword(QStringLiteral("a long master"));
    // A new file asks for its master password twice; the second dialog confirms the first.
    typePassword(QStringLiteral("a long master"));
    ASSERT_TRUE(store.isLoaded());

    const struct {
        QX_KH::Accounts kind;
        const char *description;
        const char *name;
    } accounts[] = {{QX_KH::Accounts::Bank, "Savings", "me"},
                    {QX_KH::Accounts::CreditCard, "Visa", "card"},
                    {QX_KH::Accounts::Bank, "Current", "me too"}};
    for (const auto &a : accounts) {
        QX_KH::Account account;
        account.Type = a.kind;
        account.Common.Description = a.description;
        account.Common.Credentials.AccountName = a.name;
        ASSERT_TRUE(store.set_Account(account));
    }
    // The accounts went straight into the store, past the editors, so the window has to be told
    // that there is something to save.
    main->set_Modified(true);
    action("menu_save")->trigger();
    EXPECT_FALSE(main->session().IsModified());
    action("menu_close")->trigger();
    ASSERT_FALSE(store.isLoaded());

    // The file just closed is the first of the recent entries.
    main->findChildren<QAction *>(QStringLiteral("last_menu")).front()->trigger();
    typePassword(QStringLiteral("a long master"));
    ASSERT_TRUE(store.isLoaded());
    // 99 lists accounts whatever their kind: two banks and one credit card make 3 rows.
    main->ListAccounts(99);
    ASSERT_EQ(main->list().model().rowCount(), 3);
    QStringList descriptions;
    for (int row = 0; row < 3; ++row)
        descriptions.append(main->list().model().cellText(row, 1));
    // Sorted, because the order of the rows is not what is tested.
    descriptions.sort();
    EXPECT_EQ(descriptions, (QStringList{"Current", "Savings", "Visa"}));
    EXPECT_EQ(main->list().panelText(1), T(719) + "3" + T(720) + "3" + T(721));
    EXPECT_EQ(main->list().kindBar().itemByKey(QStringLiteral("Banks"))->text(0), T(593) + "2)");
    EXPECT_EQ(main->list().kindBar().itemByKey(QStringLiteral("CreditCards"))->text(0), T(595) + "1)");
    platform.verifyAndClear();
}

} // namespace
} // namespace Keyhold::Testing
