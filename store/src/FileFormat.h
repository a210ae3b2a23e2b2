// The byte layout of a password file.
#pragma once

#include "Image.h"

#include <cstring>
#include <string>
#include <string_view>

namespace QX_KH::detail {

// Appends the value's bytes as they lie in memory (the file is little-endian, as is
// every machine the store builds on).
template <typename T>
void appendRaw(std::string& out, T value)
{
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    out.append(raw, sizeof(T));
}

inline constexpr size_t MinRecordSize = 160;  // a record whose texts are all empty

// Reads a whole file, which the image keeps: the trailer first, then the layout, which
// must end where the trailer starts (or at the end, for a file of the earlier form).
// False, without reading past the end or allocating for counts the bytes cannot hold,
// when the bytes are not a password file. IDs are as stored; the seal is not checked.
bool readImage(FileContent content, Image& image);
// The same for bytes the image copies.
bool readImage(std::string_view bytes, Image& image);

// The file's bytes up to its eighth item (the trailer is appended by appendTrailer);
// false when a text does not fit its 16-bit count or a kind does
// not fit 16 bits. Nothing is ever truncated.
bool writeImage(const Image& image, std::string& bytes);
// Appends items 5 to 8 (the verifier, its time, the version and the path) of the image.
bool writeTail(const Image& image, std::string& bytes);

}  // namespace QX_KH::detail
