// Standard Base64 (RFC 4648, with padding), for the bytes of attachments in Keyhold's CSV.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace KhCsv {

std::string base64Encode(std::string_view bytes);
// The bytes of a text in the form base64Encode writes; nothing for any other text (a
// character outside the alphabet, a wrong length or padding, bits left over).
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace KhCsv
