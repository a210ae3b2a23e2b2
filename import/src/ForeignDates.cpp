#include <kh_import/ForeignDates.h>

#include <kh_csv/DateText.h>

#include <qx_kh/Dates.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>

namespace KhImport {

namespace {

constexpr double UnixEpochDate = 25569.0;  // 1970-01-01 counted from 1899-12-30
constexpr double SecondsPerDay = 86400.0;

// The system clock counts nanoseconds in 64 bits: about 292 years either side of 1970. A
// time beyond 1700 to 2250 is no time an export wrote, and is not read.
constexpr double LatestSeconds = 8.8e9;
constexpr double EarliestSeconds = -8.5e9;

std::optional<double> localDate(double unixSeconds)
{
    using namespace std::chrono;
    if (!(unixSeconds >= EarliestSeconds && unixSeconds <= LatestSeconds))
        return std::nullopt;
    const auto micros = static_cast<int64_t>(std::llround(unixSeconds * 1e6));
    return QX_KH::toDate(system_clock::time_point(duration_cast<system_clock::duration>(microseconds(micros))));
}

bool twoDigits(std::string_view text, size_t at, int& value)
{
    if (at + 2 > text.size() || text[at] < '0' || text[at] > '9' || text[at + 1] < '0' || text[at + 1] > '9')
        return false;
    value = (text[at] - '0') * 10 + (text[at + 1] - '0');
    return true;
}

// The zone at the end of the text: its offset east of UTC in seconds, and where it starts.
bool readZone(std::string_view text, size_t& start, int& offset)
{
    if (text.ends_with('Z') || text.ends_with('z')) {
        start = text.size() - 1;
        offset = 0;
        return true;
    }
    // "+HH:MM" or "+HHMM" after the time of day (a date's own '-' stands before position 10).
    for (const size_t length : {size_t(6), size_t(5)}) {
        if (text.size() < 16 + length)
            continue;
        const size_t at = text.size() - length;
        const char sign = text[at];
        int hours = 0;
        int minutes = 0;
        if ((sign != '+' && sign != '-') || !twoDigits(text, at + 1, hours) ||
            (length == 6 && text[at + 3] != ':') || !twoDigits(text, at + length - 2, minutes) || hours > 23 ||
            minutes > 59)
            continue;
        start = at;
        offset = (sign == '+' ? 1 : -1) * (hours * 3600 + minutes * 60);
        return true;
    }
    return false;
}

}  // namespace

std::optional<double> isoDate(std::string_view text)
{
    size_t zoneStart = 0;
    int offset = 0;
    const bool zoned = readZone(text, zoneStart, offset);
    std::string_view time = zoned ? text.substr(0, zoneStart) : text;
    double fraction = 0;
    if (const size_t dot = time.find('.'); dot != std::string_view::npos && dot >= 19) {
        const std::string_view digits = time.substr(dot + 1);
        uint64_t value = 0;
        const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (digits.empty() || digits.size() > 9 || result.ec != std::errc() || result.ptr != digits.data() + digits.size())
            return std::nullopt;
        fraction = static_cast<double>(value) / std::pow(10.0, static_cast<double>(digits.size()));
        time = time.substr(0, dot);
    }
    if (time.empty())
        return std::nullopt;
    const auto calendar = KhCsv::parseDate(time);
    if (!calendar)
        return std::nullopt;
    if (!zoned)
        return *calendar + fraction / SecondsPerDay;
    const double unixSeconds = std::round((*calendar - UnixEpochDate) * SecondsPerDay) - offset + fraction;
    return localDate(unixSeconds);
}

std::optional<double> unixMillisecondsDate(std::string_view text)
{
    int64_t milliseconds = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), milliseconds);
    // Beyond the year 9999 in either direction is no time a browser wrote.
    constexpr int64_t Bound = 253402300800000;
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() || milliseconds < -Bound || milliseconds > Bound)
        return std::nullopt;
    return localDate(static_cast<double>(milliseconds) / 1000.0);
}

}  // namespace KhImport
