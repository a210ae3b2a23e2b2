// The little JSON that Keyhold's CSV puts in a cell: an array of flat objects whose
// members are texts or true/false. Nothing else (numbers, null, nesting) is read.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace KhCsv::detail {

using JsonValue = std::variant<std::string, bool>;
using JsonObject = std::vector<std::pair<std::string, JsonValue>>;

// False, with the reason in error, for any other text.
bool parseObjectArray(std::string_view text, std::vector<JsonObject>& objects, std::string& error);

// The text in double quotes, with quotes, backslashes and control characters escaped.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace KhCsv::detail
