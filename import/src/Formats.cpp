/*
 * Ties each Format to its name and a header row to its Format. Both lookups compare in lower case,
 * so the words in Names and in the tests below must be written that way. detectFormat runs its
 * tests in order and the first that passes decides, so moving one can change which form a file is
 * read as.
 */
#include <kh_import/Formats.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace KhImport {

namespace {

constexpr std::array<std::pair<Format, std::string_view>, 4> Names{{
    {Format::Keyhold, "keyhold"},
    {Format::KeePassXC, "keepassxc"},
    {Format::Bitwarden, "bitwarden"},
    {Format::Browser, "browser"},
}};

// The cast keeps bytes from 80 up from reaching tolower as negative values, for which it is
// undefined.
std::string lower(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

// Order and further columns do not matter; names must already be in lower case.
bool hasAll(const std::vector<std::string>& names, std::initializer_list<std::string_view> wanted)
{
    return std::all_of(wanted.begin(), wanted.end(), [&](std::string_view name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    });
}

}  // namespace

std::optional<Format> formatFromName(std::string_view name)
{
    const std::string wanted = lower(name);
    for (const auto& [format, text] : Names) {
        if (text == wanted)
            return format;
    }
    return std::nullopt;
}

std::string_view formatName(Format format)
{
    for (const auto& [value, text] : Names) {
        if (value == format)
            return text;
    }
    return {};
}

std::string formatNames()
{
    std::string names;
    for (const auto& [format, text] : Names) {
        if (!names.empty())
            names += ", ";
        names += text;
    }
    return names;
}

std::optional<Format> detectFormat(const std::vector<std::string>& header)
{
    // Group,Title,Username,Password,URL also holds the three browser columns, so the KeePassXC
    // test has to come before the browser one.
    std::vector<std::string> names;
    names.reserve(header.size());
    for (const auto& name : header)
        names.push_back(lower(name));
    // The most specific column sets first: a browser's columns are a part of the others.
    if (hasAll(names, {"type", "name", "login_uri", "login_username", "login_password"}))
        return Format::Bitwarden;
    if (hasAll(names, {"group", "title", "username", "password"}))
        return Format::KeePassXC;
    if (hasAll(names, {"type", "common.credentials.accountname"}))
        return Format::Keyhold;
    if (hasAll(names, {"url", "username", "password"}))
        return Format::Browser;
    // Keyhold's own form may name any subset of its columns, as long as Type is one.
    if (hasAll(names, {"type"}))
        return Format::Keyhold;
    return std::nullopt;
}

}  // namespace KhImport
