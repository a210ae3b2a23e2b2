/*
 * Checks the account list in two layers: the free helpers that step sort orders and read numbers
 * out of item keys, and the list as the main window shows it. The window tests mostly write a
 * password file, start the program, unlock the file by typing its password, then read rows, panel
 * texts, menu entries and kind bar counts back. User input is imitated by emitting the views' own
 * signals or by sending double clicks. The layout tests at the end need no password file: header
 * widths and positions pass through the fixture's ini object, which has to be filled before the
 * window that reads it loads.
 */
#include "list/AccountListModel.h"
#include "list/KindBar.h"
#include "list/ListViewHandling.h"
#include "TestSupport.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace Keyhold::Testing {
namespace {

TEST(ListViewHandling, NextSortOrderCyclesAscendingAndDescending)
{
    // Pairs of the order now and the order expected next. Once sorting has begun, 1 and 2
    // alternate and 0 does not come back; values outside 0 to 2 fall to 0.
    const int cases[][2] = {{0, 1}, {1, 2}, {2, 1}, {3, 0}, {-1, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(ListViewHandling::next_SortOrder(c[0]), c[1]) << c[0];
}

TEST(ListViewHandling, KeyNumberIsTheNumberAfterTheIdPrefix)
{
    // Reading stops at the first character that is no digit, so "12.7" gives 12, and a doubled
    // prefix is skipped. A missing prefix, missing digits or a number too large for an int gives 0
    // instead of a wrapped value.
    const struct {
        const char *key;
        int number;
    } cases[] = {{"ID:10", 10}, {"ID:100", 100}, {"ID:12.7", 12}, {"ID:ID:5", 5}, {"ID:", 0}, {"x", 0}, {"", 0},
                 {"ID:99999999999", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(ListViewHandling::get_KeyNumber(QString::fromLatin1(c.key)), c.number) << c.key;
}

class ListFixture : public MainFixture {
protected:
    // Unlocks through the same prompt a user meets, so the list is filled by the program's own
    // signals. A failed ASSERT_TRUE leaves only this helper: the calling test would run on with
    // nothing loaded.
    void openWith(std::initializer_list<AccountSpec> accounts)
    {
        const QString path = makePasswordFile(folder.path(), QStringLiteral("list.kh"), "secret1", accounts);
        start();
        main->session().ask_MasterPassword(path);
        typePassword(QStringLiteral("secret1"));
        ASSERT_TRUE(store.isLoaded());
    }
    // Goes through the model's rows from top to bottom, so the result shows the sort order and not
    // only the contents.
    QStringList column(int index) const
    {
        QStringList texts;
        for (int row = 0; row < main->list().model().rowCount(); ++row)
            texts.append(main->list().model().cellText(row, index));
        return texts;
    }
};

TEST_F(ListFixture, ItemKeysCarryIdentifierAndKind)
{
    EXPECT_EQ(main->list().get_SelectedID(QStringLiteral("ID:7:10")), 7);
    EXPECT_EQ(main->list().get_SelectedKind(QStringLiteral("ID:7:10")), 10);
    // Files of more than 32,767 accounts keep working.
    EXPECT_EQ(main->list().get_SelectedID(QStringLiteral("ID:40000:3")), 40000);
    // A bare prefix yields 0 for both parts, while a key without the prefix yields kind 99, the
    // value ListAccounts() takes for all kinds. Kind 0 is also the web sites' kind, so a 0 from
    // get_SelectedKind() does not by itself mean a bad key.
    EXPECT_EQ(main->list().get_SelectedKind(QStringLiteral("ID:")), 0);
    EXPECT_EQ(main->list().get_SelectedID(QStringLiteral("ID:")), 0);
    EXPECT_EQ(main->list().get_SelectedID(QStringLiteral("junk")), 0);
    EXPECT_EQ(main->list().get_SelectedKind(QStringLiteral("junk")), 99);
    // No selection at all.
    EXPECT_EQ(main->list().get_SelectedID(), 0);
    EXPECT_EQ(main->list().get_SelectedKind(), 99);
}

TEST_F(ListFixture, PanelOneCountsListedAndStoredAccounts)
{
    openWith({{0, "Mail", "me"}, {10, "Bank", "acct"}, {10, "Bank two", "acct2"}});

    main->ListAccounts(99);
    // Kind 99 lists everything, so the listed and the stored count are both 3.
    EXPECT_EQ(main->list().panelText(1), T(719) + "3" + T(720) + "3" + T(721));
    main->ListAccounts(0);
    // Only one of the three accounts is of kind 0, so the 3 here is the file's total and not the
    // number of rows.
    EXPECT_EQ(main->list().panelText(1), T(717) + "3" + T(718));
    main->ListAccounts(4);
    EXPECT_EQ(main->list().panelText(1), T(802) + T(720) + "3");
    // With nothing to list the view is hidden, yet the kind still becomes the current one.
    // isVisibleTo() asks about the view's own state below the main window, so the answer does not
    // depend on that window being on screen.
    EXPECT_FALSE(main->list().view().isVisibleTo(main.get()));
    EXPECT_EQ(main->list().CurrentKind(), 4);
}

TEST_F(ListFixture, ListingAKindSelectsTheFirstAndTracksTheSelection)
{
    openWith({{0, "Site", "me", "pw", "www.example.org"}, {10, "Bank", "acct"}});
    main->ListAccounts(99);
    ASSERT_EQ(main->list().model().rowCount(), 2);
    EXPECT_EQ(main->list().count_Selected(), 1);
    EXPECT_GT(main->list().get_SelectedID(), 0);
    // Nothing was clicked: listing made the selection itself. Rebuilding the key from the selected
    // identifier and kind proves that it is row 0.
    EXPECT_EQ(main->list().model().row(0).key,
              QStringLiteral("ID:%1:%2").arg(main->list().get_SelectedID()).arg(main->list().get_SelectedKind()));
    EXPECT_EQ(main->list().model().cellText(0, 0).isEmpty(), false);

    main->list().view().selectAll();
    // Counts rows, not cells: each selected row has several columns, so counting model indexes
    // would give more than 2.
    EXPECT_EQ(main->list().count_Selected(), 2);
    EXPECT_EQ(main->list().selected_Keys().size(), 2);
}

TEST_F(ListFixture, JumpEntriesFollowTheSelectedAccountsAddress)
{
    openWith({{10, "Bank", "acct"}, {0, "Site", "me", "pw", "www.example.org"}});
    main->ListAccounts(10);
    EXPECT_FALSE(action("menu_visit_website")->isVisible());
    EXPECT_FALSE(action("menu_visit_website_main")->isVisible());
    EXPECT_TRUE(action("menu_copy_password_main")->isEnabled());

    // Listing another kind moves the selection to the site, and the menu entries follow without a
    // click. Each entry has its own text before the address, while data() holds the bare address.
    main->ListAccounts(0);
    EXPECT_TRUE(action("menu_visit_website_main")->isVisible());
    EXPECT_EQ(action("menu_visit_website_main")->text(), T(29) + "www.example.org");
    EXPECT_EQ(action("menu_visit_website")->text(), T(28) + "www.example.org");
    EXPECT_EQ(action("menu_visit_website")->data().toString(), QStringLiteral("www.example.org"));
}

TEST_F(ListFixture, HeaderClicksSortAscendingThenDescending)
{
    // The file order matches neither expected order, so a list left unsorted fails both
    // comparisons.
    openWith({{9, "beta", "b"}, {9, "Alpha", "a"}, {9, "gamma", "g"}});
    main->ListAccounts(9);
    const int description = ListViewHandling::find_Column(main->list().view(), QStringLiteral("description"));
    ASSERT_EQ(description, 1);
    QHeaderView *header = main->list().view().header();

    emit header->sectionClicked(description);
    EXPECT_EQ(column(description), (QStringList{"Alpha", "beta", "gamma"}));
    emit header->sectionClicked(description);
    EXPECT_EQ(column(description), (QStringList{"gamma", "beta", "Alpha"}));
    // 9999 stands for "not found". It is no usable column, so callers have to test for it before
    // they index with the result.
    EXPECT_EQ(ListViewHandling::find_Column(main->list().view(), QStringLiteral("Nothing")), 9999);
}

TEST_F(ListFixture, StatusPanelShowsTheClickedAccountAndItsSecretOnRequest)
{
    openWith({{9, "Desk", "name", "s3cret"}});
    main->ListAccounts(9);
    const QModelIndex first = main->list().model().index(0, 0);
    emit main->list().view().clicked(first);
    EXPECT_EQ(main->list().panelText(2), "\"Desk\"" + T(21) + "name");

    // The labels share one object name, so the wanted one is picked by position; index 1 is the
    // second.
    auto *panel = main->findChildren<QLabel *>(QStringLiteral("StatusBar_KH_Panels")).at(1);
    QTest::mouseDClick(panel, Qt::LeftButton);
    EXPECT_TRUE(main->list().ShowPasswords());
    EXPECT_TRUE(popUpTexts(popups).contains(T(812)));
    // The secret joins the text when the panel is filled again, hence the second click on the same
    // row.
    emit main->list().view().clicked(first);
    EXPECT_EQ(main->list().panelText(2), "\"Desk\"" + T(21) + "name Pwd:s3cret");
    EXPECT_EQ(main->commands().WatchDigest(), QString::fromStdString(store.get_MD5("s3cret")));

    QTest::mouseDClick(panel, Qt::LeftButton);
    EXPECT_FALSE(main->list().ShowPasswords());
    EXPECT_EQ(main->list().panelText(2), "\"Desk\"" + T(21) + "name Pwd:s3cret");
}

TEST_F(ListFixture, KindBarCountsEachKind)
{
    openWith({{11, "Card", "c1"}, {11, "Card", "c2"}, {0, "Site", "s"}});
    // Two cards with the same description still count as two, and a kind without accounts keeps
    // its entry with a 0. The translated text ends just before the number, so the closing bracket
    // is added here.
    QTreeWidgetItem *cards = main->list().kindBar().itemByKey(QStringLiteral("CreditCards"));
    ASSERT_NE(cards, nullptr);
    EXPECT_EQ(cards->text(0), T(595) + "2)");
    EXPECT_EQ(main->list().kindBar().itemByKey(QStringLiteral("Banks"))->text(0), T(593) + "0)");
}

TEST_F(ListFixture, KindBarRefusesCommandsWithNoFileOpen)
{
    start();
    main->list().kindBar().itemActivated(QStringLiteral("Banks"));
    EXPECT_TRUE(popUpTexts(popups).contains(QStringLiteral("Please create or open a new passwords file")));
    // Exit has to get through without a file, or the program could not be left from the bar.
    main->list().kindBar().itemActivated(QStringLiteral("Exit"));
    EXPECT_TRUE(ended);
}

TEST_F(MainFixture, ColumnLayoutIsSavedAndRestored)
{
    start();
    QHeaderView *header = main->list().view().header();
    header->resizeSection(1, 123);
    // moveSection() takes visual positions and resizeSection() a logical index. Moving position 2
    // to the front turns the order 0, 1, 2 into 2, 0, 1, which is what the last two checks expect.
    header->moveSection(2, 0);
    main->quit_Program();

    // A second window on the same ini object stands for the next program start. The first must
    // have quit by now, since the layout is read back in Form_Load().
    Main second(store, translator, ini, popups, platform);
    second.setLanguageFile(QStringLiteral(KEYHOLD_LANGUAGE_FILE));
    second.setEndProgram([] {});
    second.Form_Load();
    QHeaderView *restored = second.list().view().header();
    EXPECT_EQ(restored->sectionSize(1), 123);
    EXPECT_EQ(restored->logicalIndex(0), 2);
    EXPECT_EQ(restored->logicalIndex(1), 0);
}

TEST_F(MainFixture, AStoredLayoutForAnotherColumnCountIsIgnored)
{
    // The names match the real list and only the column count is off, so the count alone must
    // cause the refusal. The width 7 and position 1 below would show up if it were ignored.
    ini.WriteIni({}, QStringLiteral("Main.ListView_Accounts"), QStringLiteral("ColumnsCount"), QStringLiteral("2"));
    ini.WriteIni({}, QStringLiteral("Main.ListView_Accounts"), QStringLiteral("ContainerName"), QStringLiteral("Main"));
    ini.WriteIni({}, QStringLiteral("Main.ListView_Accounts"), QStringLiteral("Name"), QStringLiteral("ListView_Accounts"));
    ini.WriteIni({}, QStringLiteral("Main.ListView_Accounts.0"), QStringLiteral("Width"), QStringLiteral("7"));
    ini.WriteIni({}, QStringLiteral("Main.ListView_Accounts.0"), QStringLiteral("Position"), QStringLiteral("1"));
    start();
    QHeaderView *header = main->list().view().header();
    EXPECT_EQ(header->sectionSize(0), 1700 / 15);
    EXPECT_EQ(header->logicalIndex(0), 0);
}

TEST_F(MainFixture, ADamagedLayoutKeepsTheDefaults)
{
    const QString section = QStringLiteral("Main.ListView_Accounts");
    ini.WriteIni({}, section, QStringLiteral("ColumnsCount"), QStringLiteral("3"));
    ini.WriteIni({}, section, QStringLiteral("ContainerName"), QStringLiteral("Main"));
    ini.WriteIni({}, section, QStringLiteral("Name"), QStringLiteral("ListView_Accounts"));
    // The count and names fit, so the damage lies in the values: a negative width, and position 0
    // claimed by three columns at once. If the positions were applied, column 2 would move to the
    // front; it has to stay third, at its default width of 200.
    for (int i = 0; i < 3; ++i) {
        ini.WriteIni({}, section + u'.' + QString::number(i), QStringLiteral("Width"), QStringLiteral("-5"));
        ini.WriteIni({}, section + u'.' + QString::number(i), QStringLiteral("Position"), QStringLiteral("0"));
    }
    start();
    QHeaderView *header = main->list().view().header();
    EXPECT_EQ(header->sectionSize(2), 3000 / 15);
    EXPECT_EQ(header->logicalIndex(2), 2);
}

} // namespace
} // namespace Keyhold::Testing
