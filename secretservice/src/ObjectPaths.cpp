/*
 * Translates between object paths and what they name, in both directions, without asking whether
 * the object exists. parsePath starts from a default ParsedPath and sets the kind only once a
 * shape matches, so any other path comes back with the default kind. Item ids pass through
 * itemElement and itemIdOfElement, which must stay inverses, because the paths handed to clients
 * come back through parsePath.
 */
#include "ObjectPaths.h"

#include <charconv>
#include <vector>

namespace KhSecretService {
namespace {

constexpr std::size_t MaxElementBytes = 512;
constexpr char Hex[] = "0123456789abcdef";

bool isAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The parts are views into the path's text and must not outlive it. A doubled slash gives an empty
// part, which isPathElement then refuses, but a trailing one leaves no trace: "a/" gives just "a".
std::vector<std::string_view> split(std::string_view rest)
{
    std::vector<std::string_view> parts;
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        parts.push_back(rest.substr(0, slash));
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
    }
    return parts;
}

// Decimal without a leading zero, from 1 on.
std::optional<std::uint64_t> numberOf(std::string_view text)
{
    // Nineteen digits at most, as even 9999999999999999999 fits in 64 bits. Refusing a leading
    // zero gives each number one spelling: 7 is read, 07 is not.
    if (text.empty() || text.size() > 19 || text[0] == '0')
        return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is no digit without reporting an error, so 12a
    // is caught only by end falling short.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

}  // namespace

bool isPathElement(std::string_view element)
{
    if (element.empty() || element.size() > MaxElementBytes)
        return false;
    for (const char c : element)
        if (!isAlnum(c) && c != '_')
            return false;
    return true;
}

ParsedPath parsePath(std::string_view path)
{
    ParsedPath parsed;
    if (path.substr(0, ServicePath.size()) != ServicePath)
        return parsed;
    path.remove_prefix(ServicePath.size());
    if (path.empty()) {
        parsed.kind = PathKind::Service;
        return parsed;
    }
    // The trailing slash has to be refused here, since split drops it and /collection/ would
    // otherwise parse like /collection.
    if (path[0] != '/' || path.size() == 1 || path.back() == '/')
        return parsed;
    const auto parts = split(path.substr(1));
    for (const auto part : parts)
        if (!isPathElement(part))
            return parsed;

    const auto group = parts[0];
    if (parts.size() == 1) {
        if (group == "collection")
            parsed.kind = PathKind::CollectionNode;
        else if (group == "aliases")
            parsed.kind = PathKind::AliasNode;
        else if (group == "session")
            parsed.kind = PathKind::SessionNode;
        else if (group == "prompt")
            parsed.kind = PathKind::PromptNode;
        return parsed;
    }
    if (group == "collection" && parts.size() <= 3) {
        // Set before the item id is known to be valid, so a bad id leaves a name beside the
        // default kind; look at the kind first.
        parsed.name = std::string(parts[1]);
        if (parts.size() == 2) {
            parsed.kind = PathKind::Collection;
            return parsed;
        }
        if (auto id = itemIdOfElement(parts[2])) {
            parsed.kind = PathKind::Item;
            parsed.itemId = std::move(*id);
        }
        return parsed;
    }
    if (parts.size() != 2)
        return parsed;
    if (group == "aliases") {
        parsed.kind = PathKind::Alias;
        parsed.name = std::string(parts[1]);
    } else if (group == "session" || group == "prompt") {
        if (const auto number = numberOf(parts[1])) {
            parsed.kind = group == "session" ? PathKind::Session : PathKind::Prompt;
            parsed.number = *number;
        }
    }
    return parsed;
}

std::string collectionPath(std::string_view name)
{
    return std::string(ServicePath) + "/collection/" + std::string(name);
}

std::string aliasPath(std::string_view alias)
{
    return std::string(ServicePath) + "/aliases/" + std::string(alias);
}

std::string itemPath(std::string_view collection, std::string_view itemId)
{
    return collectionPath(collection) + "/" + itemElement(itemId);
}

std::string sessionPath(std::uint64_t number)
{
    return std::string(ServicePath) + "/session/" + std::to_string(number);
}

std::string promptPath(std::uint64_t number)
{
    return std::string(ServicePath) + "/prompt/" + std::to_string(number);
}

// An id of ASCII letters and digits is its own element. Others become an underscore and two hex
// digits a byte, so a-b turns into _612d62 and an empty id into a lone underscore. A plain id
// cannot hold an underscore, which keeps the two forms apart.
std::string itemElement(std::string_view itemId)
{
    bool plain = !itemId.empty() && itemId.size() <= MaxElementBytes;
    for (const char c : itemId)
        plain = plain && isAlnum(c);
    if (plain)
        return std::string(itemId);
    std::string element = "_";
    for (const char c : itemId) {
        // Without the cast, a byte from 0x80 up would be negative where char is signed, and the
        // shift would index before the start of Hex.
        const auto byte = static_cast<unsigned char>(c);
        element += Hex[byte >> 4];
        element += Hex[byte & 0x0f];
    }
    return element;
}

std::optional<std::string> itemIdOfElement(std::string_view element)
{
    if (element.empty())
        return std::nullopt;
    if (element[0] != '_') {
        for (const char c : element)
            if (!isAlnum(c))
                return std::nullopt;
        return std::string(element);
    }
    element.remove_prefix(1);
    if (element.size() % 2 != 0)
        return std::nullopt;
    std::string id;
    for (std::size_t i = 0; i < element.size(); i += 2) {
        const int high = hexValue(element[i]);
        const int low = hexValue(element[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        id += static_cast<char>(high * 16 + low);
    }
    // Only the form itemElement writes, so that one item has one path.
    const std::string written = itemElement(id);
    // Catches hex that spells a plain id: _6162 decodes to ab, whose own element is ab, so it is
    // refused. Uppercase hex never gets this far, as hexValue takes lowercase only.
    if (written.empty() || written.front() != '_' || std::string_view(written).substr(1) != element)
        return std::nullopt;
    return id;
}

}  // namespace KhSecretService
