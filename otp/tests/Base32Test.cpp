/*
 * Checks base32Encode and base32Decode against published vectors, against the looser spellings
 * that decoding accepts, and against each other. The decoder is expected to ignore case, spaces
 * and trailing padding, but to stop at another character, report its index and return no bytes.
 * The helpers only turn text into bytes and back, so that results compare as strings.
 */
#include <kh_otp/Base32.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> bytesOf(std::string_view text)
{
    return {text.begin(), text.end()};
}

std::string textOf(const Botan::secure_vector<uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// RFC 4648, section 10.
struct Vector {
    const char* plain;
    const char* padded;
    const char* unpadded;
};
constexpr Vector RfcVectors[] = {
    {"", "", ""},
    {"f", "MY======", "MY"},
    {"fo", "MZXQ====", "MZXQ"},
    {"foo", "MZXW6===", "MZXW6"},
    {"foob", "MZXW6YQ=", "MZXW6YQ"},
    {"fooba", "MZXW6YTB", "MZXW6YTB"},
    {"foobar", "MZXW6YTBOI======", "MZXW6YTBOI"},
};

TEST(Base32, EncodesTheRfcVectors)
{
    for (const Vector& v : RfcVectors) {
        EXPECT_EQ(KhOtp::base32Encode(bytesOf(v.plain), KhOtp::Base32Padding::Include), v.padded) << v.plain;
        EXPECT_EQ(KhOtp::base32Encode(bytesOf(v.plain)), v.unpadded) << v.plain;
    }
}

TEST(Base32, DecodesTheRfcVectorsWithAndWithoutPadding)
{
    for (const Vector& v : RfcVectors) {
        for (const char* text : {v.padded, v.unpadded}) {
            const KhOtp::Base32Decoded decoded = KhOtp::base32Decode(text);
            ASSERT_TRUE(decoded.ok()) << text;
            EXPECT_EQ(textOf(decoded.bytes), v.plain) << text;
        }
    }
}

// The ways people and sites write one secret.
TEST(Base32, DecodesSecretsAsTheyAreWritten)
{
    // Ten bytes are 80 bits, exactly 16 Base32 characters, so no padding is due; the spellings
    // with '=' show that needless padding is accepted.
    const std::string secret = "Hello!\xDE\xAD\xBE\xEF";
    for (const char* text : {"JBSWY3DPEHPK3PXP", "jbswy3dpehpk3pxp", "JbSwY3dPeHpK3pXp", "JBSW Y3DP EHPK 3PXP",
                             "jbsw y3dp ehpk 3pxp ", " JBSWY3DPEHPK3PXP", "JBSWY3DPEHPK3PXP=", "JBSWY3DPEHPK3PXP = ="}) {
        const KhOtp::Base32Decoded decoded = KhOtp::base32Decode(text);
        ASSERT_TRUE(decoded.ok()) << text;
        EXPECT_EQ(textOf(decoded.bytes), secret) << text;
    }
}

// Lengths that leave fewer than 8 bits at the end: those bits are dropped.
TEST(Base32, DropsBitsLeftOverAfterTheLastByte)
{
    // One character carries 5 bits, too few for a byte. MZX carries 15, one byte and 7 left over;
    // MZXW6Y carries 30, three bytes and 6 left over.
    EXPECT_TRUE(KhOtp::base32Decode("M").bytes.empty());
    EXPECT_EQ(textOf(KhOtp::base32Decode("MZX").bytes), "f");
    EXPECT_EQ(textOf(KhOtp::base32Decode("MZXW6Y").bytes), "foo");
}

TEST(Base32, RefusesOtherCharactersAndSaysWhere)
{
    using namespace std::literals;
    // position counts from 0. When something other than padding follows a '=', the first '=' is
    // reported: 2 for "MZ==XW6", 7 for "MZXW6YQ=.". The sv suffix keeps the characters after the
    // embedded null.
    const struct {
        std::string_view text;
        size_t position;
    } cases[] = {
        {"MZXW6YQ1", 7}, {"0MZXW6YQ", 0}, {"MZXW8", 4},    {"MZXW9", 4},     {"MZ-XW", 2}, {"MZ\tXW", 2},
        {"MZ\nXW", 2},   {"MZ=XW", 2},    {"MZ==XW6", 2}, {"MZX\xC3\xA4", 3}, {"MZ_X", 2}, {"MZXW6YQ=.", 7},
        {"MZ\0X"sv, 2},
    };
    for (const auto& c : cases) {
        const KhOtp::Base32Decoded decoded = KhOtp::base32Decode(c.text);
        EXPECT_EQ(decoded.status, KhOtp::Base32Status::BadCharacter) << c.text;
        EXPECT_EQ(decoded.position, c.position) << c.text;
        EXPECT_TRUE(decoded.bytes.empty()) << c.text;
    }
}

TEST(Base32, EveryLengthReadsBackWhatWasWritten)
{
    std::vector<uint8_t> bytes;
    // Base32 works in groups of 5 bytes, so these lengths meet each possible remainder several
    // times.
    for (int length = 0; length <= 41; ++length) {
        for (const auto padding : {KhOtp::Base32Padding::Omit, KhOtp::Base32Padding::Include}) {
            const std::string text = KhOtp::base32Encode(bytes, padding);
            const KhOtp::Base32Decoded decoded = KhOtp::base32Decode(text);
            ASSERT_TRUE(decoded.ok()) << text;
            EXPECT_EQ(std::vector<uint8_t>(decoded.bytes.begin(), decoded.bytes.end()), bytes) << text;
        }
        // Appended after the checks, so bytes holds exactly length bytes in each round. The values
        // wrap at 256: 255, then 72.
        bytes.push_back(static_cast<uint8_t>(length * 73 + 255));
    }
}

}  // namespace
