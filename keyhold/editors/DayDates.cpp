#include "DayDates.h"

#include <QLocale>

#include <cmath>

namespace Keyhold {
namespace {

const QDate dayZero(1899, 12, 30);

} // namespace

QDateTime fromDays(double days)
{
    const double whole = std::floor(days);
    const auto msecs = static_cast<int>(std::llround((days - whole) * 86'400'000.0));
    return QDateTime(dayZero.addDays(static_cast<qint64>(whole)), QTime(0, 0)).addMSecs(msecs);
}

double toDays(const QDateTime &time)
{
    return static_cast<double>(dayZero.daysTo(time.date())) + time.time().msecsSinceStartOfDay() / 86'400'000.0;
}

QString generalDate(double days)
{
    if (!std::isfinite(days) || std::fabs(days) > 2'958'465.0)
        return {};
    const QDateTime time = fromDays(days);
    const QLocale locale;
    if (time.time() == QTime(0, 0))
        return locale.toString(time.date(), QLocale::ShortFormat);
    return locale.toString(time.date(), QLocale::ShortFormat) + u' ' + time.time().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace Keyhold
