// A picture file read into grey levels, bounded before it is decoded: the file's size
// first, then the dimensions its header declares.
#pragma once

#include <botan/secmem.h>

#include <cstdint>
#include <filesystem>

namespace KhOtp {

struct GreyPicture {
    int width = 0;
    int height = 0;
    Botan::secure_vector<uint8_t> pixels;  // row by row, one byte a pixel, 0 black; wiped when destroyed
};

enum class PictureStatus { Ok, Unreadable, NotPicture, TooLarge };

// Transparent parts count as white, as a code on a transparent background is seen.
[[nodiscard]] PictureStatus readGreyPicture(const std::filesystem::path& file, GreyPicture& out);

}  // namespace KhOtp
