// Auto-type driven through the main window on the offscreen platform, with the scripted
// desktop and shortcut: what is typed into which window, from the menu and from the
// global shortcut, and what the user is told where it cannot type.
#include "TestSupport.h"

#include "app/Funzioni.h"
#include "app/Texts.h"
#include "autotype/AutoType.h"
#include "autotype/AutoTypeChooser.h"
#include "autotype/ShortcutDialog.h"

#include <editors/SequenceMessages.h>
#include <kh_autotype/ScriptedDesktop.h>

#include <QAction>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace Keyhold::Testing {
namespace {

using namespace Texts;
using KhAutoType::WindowId;

// Ids are the keys of desktop.windows and the values recorded in desktop.activations, so they only
// need to differ from one another.
constexpr WindowId Mail = 11;
constexpr WindowId Editor = 12;
constexpr WindowId Both = 13;

// Puts a scripted desktop and shortcut under the real main window. A test sets desktop.active,
// presses the shortcut or a menu entry, waits, and then compares desktop.typed,
// desktop.activations and the messages shown. Nearly everything depends on openVault() having run
// first.
class AutoTypeTest : public MainFixture {
protected:
    AutoTypeTest()
    {
        // The titles decide how many accounts match. Mail's contains only the name "Example Mail",
        // Editor's contains no account name, and Both's contains "Example Mail" and "Example
        // Bank", which makes two matches.
        desktop.windows = {{Mail, "Example Mail - Sign in"}, {Editor, "notes.txt - Text editor"},
                           {Both, "Example Mail and Example Bank"}};
        // This is the window in front when the program starts, which the first test expects to
        // find remembered.
        desktop.active = Editor;
        // Done in the constructor so that the scripted objects are in place before openVault()
        // calls start(). With Watch::Calls the tests deliver the events themselves, through
        // shortcutReadable() and follow_ApplicationState().
        main->setAutoTypeDesktop(desktop, shortcut, AutoType::Watch::Calls);
        AutoType::Timing timing;
        // Zero delays keep the tests quick, but typing can still be under way when the call that
        // began it returns, which is why waitForTyping() exists.
        timing.typing.keyDelay = std::chrono::milliseconds(0);
        timing.typing.poll = std::chrono::milliseconds(0);
        timing.typing.settle = std::chrono::milliseconds(0);
        timing.shortcutKeyRelease = std::chrono::milliseconds(0);
        main->autoType().setTiming(timing);
    }

    // Anything that must influence the start, such as shortcut.heldElsewhere, has to be set before
    // this call, because the shortcut is grabbed in the course of it.
    void openVault()
    {
        // Each row gives type, title, user name, password and, where there is one, the address.
        // Tests look accounts up by user name, while window titles are matched against the
        // account's title.
        path = makePasswordFile(folder.path(), QStringLiteral("vault.kh"), "vault secret",
                                {{0, "Example Mail", "alice", "pw-alice", "https://mail.example.com"},
                                 {10, "Example Bank", "bob", "pw-bob"},
                                 {0, "Forum", "carol", "pw-carol", "https://forum.org"}});
        start();
        main->session().ask_MasterPassword(path);
        typePassword(QStringLiteral("vault secret"));
        // A failed ASSERT in a helper leaves only the helper, not the test that called it, so
        // later failures in the same test may merely follow from this one.
        ASSERT_TRUE(store.isLoaded());
    }
    // The user presses the global shortcut in the active window.
    void pressShortcut()
    {
        // The window in desktop.active at this moment becomes the target, so set it before
        // calling. Changing it afterwards, as the chooser and password tests do, must not redirect
        // the typing.
        shortcut.press();
        main->autoType().shortcutReadable();
    }
    void waitForTyping()
    {
        // Returns at once when nothing is being typed, and fails after five seconds. It therefore
        // cannot wait for typing that has yet to begin; the test with the locked file uses a wider
        // condition for that.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !main->autoType().typing(); }, 5000));
    }
    void selectNamed(const char *name)
    {
        // Searches the rows the list currently shows, so the list must have been filled first.
        // ClearAndSelect with Rows replaces any earlier selection by one whole row; an unknown
        // name changes nothing and is caught by the count below when nothing was selected before.
        AccountListModel &model = main->list().model();
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.row(row).accountName == QLatin1String(name))
                main->list().view().selectionModel()->setCurrentIndex(
                    model.index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
        ASSERT_EQ(main->list().count_Selected(), 1);
    }
    void setExtras(const char *name, const std::string &sequence, const std::string &twoFactor)
    {
        // Changes the account in the open store, so the vault must be unlocked. The lookup is by
        // the WebSite type: it suits alice, but not bob, who is stored under type 10.
        QX_KH::Account account = store.get_Account_ByID(idOf(name), QX_KH::Accounts::WebSite);
        account.Extras.AutoType = sequence;
        account.Extras.TwoFactor = twoFactor;
        ASSERT_TRUE(store.set_Account(account));
    }
    // Compares whole messages, not parts of them, so a text with a placeholder must have its
    // argument filled in before it is passed here.
    bool told(const QString &text) const { return popUpTexts(popups).contains(text); }

    KhAutoType::ScriptedDesktop desktop;
    KhAutoType::ScriptedShortcut shortcut;
    // Set by openVault() and kept so that a test can check which file a password dialog asks for,
    // or open the same file again after locking it.
    QString path;
};

TEST_F(AutoTypeTest, PerformFromTheListTypesIntoTheLastWindowThatWasNotKeyholds)
{
    openVault();
    // Active before Keyhold at its start; then the user went to the mail window, and
    // back to Keyhold, whose own windows never count.
    EXPECT_EQ(main->autoType().rememberedWindow(), Editor);
    // The window is noted when the application state changes, not when desktop.active does, so
    // each move needs its own follow_ApplicationState() call. The second one reports Keyhold's own
    // window and must leave Mail remembered.
    desktop.active = Mail;
    main->autoType().follow_ApplicationState(Qt::ApplicationInactive);
    desktop.active = static_cast<WindowId>(main->winId());
    main->autoType().follow_ApplicationState(Qt::ApplicationInactive);
    EXPECT_EQ(main->autoType().rememberedWindow(), Mail);

    // Fills the list, without which selectNamed() would find no row for bob.
    main->ListAccounts(99);
    selectNamed("bob");
    QAction *entry = action("menu_autotype_main");
    ASSERT_TRUE(entry->isEnabled());
    EXPECT_EQ(entry->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+V")));
    entry->trigger();
    waitForTyping();
    // No sequence was set for bob, so the default applies: user name, Tab, password, Enter. The
    // brackets enclose what one run of typing sent.
    EXPECT_EQ(desktop.typed, "[bob<Tab>pw-bob<Enter>]");
    EXPECT_EQ(desktop.activations, std::vector<WindowId>{Mail});
    EXPECT_TRUE(main->isMinimized());

    // The window went away meanwhile: nothing is typed, and the user learns why.
    desktop.windows.erase(Mail);
    // The record keeps the text of the first run, so it is emptied to make the next check mean
    // that nothing new was typed.
    desktop.typed.clear();
    action("menu_autotype")->trigger();
    EXPECT_EQ(desktop.typed, "");
    EXPECT_TRUE(told(T(TextNoTargetWindow)));
}

// One press of the shortcut: either text arrives in the window or a message appears. A notice of 0
// means that no message is checked.
struct ShortcutCase {
    const char *name;
    WindowId window;
    std::string typed;   // into the window
    int notice;          // or what the user is told instead
};

// GoogleTest finds this overload through the namespace of the type and uses it to print the
// parameter. Without it, a failure would show the raw bytes of the struct.
void PrintTo(const ShortcutCase &row, std::ostream *out)
{
    *out << row.name;
}

class ShortcutInAWindow : public AutoTypeTest, public ::testing::WithParamInterface<ShortcutCase> {};

TEST_P(ShortcutInAWindow, TypesTheOneAccountThatMatchesItsTitle)
{
    const ShortcutCase &row = GetParam();
    openVault();
    desktop.active = row.window;
    pressShortcut();
    waitForTyping();
    EXPECT_EQ(desktop.typed, row.typed);
    // Neither case opens the chooser: a single match is typed straight away, and no match leads
    // only to the message.
    EXPECT_EQ(main->autoType().chooser(), nullptr);
    if (row.notice != 0) {
        // The message names the window, so the expected text is built from its title, here
        // "notes.txt - Text editor".
        EXPECT_TRUE(told(T(row.notice).arg(QString::fromStdString(desktop.windows.at(row.window)))))
            << popUpTexts(popups).join(u'|').toStdString();
    }
}

// The last argument turns the row's name into part of the test name, so names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    AutoType, ShortcutInAWindow,
    ::testing::Values(ShortcutCase{"OneMatch", Mail, "[alice<Tab>pw-alice<Enter>]", 0},
                      ShortcutCase{"NoMatch", Editor, "", TextNoAccountMatches}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AutoTypeTest, SeveralMatchesAreOfferedBestFirstFilteredByTypingAndTypedWithEnter)
{
    openVault();
    desktop.active = Both;
    pressShortcut();
    AutoTypeChooser *chooser = main->autoType().chooser();
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(desktop.typed, "");
    // Two of the three accounts are offered; "Forum" does not occur in the window's title.
    ASSERT_EQ(chooser->shownCount(), 2);
    // The chooser has the keyboard now; typing brings the window back.
    desktop.active = static_cast<WindowId>(chooser->winId());

    // Capitals show that the filter ignores case: "BOB" still finds bob and hides alice, leaving
    // one row for Return to choose.
    QTest::keyClicks(&chooser->filter(), QStringLiteral("BOB"));
    EXPECT_EQ(chooser->shownCount(), 1);
    QTest::keyClick(&chooser->filter(), Qt::Key_Return);
    waitForTyping();
    EXPECT_EQ(desktop.typed, "[bob<Tab>pw-bob<Enter>]");
    // Exactly one activation, of the window from the time of the press, although the chooser was
    // the active window when Return was pressed.
    EXPECT_EQ(desktop.activations, std::vector<WindowId>{Both});
    // Objects given to deleteLater() go only when their DeferredDelete event is handled. Sending
    // it here lets the next line check that the chooser is really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main->autoType().chooser(), nullptr);
}

TEST_F(AutoTypeTest, WithTheFileLockedTheShortcutAsksForTheMasterPasswordFirst)
{
    openVault();
    ASSERT_EQ(main->session().lock_File(), LockOutcome::Closed);
    ASSERT_FALSE(store.isLoaded());

    desktop.active = Mail;
    pressShortcut();
    InputPassword *dialog = main->session().inputPassword();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // The dialog asks for the file that was just locked, without the user having to pick it.
    EXPECT_EQ(dialog->file(), path);
    EXPECT_EQ(desktop.typed, "");
    // The dialog now has the keyboard, so typing into Mail afterwards proves that the target was
    // kept from the press.
    desktop.active = static_cast<WindowId>(dialog->winId());

    typePassword(QStringLiteral("vault secret"));
    ASSERT_TRUE(store.isLoaded());
    // Typing starts only some time after the file opens. Waiting just for typing() to be false
    // could succeed before it has begun, so the condition also requires some typed text.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !desktop.typed.empty() && !main->autoType().typing(); }, 5000));
    EXPECT_EQ(desktop.typed, "[alice<Tab>pw-alice<Enter>]");
    EXPECT_EQ(desktop.activations, std::vector<WindowId>{Mail});
}

TEST_F(AutoTypeTest, AMasterPasswordDialogClosedUnansweredEndsThatPress)
{
    openVault();
    ASSERT_EQ(main->session().lock_File(), LockOutcome::Closed);
    desktop.active = Mail;
    pressShortcut();
    ASSERT_NE(main->session().inputPassword(), nullptr);
    main->session().inputPassword()->close();
    // Lets the closed dialog be deleted before another one is asked for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Opened later from the menu, the file types nothing into the window of that press.
    main->session().ask_MasterPassword(path);
    typePassword(QStringLiteral("vault secret"));
    ASSERT_TRUE(store.isLoaded());
    // There is no event to wait for when nothing should happen, so this gives a press that was
    // wrongly kept a short time to show itself.
    QTest::qWait(50);
    EXPECT_EQ(desktop.typed, "");
}

// Each row sets one of the two counts to 3 and the other to Never. After three characters of
// "alice" the window closes or loses the keyboard, which leaves "[ali]" and tells the two messages
// apart.
struct Interruption {
    const char *name;
    size_t closeAfter;
    size_t switchAfter;
    std::string typed;
    int notice;
};

void PrintTo(const Interruption &row, std::ostream *out)
{
    *out << row.name;
}

class TypingInterrupted : public AutoTypeTest, public ::testing::WithParamInterface<Interruption> {};

TEST_P(TypingInterrupted, StopsAndSaysWhy)
{
    const Interruption &row = GetParam();
    openVault();
    // Set after the vault is open and before the press, so that the interruption falls within this
    // run of typing. switchTo matters only in the row that switches windows.
    desktop.closeActiveAfter = row.closeAfter;
    desktop.switchAfter = row.switchAfter;
    desktop.switchTo = Editor;
    desktop.active = Mail;
    pressShortcut();
    waitForTyping();
    EXPECT_EQ(desktop.typed, row.typed);
    EXPECT_TRUE(told(T(row.notice))) << popUpTexts(popups).join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(AutoType, TypingInterrupted,
                         ::testing::Values(Interruption{"WindowCloses", 3, KhAutoType::ScriptedDesktop::Never,
                                                        "[ali]", TextTargetGone},
                                           Interruption{"AnotherWindowTakesTheKeyboard",
                                                        KhAutoType::ScriptedDesktop::Never, 3, "[ali]",
                                                        TextTargetChanged}),
                         [](const auto &info) { return std::string(info.param.name); });

// The notice is a string because the rows are built outside the fixture, where T() cannot be
// called. It is empty for no message, a number for a text index, or "stored" for a refusal put
// together in the test.
struct AccountCase {
    const char *name;
    std::string sequence;
    std::string twoFactor;
    std::string typed;
    QString notice;  // a text index, or the refusal, once the fixture can translate
};

void PrintTo(const AccountCase &row, std::ostream *out)
{
    *out << row.name;
}

class AccountsOwnSequence : public AutoTypeTest, public ::testing::WithParamInterface<AccountCase> {};

// RFC 6238's SHA-1 secret; at 59 seconds past 1970 its six-digit code is 287082.
const std::string RfcSecret = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ";

TEST_P(AccountsOwnSequence, IsTypedWithTheTwoFactorCodeOfTheMomentOrRefusedWithItsReason)
{
    const AccountCase &row = GetParam();
    openVault();
    setExtras("alice", row.sequence, row.twoFactor);
    // Fixes the clock so that the code is predictable: 59 seconds divided by the 30-second step
    // gives step 1, for which the secret yields 287082.
    platform.setNow(QDateTime::fromSecsSinceEpoch(59));
    desktop.active = Mail;
    pressShortcut();
    waitForTyping();
    EXPECT_EQ(desktop.typed, row.typed);
    if (!row.notice.isEmpty()) {
        QString expected = row.notice;
        if (row.notice == u"stored") {
            // Parses the same sequence again to get its error, so the expected message carries the
            // parser's own reason instead of a copy of its wording.
            const auto parsed = KhAutoType::parseSequence(row.sequence);
            expected = T(TextStoredSequenceBad)
                           .arg(SequenceMessages::refusal([this](int index) { return T(index); }, row.sequence,
                                                          parsed.error));
        } else {
            expected = T(row.notice.toInt());
        }
        EXPECT_TRUE(told(expected)) << popUpTexts(popups).join(u'|').toStdString();
    }
}

// The rows separate using a secret from merely having one: "not a secret" is no obstacle to
// {PASSWORD}, whereas {TOTP} is refused when the secret is absent or unreadable. {DELAY 5} leaves
// no trace in the typed text.
INSTANTIATE_TEST_SUITE_P(
    AutoType, AccountsOwnSequence,
    ::testing::Values(
        AccountCase{"TotpOfTheMoment", "{USERNAME}{ENTER}{DELAY 5}{TOTP}{ENTER}", RfcSecret,
                    "[alice<Enter>287082<Enter>]", {}},
        AccountCase{"TotpAsAnAddress", "{TOTP}",
                    "otpauth://totp/Example:alice?secret=" + RfcSecret + "&issuer=Example", "[287082]", {}},
        AccountCase{"NoTwoFactorSecret", "{TOTP}", "", "", QString::number(TextNoTwoFactor)},
        AccountCase{"UnreadableTwoFactorSecret", "{TOTP}", "otpauth://hotp/x?secret=AAAA", "",
                    QString::number(TextTwoFactorUnreadable)},
        AccountCase{"TwoFactorSecretUnusedIsNotRead", "{PASSWORD}", "not a secret", "[pw-alice]", {}},
        AccountCase{"StoredSequenceMalformed", "{USERNAME}{TAB}{PASWORD}", "", "", QStringLiteral("stored")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AutoTypeTest, AShortcutHeldByAnotherProgramIsToldAndAnotherCanBeChosen)
{
    // Has to come before openVault(), since the default combination is tried while the program
    // starts.
    shortcut.heldElsewhere = {"Ctrl+Alt+A"};
    openVault();
    EXPECT_EQ(shortcut.grabbed, "");
    EXPECT_TRUE(told(T(TextShortcutHeld).arg(QKeySequence(QStringLiteral("Ctrl+Alt+A")).toString(QKeySequence::NativeText))))
        << popUpTexts(popups).join(u'|').toStdString();

    struct Choice {
        const char *keys;
        int problem;          // shown in the dialog, which stays open; 0: it closes
        const char *grabbed;  // afterwards
    };
    // The order matters, as each row starts from what the previous one left. The two refusals
    // leave nothing grabbed, the third row grabs Ctrl+Alt+K, and the empty one gives it up again.
    const Choice choices[] = {
        {"Ctrl+Alt+A", TextShortcutTakenElsewhere, ""},
        {"Shift+K", TextShortcutNeedsModifier, ""},
        {"Ctrl+Alt+K", 0, "Ctrl+Alt+K"},
        {"", 0, ""},
    };
    for (const Choice &choice : choices) {
        SCOPED_TRACE(choice.keys);
        action("menu_autotype_shortcut")->trigger();
        ShortcutDialog *dialog = main->autoType().shortcutDialog();
        ASSERT_NE(dialog, nullptr);
        // While the dialog is open, the keys reach it and not the grab.
        EXPECT_EQ(shortcut.grabbed, "");
        dialog->edit().setKeySequence(QKeySequence::fromString(QLatin1String(choice.keys), QKeySequence::PortableText));
        dialog->findChild<QPushButton *>(QStringLiteral("Command_OK"))->click();
        if (choice.problem != 0) {
            EXPECT_TRUE(dialog->isVisible());
            // Only the part before the first % is compared, because the dialog has already
            // replaced the placeholder. A text without a % is compared in full.
            EXPECT_TRUE(dialog->problem().text().startsWith(T(choice.problem).section(u'%', 0, 0)))
                << dialog->problem().text().toStdString();
            // A refused choice leaves the dialog open, so it is cancelled here before the next row
            // opens it again.
            dialog->reject();
        } else {
            EXPECT_FALSE(dialog->isVisible());
            // The setting holds the portable spelling of the keys, and an empty string when the
            // user wants no shortcut.
            EXPECT_EQ(Funzioni::get_AutoTypeShortcut(), QLatin1String(choice.keys));
        }
        // The grab is released while the dialog is open, so it is checked only after the dialog
        // has been closed and deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(shortcut.grabbed, choice.grabbed);
    }
}

// The dialog records from the keys as the user presses them: a modifier alone records
// nothing yet, the first other key ends the combination and the keyboard moves on to OK,
// so Enter then confirms and Escape cancels instead of being recorded as a second chord.
TEST_F(AutoTypeTest, TheShortcutDialogRecordsOneCombinationThenEnterOrEscapeAnswersIt)
{
    openVault();
    ASSERT_EQ(shortcut.grabbed, "Ctrl+Alt+A");
    // The rows build on each other: Enter stores Ctrl+Alt+K, and Escape must then discard
    // Ctrl+Alt+L and bring back Ctrl+Alt+K.
    const struct {
        const char *name;
        Qt::Key recorded;
        Qt::Key answer;
        const char *combination;
        const char *after; // grabbed and stored
    } rows[] = {
        {"Enter", Qt::Key_K, Qt::Key_Return, "Ctrl+Alt+K", "Ctrl+Alt+K"},
        {"Escape", Qt::Key_L, Qt::Key_Escape, "Ctrl+Alt+L", "Ctrl+Alt+K"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        action("menu_autotype_shortcut")->trigger();
        // The dialog deletes itself once answered.
        QPointer<ShortcutDialog> dialog = main->autoType().shortcutDialog();
        ASSERT_NE(dialog, nullptr);
        // A widget gets the keyboard focus only in an active window, and the key events below are
        // sent to whichever widget has the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        ASSERT_EQ(QApplication::focusWidget(), &dialog->edit());

        // Pressed one after the other, as on a keyboard: Alt arrives with Control already held.
        // Focus must still be in the box after both, as no combination is complete yet.
        QTest::keyPress(QApplication::focusWidget(), Qt::Key_Control);
        QTest::keyPress(QApplication::focusWidget(), Qt::Key_Alt, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), &dialog->edit());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
        // Typed on before the move to OK has happened: still the same combination.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Alt, Qt::ControlModifier);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Control);
        // The move to OK is carried out by the event loop, so it shows only after this call. Until
        // then K also reached the box, yet the combination must remain Ctrl+Alt+J.
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), dialog->findChild<QPushButton *>(QStringLiteral("Command_OK")));
        EXPECT_EQ(dialog->combination(), QStringLiteral("Ctrl+Alt+J"));

        // Recording again from the box starts a new combination.
        dialog->edit().setFocus();
        QTest::keyClick(QApplication::focusWidget(), row.recorded, Qt::ControlModifier | Qt::AltModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog->combination(), QLatin1String(row.combination));

        QTest::keyClick(QApplication::focusWidget(), row.answer);
        QCoreApplication::processEvents();
        // The dialog may already have been deleted, so the null check must come first; only a
        // dialog that still exists is asked whether it is visible.
        EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(shortcut.grabbed, row.after);
        EXPECT_EQ(Funzioni::get_AutoTypeShortcut(), QLatin1String(row.after));
    }
}

// With desktopGiven the main window gets a desktop that reports NeedsX11Session; without it, the
// window gets none at all. Both must look the same to the user.
struct NoX11 {
    const char *name;
    bool desktopGiven;
};

void PrintTo(const NoX11 &row, std::ostream *out)
{
    *out << row.name;
}

// Built on MainFixture and not on AutoTypeTest, whose constructor would hand over a working
// desktop in both rows.
class WithoutX11 : public MainFixture, public ::testing::WithParamInterface<NoX11> {};

TEST_P(WithoutX11, TheEntriesAreOffWithTheReasonAndNothingIsGrabbed)
{
    KhAutoType::ScriptedDesktop desktop;
    KhAutoType::ScriptedShortcut shortcut;
    // Both states are set before the objects are handed over and before start(), so the program
    // never sees them as usable.
    desktop.state = KhAutoType::DesktopStatus::NeedsX11Session;
    shortcut.state = KhAutoType::DesktopStatus::NeedsX11Session;
    if (GetParam().desktopGiven)
        main->setAutoTypeDesktop(desktop, shortcut, AutoType::Watch::Calls);
    const QString path = makePasswordFile(folder.path(), QStringLiteral("w.kh"), "wayland secret",
                                          {{0, "Example Mail", "alice", "pw-alice"}});
    start();
    main->session().ask_MasterPassword(path);
    typePassword(QStringLiteral("wayland secret"));
    ASSERT_TRUE(store.isLoaded());
    main->ListAccounts(99);
    // The reason must appear both as tool tip and as status tip, on the two entries that type and
    // on the one that changes the shortcut. An account list is open, so a missing file cannot be
    // why they are off.
    for (const char *name : {"menu_autotype_main", "menu_autotype", "menu_autotype_shortcut"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(action(name)->isEnabled());
        EXPECT_EQ(action(name)->toolTip(), T(TextAutoTypeNeedsX11));
        EXPECT_EQ(action(name)->statusTip(), T(TextAutoTypeNeedsX11));
    }
    EXPECT_EQ(shortcut.grabbed, "");
    // Even asked directly, it types nothing and says why.
    main->commands().autoType_Selected();
    EXPECT_EQ(desktop.typed, "");
    EXPECT_TRUE(popUpTexts(popups).contains(T(TextAutoTypeNeedsX11)));
}

INSTANTIATE_TEST_SUITE_P(AutoType, WithoutX11,
                         ::testing::Values(NoX11{"WaylandWithoutX", true}, NoX11{"BuiltWithoutX11", false}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace Keyhold::Testing
