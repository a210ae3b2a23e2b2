// The byte layout of a password file.
#pragma once

#include "Image.h"

#include <string>
#include <string_view>

namespace QX_KH::detail {

inline constexpr size_t MinRecordSize = 160;  // a record whose texts are all empty

// Reads a whole file, which the image keeps. False, without reading past the end or
// allocating for counts the bytes cannot hold, when the bytes are not a password
// file. IDs are as stored.
bool readImage(FileContent content, Image& image);
// The same for bytes the image copies.
bool readImage(std::string_view bytes, Image& image);

// The file's bytes; false when a text does not fit its 16-bit count or a kind does
// not fit 16 bits. Nothing is ever truncated.
bool writeImage(const Image& image, std::string& bytes);

}  // namespace QX_KH::detail
