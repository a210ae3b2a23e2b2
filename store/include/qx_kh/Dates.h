// Conversion between the store's dates (days since 1899-12-30 00:00 local time, the
// fraction being the time of day) and std::chrono.
#pragma once

#include <chrono>

namespace QX_KH {

double toDate(std::chrono::system_clock::time_point time);
std::chrono::system_clock::time_point fromDate(double date);

// The current local date and time.
double nowDate();

}  // namespace QX_KH
