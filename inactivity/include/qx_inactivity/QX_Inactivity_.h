#pragma once

#include <QDateTime>
#include <QPoint>
#include <QWidget>

#include <functional>

class QSettings;
class QTimer;

#if defined(QX_INACTIVITY_LIBRARY)
#define QX_INACTIVITY_EXPORT Q_DECL_EXPORT
#else
#define QX_INACTIVITY_EXPORT Q_DECL_IMPORT
#endif

namespace QX_Inactivity {

// A small control that a window hosts to learn how long the user has been idle. Once a
// second it reports the idle time, reports each time the idle time reaches MaxTime seconds
// and reports activity; what to do about it is the host's business. Activity is a pointer
// movement anywhere, and any key press, mouse button or wheel turn in this application's
// windows (seen through an application-wide event filter): a user who types without
// touching the mouse is not idle.
class QX_INACTIVITY_EXPORT QX_Inactivity_ : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int MaxTime READ MaxTime WRITE setMaxTime)
public:
    static constexpr int DefaultMaxTime = 15;
    static constexpr const char *MaxTimeSetting = "MaxTime";
    static constexpr int TickMs = 1000;

    explicit QX_Inactivity_(QWidget *parent = nullptr);

    // Starts, or restarts, monitoring: the idle period begins now and the first tick comes
    // a second later.
    void StartMonitor();
    void StopMonitor();

    // The idle limit in seconds. Reading a limit of 0 stops the monitor.
    int MaxTime();
    // Any value is taken, 0 and negative ones included; tells the host through
    // settingChanged("MaxTime").
    void setMaxTime(int seconds);

    bool isMonitoring() const;

    // The sources of the local time and of the pointer's screen position; by default the
    // system clock and QCursor::pos(). Tests and hosts replace them.
    void setClock(std::function<QDateTime()> clock);
    void setPointerSource(std::function<QPoint()> pointer);

    // The host's saved setting "MaxTime": 15 when absent; 15 itself is not written out.
    void loadSettings(const QSettings &settings);
    void saveSettings(QSettings &settings) const;

    // One look at the clock and the pointer; the timer calls it once a second.
    void tick();

    QSize sizeHint() const override;

signals:
    void MaxTimeExceeded();
    void MonitorStarted();
    void MonitorStopped();
    void TimeElapsed(int Seconds);
    void EventRaised();
    void settingChanged(const QString &name);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int m_maxTime = DefaultMaxTime;
    QDateTime m_lastActivity;
    QPoint m_lastPointer;
    // Input seen since the last tick; the next tick reports it as activity.
    bool m_inputSeen = false;
    QTimer *m_timer1;
    std::function<QDateTime()> m_clock;
    std::function<QPoint()> m_pointer;
};

} // namespace QX_Inactivity
