// Unicode lower-casing for the search (utf8proc's simple case mapping).
#pragma once

#include <string>
#include <string_view>

namespace QX_KH::detail {

// out becomes text with every letter in lower case; bytes that are not UTF-8 pass
// through unchanged.
void toLower(std::string_view text, std::string& out);

// The same in place; spare is scratch memory for texts that are not plain ASCII, and
// may be left holding the text as it was.
void toLowerInPlace(std::string& text, std::string& spare);

}  // namespace QX_KH::detail
