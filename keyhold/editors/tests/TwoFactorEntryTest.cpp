// What a user enters as a two-factor secret becomes the address an account keeps: a bare
// secret is labelled with the account's description and name when they make a label.
#include "editors/TwoFactorEntry.h"

#include <gtest/gtest.h>

namespace Keyhold {
namespace {

using KhOtp::ParseStatus;

TEST(TwoFactorEntry, ABareSecretIsLabelledByTheAccountWhenItsNamesMakeALabel)
{
    const std::string secret = "?secret=JBSWY3DPEHPK3PXP";
    const std::string tail = "&algorithm=SHA1&digits=6&period=30";
    const struct {
        std::string typed, description, name, kept;
    } cases[] = {
        {"jbswy3dpehpk3pxp", " Mail ", " bob ", "otpauth://totp/Mail:bob" + secret + "&issuer=Mail" + tail},
        {"JBSW Y3DP EHPK 3PXP====", "", "bob", "otpauth://totp/bob" + secret + tail},
        {"JBSWY3DPEHPK3PXP", "Mail", "", "otpauth://totp/Mail:" + secret + "&issuer=Mail" + tail},
        {"JBSWY3DPEHPK3PXP", "a:b", "c", "otpauth://totp/a%3Ab:c" + secret + "&issuer=a%3Ab" + tail},
        // A name the address cannot carry leaves the secret without a label.
        {"JBSWY3DPEHPK3PXP", "Mail\x01", "bob", "otpauth://totp/" + secret + tail},
        {"JBSWY3DPEHPK3PXP", std::string(201, 'd'), "bob", "otpauth://totp/bob" + secret + tail},
        // An address keeps its own label, whatever the account is called.
        {"otpauth://totp/Shop:carol?secret=JBSWY3DPEHPK3PXP", "Mail", "bob",
         "otpauth://totp/Shop:carol" + secret + "&issuer=Shop" + tail},
        {"otpauth://totp/?secret=JBSWY3DPEHPK3PXP&period=60", "Mail", "bob",
         "otpauth://totp/" + secret + "&algorithm=SHA1&digits=6&period=60"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed + " / " + c.description + " / " + c.name);
        const TwoFactorEntry entry = readTwoFactorEntry(c.typed, c.description, c.name);
        EXPECT_EQ(entry.status, ParseStatus::Ok);
        EXPECT_EQ(entry.address, c.kept);
        // What is kept reads back as an address of the same secret.
        EXPECT_TRUE(KhOtp::parseOtpAuth(entry.address).ok());
    }
}

TEST(TwoFactorEntry, RefusalsKeepTheirReasonAndGiveNoAddress)
{
    const struct {
        std::string typed;
        ParseStatus status;
    } cases[] = {
        {"otpauth://hotp/x?secret=JBSWY3DPEHPK3PXP&counter=1", ParseStatus::HotpNotSupported},
        {"JBSWY3DPEHPK3PX!", ParseStatus::SecretNotBase32},
        {"", ParseStatus::EmptySecret},
        {"otpauth://totp/x?secret=JBSWY3DPEHPK3PXP&digits=10", ParseStatus::DigitsOutOfRange},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        const TwoFactorEntry entry = readTwoFactorEntry(c.typed, "Mail", "bob");
        EXPECT_EQ(entry.status, c.status);
        EXPECT_EQ(entry.address, "");
    }
}

TEST(TwoFactorEntry, CodesShowInTwoGroups)
{
    EXPECT_EQ(groupedCode("123456"), "123 456");
    EXPECT_EQ(groupedCode("1234567"), "123 4567");
    EXPECT_EQ(groupedCode("12345678"), "1234 5678");
    EXPECT_EQ(groupedCode(""), "");
}

} // namespace
} // namespace Keyhold
