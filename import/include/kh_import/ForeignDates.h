// The times of foreign exports as dates of the store (days since 1899-12-30 in local time).
#pragma once

#include <optional>
#include <string_view>

namespace KhImport {

// An ISO 8601 time with its zone, as KeePassXC writes them ("2023-04-05T10:20:30Z",
// "...+02:00", a fraction of a second allowed), in local time; a time without a zone is
// taken as a local one. Nothing for any other text, nor for a zoned time before 1700 or
// after 2250.
std::optional<double> isoDate(std::string_view text);

// Milliseconds since 1970-01-01 UTC, as Firefox writes times, in local time (1700 to 2250).
std::optional<double> unixMillisecondsDate(std::string_view text);

}  // namespace KhImport
