/*
 * Shows a password's strength as a thin bar running from red to green. The score becomes the
 * progress value, and painting is done here in place of the style.
 */
#include <kh_common/StrengthMeter.h>

#include <kh_common/PasswordStrength.h>

#include <QLinearGradient>
#include <QPainter>

namespace Keyhold {

namespace {

constexpr int MeterHeight = 6;

} // namespace

StrengthMeter::StrengthMeter(QWidget *parent)
    : QProgressBar(parent)
{
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
    setToolTip(QStringLiteral("Red = poor password, Green = good password"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StrengthMeter::showStrengthOf(const QString &password)
{
    // QProgressBar ignores a value outside 0 to 100 and keeps the old one.
    setValue(get_PasswordStrength(password));
}

QSize StrengthMeter::sizeHint() const
{
    return {100, MeterHeight};
}

QSize StrengthMeter::minimumSizeHint() const
{
    return {10, MeterHeight};
}

void StrengthMeter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = rect();
    painter.fillRect(area, palette().color(QPalette::Base));
    const int span = maximum() - minimum();
    // Guards the division below.
    if (span <= 0)
        return;
    // At width 200 and value 25 this fills 50 pixels; the product is formed in 64 bits so it
    // cannot overflow.
    const int filled = int(qint64(area.width()) * (value() - minimum()) / span);
    if (filled <= 0)
        return;
    // The gradient spans the whole bar, not the filled part, so a low score shows only the red
    // end.
    QLinearGradient gradient(area.topLeft(), area.topRight());
    gradient.setColorAt(0, QColor(255, 0, 0));
    gradient.setColorAt(1, QColor(0, 255, 0));
    painter.fillRect(QRect(area.left(), area.top(), filled, area.height()), gradient);
}

} // namespace Keyhold
