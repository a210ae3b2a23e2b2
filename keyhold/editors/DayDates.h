#pragma once

#include <QDateTime>
#include <QString>

namespace Keyhold {

// The store's dates (days since 1899-12-30, the fraction the time of day) as the windows
// show and edit them.
QDateTime fromDays(double days);
double toDays(const QDateTime &time);
// The generic date text: the date, and the time when it is not midnight; empty for a day
// count that is no date a window can show.
QString generalDate(double days);

} // namespace Keyhold
