// The QR codes in a grey picture (zbar), each code's bytes as it holds them.
#pragma once

#include "PictureFile.h"

#include <botan/secmem.h>

#include <vector>

namespace KhOtp {

// The codes' contents in the order zbar finds them; empty when there is none.
[[nodiscard]] std::vector<Botan::secure_vector<char>> scanQrCodes(const GreyPicture& picture);

}  // namespace KhOtp
