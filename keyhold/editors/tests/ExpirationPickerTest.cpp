/*
 * Sends real key presses and mouse clicks to an ExpirationPicker in a shown window and checks its
 * date, its emptiness, where the focus goes and what its calendar shows. Today is pinned, so a
 * date completed from it comes out the same on every run. One spy gathers the edited signals from
 * the moment the fixture is built, so a test that counts them must clear it first or make no
 * earlier edits.
 */
#include "editors/ExpirationPicker.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace Keyhold {
namespace {

const QDate today(2027, 3, 10);

// The picker between two boxes, in an active window, with a fixed today.
class ExpirationPickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto *layout = new QHBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(picker);
        layout->addWidget(after);
        picker->setToday([] { return today; });
        window.show();
        window.activateWindow();
        // Widgets get the keyboard focus only in an active window; if the wait fails, the test
        // body does not run.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    bool pickerHasFocus() const
    {
        QWidget *focus = QApplication::focusWidget();
        return focus == picker || picker->isAncestorOf(focus);
    }

    // The order of these fields counts: the window must exist before its children, Qt's default
    // Tab order follows the creation of before, picker and after, and the spy needs a finished
    // picker. The window deletes the three as their parent.
    QWidget window;
    QLineEdit *before = new QLineEdit(&window);
    ExpirationPicker *picker = new ExpirationPicker(&window);
    QLineEdit *after = new QLineEdit(&window);
    QSignalSpy edited{picker, &ExpirationPicker::edited};
};

TEST_F(ExpirationPickerTest, DigitsTypedIntoTheEmptyPickerMakeADateFromToday)
{
    // Parts not typed come from today: 2031 alone keeps 10 March, and 203105 keeps only the 10th.
    const struct {
        const char *typed;
        QDate date;
    } cases[] = {
        {"2031", QDate(2031, 3, 10)},
        {"203105", QDate(2031, 5, 10)},
        {"20310517", QDate(2031, 5, 17)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        picker->setEmpty();
        edited.clear();
        picker->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(picker, c.typed);
        EXPECT_FALSE(picker->isEmpty());
        EXPECT_EQ(picker->date(), c.date);
        EXPECT_FALSE(edited.isEmpty());
    }
}

TEST_F(ExpirationPickerTest, WhatTheProgramSetsIsNoEditButEmptyingIs)
{
    picker->setValue(QDateTime(QDate(2030, 1, 2), QTime(0, 0)));
    picker->setEmpty();
    EXPECT_TRUE(edited.isEmpty());
    picker->setValue(QDateTime(QDate(2030, 1, 2), QTime(0, 0)));
    QTest::keyClick(picker, Qt::Key_Delete);
    EXPECT_TRUE(picker->isEmpty());
    // One signal in total: the three changes made by the program, the last setValue included, add
    // none.
    EXPECT_EQ(edited.size(), 1);
}

// Tab enters the picker and leaves it again in both directions: at once while it is
// empty, after its three sections (year, month, day) when it holds a date.
TEST_F(ExpirationPickerTest, TabMovesThroughThePickerBothWays)
{
    // Every case enters by Tab from before, so a dated picker starts on its year. Tab then takes
    // three presses to pass year, month and day, while Backtab leaves at once from the first
    // section.
    const struct {
        bool dated;
        Qt::Key key;
        int pressesToLeave;
        QLineEdit *lands;
    } cases[] = {
        {false, Qt::Key_Tab, 1, after},
        {false, Qt::Key_Backtab, 1, before},
        {true, Qt::Key_Tab, 3, after},
        {true, Qt::Key_Backtab, 1, before},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.dated ? "dated, " : "empty, ") + (c.key == Qt::Key_Tab ? "Tab" : "Backtab"));
        if (c.dated)
            picker->setValue(QDateTime(QDate(2030, 1, 2), QTime(0, 0)));
        else
            picker->setEmpty();
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_TRUE(pickerHasFocus());
        int presses = 0;
        // The limit of 6 ends the loop if the focus never leaves, so such a case fails on the
        // checks below instead of hanging.
        while (presses < 6 && pickerHasFocus()) {
            QTest::keyClick(QApplication::focusWidget(), c.key);
            ++presses;
        }
        EXPECT_EQ(presses, c.pressesToLeave);
        EXPECT_EQ(QApplication::focusWidget(), c.lands);
        EXPECT_EQ(picker->isEmpty(), !c.dated) << "passing through changes nothing";
    }
}

// The calendar of the empty picker shows today's month; nothing is chosen until the user
// picks a day, by click or by keys.
TEST_F(ExpirationPickerTest, TheCalendarOpensAtTodaysMonth)
{
    QCalendarWidget *calendar = picker->calendarWidget();
    auto *days = calendar->findChild<QTableView *>();
    ASSERT_NE(days, nullptr);

    QTest::mouseClick(picker, Qt::LeftButton, {}, picker->calendarButton().center());
    ASSERT_TRUE(calendar->isVisible());
    EXPECT_EQ(calendar->yearShown(), 2027);
    EXPECT_EQ(calendar->monthShown(), 3);
    EXPECT_TRUE(picker->isEmpty());
    QTest::keyClick(days, Qt::Key_Escape);
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_TRUE(picker->isEmpty());
    EXPECT_TRUE(edited.isEmpty());

    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_F4);
    ASSERT_TRUE(calendar->isVisible());
    EXPECT_EQ(calendar->monthShown(), 3);
    // The keys start from today: Right moves from 10 to 11 March, and Return picks that day and
    // closes the calendar.
    QTest::keyClick(days, Qt::Key_Right);
    QTest::keyClick(days, Qt::Key_Return);
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(picker->date(), QDate(2027, 3, 11));
    EXPECT_FALSE(edited.isEmpty());
}

} // namespace
} // namespace Keyhold
