#pragma once

#include <qx_language/Types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The binary layout of a language file: the ConfigurationFile image field after field,
// little-endian, no header. Used by Admin; public so that tests and fuzzers reach it.
namespace QX_Language::LanguageFile {

// The image in the file's bytes; std::nullopt when a text does not fit its 16-bit count.
std::optional<std::vector<std::uint8_t>> encode(const ConfigurationFile &image);

// The image held by the bytes; std::nullopt for a truncated or damaged file (a count
// past the end, a dimension count other than 0 or 1, an entry count of 0 or below, a
// lower bound other than 0). Bytes after a complete image are ignored.
std::optional<ConfigurationFile> decode(std::string_view bytes);

// Replaces the named file with the bytes: a temporary file beside it is written, flushed
// and renamed over it. False when anything failed; the old file then stands unchanged.
bool replaceFile(const std::string &path, const std::vector<std::uint8_t> &bytes);

// The whole file's bytes; std::nullopt when it cannot be read.
std::optional<std::string> readFile(const std::string &path);

// Local date and time now, as days since 1899-12-30.
double currentDate();

} // namespace QX_Language::LanguageFile
