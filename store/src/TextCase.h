// Unicode lower-casing for the search (utf8proc's simple case mapping).
#pragma once

#include <string>
#include <string_view>

namespace QX_KH::detail {

// out becomes text with every letter in lower case; bytes that are not UTF-8 pass
// through unchanged.
void toLower(std::string_view text, std::string& out);

}  // namespace QX_KH::detail
