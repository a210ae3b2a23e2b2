/*
 * Checks the pop-up notices that a SharedForm shows, stacks and removes. ShowPopUpMessage adds a
 * notice at the end of form.notices(), and its single-shot timer later closes and deletes it. The
 * tests reach the newest notice with last(), fire its timer by hand or let the event loop run, and
 * watch through QPointer whether it is gone. The form itself stays hidden and owns its notices.
 */
#include <kh_common/QtPrinters.h>
#include <kh_common/SharedForm.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Keyhold;

namespace {

// Runs out a notice's display time without waiting for it.
void expire(PopUpNotice *notice)
{
    // Emits the timer's own signal, so whatever is connected to it runs at once. The deletion that
    // follows may be deferred, and outside an event loop nothing would carry it out, hence the
    // explicit sending of DeferredDelete. The passed pointer is not to be used afterwards.
    QMetaObject::invokeMethod(notice->lifeTimer(), "timeout");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(SharedForm, NoticeShowsAtOnceForItsDisplayTime)
{
    SharedForm form;
    // Seconds become milliseconds, held between 0 and INT_MAX: -4 gives 0, and 3000000 would give
    // 3000000000, more than the 2147483647 an int holds.
    const struct {
        int secs;
        int ms;
    } cases[] = {{10, 10000}, {50, 50000}, {1, 1000}, {0, 0}, {-4, 0}, {3000000, INT_MAX}};
    for (const auto &c : cases) {
        form.ShowPopUpMessage("Account saved", c.secs, PopUpInformation);
        PopUpNotice *notice = form.notices().last();
        EXPECT_TRUE(notice->isVisible()) << c.secs;
        EXPECT_EQ(notice->displayTime(), c.ms) << c.secs;
        EXPECT_TRUE(notice->lifeTimer()->isActive()) << c.secs;
        EXPECT_TRUE(notice->lifeTimer()->isSingleShot());
        EXPECT_FALSE(form.isVisible());
    }
}

TEST(SharedForm, NoticeClosesItselfWhenItsTimeRunsOut)
{
    SharedForm form;
    form.ShowPopUpMessage("File closed", 10, PopUpInformation);
    // QPointer turns null when its object is deleted. value(0) gives nullptr for an empty list,
    // where indexing would be invalid, so a missing notice ends in the assertion below.
    QPointer<PopUpNotice> notice = form.notices().value(0);
    ASSERT_TRUE(notice);
    expire(notice);
    EXPECT_TRUE(notice.isNull());
    EXPECT_TRUE(form.notices().isEmpty());
}

TEST(SharedForm, ZeroSecondsCloseAtTheNextTurnOfTheEventLoop)
{
    SharedForm form;
    form.ShowPopUpMessage("gone", 0, PopUpWarning);
    QPointer<PopUpNotice> notice = form.notices().value(0);
    ASSERT_TRUE(notice);
    // Here the real timer has to fire, so the event loop runs for 20 ms; deletions still waiting
    // are then carried out by hand.
    QTest::qWait(20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(notice.isNull());
}

TEST(SharedForm, TextIsShownUnchanged)
{
    SharedForm form;
    for (const QString &text : {QString(), QString("<b>not bold</b> & <a href='x'>x</a>"),
                                QString("two\nlines  with   spaces"), QString::fromUtf8("Привет, 世界")}) {
        form.ShowPopUpMessage(text, 10, PopUpWarning);
        EXPECT_EQ(form.notices().last()->text(), text);
        EXPECT_EQ(form.notices().last()->shownText(), text);
        EXPECT_TRUE(form.notices().last()->isVisible());
    }
}

TEST(SharedForm, CarriageReturnsBreakTheLine)
{
    SharedForm form;
    // CR LF counts as one break, a lone CR as another. Replacing both characters separately would
    // leave blank lines. Only the shown text changes; text() keeps the original.
    form.ShowPopUpMessage("Welcome\r\nType the password\rtwice\r\n", 50, PopUpInformation);
    EXPECT_EQ(form.notices().last()->shownText(), "Welcome\nType the password\ntwice\n");
    EXPECT_EQ(form.notices().last()->text(), "Welcome\r\nType the password\rtwice\r\n");
}

TEST(SharedForm, NoticesStackAndReflowWhenOneCloses)
{
    SharedForm form;
    form.ShowPopUpMessage("first", 10, PopUpInformation);
    form.ShowPopUpMessage("second", 10, PopUpWarning);
    form.ShowPopUpMessage("third", 10, PopUpInformation);
    // A copy of the list, so that the indexes below still mean the same notices after one has left
    // the form's own list.
    const QList<PopUpNotice *> shown = form.notices();
    ASSERT_EQ(shown.size(), 3);
    for (PopUpNotice *n : shown)
        EXPECT_TRUE(n->isVisible());
    EXPECT_FALSE(shown[0]->frameGeometry().intersects(shown[1]->frameGeometry()));
    EXPECT_FALSE(shown[1]->frameGeometry().intersects(shown[2]->frameGeometry()));
    // y grows downwards, so the first notice, with the largest y, stands lowest.
    EXPECT_GT(shown[0]->y(), shown[1]->y()) << "the newest stands on top";
    EXPECT_EQ(shown[1]->kind(), PopUpWarning);

    // Saved before the notice expires, because expire deletes it and shown[0] then dangles.
    const QPoint bottom = shown[0]->pos();
    expire(shown[0]);
    QCoreApplication::processEvents();
    ASSERT_EQ(form.notices().size(), 2);
    EXPECT_EQ(form.notices()[0]->text(), "second");
    EXPECT_EQ(form.notices()[0]->pos(), bottom);
}

TEST(SharedForm, NoticeNeverTakesTheFocus)
{
    QWidget window;
    auto *edit = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    // Without an active window the focus checks at the end would prove nothing, so the test stops
    // here if activation fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();

    SharedForm form;
    form.ShowPopUpMessage("Password copied", 10, PopUpInformation);
    PopUpNotice *notice = form.notices().value(0);
    ASSERT_NE(notice, nullptr);
    // Gives the notice the chance to take the focus, if it were going to, before the checks.
    QCoreApplication::processEvents();

    EXPECT_TRUE(notice->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(notice->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(notice->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(QApplication::activeWindow(), &window);
    EXPECT_EQ(QApplication::focusWidget(), edit);
}

TEST(SharedForm, DestroyingTheHostTakesItsNoticesAlong)
{
    QPointer<PopUpNotice> notice;
    {
        SharedForm form;
        form.ShowPopUpMessage("bye", 10, PopUpInformation);
        notice = form.notices().value(0);
        ASSERT_TRUE(notice);
    }
    // No event loop has run since the scope ended, so the notice must die with the form itself and
    // not by a deferred deletion.
    EXPECT_TRUE(notice.isNull());
}
