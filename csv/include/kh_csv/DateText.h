// Dates of the store (days since 1899-12-30, the fraction being the time of day) as
// text: "YYYY-MM-DD", with " HH:MM:SS" when the time is not midnight. The day count is
// a local calendar reading, so the conversion is plain arithmetic with no time zone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace KhCsv {

// Empty for 0; a date outside the years 1 to 9999 is written as its day count.
std::string formatDate(double date);
// Reads what formatDate writes (also "YYYY-MM-DD HH:MM" and a 'T' before the time);
// the empty text is 0. Nothing for any other text.
std::optional<double> parseDate(std::string_view text);

}  // namespace KhCsv
