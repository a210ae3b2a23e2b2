// The selected account's two-factor code in the main window's status bar, at a fixed clock,
// and the command that copies it through the clipboard watch.
#include "TestSupport.h"

#include "list/AccountListModel.h"
#include "list/TwoFactorPanel.h"

#include <kh_common/QtPrinters.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace Keyhold::Testing {
namespace {

// RFC 6238's SHA-1 secret, eight digits: 94287082 at 59 seconds, 14050471 at 1111111111.
const char *const RfcAddress =
    "otpauth://totp/Bank?secret=GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ&algorithm=SHA1&digits=8&period=30";

// Opens a file with two accounts, alice with the published test secret and bob for whom no code is
// expected, and follows the panel, the menu entries and the clipboard as the selection moves
// between them. The platform's clock is set by hand, so the codes and the seconds left can be
// compared exactly. The set-up ends with a known text on the clipboard, which lets a test tell
// that nothing was copied.
class TwoFactorPanelTest : public MainFixture {
protected:
    void SetUp() override
    {
        const QString path = folder.filePath(QStringLiteral("codes.kh"));
        {
            // The maker lives only in this block, so the file is written and released before the
            // main window opens it.
            QX_KH::KH maker;
            ASSERT_TRUE(maker.create_KHFile(path.toStdString(), "secret1"));
            for (const auto &[name, address] : {std::pair{"alice", RfcAddress}, std::pair{"bob", ""}}) {
                QX_KH::Account account;
                account.Common.Description = "Bank site";
                account.Common.Credentials.AccountName = name;
                account.Extras.TwoFactor = address;
                ASSERT_TRUE(maker.set_Account(account));
            }
            ASSERT_TRUE(maker.save_KHFile());
        }
        start();
        // Set before the file is opened, so no code is ever worked out from the real time.
        platform.setNow(QDateTime::fromSecsSinceEpoch(59));
        main->session().ask_MasterPassword(path);
        typePassword(QStringLiteral("secret1"));
        ASSERT_TRUE(store.isLoaded());
        main->ListAccounts(0);
        QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
    }

    void select(const char *name)
    {
        const AccountListModel &model = main->list().model();
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.cellText(row, 2) == QLatin1String(name)) {
                // Replaces the selection with the whole row, so exactly one account is selected
                // when the panel is asked for its code.
                main->list().view().selectionModel()->setCurrentIndex(
                    model.index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                return;
            }
        }
        FAIL() << name << " is not listed";
    }
    TwoFactorPanel &panel() const { return main->twoFactorPanel(); }
    // Asks whether the panel would be visible if the main window were, so the answer does not
    // depend on the window having been shown.
    bool shown() const { return panel().panel().isVisibleTo(main.get()); }
    bool copyEntriesOn() const
    {
        return action("menu_copy_twofactor_main")->isEnabled() && action("menu_copy_twofactor")->isEnabled();
    }
    QString clipboardText() const { return QGuiApplication::clipboard()->text(); }
};

TEST_F(TwoFactorPanelTest, ThePanelShowsTheSelectedAccountsCodeAndTicksOnlyThen)
{
    select("alice");
    ASSERT_TRUE(shown());
    // Second 59 lies in the period from 30 to 60, so 1 second is left. The code is shown in two
    // groups of four.
    EXPECT_EQ(panel().panel().text(), T(1447).arg(QStringLiteral("9428 7082"), QStringLiteral("1")));
    EXPECT_TRUE(panel().isTicking());
    EXPECT_TRUE(copyEntriesOn());
    EXPECT_EQ(action("menu_copy_twofactor_main")->shortcut(), QKeySequence(QStringLiteral("Ctrl+T")));
    EXPECT_EQ(action("menu_copy_twofactor_main")->text(), T(1445));

    platform.setNow(QDateTime::fromSecsSinceEpoch(1111111111));
    // Moving the scripted clock does not redraw anything, so the panel is refreshed by hand.
    // 1111111111 is 1 second past a multiple of 30, which leaves 29.
    panel().refresh();
    EXPECT_EQ(panel().panel().text(), T(1447).arg(QStringLiteral("1405 0471"), QStringLiteral("29")));

    select("bob");
    EXPECT_FALSE(shown());
    EXPECT_FALSE(panel().isTicking());
    EXPECT_FALSE(copyEntriesOn());

    // Closing the file takes the code away with it.
    select("alice");
    ASSERT_TRUE(shown());
    main->session().close_File();
    EXPECT_FALSE(shown());
    EXPECT_FALSE(panel().isTicking());
    EXPECT_FALSE(action("menu_copy_twofactor_main")->isEnabled());
}

TEST_F(TwoFactorPanelTest, TheCodeIsCopiedThroughTheClipboardWatch)
{
    select("bob");
    // Called directly because the menu entries are off for bob. The command has to refuse by
    // itself, with a notice and the clipboard unchanged.
    main->commands().copy_TwoFactorCode();
    EXPECT_EQ(popUpTexts(popups).back(), T(1448));
    EXPECT_EQ(clipboardText(), "untouched");

    select("alice");
    main->activateWindow();
    // The key sequence only reaches the menu's shortcut while the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    QTest::keySequence(main.get(), QKeySequence(QStringLiteral("Ctrl+T")));
    // The digits are copied without the space that the panel puts between them.
    EXPECT_EQ(clipboardText(), "94287082");
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // The hint by which clipboard managers such as KDE's know not to keep the text in their
    // history.
    EXPECT_EQ(data->data(QStringLiteral("x-kde-passwordManagerHint")), "secret");
    EXPECT_EQ(popUpTexts(popups).back(), T(1446).arg(QStringLiteral("alice")));

    // A minute later the watch takes it off, as it does a secret code.
    platform.advanceSeconds(61);
    // The check is called by hand once the clock is past the minute. It puts a text of its own in
    // place of the code, so the clipboard does not end up empty.
    main->commands().take_SecretOffClipboard(false);
    EXPECT_EQ(clipboardText(), T(582));
}

} // namespace
} // namespace Keyhold::Testing
