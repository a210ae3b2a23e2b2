// The store's in-memory image of a password file. An account keeps its 64 texts in
// one buffer, each as in the file (16-bit little-endian byte count, then the bytes),
// so the image costs little more memory than the file and loads and saves by copying.
#pragma once

#include <qx_kh/Kinds.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace QX_KH::detail {

inline constexpr size_t MaxTextLength = 0xffff;

struct StoredAccount {
    int32_t Type = 0;
    int32_t ID = 0;
    double SecretCodeExpiration = 0;
    double AccountDate = 0;
    double Modified = 0;
    bool ThisIsMyAccount = false;
    std::string texts;  // AccountTextCount length-prefixed texts in file order
};

struct Image {
    std::vector<StoredAccount> accounts;
    std::string test;
    double lastTest = 0;
    std::string version;
    std::string fileName;
};

inline uint16_t readU16(const char* p)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(p[0]) | (static_cast<uint8_t>(p[1]) << 8));
}

inline void appendText(std::string& texts, std::string_view text)
{
    const auto length = static_cast<uint16_t>(text.size());
    texts.push_back(static_cast<char>(length & 0xff));
    texts.push_back(static_cast<char>(length >> 8));
    texts.append(text);
}

// Calls f(index, text) for every text of a stored account, in file order.
template <typename F>
void forEachText(const std::string& texts, F&& f)
{
    const char* p = texts.data();
    for (int i = 0; i < AccountTextCount; ++i) {
        const uint16_t length = readU16(p);
        f(i, std::string_view(p + 2, length));
        p += 2 + length;
    }
}

inline std::string_view textAt(const std::string& texts, int index)
{
    const char* p = texts.data();
    for (int i = 0; i < index; ++i)
        p += 2 + readU16(p);
    return {p + 2, readU16(p)};
}

// Positions of the common texts in the file order.
inline constexpr int DescriptionText = KindTextCount;
inline constexpr int AccountNameText = KindTextCount + 1;
inline constexpr int SecretCodeText = KindTextCount + 2;

}  // namespace QX_KH::detail
