/*
 * Plays time and pointer positions to the idle monitor without waiting: the tests set a fake
 * clock, call tick() themselves and compare the signals, written as short text. The fixture
 * Monitor holds the fake values and the list of events, which start() and tickAfter() clear so
 * that a result covers one tick. Table tests cover the order of signals within a tick and the
 * kinds of input; the others cover the timer, restarts, the saved limit and the fixed size.
 */
#include <qx_inactivity/QX_Inactivity_.h>

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using QX_Inactivity::QX_Inactivity_;

namespace {

// Drives a monitor with a fake clock and pointer and writes its events down compactly:
// S started, P stopped, X limit reached, T<n> idle time, E pointer moved; the events of
// one tick are separated by spaces, ticks by " | ".
class Monitor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sources read the fixture's members at each call, so a test moves time or the pointer
        // just by assigning to now or pointer.
        monitor.setClock([this] { return now; });
        monitor.setPointerSource([this] { return pointer; });
        QObject::connect(&monitor, &QX_Inactivity_::MonitorStarted, [this] { events << "S"; });
        QObject::connect(&monitor, &QX_Inactivity_::MonitorStopped, [this] { events << "P"; });
        QObject::connect(&monitor, &QX_Inactivity_::MaxTimeExceeded, [this] { events << "X"; });
        QObject::connect(&monitor, &QX_Inactivity_::TimeElapsed,
                         [this](int seconds) { events << QStringLiteral("T%1").arg(seconds); });
        QObject::connect(&monitor, &QX_Inactivity_::EventRaised, [this] { events << "E"; });
    }

    // Drops the S of the start, so the first tick's events stand alone.
    void start()
    {
        monitor.StartMonitor();
        events.clear();
    }

    // Moves the clock on and ticks; returns that tick's events.
    QString tickAfter(int seconds)
    {
        now = now.addSecs(seconds);
        events.clear();
        monitor.tick();
        return events.join(' ');
    }

    QX_Inactivity_ monitor;
    QDateTime now{QDate(2026, 3, 10), QTime(14, 0)};
    QPoint pointer{0, 0};
    QStringList events;
};

// The clock moves on by seconds, which may be negative, and the pointer is in place before the
// tick looks at it.
struct Step {
    int seconds;
    QPoint pointer;
};

struct Scenario {
    const char *name;
    int maxTime;
    std::vector<Step> steps;
    const char *expected;
};

TEST_F(Monitor, TickSequences)
{
    // Within a tick the order is limit, idle time, movement. With a limit of 3 and a move on the
    // third tick, the span of 3 gives X and T3, the move gives E, and the next tick counts from
    // there as T1. With a limit of 0, reading the limit stops the timer (P), but the tick goes on:
    // 1 is not below 0, so X, T1 and E follow.
    const Scenario scenarios[] = {
        {"still pointer at the origin", 60, {{1, {0, 0}}, {1, {0, 0}}, {1, {0, 0}}}, "T1 | T2 | T3"},
        {"first tick sees a pointer away from the origin", 60, {{1, {100, 200}}, {1, {100, 200}}, {1, {100, 200}}},
         "T1 E | T1 | T2"},
        {"one pixel to the right", 60, {{1, {0, 0}}, {1, {0, 0}}, {1, {1, 0}}, {1, {1, 0}}, {1, {1, 0}}},
         "T1 | T2 | T3 E | T1 | T2"},
        {"one pixel down", 60, {{1, {0, 0}}, {1, {0, 1}}, {1, {0, 1}}}, "T1 | T2 E | T1"},
        {"one pixel to the left", 60, {{1, {0, 0}}, {1, {-1, 0}}, {1, {-1, 0}}}, "T1 | T2 E | T1"},
        {"limit reached on the tick that sees a move", 3, {{1, {0, 0}}, {1, {0, 0}}, {1, {9, 9}}, {1, {9, 9}}},
         "T1 | T2 | X T3 E | T1"},
        {"limit recurs while still", 2, {{1, {0, 0}}, {1, {0, 0}}, {1, {0, 0}}, {1, {0, 0}}, {1, {0, 0}}},
         "T1 | X T2 | T1 | X T2 | T1"},
        {"a late tick reports the whole idle time", 10, {{4, {0, 0}}, {9, {0, 0}}, {1, {0, 0}}}, "T4 | X T13 | T1"},
        {"negative limit: every tick reaches it", -5, {{1, {0, 0}}, {1, {0, 0}}, {1, {0, 0}}}, "X T1 | X T1 | X T1"},
        {"zero limit stops at the first tick, which still runs", 0, {{1, {4, 4}}}, "P X T1 E"},
        {"clock set back", 60, {{-30, {0, 0}}, {1, {0, 0}}}, "T-30 | T-29"},
    };
    for (const Scenario &s : scenarios) {
        SCOPED_TRACE(s.name);
        monitor.setMaxTime(s.maxTime);
        pointer = {0, 0};
        // The scenario before may have left the remembered pointer elsewhere, such as at (9, 9),
        // and the first tick would then report an E. The events of this extra tick are cleared by
        // start().
        monitor.tick(); // settle the remembered pointer at the origin
        start();
        QStringList ticks;
        for (const Step &step : s.steps) {
            pointer = step.pointer;
            ticks << tickAfter(step.seconds);
        }
        EXPECT_EQ(ticks.join(" | ").toStdString(), s.expected);
        monitor.StopMonitor();
    }
}

TEST_F(Monitor, StillPointerReachesSixtySecondsEveryMinute)
{
    monitor.setMaxTime(60);
    start();
    QStringList expected;
    QStringList actual;
    // Reaching the limit restarts the idle time, so a minute is T1 to T59 and then X T60, three
    // times over in 180 ticks.
    for (int minute = 0; minute < 3; ++minute) {
        for (int second = 1; second < 60; ++second)
            expected << QStringLiteral("T%1").arg(second);
        expected << "X T60";
    }
    for (int i = 0; i < 180; ++i)
        actual << tickAfter(1);
    EXPECT_EQ(actual, expected);
    EXPECT_TRUE(monitor.isMonitoring());
}

TEST_F(Monitor, IdlePeriodSpansMidnight)
{
    // The second tick falls on midnight. The count must go on to T3 and T4 on the new day, which
    // it would not if only the time of day were compared.
    now = QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58));
    monitor.setMaxTime(5);
    start();
    QStringList ticks;
    for (int i = 0; i < 6; ++i)
        ticks << tickAfter(1);
    EXPECT_EQ(ticks.join(" | ").toStdString(), "T1 | T2 | T3 | T4 | X T5 | T1");
    EXPECT_EQ(now.date(), QDate(2027, 1, 1));
}

TEST_F(Monitor, StartAndStopDriveTheTimer)
{
    // Finds the timer by its object name, so renaming it in the control breaks this test and the
    // next.
    const auto *timer = monitor.findChild<QTimer *>("Timer1");
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(monitor.isMonitoring());

    monitor.StartMonitor();
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);
    monitor.StopMonitor();
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(events.join(' ').toStdString(), "S P");
}

TEST_F(Monitor, TimerTimeoutRunsOneTick)
{
    start();
    now = now.addSecs(1);
    // Raises the signal by name, since code outside QTimer can't emit timeout directly. This
    // checks the connection to tick() without a second's wait.
    QMetaObject::invokeMethod(monitor.findChild<QTimer *>("Timer1"), "timeout");
    EXPECT_EQ(events.join(' ').toStdString(), "T1");
}

TEST_F(Monitor, RestartBeginsANewIdlePeriod)
{
    start();
    tickAfter(5);
    now = now.addSecs(5);
    events.clear();
    // The restart comes 10 seconds after the first start; without it the tick below would report
    // T11.
    monitor.StartMonitor();
    EXPECT_EQ(events.join(' ').toStdString(), "S");
    EXPECT_EQ(tickAfter(1).toStdString(), "T1");
}

// The function give sends one kind of input to the window; isActivity tells whether that must
// restart the idle time.
struct InputCase {
    const char *name;
    std::function<void(QWidget &)> give;
    bool isActivity;
};

// Input in any window of the application restarts the idle time and is reported at the
// next tick, as a pointer movement is; the pointer itself stays still throughout.
TEST_F(Monitor, KeysButtonsAndInputMethodTextInTheApplicationAreActivity)
{
    const InputCase cases[] = {
        {"key press", [](QWidget &w) { QTest::keyClick(&w, Qt::Key_A); }, true},
        {"shortcut key", [](QWidget &w) { QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier); }, true},
        {"mouse button", [](QWidget &w) { QTest::mouseClick(&w, Qt::LeftButton); }, true},
        {"double click", [](QWidget &w) { QTest::mouseDClick(&w, Qt::LeftButton); }, true},
        {"wheel",
         [](QWidget &w) {
             // Built and sent by hand, with a turn of 120 units, which is one notch of a common
             // mouse wheel. sendEvent delivers it at once, so the filter has seen it before the
             // next tick.
             QWheelEvent wheel(QPointF(5, 5), w.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                               Qt::NoModifier, Qt::NoScrollPhase, false);
             QCoreApplication::sendEvent(&w, &wheel);
         },
         true},
        {"input method commit",
         [](QWidget &w) {
             // Carries finished text without any key event, so it counts as activity only if the
             // filter knows this event type.
             QInputMethodEvent commit;
             commit.setCommitString(QStringLiteral("\u65e5\u672c"));
             QCoreApplication::sendEvent(&w, &commit);
         },
         true},
        {"repaint", [](QWidget &w) { w.repaint(); }, false},
    };
    for (const InputCase &c : cases) {
        SCOPED_TRACE(c.name);
        QLineEdit window;
        window.show();
        monitor.setMaxTime(5);
        start();
        QStringList ticks;
        for (int i = 0; i < 3; ++i)
            ticks << tickAfter(1);
        // The input comes at second 4, between two ticks. If it counts, the tick at second 5 gives
        // T1 E and the limit of 5 is reached at second 9. If not, second 5 is already the limit, X
        // T5, and the count starts again.
        now = now.addSecs(1);
        c.give(window);
        for (int i = 0; i < 5; ++i)
            ticks << tickAfter(1);
        EXPECT_EQ(ticks.join(" | ").toStdString(), c.isActivity ? "T1 | T2 | T3 | T1 E | T2 | T3 | T4 | X T5"
                                                                : "T1 | T2 | T3 | X T5 | T1 | T2 | T3 | T4");
        monitor.StopMonitor();
    }
}

TEST_F(Monitor, RememberedPointerSurvivesStopAndStart)
{
    pointer = {7, 8};
    // The monitor still remembers (0, 0), so the first tick sees the pointer at (7, 8) as moved.
    // Starting again doesn't forget that position, and the later tick has no E.
    start();
    EXPECT_EQ(tickAfter(1).toStdString(), "T1 E");
    monitor.StopMonitor();
    start();
    EXPECT_EQ(tickAfter(1).toStdString(), "T1");
}

TEST_F(Monitor, ReadingAZeroLimitStopsTheMonitor)
{
    // Setting 0 stops nothing by itself, and the monitor can be started with it; the P comes from
    // the read two lines on. A limit of -1 is read without any such effect.
    monitor.setMaxTime(0);
    start();
    EXPECT_EQ(monitor.MaxTime(), 0);
    EXPECT_FALSE(monitor.isMonitoring());
    EXPECT_EQ(events.join(' ').toStdString(), "P");

    events.clear();
    monitor.setMaxTime(-1);
    start();
    EXPECT_EQ(monitor.MaxTime(), -1);
    EXPECT_TRUE(monitor.isMonitoring());
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(Monitor, WritingTheLimitTellsTheHost)
{
    QStringList changed;
    QObject::connect(&monitor, &QX_Inactivity_::settingChanged, [&](const QString &name) { changed << name; });
    EXPECT_EQ(monitor.MaxTime(), 15);
    monitor.setMaxTime(60);
    EXPECT_EQ(monitor.MaxTime(), 60);
    EXPECT_EQ(monitor.property("MaxTime").toInt(), 60);
    // One entry for one write: reading the limit, directly or as a property, sends no signal.
    EXPECT_EQ(changed, QStringList{"MaxTime"});
}

TEST_F(Monitor, SavedSettingDefaultsToFifteenAndOmitsIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QSettings settings(dir.filePath("host.ini"), QSettings::IniFormat);

    // The 99 shows that loading from settings without the key puts the default in place and
    // doesn't keep the current value.
    monitor.setMaxTime(99);
    monitor.loadSettings(settings);
    EXPECT_EQ(monitor.MaxTime(), 15);
    monitor.saveSettings(settings);
    EXPECT_FALSE(settings.contains("MaxTime"));

    monitor.setMaxTime(60);
    monitor.saveSettings(settings);
    EXPECT_EQ(settings.value("MaxTime").toInt(), 60);
    // A second control reads the value back, so the 60 can only have come from the settings.
    QX_Inactivity_ other;
    other.loadSettings(settings);
    EXPECT_EQ(other.MaxTime(), 60);
}

TEST_F(Monitor, StaysThirtyTwoPixelsSquare)
{
    QWidget host;
    monitor.setParent(&host);
    // The sizes lie above, below and on one side of 32, and none may change the control, as a
    // layout or host might ask for any of them.
    for (const QSize asked : {QSize(100, 100), QSize(1, 1), QSize(32, 200), QSize(0, 0)}) {
        monitor.resize(asked);
        EXPECT_EQ(monitor.size(), QSize(32, 32));
    }
    monitor.setGeometry(5, 5, 300, 10);
    EXPECT_EQ(monitor.size(), QSize(32, 32));
    // Takes the control away from host before host is destroyed: a parent deletes its children,
    // and this one is a member of the fixture, not made with new.
    monitor.setParent(nullptr);
}

} // namespace
