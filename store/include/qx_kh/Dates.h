// Conversion between the store's dates (days since 1899-12-30 00:00 local time, the
// fraction being the time of day) and std::chrono.
#pragma once

#include <chrono>

namespace QX_KH {

double toDate(std::chrono::system_clock::time_point time);
std::chrono::system_clock::time_point fromDate(double date);

// The current local date and time.
double nowDate();

// What an account stores for "no date": 1 January 1900, 00:00.
inline constexpr double NoDate = 2.0;

// The one rule for whether a stored date stands for a date: a finite value that is
// neither zero nor any time of 1 January 1900 (the "no date" of the editors).
bool is_ValidDate(double date);

}  // namespace QX_KH
