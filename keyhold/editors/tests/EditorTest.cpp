/*
 * Drives real account editor windows against a fake host and checks what reaches the account
 * database, the host's pop-ups and the windows themselves. A test opens an editor through the
 * shared AccountEditors, fills boxes by index (setBoxText acts as the program, QTest keys as the
 * user), then saves, cancels or closes, and reads the outcome through allAccounts or by opening
 * the account again. Typing marks a window changed, and a changed window asks before it closes, so
 * the answer has to be scripted before whatever closes it, the fixture's TearDown included.
 * Several tests walk kindLayouts(), so a new kind or box is checked without a new test.
 */
#include "FakeHost.h"

#include "editors/AccountEditor.h"
#include "editors/AccountEditors.h"
#include "editors/ExpirationPicker.h"
#include "editors/KindLayout.h"

#include <kh_common/QtPrinters.h>
#include <kh_common/StrengthMeter.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace Keyhold {
namespace {

using QX_KH::Account;
using QX_KH::Accounts;

// Kind numbers as showNew, showAccount and addAccount take them. They equal the integer value of
// KindLayout::kind and of a stored account's Type, so they have to follow that numbering.
constexpr int WebSite = 0;
constexpr int Pin = 5;
constexpr int Messenger = 7;
constexpr int Service = 8;
constexpr int Misc = 9;
constexpr int Forum = 12;
constexpr int File = 2;
constexpr int Serial = 6;
constexpr int Bank = 10;
constexpr int CreditCard = 11;

// Finds the kind's box with this text index and reads the account string behind it. The account
// comes by value because box.field needs one it may modify. An index the kind doesn't have gives
// an empty string, so a mistyped index looks like an empty field.
std::string fieldOfBox(Account account, int kind, int textIndex)
{
    for (const SpecificBox &box : kindLayout(kind)->boxes) {
        if (box.textIndex == textIndex)
            return box.field(account);
    }
    return {};
}

// Gives each test its own host and editor set. A test that leaves a changed window open has to
// script the answer to its closing question, because TearDown closes whatever is still open.
class EditorTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works on a database
    // that wasn't created.
    void SetUp() override { ASSERT_TRUE(host.created); }
    void TearDown() override
    {
        // Windows go first and their pending deletions are flushed after, while the host they work
        // with is still alive.
        editors.closeAll();
        flushDeletes();
    }

    // Declared before editors, which is built from it. Members are destroyed in reverse order, so
    // the host outlives the editor set.
    FakeHost host;
    AccountEditors editors{host};
};

// What each tab of every kind shows stands apart: a row given to two controls draws one
// over the other.
TEST_F(EditorTest, NoTwoControlsOfATabOverlap)
{
    for (const KindLayout &layout : kindLayouts()) {
        SCOPED_TRACE(layout.windowName);
        AccountEditor *editor = editors.showNew(static_cast<int>(layout.kind));
        ASSERT_NE(editor, nullptr);
        for (int tab = 0; tab < editor->tabs()->count(); ++tab) {
            SCOPED_TRACE(editor->tabs()->tabText(tab).toStdString());
            // A tab page gets its real geometry once it is current and the pending layout events
            // have run, so both steps come before the measuring.
            editor->tabs()->setCurrentIndex(tab);
            QWidget *page = editor->tabs()->widget(tab);
            QCoreApplication::processEvents();
            std::vector<QWidget *> shown;
            // Direct children only: a nested widget lies inside its container and would count as
            // an overlap. Hidden and empty ones draw nothing and are left out.
            for (QWidget *child : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                if (child->isVisibleTo(page) && !child->geometry().isEmpty())
                    shown.push_back(child);
            // Starting j at i + 1 compares each pair once and no widget with itself. Neighbours
            // that merely touch pass: columns 0 to 9 and 10 to 19 share no pixel.
            for (size_t i = 0; i < shown.size(); ++i)
                for (size_t j = i + 1; j < shown.size(); ++j)
                    EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                        << shown[i]->objectName().toStdString() << " and " << shown[j]->objectName().toStdString();
        }
        editor->close();
    }
}

// Every box of every kind keeps its own text through Save, a file save and reload, and
// Populate; the two key boxes reach the crossed fields.
TEST_F(EditorTest, EveryBoxOfEveryKindSurvivesSaveAndReload)
{
    // The program fills these two itself. Nothing is typed into them, and they are checked on
    // their own after the reload.
    const std::set<int> programBoxes{12, 13};
    for (const KindLayout &layout : kindLayouts()) {
        const int kind = static_cast<int>(layout.kind);
        SCOPED_TRACE(layout.windowName);
        AccountEditor *editor = editors.showNew(kind);
        ASSERT_NE(editor, nullptr);

        std::map<int, QString> typed;
        // Walks the whole index range and lets textBox answer null where this kind has no box, so
        // a box added later is covered as long as its index is at most 99.
        for (int index = 0; index <= 99; ++index) {
            QWidget *box = editor->textBox(index);
            if (!box || programBoxes.count(index))
                continue;
            // Quotes and line breaks in every box, one-line boxes included.
            const QString text = QStringLiteral("k%1 box %2 \"quoted\" it's\r\nsecond line").arg(kind).arg(index);
            editor->setBoxText(index, text);
            typed[index] = text;
        }
        // The picker and the check box are no text boxes, so they are set separately. False is the
        // telling value for the box, since a new editor starts with it checked.
        editor->expirationPicker()->setDateTime(QDateTime(QDate(2031, 5, 17), QTime(0, 0)));
        editor->myAccountBox()->setChecked(false);
        ASSERT_TRUE(editor->save());
        // A successful save closes the window. After the flush the kind counts as not open, which
        // lets showAccount below build a fresh one.
        flushDeletes();
        EXPECT_EQ(editors.opened(kind), nullptr);

        // Saving, closing and loading again means the accounts below come from the file and not
        // from memory.
        ASSERT_TRUE(host.kh.save_KHFile());
        host.kh.close_KHFile();
        ASSERT_TRUE(host.kh.load_KHFile(host.path, "master password"));
        const std::vector<Account> accounts = allAccounts(host);
        ASSERT_EQ(accounts.size(), 1u);
        const Account &stored = accounts.front();
        EXPECT_EQ(static_cast<int>(stored.Type), kind);
        // Each typed text carries its kind and box number, for example "k5 box 6", so two swapped
        // fields can't match by accident.
        EXPECT_EQ(QString::fromStdString(stored.Common.Credentials.PublicKey), typed[5]);
        EXPECT_EQ(QString::fromStdString(stored.Common.Credentials.PrivateKey), typed[6]);
        for (const SpecificBox &box : layout.boxes) {
            Account copy = stored;
            EXPECT_EQ(QString::fromStdString(box.field(copy)), typed[box.textIndex]) << box.caption;
        }

        AccountEditor *again = editors.showAccount(kind, stored.Common.ID, false);
        ASSERT_NE(again, nullptr);
        // Compares every typed box, the frame's as well as the kind's, with what Populate put
        // back, line breaks included.
        for (const auto &[index, text] : typed)
            EXPECT_EQ(again->boxText(index), text) << "Texts(" << index << ")";
        EXPECT_EQ(again->boxText(13), QString::number(stored.Common.ID));
        EXPECT_FALSE(again->boxText(12).isEmpty());
        EXPECT_FALSE(again->myAccountBox()->isChecked());
        EXPECT_EQ(again->expirationPicker()->date(), QDate(2031, 5, 17));
        // Loading an account is no change, so the close that follows asks nothing.
        EXPECT_FALSE(again->IsChanged());
        again->close();
        flushDeletes();
        // Empties the database again, because the next kind expects to find exactly one account.
        host.kh.delete_Account(stored.Common.ID, stored.Type, true);
    }
}

// Checks the layout table against itself and against the labels the editor builds from it.
TEST_F(EditorTest, LayoutsGiveEveryKindFieldExactlyOneBoxAndUniqueIndices)
{
    // Indexed by kind number, so entry 11 says a credit card has 10 boxes. A new kind needs its
    // count at the matching position, and a new field raises the count of its kind.
    const int fieldsPerKind[] = {2, 12, 2, 4, 6, 1, 2, 3, 1, 1, 5, 10, 2};
    for (const KindLayout &layout : kindLayouts()) {
        SCOPED_TRACE(layout.windowName);
        EXPECT_EQ(layout.boxes.size(), static_cast<std::size_t>(fieldsPerKind[static_cast<int>(layout.kind)]));
        Account probe{};
        // Collects the addresses of the strings inside one probe account. Two boxes bound to the
        // same field give the same address, and the set ends up smaller than the box list.
        std::set<const std::string *> fields;
        std::set<int> boxes;
        for (const SpecificBox &box : layout.boxes) {
            fields.insert(&box.field(probe));
            boxes.insert(box.textIndex);
        }
        EXPECT_EQ(fields.size(), layout.boxes.size());
        EXPECT_EQ(boxes.size(), layout.boxes.size());

        // Built directly from the layout rather than through editors, and never shown: the labels
        // exist from construction on.
        AccountEditor editor(layout, host, nullptr);
        std::set<int> labelIndices;
        for (QObject *child : editor.findChildren<QObject *>(QStringLiteral("Labels")))
            EXPECT_TRUE(labelIndices.insert(child->property("index").toInt()).second)
                << "Labels(" << child->property("index").toInt() << ") twice";
        // The frame has 16 labels of its own and each box adds one, so a credit card editor has
        // 26.
        EXPECT_EQ(labelIndices.size(), 16 + layout.boxes.size());
    }
}

// One save attempt: what goes into the name box (0) and the kind's first box (14), whether an
// account results, the name it gets and the pop-up that reports it.
struct NameCase {
    int kind;
    QString accountName;
    QString firstSpecific;
    bool stored;
    std::string storedName;
    QString popUp;
};

TEST_F(EditorTest, NameCheckAndTheFileAndSerialStandIn)
{
    const NameCase cases[] = {
        {WebSite, "", "site", false, "", "T77"},
        {WebSite, "   ", "site", false, "", "T77"},
        {WebSite, "  Bob  ", "", true, "Bob", "T78"},
        {File, "", "report.txt", true, "report.txt", "T60"},
        {File, "", "", false, "", "T59"},
        {File, "", "   ", false, "", "T842"},
        {Serial, "", "  Office  ", true, "Office", "T64"},
        {Serial, "owner", "  Office  ", true, "owner", "T64"},
        {Bank, "", "My bank", false, "", "T75"},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.kind);
        SCOPED_TRACE(c.accountName.toStdString() + "/" + c.firstSpecific.toStdString());
        // Pop-ups pile up in the host, so each case starts from none and the last one belongs to
        // this save.
        host.popUps.clear();
        AccountEditor *editor = editors.showNew(c.kind);
        editor->setBoxText(0, c.accountName);
        editor->setBoxText(14, c.firstSpecific);
        EXPECT_EQ(editor->save(), c.stored);
        ASSERT_FALSE(host.popUps.empty());
        EXPECT_EQ(host.popUps.back().message, c.popUp);
        // Kind 0 reports a successful save, kind 2 a refusal.
        EXPECT_EQ(host.popUps.back().kind, c.stored ? 0 : 2);
        const std::vector<Account> accounts = allAccounts(host);
        if (c.stored) {
            ASSERT_EQ(accounts.size(), 1u);
            EXPECT_EQ(accounts[0].Common.Credentials.AccountName, c.storedName);
            // Only the account name is trimmed: "  Office  " gives the name "Office", while the
            // specific field keeps its blanks.
            EXPECT_EQ(fieldOfBox(accounts[0], c.kind, 14), c.firstSpecific.toStdString()) << "stored as typed";
            host.kh.delete_Account(accounts[0].Common.ID, accounts[0].Type, true);
        } else {
            EXPECT_TRUE(accounts.empty());
            ASSERT_NE(editors.opened(c.kind), nullptr) << "the window stays open";
            // The texts were set by the program, so the window counts as unchanged and closes
            // without a question.
            editors.opened(c.kind)->close();
        }
        flushDeletes();
    }
}

// One key press and whether it marks the window changed.
struct KeyCase {
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool counts;
};

// What decides is the key, not whether the text differs afterwards: Ctrl+C counts although copying
// alters nothing, and Delete doesn't count.
TEST_F(EditorTest, OnlyKeysThatMakeACharacterMarkTheWindowChanged)
{
    const KeyCase cases[] = {
        {"letter", Qt::Key_A, Qt::NoModifier, true},
        {"digit", Qt::Key_5, Qt::NoModifier, true},
        {"punctuation", Qt::Key_Comma, Qt::NoModifier, true},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, true},
        {"Enter", Qt::Key_Return, Qt::NoModifier, true},
        {"Ctrl+V", Qt::Key_V, Qt::ControlModifier, true},
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, true},
        {"Left", Qt::Key_Left, Qt::NoModifier, false},
        {"Home", Qt::Key_Home, Qt::NoModifier, false},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, false},
        {"F5", Qt::Key_F5, Qt::NoModifier, false},
        {"Shift", Qt::Key_Shift, Qt::ShiftModifier, false},
    };
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.name);
        AccountEditor *editor = editors.showNew(CreditCard);
        QTest::keyClick(editor->textBox(22), c.key, c.modifiers);
        EXPECT_EQ(editor->IsChanged(), c.counts);
        EXPECT_EQ(editor->windowTitle(), c.counts ? "Credit card details*" : "Credit card details");
        // A marked window asks when it closes, and an answer scripted for an unmarked one would
        // never be used, so the script follows the expectation.
        if (c.counts)
            host.scripted.expectQuestion(QString(), false);
        editor->close();
        flushDeletes();
    }
}

// Setting boxes or populating leaves the mark off. Typing sets it, and typing in a second box adds
// no second asterisk.
TEST_F(EditorTest, WhatTheProgramFillsInIsNoChange)
{
    const int id = addAccount(host, WebSite, "alice", "pw");
    AccountEditor *editor = editors.showAccount(WebSite, id, false);
    editor->setBoxText(99, "set by the program");
    editor->setBoxText(11, "notes\r\nby the program");
    editor->Populate(id, true);
    EXPECT_FALSE(editor->IsChanged());
    EXPECT_EQ(editor->windowTitle(), "Web site details");

    QTest::keyClicks(editor->textBox(11), "ab");
    QTest::keyClick(editor->textBox(15), Qt::Key_X);
    EXPECT_TRUE(editor->IsChanged());
    EXPECT_EQ(editor->windowTitle(), "Web site details*") << "marked once";
    // The window is still open and changed, so TearDown's closeAll will ask this.
    host.scripted.expectQuestion("T924", false);
}

// The bank editor departs from the rule above for Ctrl+C alone: Ctrl+V in the same box still marks
// it.
TEST_F(EditorTest, BankEditorIgnoresCtrlCWhereOthersCountIt)
{
    const int bank = addAccount(host, Bank, "acct", "pw");
    AccountEditor *bankEditor = editors.showAccount(Bank, bank, false);
    QTest::keyClick(bankEditor->textBox(18), Qt::Key_C, Qt::ControlModifier);
    EXPECT_FALSE(bankEditor->IsChanged());
    EXPECT_EQ(bankEditor->windowTitle(), "Banks details");
    QTest::keyClick(bankEditor->textBox(18), Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(bankEditor->IsChanged());
    host.scripted.expectQuestion("T924", false);
}

// Cancel on a changed window asks, and Yes runs the same save as the OK path, with its message,
// list and bar updates.
TEST_F(EditorTest, CancelAfterTypingAsksAndYesStores)
{
    AccountEditor *editor = editors.showNew(WebSite);
    QTest::keyClicks(editor->textBox(0), "carol");
    // Scripted before the click, because the question comes up while the click is being handled.
    host.scripted.expectQuestion("T924", true);
    editor->cancelButton()->click();
    flushDeletes();
    EXPECT_EQ(editors.opened(WebSite), nullptr);
    ASSERT_EQ(allAccounts(host).size(), 1u);
    EXPECT_EQ(allAccounts(host)[0].Common.Credentials.AccountName, "carol");
    ASSERT_FALSE(host.scripted.shownBoxes().empty());
    EXPECT_EQ(host.scripted.shownBoxes().back().title, "T925");
    EXPECT_EQ(host.undoNewCalls, 2) << "once for the cancel, once for the save";
    EXPECT_TRUE(host.modified);
    EXPECT_EQ(host.listedKinds, std::vector<int>{99});
    EXPECT_EQ(host.barUpdates, 1);
}

// The counterpart with No: the window goes, nothing is stored, the file stays unmodified and the
// undo call happens once, for the cancel alone.
TEST_F(EditorTest, CancelAfterTypingAnsweredNoDiscards)
{
    AccountEditor *editor = editors.showNew(WebSite);
    QTest::keyClicks(editor->textBox(0), "carol");
    host.scripted.expectQuestion("T924", false);
    editor->cancelButton()->click();
    flushDeletes();
    EXPECT_EQ(editors.opened(WebSite), nullptr);
    EXPECT_TRUE(allAccounts(host).empty());
    EXPECT_EQ(host.undoNewCalls, 1);
    EXPECT_FALSE(host.modified);
}

// Closing by the window's own close box asks just as Cancel does.
TEST_F(EditorTest, CloseBoxAsksAndNoDiscards)
{
    AccountEditor *editor = editors.showNew(Serial);
    QTest::keyClicks(editor->textBox(14), "Suite");
    host.scripted.expectQuestion("T924", false);
    editor->close();
    flushDeletes();
    EXPECT_TRUE(allAccounts(host).empty());

    // Without typing nothing is asked (the scripted platform fails on any box).
    AccountEditor *fresh = editors.showNew(Serial);
    // The discarded text doesn't come back: a new window of the same kind starts with empty boxes
    // and the check box set.
    EXPECT_EQ(fresh->boxText(14), "");
    EXPECT_TRUE(fresh->myAccountBox()->isChecked());
    // Unticking the check box doesn't count as a change, so even this close asks nothing.
    fresh->myAccountBox()->setChecked(false);
    fresh->close();
}

// A save called directly and refused leaves the window open. Here the window is already closing,
// so it goes after the warning and the typed text goes with it.
TEST_F(EditorTest, YesWithABlankNameWarnsAndTheWindowStillCloses)
{
    AccountEditor *editor = editors.showNew(WebSite);
    QTest::keyClicks(editor->textBox(99), "only a description");
    host.scripted.expectQuestion("T924", true);
    editor->close();
    flushDeletes();
    EXPECT_EQ(editors.opened(WebSite), nullptr);
    EXPECT_EQ(host.popUpTexts(), QStringList{"T77"});
    EXPECT_TRUE(allAccounts(host).empty());
}

// Passing true as the last argument of showAccount opens a copy: the boxes are filled but the ID
// box stays empty, and saving adds an account instead of replacing one.
TEST_F(EditorTest, DuplicateIsSavedAsANewAccountAndLeavesTheOriginal)
{
    const int id = addAccount(host, Forum, "dave", "secret");
    AccountEditor *editor = editors.showAccount(Forum, id, true);
    EXPECT_EQ(editor->boxText(13), "");
    EXPECT_EQ(editor->boxText(0), "dave");
    editor->setBoxText(99, "the copy");
    ASSERT_TRUE(editor->save());
    const std::vector<Account> accounts = allAccounts(host);
    ASSERT_EQ(accounts.size(), 2u);
    EXPECT_EQ(host.kh.get_Account_ByID(id, Accounts::Forum).Common.Description, "stored dave");
    EXPECT_NE(accounts[1].Common.ID, id);
    EXPECT_EQ(accounts[1].Common.Description, "the copy");
}

TEST_F(EditorTest, EditingReplacesTheAccountInPlaceAndKeepsUntrimmedSecrets)
{
    // The second account makes the order visible: the edited one has to stay first, under its old
    // ID.
    const int first = addAccount(host, WebSite, "erin", "old");
    addAccount(host, WebSite, "frank", "x");
    AccountEditor *editor = editors.showAccount(WebSite, first, false);
    editor->setBoxText(99, "  described  ");
    editor->setBoxText(1, "  new secret  ");
    ASSERT_TRUE(editor->save());
    const std::vector<Account> accounts = allAccounts(host);
    ASSERT_EQ(accounts.size(), 2u);
    EXPECT_EQ(accounts[0].Common.ID, first);
    // The description loses its outer blanks, while the secret code keeps them because they may be
    // part of it.
    EXPECT_EQ(accounts[0].Common.Description, "described");
    EXPECT_EQ(accounts[0].Common.Credentials.SecretCode, "  new secret  ");
}

TEST_F(EditorTest, AnEmptyExpirationIsStoredAsTheFirstOfJanuary1900AndShowsEmpty)
{
    AccountEditor *editor = editors.showNew(Pin);
    editor->setBoxText(0, "card");
    ASSERT_TRUE(editor->save());
    flushDeletes();
    const Account stored = allAccounts(host).at(0);
    // The date is stored as a day count from 30 December 1899, so 2.0 is 1 January 1900. The
    // picker reads that value back as empty.
    EXPECT_EQ(stored.Common.Credentials.SecretCodeExpiration, 2.0);
    EXPECT_TRUE(stored.Common.ThisIsMyAccount);
    AccountEditor *again = editors.showAccount(Pin, stored.Common.ID, false);
    EXPECT_TRUE(again->expirationPicker()->isEmpty());
}

// Two windows are open but one answer is scripted, since the untouched bank window closes without
// asking. closeAll has to come before the file is written, or the name typed last would miss it.
TEST_F(EditorTest, ClosingAllEditorsAsksBeforeTheFileGoesAndYesReachesTheFile)
{
    AccountEditor *web = editors.showNew(WebSite);
    QTest::keyClicks(web->textBox(0), "gina");
    editors.showNew(Bank);
    host.scripted.expectQuestion("T924", true);
    editors.closeAll();
    flushDeletes();
    EXPECT_EQ(editors.opened(WebSite), nullptr);
    EXPECT_EQ(editors.opened(Bank), nullptr);
    ASSERT_EQ(allAccounts(host).size(), 1u);
    ASSERT_TRUE(host.kh.save_KHFile());
    EXPECT_EQ(allAccounts(host).at(0).Common.Credentials.AccountName, "gina");
}

TEST_F(EditorTest, LeavingAReusedSecretCodeWarnsButNotAgainstItself)
{
    const int id = addAccount(host, WebSite, "henry", "shared");
    AccountEditor *editor = editors.showAccount(WebSite, id, false);
    // A focus-out event sent by hand triggers the reuse check without moving focus. sendEvent
    // leaves ownership with the caller, so one event on the stack serves twice.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(editor->textBox(1), &leave);
    EXPECT_TRUE(host.popUps.empty());

    // An account of another kind with the same code: the check looks across kinds and leaves out
    // the account being edited.
    addAccount(host, Misc, "ivy", "shared");
    QApplication::sendEvent(editor->textBox(1), &leave);
    ASSERT_EQ(host.popUps.size(), 1u);
    EXPECT_EQ(host.popUps[0].message, "T650");
    EXPECT_EQ(host.popUps[0].kind, 2);
    EXPECT_EQ(host.lastSecs, 10);
    // The warning is advice and leaves the entered code alone.
    EXPECT_EQ(editor->boxText(1), "shared");
}

// The mask setting lives in the host, so a toggle in one window decides how editors opened later
// show the secret code. An empty mask means plain text.
TEST_F(EditorTest, DoubleClickOnTheSecretCodeTogglesTheMaskForLaterEditors)
{
    AccountEditor *editor = editors.showNew(WebSite);
    auto *secret = qobject_cast<QLineEdit *>(editor->textBox(1));
    ASSERT_NE(secret, nullptr);
    EXPECT_EQ(secret->echoMode(), QLineEdit::Password);
    QTest::mouseDClick(secret, Qt::LeftButton);
    EXPECT_EQ(secret->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(host.mask, "");

    auto *other = qobject_cast<QLineEdit *>(editors.showNew(Messenger)->textBox(1));
    EXPECT_EQ(other->echoMode(), QLineEdit::Normal);
    QTest::mouseDClick(other, Qt::LeftButton);
    EXPECT_EQ(other->echoMode(), QLineEdit::Password);
    EXPECT_EQ(host.mask, "#");
    // Line edits ask their style for the mask character, so the "#" has to arrive there as well as
    // in host.mask.
    EXPECT_EQ(other->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, other), int(u'#'));
}

TEST_F(EditorTest, GenerateListFillsTheSecretCodeAndMarksTheWindow)
{
    AccountEditor *editor = editors.showNew(Service);
    const QList<QAction *> entries = editor->generateButton()->menu()->actions();
    ASSERT_EQ(entries.size(), 6);
    const QStringList keys{"ID:10", "ID:15", "ID:20", "ID:30", "ID:50", "ID:100"};
    // Entry i carries text number 651 + i, so the six run from T651 to T656, and each key ends in
    // the length it generates.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(entries[i]->objectName(), keys[i]);
        EXPECT_EQ(entries[i]->text(), QStringLiteral("T%1").arg(651 + i));
    }
    entries[5]->trigger();
    EXPECT_EQ(editor->boxText(1).size(), 100);
    EXPECT_EQ(editor->meter()->value(), 100);
    EXPECT_EQ(editor->textBox(1)->toolTip(), "T868");
    EXPECT_TRUE(editor->IsChanged());

    // A plain click makes 10 characters even though 100 were picked just before: the button
    // doesn't remember the last list entry.
    editor->generateButton()->click();
    EXPECT_EQ(editor->boxText(1).size(), 10);
    EXPECT_EQ(editor->meter()->value(), 62);
    host.scripted.expectQuestion("T924", false);
}

// Tab goes through the boxes in the frame's order (description, name, secret code, notes,
// then the advanced tab's boxes) and then through the kind's boxes in its table's order,
// whatever the grid rows and columns they stand in.
TEST_F(EditorTest, TabOrderFollowsTheFrameThenTheKindTable)
{
    // Text indices in tab order, which is not numeric order: the description, 99, comes first.
    const std::vector<int> frameOrder{99, 0, 1, 11, 2, 3, 4, 7, 8, 9, 10, 5, 6, 12, 13};
    for (const KindLayout &layout : kindLayouts()) {
        SCOPED_TRACE(layout.windowName);
        AccountEditor *editor = editors.showNew(static_cast<int>(layout.kind));
        ASSERT_NE(editor, nullptr);
        std::vector<int> expected = frameOrder;
        for (const SpecificBox &box : layout.boxes)
            expected.push_back(box.textIndex);

        std::vector<int> chain;
        QWidget *first = editor->textBox(99);
        QWidget *widget = first;
        // The focus chain is a ring, so the walk ends on returning to its start. The size limit
        // stops it one entry past the expected length, enough for a chain with extra boxes to fail
        // the comparison.
        do {
            // Buttons, labels and other widgets sit in the same chain and are passed over.
            if (widget->objectName() == QLatin1String("Texts") && widget->focusPolicy() & Qt::TabFocus)
                chain.push_back(widget->property("index").toInt());
            widget = widget->nextInFocusChain();
        } while (widget != first && chain.size() <= expected.size());
        EXPECT_EQ(chain, expected);
    }
}

TEST_F(EditorTest, TheCommonTabIsTabbedThroughInTheOrderItIsRead)
{
    AccountEditor *editor = editors.showNew(WebSite);
    ASSERT_NE(editor, nullptr);
    QStringList chain;
    QWidget *widget = editor->textBox(1);
    while (chain.size() < 6) {
        // Mirrors what Tab would stop at. A widget with a focus proxy hands focus on, so counting
        // it as well would list one stop twice.
        const bool reachable = (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && !widget->focusProxy();
        if (reachable)
            chain << (widget->objectName() == QLatin1String("Texts")
                          ? QStringLiteral("Texts(%1)").arg(widget->property("index").toInt())
                          : widget->objectName());
        widget = widget->nextInFocusChain();
    }
    EXPECT_EQ(chain, QStringList({"Texts(1)", "Command_GeneneratePassword", "DTPicker_ExpirationPwd", "Texts(11)",
                                  "Command_ok", "Command_cancel"}));
}

TEST_F(EditorTest, TabbingIntoTheNotesPutsTheCaretAtTheEndInsteadOfSelectingThem)
{
    AccountEditor *editor = editors.showNew(WebSite);
    ASSERT_NE(editor, nullptr);
    // Keyboard focus needs an active window. Without the wait the focus checks below could fail
    // for reasons outside the editor.
    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    auto *notes = qobject_cast<QPlainTextEdit *>(editor->textBox(11));
    ASSERT_NE(notes, nullptr);
    // Setting the text leaves the caret at its start, so finding it at the end later proves that
    // tabbing in moved it.
    notes->setPlainText(QStringLiteral("first line\nsaved A text"));
    auto *expiration = editor->findChild<QWidget *>(QStringLiteral("DTPicker_ExpirationPwd"));
    ASSERT_NE(expiration, nullptr);
    expiration->setFocus(Qt::TabFocusReason);
    // A real Tab key from the control before the notes, so the focus change takes the path a
    // user's does.
    QTest::keyClick(expiration, Qt::Key_Tab);
    ASSERT_TRUE(notes->hasFocus());
    // Whatever focus events are still queued, the caret stays at the end.
    QTest::qWait(50);
    EXPECT_FALSE(notes->textCursor().hasSelection());
    // With a selection this letter would replace the text; at the end it is appended.
    QTest::keyClicks(notes, QStringLiteral("X"));
    EXPECT_EQ(notes->toPlainText(), QStringLiteral("first line\nsaved A textX")) << "nothing replaced";
    host.scripted.expectQuestion(QString(), false);
}

} // namespace
} // namespace Keyhold
