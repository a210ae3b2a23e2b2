#include <kh_common/SharedForm.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <utility>

namespace Keyhold {

namespace {

constexpr int NoticeWidth = 320;
constexpr int ScreenMargin = 12;
constexpr int NoticeSpacing = 6;

// A tool-tip window is never activated and goes where it is put. Wayland shows a tool tip
// only over a window of the program, so there the notice is a tool window instead.
Qt::WindowFlags noticeFlags()
{
    const Qt::WindowType type =
        QGuiApplication::platformName().startsWith(QLatin1String("wayland")) ? Qt::Tool : Qt::ToolTip;
    return type | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
}

} // namespace

PopUpNotice::PopUpNotice(const QString &message, int displayMs, int kind)
    : QWidget(nullptr, noticeFlags())
    , m_message(message)
    , m_text(new QLabel(this))
    , m_life(new QTimer(this))
    , m_kind(kind)
{
    setObjectName(QStringLiteral("Alert"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);

    const bool warning = kind == PopUpWarning;
    QPalette colours = palette();
    colours.setColor(QPalette::Window, warning ? QColor(255, 236, 179) : QColor(222, 236, 252));
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);

    auto *icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
    icon->setPixmap(style()
                        ->standardIcon(warning ? QStyle::SP_MessageBoxWarning : QStyle::SP_MessageBoxInformation)
                        .pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignTop);

    // Plain text: a message is shown exactly as given, never read as markup. A carriage
    // return, alone or before a line feed, breaks the line as the callers mean it to.
    m_text->setTextFormat(Qt::PlainText);
    QString shown = message;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_text->setText(shown);
    m_text->setWordWrap(true);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(icon);
    layout->addWidget(m_text, 1);
    setFixedWidth(NoticeWidth);
    setFixedHeight(heightForWidth(NoticeWidth) > 0 ? heightForWidth(NoticeWidth) : sizeHint().height());

    m_life->setSingleShot(true);
    m_life->setTimerType(Qt::PreciseTimer);
    m_life->setInterval(displayMs);
    connect(m_life, &QTimer::timeout, this, &QWidget::close);
}

QString PopUpNotice::text() const
{
    return m_message;
}

QString PopUpNotice::shownText() const
{
    return m_text->text();
}

int PopUpNotice::displayTime() const
{
    return m_life->interval();
}

SharedForm::SharedForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SharedForm"));
    hide();
}

SharedForm::~SharedForm()
{
    const QList<QPointer<PopUpNotice>> showing = std::exchange(m_notices, {});
    for (const QPointer<PopUpNotice> &notice : showing)
        delete notice.data();
}

void SharedForm::ShowPopUpMessage(const QString &Message, int Secs, int KindMessage)
{
    const qint64 ms = std::clamp<qint64>(qint64(Secs) * 1000, 0, INT_MAX);
    auto *notice = new PopUpNotice(Message, int(ms), KindMessage);
    m_notices.append(notice);
    // A widget announces its destruction before its guards are cleared, so the dying
    // notice is recognised by its address.
    connect(notice, &QObject::destroyed, this, [this, notice] {
        m_notices.removeIf([notice](const QPointer<PopUpNotice> &n) { return n.isNull() || n.data() == notice; });
        restack();
    });
    restack();
    notice->show();
    notice->lifeTimer()->start();
}

QList<PopUpNotice *> SharedForm::notices() const
{
    QList<PopUpNotice *> showing;
    for (const QPointer<PopUpNotice> &notice : m_notices)
        if (notice)
            showing.append(notice.data());
    return showing;
}

void SharedForm::restack()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    int bottom = area.bottom() - ScreenMargin;
    for (PopUpNotice *notice : notices()) {
        notice->move(area.right() - ScreenMargin - notice->width(), bottom - notice->height());
        bottom -= notice->height() + NoticeSpacing;
    }
}

} // namespace Keyhold
