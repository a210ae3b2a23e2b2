#include "QrScan.h"

// In C++ zbar.h declares its C interface in namespace zbar.
#include <zbar.h>

#include <algorithm>
#include <memory>

namespace KhOtp {

namespace {

struct ScannerDeleter {
    void operator()(zbar::zbar_image_scanner_t* scanner) const { zbar::zbar_image_scanner_destroy(scanner); }
};
struct ImageDeleter {
    void operator()(zbar::zbar_image_t* image) const { zbar::zbar_image_destroy(image); }
};

// Pictures up to this side are looked at again, enlarged, when nothing was found: a
// code of one pixel a module is too fine for the reader.
constexpr int SmallSide = 800;
constexpr int Enlargement = 3;

GreyPicture enlarged(const GreyPicture& picture, int scale)
{
    GreyPicture out;
    out.width = picture.width * scale;
    out.height = picture.height * scale;
    out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    uint8_t* target = out.pixels.data();
    for (int y = 0; y < out.height; ++y) {
        const uint8_t* source = picture.pixels.data() + static_cast<size_t>(y / scale) * static_cast<size_t>(picture.width);
        for (int x = 0; x < out.width; ++x)
            *target++ = source[x / scale];
    }
    return out;
}

std::vector<Botan::secure_vector<char>> scanOnce(const GreyPicture& picture)
{
    std::vector<Botan::secure_vector<char>> codes;
    const std::unique_ptr<zbar::zbar_image_scanner_t, ScannerDeleter> scanner(zbar::zbar_image_scanner_create());
    const std::unique_ptr<zbar::zbar_image_t, ImageDeleter> image(zbar::zbar_image_create());
    if (!scanner || !image)
        return codes;
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    // The bytes as the code holds them, not re-encoded by a guess at their character set:
    // addresses are ASCII with UTF-8 in their escapes or, from some sites, unescaped.
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_BINARY, 1);
    // Light on dark, as on pages in a dark theme.
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_TEST_INVERTED, 1);
    zbar::zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(image.get(), static_cast<unsigned>(picture.width), static_cast<unsigned>(picture.height));
    // zbar only reads the pixels; they stay the caller's.
    zbar::zbar_image_set_data(image.get(), picture.pixels.data(), picture.pixels.size(), nullptr);
    if (zbar::zbar_scan_image(scanner.get(), image.get()) <= 0)
        return codes;
    for (const zbar::zbar_symbol_t* symbol = zbar::zbar_image_first_symbol(image.get()); symbol != nullptr;
         symbol = zbar::zbar_symbol_next(symbol)) {
        if (zbar::zbar_symbol_get_type(symbol) != zbar::ZBAR_QRCODE)
            continue;
        const char* data = zbar::zbar_symbol_get_data(symbol);
        codes.emplace_back(data, data + zbar::zbar_symbol_get_data_length(symbol));
    }
    return codes;
}

}  // namespace

std::vector<Botan::secure_vector<char>> scanQrCodes(const GreyPicture& picture)
{
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height))
        return {};
    auto codes = scanOnce(picture);
    if (codes.empty() && std::max(picture.width, picture.height) <= SmallSide)
        codes = scanOnce(enlarged(picture, Enlargement));
    return codes;
}

}  // namespace KhOtp
