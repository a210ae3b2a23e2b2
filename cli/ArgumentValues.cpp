/*
 * Reads the argument texts that several commands share and throws a usage error naming the value
 * when one does not fit. parseId builds on parseNumber, with 1 as its lowest value.
 */
#include "ArgumentValues.h"

#include "CliError.h"

#include <kh_csv/Fields.h>

#include <charconv>
#include <filesystem>
#include <limits>

namespace KhCli {

namespace fs = std::filesystem;

using QX_KH::Accounts;

using KhCsv::kindFromName;
using KhCsv::kindNames;

bool isBlank(std::string_view text)
{
    return text.find_first_not_of(' ') == std::string_view::npos;
}

int32_t parseNumber(const std::string& text, int32_t lowest, int32_t highest, const std::string& what)
{
    int32_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // Text left over after the digits is refused, so "12x" fails, and so do " 5" and "+5". Both
    // limits are allowed values.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || value < lowest || value > highest)
        throw usageError(what + " must be a whole number from " + std::to_string(lowest) + " to " +
                         std::to_string(highest) + ", not '" + text + "'");
    return value;
}

int32_t parseId(const std::string& text)
{
    return parseNumber(text, 1, std::numeric_limits<int32_t>::max(), "the account ID");
}

Accounts parseKind(const std::string& text)
{
    if (const auto kind = kindFromName(text))
        return *kind;
    throw usageError("unknown kind '" + text + "'; the kinds are " + kindNames());
}

std::string fullPath(const std::string& file)
{
    std::error_code error;
    const fs::path path = fs::absolute(file, error);
    // Works on the text of the path alone, without following links: "a/../b" becomes "b" under the
    // current directory.
    return error ? file : path.lexically_normal().string();
}

}  // namespace KhCli
