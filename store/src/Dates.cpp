/*
 * Converts between clock times and a count of days in local time, with the time of day as the
 * fraction; both directions use the process's time zone, toDate adding its offset and fromDate
 * having mktime take it off.
 */
#include <qx_kh/Dates.h>

#include <cmath>
#include <ctime>

namespace QX_KH {

namespace {

constexpr double UnixEpochDate = 25569.0;  // 1970-01-01 counted from 1899-12-30
constexpr double SecondsPerDay = 86400.0;

}  // namespace

double toDate(std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    const auto micros = duration_cast<microseconds>(time.time_since_epoch()).count();
    // Rounding down matters before 1970: -0.5 s belongs to second -1, while a plain cast would
    // give 0.
    const std::time_t whole = static_cast<std::time_t>(std::floor(static_cast<double>(micros) / 1e6));
    std::tm local{};
    localtime_r(&whole, &local);
    const double localSeconds = static_cast<double>(micros) / 1e6 + static_cast<double>(local.tm_gmtoff);
    // Noon local time on 2 January 1970 is 129600 local seconds, or 1.5 days, and gives 25570.5.
    return UnixEpochDate + localSeconds / SecondsPerDay;
}

std::chrono::system_clock::time_point fromDate(double date)
{
    using namespace std::chrono;
    const double localSeconds = (date - UnixEpochDate) * SecondsPerDay;
    const double whole = std::floor(localSeconds);
    // Break the local reading into calendar fields and let mktime find the offset
    // that was in force at that moment.
    const std::time_t asUtc = static_cast<std::time_t>(whole);
    std::tm fields{};
    gmtime_r(&asUtc, &fields);
    // A negative value has mktime work out whether summer time applied; the 0 left by gmtime_r
    // would claim that it did not.
    fields.tm_isdst = -1;
    const std::time_t utc = std::mktime(&fields);
    const auto fraction = duration_cast<system_clock::duration>(duration<double>(localSeconds - whole));
    return system_clock::from_time_t(utc) + fraction;
}

bool is_ValidDate(double date)
{
    // The whole day that starts at NoDate is refused, whatever the time of day.
    return std::isfinite(date) && date != 0.0 && !(date >= NoDate && date < NoDate + 1.0);
}

double nowDate()
{
    return toDate(std::chrono::system_clock::now());
}

}  // namespace QX_KH
