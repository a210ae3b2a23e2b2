/*
 * Drives real editor windows over a scripted host and compares what they show with what the
 * account store then holds. Each test opens a window through AccountEditors, changes it or leaves
 * it alone, and then closes, saves or refills it. Answers to the unsaved-changes question must be
 * queued on the host before the step that asks it, and deferred deletes are flushed before a
 * closed window is looked up. Tables of cases share one fixture and store, so loops that leave
 * something behind put it back before the next case.
 */
#include "FakeHost.h"

#include "editors/AccountEditor.h"
#include "editors/AccountEditors.h"
#include "editors/ExpirationPicker.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace Keyhold {
namespace {

using QX_KH::Account;
using QX_KH::Accounts;

// WebSite and Bank are account kinds, passed to addAccount, showNew and showAccount. NotesBox is a
// box index instead, passed to textBox and boxText; the two sorts of number must not be mixed.
constexpr int WebSite = 0;
constexpr int Bank = 10;
constexpr int NotesBox = 11;

// Sends the two events of a composed input straight to the box: first a preedit text, then a
// commit. The commit event has an empty preedit, so the "x" disappears and only the given text
// stays in the box.
void commitInputMethodText(QWidget *box, const QString &text)
{
    QInputMethodEvent composing(QStringLiteral("x"), {});
    QApplication::sendEvent(box, &composing);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(box, &commit);
}

// Turns a date into the day count in which expirations are stored, with 30 December 1899 as day 0.
// 17 May 2031 gives 47985. The result is a whole number; a fraction in a stored value is the time
// of day.
double dayOf(QDate date)
{
    return static_cast<double>(QDate(1899, 12, 30).daysTo(date));
}

class UnsavedChangesTest : public ::testing::Test {
protected:
    // Gives every test a fixed clock and one stored web site account, alice. The assertion comes
    // first because nothing after it makes sense without a created file.
    void SetUp() override
    {
        ASSERT_TRUE(host.created);
        host.scripted.setNow(QDateTime(QDate(2027, 3, 10), QTime(9, 30)));
        alice = addAccount(host, WebSite, "alice", "pw");
    }
    void TearDown() override
    {
        // Windows go while the host is still whole. A window left changed by a test asks its
        // question here, so such a test queues an answer as its last step.
        editors.closeAll();
        flushDeletes();
    }

    // Reads the account afresh from the store, so a check sees what was saved and not what a
    // window holds. It looks among web site accounts only.
    Account stored(int32_t id) { return host.kh.get_Account_ByID(id, Accounts::WebSite); }

    // Declared before the editors, which are built with a reference to it: members are destroyed
    // in reverse order, so the host outlives them.
    FakeHost host;
    AccountEditors editors{host};
    int32_t alice = 0;
};

// One way of changing a window: change acts on the open editor, and stored tells whether the
// account read back after the save carries exactly that change.
struct ChangeCase {
    const char *name;
    std::function<void(AccountEditor &)> change;
    std::function<bool(const Account &)> stored;
};

// Whatever way the user changes the window, the caption gains its mark, closing asks,
// and Yes stores exactly that change.
TEST_F(UnsavedChangesTest, EveryChangeMarksTheWindowAndIsAskedAboutOnClose)
{
    // The casts are needed because paste() belongs to the concrete box classes and not to QWidget.
    // A cast to the wrong class gives null, so each index must be used with the helper that fits
    // its box.
    const auto lineBox = [](AccountEditor &e, int index) { return qobject_cast<QLineEdit *>(e.textBox(index)); };
    const auto plainBox = [](AccountEditor &e, int index) { return qobject_cast<QPlainTextEdit *>(e.textBox(index)); };
    const ChangeCase cases[] = {
        {"typing in a line box", [](AccountEditor &e) { QTest::keyClicks(e.textBox(15), "site.example"); },
         [](const Account &a) { return a.WebSite.WebSiteUrl == "site.example"; }},
        {"typing in the notes", [](AccountEditor &e) { QTest::keyClicks(e.textBox(NotesBox), "hi"); },
         [](const Account &a) { return a.Common.Notes == "hi"; }},
        {"input method into a line box",
         [](AccountEditor &e) { commitInputMethodText(e.textBox(2), QStringLiteral("日本語")); },
         [](const Account &a) { return a.Common.Credentials.RemindPhrase == "日本語"; }},
        {"dead key into the notes", [](AccountEditor &e) { commitInputMethodText(e.textBox(NotesBox), "é"); },
         [](const Account &a) { return a.Common.Notes == "é"; }},
        {"paste into a line box",
         [lineBox](AccountEditor &e) {
             QGuiApplication::clipboard()->setText(QStringLiteral("pasted@example.org"));
             lineBox(e, 4)->paste();
         },
         [](const Account &a) { return a.Common.Credentials.Email == "pasted@example.org"; }},
        {"paste into a key box",
         [plainBox](AccountEditor &e) {
             QGuiApplication::clipboard()->setText(QStringLiteral("-----KEY-----"));
             plainBox(e, 5)->paste();
         },
         [](const Account &a) { return a.Common.Credentials.PublicKey == "-----KEY-----"; }},
        {"generated password", [](AccountEditor &e) { e.generateButton()->click(); },
         [](const Account &a) { return a.Common.Credentials.SecretCode.size() == 10; }},
        {"check box", [](AccountEditor &e) { QTest::keyClick(e.myAccountBox(), Qt::Key_Space); },
         [](const Account &a) { return a.Common.ThisIsMyAccount; }},
        {"date typed", [](AccountEditor &e) { QTest::keyClicks(e.expirationPicker(), "20310517"); },
         [](const Account &a) { return a.Common.Credentials.SecretCodeExpiration == dayOf(QDate(2031, 5, 17)); }},
    };
    for (const ChangeCase &c : cases) {
        SCOPED_TRACE(c.name);
        AccountEditor *editor = editors.showAccount(WebSite, alice, false);
        // A window must start out unchanged, or the check after the change would prove nothing.
        ASSERT_FALSE(editor->IsChanged());
        c.change(*editor);
        EXPECT_TRUE(editor->IsChanged());
        EXPECT_EQ(editor->windowTitle(), "Web site details*");

        // Queued before close(), because the question is asked while close() runs. Yes makes the
        // editor store the change.
        host.scripted.expectQuestion("T924", true);
        editor->close();
        // The window is deleted later, not inside close(); the flush carries that out before the
        // lookup below expects no open window.
        flushDeletes();
        host.scripted.verifyAndClear();
        EXPECT_EQ(editors.opened(WebSite), nullptr);
        EXPECT_TRUE(c.stored(stored(alice)));
        // The changed account is replaced by a fresh one, and alice takes the new ID. Otherwise
        // the "hi" stored by one case would still be in the notes when a later case expects
        // exactly "é".
        host.kh.delete_Account(alice, Accounts::WebSite, true);
        alice = addAccount(host, WebSite, "alice", "pw");
    }
}

TEST_F(UnsavedChangesTest, CopyingInTheBankEditorIsNoChangeButCuttingIs)
{
    const int32_t bank = addAccount(host, Bank, "acct", "pw");
    AccountEditor *editor = editors.showAccount(Bank, bank, false);
    auto *name = qobject_cast<QLineEdit *>(editor->textBox(0));
    name->selectAll();
    // Ctrl+C reaches the box as a key press like typing does, yet it alters no text and must not
    // mark the window.
    QTest::keyClick(name, Qt::Key_C, Qt::ControlModifier);
    EXPECT_FALSE(editor->IsChanged());
    name->cut();
    EXPECT_TRUE(editor->IsChanged());
    // The cut leaves the window changed, so this No is for the question that closeAll asks in
    // TearDown.
    host.scripted.expectQuestion("T924", false);
}

// fromNew starts from an empty new account instead of alice, duplicate asks for a copy of bob
// instead of bob himself, answer is the reply to the question, and refilled says whether the
// window should then show bob.
struct RefillCase {
    const char *name;
    bool fromNew;
    bool duplicate;
    bool answer;
    bool refilled;
};

// Edit, Duplicate or a double click on an account of a kind whose window holds unsaved
// changes: Yes stores them and fills the window; No lets them go and fills it too; a Yes
// whose save is refused leaves the window exactly as it was.
TEST_F(UnsavedChangesTest, RefillingAChangedWindowAsksFirst)
{
    const int32_t bob = addAccount(host, WebSite, "bob", "pw2");
    const RefillCase cases[] = {
        {"edit, Yes", false, false, true, true},
        {"edit, No: the typing goes", false, false, false, true},
        {"duplicate, Yes", false, true, true, true},
        {"duplicate, No: the typing goes", false, true, false, true},
        {"new account without a name, Yes", true, false, true, false},
    };
    for (const RefillCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case compares the whole list of messages, so those of earlier cases must be gone.
        host.popUps.clear();
        AccountEditor *editor = c.fromNew ? editors.showNew(WebSite) : editors.showAccount(WebSite, alice, false);
        QTest::keyClicks(editor->textBox(NotesBox), "typed");

        host.scripted.expectQuestion("T924", c.answer);
        // The same pointer comes back whether or not the refill went through: a kind's open window
        // is reused, not joined by a second one.
        EXPECT_EQ(editors.showAccount(WebSite, bob, c.duplicate), editor);
        host.scripted.verifyAndClear();

        if (c.refilled) {
            EXPECT_EQ(editor->boxText(0), "bob");
            // Box 13 shows the account's ID. It is empty for a duplicate, which has no stored
            // account of its own until it is saved.
            EXPECT_EQ(editor->boxText(13), c.duplicate ? QString() : QString::number(bob));
            EXPECT_EQ(editor->boxText(NotesBox), "");
            EXPECT_FALSE(editor->IsChanged());
            EXPECT_EQ(editor->windowTitle(), "Web site details");
            // The typing belonged to alice, so Yes must store it in her account even though the
            // window has moved on to bob.
            EXPECT_EQ(stored(alice).Common.Notes, c.answer ? "typed" : "");
        } else {
            EXPECT_EQ(editor->boxText(0), c.fromNew ? "" : "alice");
            EXPECT_EQ(editor->boxText(NotesBox), "typed");
            EXPECT_TRUE(editor->IsChanged());
            EXPECT_EQ(editor->windowTitle(), "Web site details*");
            EXPECT_EQ(stored(alice).Common.Notes, "");
            // The refused save explains itself with one message, and the typed text stays in the
            // window.
            EXPECT_EQ(host.popUpTexts(), c.answer ? QStringList{"T77"} : QStringList{});
            // This window is still changed, so the close below asks once more; No lets it go.
            host.scripted.expectQuestion("T924", false);
        }
        editor->close();
        flushDeletes();
        // The Yes cases leave "typed" in alice's notes. Without this reset the No case that
        // follows would find it there and fail its check for empty notes.
        Account reset = stored(alice);
        reset.Common.Notes.clear();
        ASSERT_TRUE(host.kh.set_Account(reset));
    }
}

TEST_F(UnsavedChangesTest, RefillingAnUnchangedWindowAsksNothing)
{
    const int32_t bob = addAccount(host, WebSite, "bob", "pw2");
    AccountEditor *editor = editors.showAccount(WebSite, alice, false);
    EXPECT_EQ(editors.showAccount(WebSite, bob, false), editor);
    EXPECT_EQ(editor->boxText(0), "bob");
}

struct StoredTextCase {
    const char *name;
    QString text;
    // What the notes should hold after x, Return and y are typed at the very end. In the mixed
    // case the last stored line end is a lone CR, so Return adds a CR; a text without line ends
    // gets LF.
    QString afterTyping;
};

// Texts that Qt's text document would rewrite come back as they were stored; typed text
// keeps the stored line ends, and a new line takes the kind of the last one.
TEST_F(UnsavedChangesTest, MultiLineBoxesStoreExactlyWhatTheyHold)
{
    const QString nbsp(QChar(0x00a0));
    const StoredTextCase cases[] = {
        {"no-break space", "a" + nbsp + "b", "a" + nbsp + "bx\ny"},
        {"lone CR", "one\rtwo", "one\rtwox\ry"},
        {"CR LF", "one\r\ntwo\r\n", "one\r\ntwo\r\nx\r\ny"},
        {"LF", "one\ntwo", "one\ntwox\ny"},
        {"mixed", "a\r\nb\nc\rd", "a\r\nb\nc\rdx\ry"},
        {"blank lines", "\r\n\r\n", "\r\n\r\nx\r\ny"},
    };
    for (const StoredTextCase &c : cases) {
        for (const bool typeInto : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (typeInto ? ", typed into" : ", untouched"));
            Account account = stored(alice);
            account.Common.Notes = c.text.toStdString();
            // The same text goes into a second multi-line box that is left alone in both passes,
            // to show that typing in the notes does not rewrite it.
            account.Common.Credentials.PublicKey = c.text.toStdString();
            ASSERT_TRUE(host.kh.set_Account(account));

            AccountEditor *editor = editors.showAccount(WebSite, alice, false);
            QWidget *notes = editor->textBox(NotesBox);
            if (typeInto) {
                // Ctrl+End moves to the end of the whole text, not just of the first line, so that
                // the typed characters follow the last stored line end.
                QTest::keyClick(notes, Qt::Key_End, Qt::ControlModifier);
                QTest::keyClick(notes, Qt::Key_X);
                QTest::keyClick(notes, Qt::Key_Return);
                QTest::keyClick(notes, Qt::Key_Y);
            }
            ASSERT_TRUE(editor->save());
            flushDeletes();
            EXPECT_EQ(QString::fromStdString(stored(alice).Common.Notes), typeInto ? c.afterTyping : c.text);
            EXPECT_EQ(QString::fromStdString(stored(alice).Common.Credentials.PublicKey), c.text)
                << "the key box was not touched";
        }
    }
}

TEST_F(UnsavedChangesTest, AnUntouchedLineBoxKeepsATextLongerThanALineEditHolds)
{
    Account account = stored(alice);
    // QLineEdit holds 32767 characters by default, so the box cannot show all 40000. The save has
    // to take the untouched value from the account as read, not from the box.
    account.Common.Credentials.Email = std::string(40000, 'e');
    ASSERT_TRUE(host.kh.set_Account(account));
    ASSERT_TRUE(editors.showAccount(WebSite, alice, false)->save());
    EXPECT_EQ(stored(alice).Common.Credentials.Email.size(), 40000u);
}

// The picker shows what it can; an expiration the user leaves alone goes back exactly as
// it was read, even one the picker cannot show.
TEST_F(UnsavedChangesTest, AnUntouchedExpirationIsStoredBackAsRead)
{
    // An invalid QDate means that the picker should be empty. Day 46000 is 9 December 2025; the
    // .75 is a time of day that the picker does not show but the save must keep.
    const struct {
        double stored;
        QDate shown;
    } cases[] = {
        {0.0, QDate()},
        {2.0, QDate()},
        {2.5, QDate()},
        {-5.0, QDate()},
        {1e300, QDate()},
        {46000.75, QDate(2025, 12, 9)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        Account account = stored(alice);
        account.Common.Credentials.SecretCodeExpiration = c.stored;
        ASSERT_TRUE(host.kh.set_Account(account));
        AccountEditor *editor = editors.showAccount(WebSite, alice, false);
        EXPECT_EQ(editor->expirationPicker()->isEmpty(), !c.shown.isValid());
        if (c.shown.isValid()) {
            EXPECT_EQ(editor->expirationPicker()->date(), c.shown);
        }
        ASSERT_TRUE(editor->save());
        flushDeletes();
        // An exact comparison of doubles is right here: an untouched value should go back as it
        // was, not be worked out again from a date.
        EXPECT_EQ(stored(alice).Common.Credentials.SecretCodeExpiration, c.stored);
    }
}

TEST_F(UnsavedChangesTest, WhatTheBoxesDoNotShowIsStoredBackAndTravelsWithACopy)
{
    Account account = stored(alice);
    account.Common.Modified = 45000.5;
    account.Extras.TwoFactor = "otpauth://totp/Site:alice?secret=JBFHX9CSUMMI2IFV";
    account.Extras.Fields = {{"PIN", "1234", true}};
    ASSERT_TRUE(host.kh.set_Account(account));
    // The order matters to the count below: the edit leaves one account, and the duplicate then
    // adds the second. Both must carry the values set above.
    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "duplicate" : "edit");
        AccountEditor *editor = editors.showAccount(WebSite, alice, copy);
        QTest::keyClicks(editor->textBox(NotesBox), copy ? " copied" : " edited");
        ASSERT_TRUE(editor->save());
        flushDeletes();
        std::vector<Account> all;
        host.kh.get_Accounts(all);
        ASSERT_EQ(all.size(), copy ? 2u : 1u);
        for (const Account &a : all) {
            EXPECT_EQ(a.Common.Modified, 45000.5);
            EXPECT_EQ(a.Extras.TwoFactor, account.Extras.TwoFactor);
            // Stops the test before the next line reads the first element of an empty list.
            ASSERT_EQ(a.Extras.Fields.size(), 1u);
            EXPECT_EQ(a.Extras.Fields[0].Value, "1234");
        }
    }
}

TEST_F(UnsavedChangesTest, EscapeClosesAndAsksAsTheCloseBoxDoes)
{
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "after typing" : "unchanged");
        AccountEditor *editor = editors.showAccount(WebSite, alice, false);
        editor->activateWindow();
        // Keyboard focus takes effect only in an active window, so the test waits for it before
        // giving the notes the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
        editor->textBox(NotesBox)->setFocus();
        if (typed) {
            QTest::keyClicks(editor->textBox(NotesBox), "draft");
            // Queued only in the pass that types; the unchanged window must close without a
            // question.
            host.scripted.expectQuestion("T924", false);
        }
        // The key goes to the box and not to the window, as it would for a user in the middle of
        // typing, so the box must not swallow it.
        QTest::keyClick(editor->textBox(NotesBox), Qt::Key_Escape);
        flushDeletes();
        host.scripted.verifyAndClear();
        EXPECT_EQ(editors.opened(WebSite), nullptr);
        EXPECT_EQ(stored(alice).Common.Notes, "");
    }
}

// One way for a new account's window to end; end receives the whole set of editors, the window
// itself and the host, and uses what it needs.
struct EndOfNewCase {
    const char *name;
    std::function<void(AccountEditors &, AccountEditor &, FakeHost &)> end;
};

// However the window of a new account goes, the main window's pending new account ends
// with it, so that the next New asks no question about it.
TEST_F(UnsavedChangesTest, ClosingTheWindowOfANewAccountEndsItsPendingState)
{
    const EndOfNewCase cases[] = {
        {"close box", [](AccountEditors &, AccountEditor &e, FakeHost &) { e.close(); }},
        {"Escape", [](AccountEditors &, AccountEditor &e, FakeHost &) { QTest::keyClick(&e, Qt::Key_Escape); }},
        {"Cancel", [](AccountEditors &, AccountEditor &e, FakeHost &) { e.cancelButton()->click(); }},
        {"file closed", [](AccountEditors &all, AccountEditor &, FakeHost &) { all.closeAll(); }},
        {"lock", [](AccountEditors &all, AccountEditor &, FakeHost &) { all.closeAllUnattended(); }},
        {"filled with a stored account",
         [this](AccountEditors &all, AccountEditor &, FakeHost &) { all.showAccount(WebSite, alice, false); }},
    };
    for (const EndOfNewCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The test sets the flag by hand, standing in for the main window; the end of the editor
        // has to clear it.
        host.pendingNew = true;
        AccountEditor *editor = editors.showNew(WebSite);
        editor->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
        c.end(editors, *editor, host);
        flushDeletes();
        EXPECT_FALSE(host.pendingNew);
        // The last case leaves the window open, now showing alice; it is closed so that nothing
        // carries over.
        editors.closeAll();
        flushDeletes();
    }
}

TEST_F(UnsavedChangesTest, ClosingAnotherWindowLeavesThePendingNewAccount)
{
    const int32_t bank = addAccount(host, Bank, "acct", "pw");
    host.pendingNew = true;
    editors.showNew(WebSite);
    // Closes only the bank window. The new web site window stays open, so its pending state must
    // survive.
    editors.showAccount(Bank, bank, false)->close();
    flushDeletes();
    EXPECT_TRUE(host.pendingNew);
}


// Wherever the main window stands, a window that opens stands over it and wholly on its
// screen: an owner in each corner, the editor inside the screen's free area every time.
TEST_F(UnsavedChangesTest, AnEditorOpensOverItsOwnerAndOnItsScreen)
{
    // The available geometry leaves out space taken by task bars and the like.
    const QRect area = host.owner.screen()->availableGeometry();
    host.owner.resize(300, 200);
    // The owner's size is subtracted so that it lies inside the area in each corner. With an area
    // of 1920 by 1080 at the origin, bottomRight() is (1919, 1079) and the owner moves to (1619,
    // 879).
    const QPoint corners[] = {area.topLeft(), area.bottomRight() - QPoint(300, 200), {area.left(), area.bottom() - 200},
                              {area.right() - 300, area.top()}};
    for (const QPoint &corner : corners) {
        host.owner.move(corner);
        host.owner.show();
        AccountEditor *editor = editors.showNew(WebSite);
        ASSERT_NE(editor, nullptr);
        // frameGeometry() includes the title bar and borders, which must be on the screen too.
        EXPECT_TRUE(area.contains(editor->frameGeometry())) << corner.x() << "," << corner.y();
        editors.closeAll();
        flushDeletes();
    }
}

} // namespace
} // namespace Keyhold
