/*
 * Converts between dates held as a double, whole days from 1899-12-30 with the time of day as the
 * fraction, and text such as 2000-01-01 12:00:00. formatDate rounds to whole seconds, splits off
 * the day and shifts it to the Unix epoch for the calendar arithmetic; parseDate peels the text
 * from the front, checks the ranges and goes the opposite way. Zero and empty text stand for each
 * other.
 */
#include <kh_csv/DateText.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace KhCsv {

namespace {

constexpr int64_t SecondsPerDay = 86400;
constexpr int64_t DateOfUnixEpoch = 25569;  // 1970-01-01 counted from 1899-12-30

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Years run from March here, which puts the leap day last; January and February count to the
    // year before.
    y -= m <= 2;
    // Division truncates toward zero, so a negative year is first moved down by 399 to round
    // toward the earlier era.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: April gives
    // 155 / 5 = 31.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365. The last day of an era shows why: 146096 -
    // 100 + 4 - 1 = 145999, which gives year 399 and not 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

// Takes exactly the given number of digits. A sign, a space or an early stop such as "1-" fails,
// and text is then left as it was.
bool readNumber(std::string_view& text, size_t digits, unsigned& value)
{
    if (text.size() < digits)
        return false;
    const auto* end = text.data() + digits;
    const auto result = std::from_chars(text.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end)
        return false;
    text.remove_prefix(digits);
    return true;
}

bool readSeparator(std::string_view& text, std::string_view accepted)
{
    if (text.empty() || accepted.find(text.front()) == std::string_view::npos)
        return false;
    text.remove_prefix(1);
    return true;
}

// The month must be 1 to 12, as it indexes the table; parseDate tests that first in the same
// condition.
unsigned daysInMonth(unsigned year, unsigned month)
{
    static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

std::string formatDate(double date)
{
    if (date == 0)
        return {};
    constexpr double Limit = 2958466.0;  // 10000-01-01
    char buffer[40];
    // The lower bound is 0001-01-01. Seventeen significant digits let parseDate recover the same
    // double; NaN and infinities are printed too, but parseDate refuses them.
    if (!std::isfinite(date) || date < -693593.0 || date >= Limit) {
        std::snprintf(buffer, sizeof buffer, "%.17g", date);
        return buffer;
    }
    // Rounding comes before the split, so that a fraction slightly below a whole second does not
    // lose that second.
    const int64_t seconds = std::llround(date * SecondsPerDay);
    int64_t days = seconds / SecondsPerDay;
    int64_t timeOfDay = seconds % SecondsPerDay;
    // For -0.5 the division leaves day 0 and -43200 seconds; this turns them into day -1 and
    // 43200, which is 1899-12-29 12:00:00.
    if (timeOfDay < 0) {
        timeOfDay += SecondsPerDay;
        --days;
    }
    int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    civilFromDays(days - DateOfUnixEpoch, year, month, day);
    if (timeOfDay == 0) {
        std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02u", static_cast<long long>(year), month, day);
    } else {
        std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02u %02lld:%02lld:%02lld", static_cast<long long>(year),
                      month, day, static_cast<long long>(timeOfDay / 3600),
                      static_cast<long long>(timeOfDay / 60 % 60), static_cast<long long>(timeOfDay % 60));
    }
    return buffer;
}

std::optional<double> parseDate(std::string_view text)
{
    if (text.empty())
        return 0.0;
    std::string_view rest = text;
    unsigned year = 0;
    unsigned month = 0;
    unsigned day = 0;
    if (!readNumber(rest, 4, year) || !readSeparator(rest, "-") || !readNumber(rest, 2, month) ||
        !readSeparator(rest, "-") || !readNumber(rest, 2, day)) {
        // The day count itself, as formatDate writes a date beyond the calendar range.
        double value = 0;
        // Reads from text and not from rest, which may already have lost its first digits: 45000.5
        // passes as a four-digit year before the separator fails.
        const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
        if (result.ec == std::errc() && result.ptr == text.data() + text.size() && std::isfinite(value))
            return value;
        return std::nullopt;
    }
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return std::nullopt;
    unsigned hours = 0;
    unsigned minutes = 0;
    unsigned seconds = 0;
    if (!rest.empty()) {
        if (!readSeparator(rest, " T") || !readNumber(rest, 2, hours) || !readSeparator(rest, ":") ||
            !readNumber(rest, 2, minutes))
            return std::nullopt;
        // Seconds may be left out, but a colon after the minutes must be followed by two digits.
        if (!rest.empty() && (!readSeparator(rest, ":") || !readNumber(rest, 2, seconds)))
            return std::nullopt;
        if (!rest.empty() || hours > 23 || minutes > 59 || seconds > 59)
            return std::nullopt;
    }
    // 2000-01-01 06:00 gives 10957 + 25569 = 36526 days, and 21600 / 86400 adds 0.25.
    const int64_t days = daysFromCivil(year, month, day) + DateOfUnixEpoch;
    const int64_t timeOfDay = hours * 3600 + minutes * 60 + seconds;
    return static_cast<double>(days) + static_cast<double>(timeOfDay) / SecondsPerDay;
}

}  // namespace KhCsv
