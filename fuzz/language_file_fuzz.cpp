#include <qx_language/LanguageFile.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

// Feeds arbitrary bytes to the language-file reader. Whatever it accepts must write back to
// the same bytes' image: decode, encode and decode again agree.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const auto image = QX_Language::LanguageFile::decode(bytes);
    if (!image)
        return 0;
    const auto encoded = QX_Language::LanguageFile::encode(*image);
    if (!encoded)
        std::abort(); // everything read fits the counts it was read with
    const auto again = QX_Language::LanguageFile::decode(
        std::string_view(reinterpret_cast<const char *>(encoded->data()), encoded->size()));
    // NaN dates compare unequal to themselves; compare the bytes instead of the images.
    if (!again || QX_Language::LanguageFile::encode(*again) != encoded)
        std::abort();
    return 0;
}
