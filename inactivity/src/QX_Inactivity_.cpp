/*
 * Measures idle time as the gap between the last activity and the clock, and reports it through
 * signals on a one-second timer. The event filter notes input when it happens and leaves a flag;
 * tick() compares the gap with the limit, looks for pointer movement and reports both kinds of
 * activity. The timer runs only between StartMonitor and StopMonitor, but the filter works from
 * construction on.
 */
#include <qx_inactivity/QX_Inactivity_.h>

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QPainter>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace QX_Inactivity {

namespace {

constexpr int SidePixels = 32; // 480 twips

} // namespace

QX_Inactivity_::QX_Inactivity_(QWidget *parent)
    : QWidget(parent)
    , m_timer1(new QTimer(this))
    , m_clock([] { return QDateTime::currentDateTime(); })
    , m_pointer([] { return QCursor::pos(); })
{
    setObjectName(QStringLiteral("QX_Inactivity_1"));
    setFixedSize(SidePixels, SidePixels);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(TickMs);
    connect(m_timer1, &QTimer::timeout, this, &QX_Inactivity_::tick);
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
}

// Only takes note of the input and passes the event on. One key press can come by several times,
// for a window and for its widget, which just sets the same flag again.
bool QX_Inactivity_::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    // A key that triggers a shortcut arrives as ShortcutOverride and never as KeyPress;
    // an input method delivers its text without key presses.
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
        m_lastActivity = m_clock();
        m_inputSeen = true;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Leaves the remembered pointer and the input flag alone, so the first tick can report a movement
// made while the monitor was stopped.
void QX_Inactivity_::StartMonitor()
{
    m_lastActivity = m_clock();
    m_timer1->start();
    update();
    emit MonitorStarted();
}

void QX_Inactivity_::StopMonitor()
{
    m_timer1->stop();
    update();
    emit MonitorStopped();
}

// With a limit of 0, MonitorStopped is emitted at each read, even when the timer is already
// stopped.
int QX_Inactivity_::MaxTime()
{
    if (m_maxTime == 0)
        StopMonitor();
    return m_maxTime;
}

void QX_Inactivity_::setMaxTime(int seconds)
{
    m_maxTime = seconds;
    emit settingChanged(QString::fromLatin1(MaxTimeSetting));
}

bool QX_Inactivity_::isMonitoring() const
{
    return m_timer1->isActive();
}

void QX_Inactivity_::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
}

void QX_Inactivity_::setPointerSource(std::function<QPoint()> pointer)
{
    m_pointer = std::move(pointer);
}

void QX_Inactivity_::loadSettings(const QSettings &settings)
{
    bool ok = false;
    const int value = settings.value(QString::fromLatin1(MaxTimeSetting), DefaultMaxTime).toInt(&ok);
    m_maxTime = ok ? value : DefaultMaxTime;
}

// Removes the key for the default value; otherwise a 60 saved earlier would come back at the next
// load.
void QX_Inactivity_::saveSettings(QSettings &settings) const
{
    const QString key = QString::fromLatin1(MaxTimeSetting);
    if (m_maxTime == DefaultMaxTime)
        settings.remove(key);
    else
        settings.setValue(key, m_maxTime);
}

void QX_Inactivity_::tick()
{
    // The idle events are decided before this tick's look at the pointer, so a tick that
    // finds the pointer moved may still report the limit reached just before the movement.
    const QDateTime now = m_clock();
    // Before the first start there is no last activity, and the idle time counts as 0.
    const qint64 seconds = m_lastActivity.isValid() && now.isValid() ? m_lastActivity.secsTo(now) : 0;
    const int span = int(std::clamp<qint64>(seconds, INT_MIN, INT_MAX));

    const int limit = MaxTime();
    if (span >= limit) {
        // Restarts the idle period before the signal, so a slot that runs its own event loop
        // doesn't meet the same limit again at the next tick.
        m_lastActivity = m_clock();
        emit MaxTimeExceeded();
    }
    emit TimeElapsed(span);

    const QPoint position = m_pointer();
    const bool moved = position.x() != m_lastPointer.x() || position.y() != m_lastPointer.y();
    if (moved || m_inputSeen) {
        m_lastPointer = position;
        m_inputSeen = false;
        // Keys and buttons have already set their own, earlier time in the filter; only a movement
        // is dated by this tick.
        if (moved)
            m_lastActivity = m_clock();
        emit EventRaised();
    }
}

QSize QX_Inactivity_::sizeHint() const
{
    return {SidePixels, SidePixels};
}

void QX_Inactivity_::paintEvent(QPaintEvent *)
{
    // An hourglass: the control's picture.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 2));
    painter.setBrush(isMonitoring() ? QColor(240, 200, 80) : palette().color(QPalette::Mid));
    const QPolygonF glass({QPointF(8, 4), QPointF(24, 4), QPointF(16, 16), QPointF(24, 28), QPointF(8, 28),
                           QPointF(16, 16)});
    painter.drawPolygon(glass);
}

} // namespace QX_Inactivity
