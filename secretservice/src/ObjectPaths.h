// The object paths of the service: what a path names, and the paths of its objects.
// No Qt. Every path a caller sends is parsed here before anything is looked up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace KhSecretService {

inline constexpr std::string_view ServicePath = "/org/freedesktop/secrets";
inline constexpr std::string_view DefaultAlias = "default";

enum class PathKind {
    Unknown,
    Service,         // /org/freedesktop/secrets
    CollectionNode,  // .../collection (a node that only has children)
    AliasNode,       // .../aliases
    SessionNode,     // .../session
    PromptNode,      // .../prompt
    Collection,      // .../collection/<name>
    Alias,           // .../aliases/<alias>
    Item,            // .../collection/<name>/<item>
    Session,         // .../session/<n>
    Prompt,          // .../prompt/<n>
};

struct ParsedPath {
    PathKind kind = PathKind::Unknown;
    std::string name;     // the collection's or the alias's
    std::string itemId;   // decoded from the item's path element
    std::uint64_t number = 0;  // the session's or the prompt's
};

[[nodiscard]] ParsedPath parsePath(std::string_view path);

// Letters, digits and underscores (what D-Bus allows in a path element), 1 to 512 of
// them: an item id of up to 255 bytes fits in any form.
[[nodiscard]] bool isPathElement(std::string_view element);

[[nodiscard]] std::string collectionPath(std::string_view name);
[[nodiscard]] std::string aliasPath(std::string_view alias);
[[nodiscard]] std::string itemPath(std::string_view collection, std::string_view itemId);
[[nodiscard]] std::string sessionPath(std::uint64_t number);
[[nodiscard]] std::string promptPath(std::uint64_t number);

// An id of letters and digits is its own path element; any other is "_" and its bytes
// in hex, so that the two forms never meet.
[[nodiscard]] std::string itemElement(std::string_view itemId);
[[nodiscard]] std::optional<std::string> itemIdOfElement(std::string_view element);

}  // namespace KhSecretService
