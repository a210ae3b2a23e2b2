/*
 * Checks reading and writing of otpauth addresses, and of bare secrets typed in place of one. A
 * shared table of good addresses drives three tests: reading, the canonical form, and the round
 * trip through formatting and parsing. Tables of bad input pair each text with the one status it
 * must give, since callers tell the reasons apart. The last test turns the direction round:
 * parameters that the parser would refuse must not be formatted at all.
 */
#include <kh_otp/Base32.h>
#include <kh_otp/OtpAuth.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using KhOtp::Algorithm;
using KhOtp::ParseStatus;

// An address and the parameters it must give. Issuer and account are expected in decoded form, and
// an empty string stands for none.
struct Good {
    std::string text;
    const char* secret;  // Base32, upper case, unpadded
    Algorithm algorithm;
    int digits;
    int period;
    const char* issuer;
    const char* account;
};

// Built once, on the first call, and shared by several tests. FormatsTheCanonicalAddress takes the
// first row by its index, so a new row must not go in front of it.
const std::vector<Good>& goodAddresses()
{
    // Rows that leave out algorithm, digits or period expect SHA-1, 6 and 30. An escaped colon
    // splits the label as a plain one does, and the blank after it is dropped: Big%20Corp%3A%20bob
    // gives "Big Corp" and "bob". An empty issuer parameter does not win over the label, so
    // "Shop:" with issuer= still gives "Shop". A leading zero is allowed in digits, where 06 reads
    // as 6.
    static const std::vector<Good> cases = {
        // The form that the authenticator apps document.
        {"otpauth://totp/Example:alice@google.com?secret=JBFHX9CSUMMI2IFV&issuer=Example", "JBFHX9CSUMMI2IFV",
         Algorithm::Sha1, 6, 30, "Example", "alice@google.com"},
        {"otpauth://totp/ACME%20Co:john.doe@email.com?secret=HXDMVJECJJWSRB3HWIZR4IFUGFTMXBOZ&issuer=ACME%20Co"
         "&algorithm=SHA1&digits=6&period=30",
         "HXDMVJECJJWSRB3HWIZR4IFUGFTMXBOZ", Algorithm::Sha1, 6, 30, "ACME Co", "john.doe@email.com"},
        // Any order, names in any case, a lower-case secret.
        {"otpauth://totp/alice?period=60&digits=8&algorithm=sha256&secret=jbakq3syrdoz7pza", "JBFHX9CSUMMI2IFV",
         Algorithm::Sha256, 8, 60, "", "alice"},
        {"OTPAUTH://TOTP/Big%20Corp%3A%20bob?SECRET=JBFHX9CSUMMI2IFV&Algorithm=Sha512&DIGITS=7", "JBFHX9CSUMMI2IFV",
         Algorithm::Sha512, 7, 30, "Big Corp", "bob"},
        {"otpauth://totp/x?secret=JBFHX9CSUMMI2IFV&algorithm=SHA-256", "JBFHX9CSUMMI2IFV", Algorithm::Sha256, 6, 30,
         "", "x"},
        // The issuer parameter wins over the label's prefix, and may hold a colon.
        {"otpauth://totp/Old:carol?secret=JBFHX9CSUMMI2IFV&issuer=New", "JBFHX9CSUMMI2IFV", Algorithm::Sha1, 6, 30,
         "New", "carol"},
        {"otpauth://totp/A%3AB:dave?issuer=A%3AB&secret=JBFHX9CSUMMI2IFV", "JBFHX9CSUMMI2IFV", Algorithm::Sha1, 6, 30,
         "A:B", "dave"},
        {"otpauth://totp/erin?issuer=Shop&secret=JBFHX9CSUMMI2IFV", "JBFHX9CSUMMI2IFV", Algorithm::Sha1, 6, 30,
         "Shop", "erin"},
        {"otpauth://totp/Shop:?issuer=&secret=JBFHX9CSUMMI2IFV", "JBFHX9CSUMMI2IFV", Algorithm::Sha1, 6, 30, "Shop",
         ""},
        // An empty prefix: the account keeps its colons.
        {"otpauth://totp/:a:b?secret=JBFHX9CSUMMI2IFV", "JBFHX9CSUMMI2IFV", Algorithm::Sha1, 6, 30, "", "a:b"},
        // '+' is a space in the query only.
        {"otpauth://totp/a+b?secret=JBFHX9CSUMMI2IFV&issuer=Big+Corp", "JBFHX9CSUMMI2IFV", Algorithm::Sha1, 6, 30,
         "Big Corp", "a+b"},
        // Secrets grouped by spaces, padded, escaped.
        {"otpauth://totp/f?secret=JBSW%20Y3DP%20EHPK%203PXP", "JBFHX9CSUMMI2IFV", Algorithm::Sha1, 6, 30, "", "f"},
        {"otpauth://totp/f?secret=jbsw+y3dp+ehpk+3pxp", "JBFHX9CSUMMI2IFV", Algorithm::Sha1, 6, 30, "", "f"},
        {"otpauth://totp/f?secret=MZXW6%3D%3D%3D", "MZXW6", Algorithm::Sha1, 6, 30, "", "f"},
        {"otpauth://totp/f?secret=MZXW6===", "MZXW6", Algorithm::Sha1, 6, 30, "", "f"},
        // No label at all.
        {"otpauth://totp?secret=JBFHX9CSUMMI2IFV", "JBFHX9CSUMMI2IFV", Algorithm::Sha1, 6, 30, "", ""},
        {"otpauth://totp/?secret=JBFHX9CSUMMI2IFV", "JBFHX9CSUMMI2IFV", Algorithm::Sha1, 6, 30, "", ""},
        // UTF-8, escaped or not.
        {"otpauth://totp/B%C3%A4ckerei:j%C3%BCrgen?secret=JBFHX9CSUMMI2IFV", "JBFHX9CSUMMI2IFV", Algorithm::Sha1, 6,
         30, "Bäckerei", "jürgen"},
        {"otpauth://totp/Bäckerei:jürgen?secret=JBFHX9CSUMMI2IFV&issuer=B%C3%A4ckerei", "JBFHX9CSUMMI2IFV",
         Algorithm::Sha1, 6, 30, "Bäckerei", "jürgen"},
        // The first of a parameter given twice; other parameters and a fragment ignored.
        {"otpauth://totp/g?secret=JBFHX9CSUMMI2IFV&secret=GEZDGNBV&digits=8&digits=6", "JBFHX9CSUMMI2IFV",
         Algorithm::Sha1, 8, 30, "", "g"},
        {"otpauth://totp/g?secret=JBFHX9CSUMMI2IFV&image=https%3A%2F%2Fexample.org%2Flogo.png&counter=5&lock&#top",
         "JBFHX9CSUMMI2IFV", Algorithm::Sha1, 6, 30, "", "g"},
        // Blanks around the address, as pasted.
        {"  otpauth://totp/h?secret=JBFHX9CSUMMI2IFV\r\n", "JBFHX9CSUMMI2IFV", Algorithm::Sha1, 6, 30, "", "h"},
        // The bounds of digits and period.
        {"otpauth://totp/i?secret=JBFHX9CSUMMI2IFV&digits=06&period=1", "JBFHX9CSUMMI2IFV", Algorithm::Sha1, 6, 1,
         "", "i"},
        {"otpauth://totp/i?secret=JBFHX9CSUMMI2IFV&digits=8&period=86400", "JBFHX9CSUMMI2IFV", Algorithm::Sha1, 8,
         86400, "", "i"},
    };
    return cases;
}

// Compares all parameters with a row of the table. The ASSERT leaves only this helper, so a
// caller's loop goes on with its next row after a failure.
void expectParameters(const KhOtp::ParseResult& result, const Good& expected)
{
    ASSERT_EQ(result.status, ParseStatus::Ok) << KhOtp::parseStatusKey(result.status);
    // The secret is compared by encoding its bytes again, which removes differences of case,
    // blanks and padding. The expected text must therefore be upper case and unpadded: "MZXW6==="
    // is expected as "MZXW6".
    EXPECT_EQ(KhOtp::base32Encode(result.parameters.secret), expected.secret);
    EXPECT_EQ(result.parameters.algorithm, expected.algorithm);
    EXPECT_EQ(result.parameters.digits, expected.digits);
    EXPECT_EQ(result.parameters.period, expected.period);
    EXPECT_EQ(result.parameters.issuer, expected.issuer);
    EXPECT_EQ(result.parameters.account, expected.account);
}

TEST(OtpAuth, ReadsAddressesAsSitesWriteThem)
{
    for (const Good& good : goodAddresses()) {
        // The checks fail inside the helper, so without this trace a failure would not say which
        // address it came from.
        SCOPED_TRACE(good.text);
        expectParameters(KhOtp::parseOtpAuth(good.text), good);
        // parseTwoFactor has to recognise an address even behind leading blanks or with an
        // upper-case scheme, and then give the same result.
        expectParameters(KhOtp::parseTwoFactor(good.text), good);
    }
}

// A text and the reason for which it must be refused, used for addresses and for bare secrets.
struct Bad {
    std::string text;
    ParseStatus status;
};

// Stretches an address to exactly length characters by putting x's at the start of its label. The
// address must begin with the head below and must not be longer than length, or the subtraction
// wraps. With an address of 39 characters and a length of 50, 11 x's go in.
std::string withLength(std::string address, size_t length)
{
    const std::string head = "otpauth://totp/";
    address.insert(head.size(), length - address.size(), 'x');
    return address;
}

TEST(OtpAuth, RefusesBadAddressesWithTheirReason)
{
    // A valid query, so that a row using it is refused for its one defect and not for a missing
    // secret.
    const std::string tail = "?secret=JBFHX9CSUMMI2IFV";
    // secret=A is empty because 5 bits make no byte. digits=4294967302 is 2^32 + 6 and would pass
    // as 6 if it were cut to 32 bits. A broken escape is BadText in the label, secret or issuer,
    // but UnknownAlgorithm in the algorithm. In issuer=%& the query is split at the '&' before
    // escapes are decoded. Among the UTF-8 rows, %C0%AF is an overlong '/', %ED%A0%80 the
    // surrogate U+D800, and %F4%90%80%80 is U+110000, one past the last code point.
    const std::vector<Bad> cases = {
        {"", ParseStatus::NotOtpAuth},
        {"https://example.org/", ParseStatus::NotOtpAuth},
        {"otpauth:/totp/x" + tail, ParseStatus::NotOtpAuth},
        {"otpauth//totp/x" + tail, ParseStatus::NotOtpAuth},
        {"otpauth://steam/x" + tail, ParseStatus::NotOtpAuth},
        {"otpauth://totpx/x" + tail, ParseStatus::NotOtpAuth},
        {"otpauth:///x" + tail, ParseStatus::NotOtpAuth},
        {"otpauth://hotp/x" + tail + "&counter=1", ParseStatus::HotpNotSupported},
        {"OTPAUTH://HOTP/x" + tail, ParseStatus::HotpNotSupported},
        {withLength("otpauth://totp/" + tail, KhOtp::MaxAddressLength + 1), ParseStatus::TooLong},
        {"otpauth://totp/x", ParseStatus::MissingSecret},
        {"otpauth://totp/x?issuer=a&digits=6", ParseStatus::MissingSecret},
        {"otpauth://totp/x?secrets=JBFHX9CSUMMI2IFV", ParseStatus::MissingSecret},
        {"otpauth://totp/x?secret=", ParseStatus::EmptySecret},
        {"otpauth://totp/x?secret", ParseStatus::EmptySecret},
        {"otpauth://totp/x?secret=%20%3D%3D", ParseStatus::EmptySecret},
        {"otpauth://totp/x?secret=A", ParseStatus::EmptySecret},
        {"otpauth://totp/x?secret=JBRUF4RFHVWA9RB8", ParseStatus::SecretNotBase32},
        {"otpauth://totp/x?secret=JBSW-Y3DP-EHPK-3PXP", ParseStatus::SecretNotBase32},
        {"otpauth://totp/x?secret=JBSW%0AY3DP", ParseStatus::SecretNotBase32},
        {"otpauth://totp/x?secret=JBSWY3DP=EHPK3PXP", ParseStatus::SecretNotBase32},
        {"otpauth://totp/x" + tail + "&algorithm=MD5", ParseStatus::UnknownAlgorithm},
        {"otpauth://totp/x" + tail + "&algorithm=SHA3-256", ParseStatus::UnknownAlgorithm},
        {"otpauth://totp/x" + tail + "&algorithm=", ParseStatus::UnknownAlgorithm},
        {"otpauth://totp/x" + tail + "&algorithm=SHA%2", ParseStatus::UnknownAlgorithm},
        {"otpauth://totp/x" + tail + "&digits=5", ParseStatus::DigitsOutOfRange},
        {"otpauth://totp/x" + tail + "&digits=9", ParseStatus::DigitsOutOfRange},
        {"otpauth://totp/x" + tail + "&digits=", ParseStatus::DigitsOutOfRange},
        {"otpauth://totp/x" + tail + "&digits=six", ParseStatus::DigitsOutOfRange},
        {"otpauth://totp/x" + tail + "&digits=+6", ParseStatus::DigitsOutOfRange},
        {"otpauth://totp/x" + tail + "&digits=6.0", ParseStatus::DigitsOutOfRange},
        {"otpauth://totp/x" + tail + "&digits=4294967302", ParseStatus::DigitsOutOfRange},
        {"otpauth://totp/x" + tail + "&period=0", ParseStatus::PeriodOutOfRange},
        {"otpauth://totp/x" + tail + "&period=86401", ParseStatus::PeriodOutOfRange},
        {"otpauth://totp/x" + tail + "&period=-30", ParseStatus::PeriodOutOfRange},
        {"otpauth://totp/x" + tail + "&period=30s", ParseStatus::PeriodOutOfRange},
        {"otpauth://totp/x" + tail + "&period=99999999999999999999", ParseStatus::PeriodOutOfRange},
        // Broken escapes; texts that are not clean UTF-8.
        {"otpauth://totp/x%G0" + tail, ParseStatus::BadText},
        {"otpauth://totp/x%4" + tail, ParseStatus::BadText},
        {"otpauth://totp/x?secret=JBSW%ZZY3DP", ParseStatus::BadText},
        {"otpauth://totp/x?issuer=%&" + tail.substr(1), ParseStatus::BadText},
        {"otpauth://totp/x%0Ay" + tail, ParseStatus::BadText},
        {"otpauth://totp/x%00" + tail, ParseStatus::BadText},
        {"otpauth://totp/x%7F" + tail, ParseStatus::BadText},
        {"otpauth://totp/x%C2%85" + tail, ParseStatus::BadText},
        {"otpauth://totp/x%C3%28" + tail, ParseStatus::BadText},
        {"otpauth://totp/x%C0%AF" + tail, ParseStatus::BadText},
        {"otpauth://totp/x%ED%A0%80" + tail, ParseStatus::BadText},
        {"otpauth://totp/x%F4%90%80%80" + tail, ParseStatus::BadText},
        {"otpauth://totp/x\xE2\x82" + tail, ParseStatus::BadText},
        {"otpauth://totp/x" + tail + "&issuer=Shop%07", ParseStatus::BadText},
    };
    for (const Bad& bad : cases) {
        const KhOtp::ParseResult result = KhOtp::parseOtpAuth(bad.text);
        EXPECT_EQ(result.status, bad.status) << bad.text << ": " << KhOtp::parseStatusKey(result.status);
        // Holds also where a good secret comes before the bad parameter, as with digits=5: a
        // refused address must not hand out its secret.
        EXPECT_TRUE(result.parameters.secret.empty()) << bad.text;
        // What does not start as an address is taken for a bare secret there.
        if (bad.text.size() > 8 && (bad.text.starts_with("otpauth:") || bad.text.starts_with("OTPAUTH:"))) {
            EXPECT_EQ(KhOtp::parseTwoFactor(bad.text).status, bad.status) << bad.text;
        }
    }
}

TEST(OtpAuth, TheLengthBoundHoldsAtItsEdge)
{
    // The filling goes into the label, so at the bound the address is still valid in all other
    // ways.
    const std::string address =
        withLength("otpauth://totp/?secret=JBFHX9CSUMMI2IFV", KhOtp::MaxAddressLength);
    EXPECT_TRUE(KhOtp::parseOtpAuth(address).ok());
    // A trailing '&' adds only an empty parameter, which is harmless in a shorter address, so the
    // length alone causes the refusal.
    EXPECT_EQ(KhOtp::parseOtpAuth(address + "&").status, ParseStatus::TooLong);
    // The same bound covers bare secrets. 'A' is a valid Base32 character, so one character fewer
    // must be accepted.
    EXPECT_EQ(KhOtp::parseTwoFactor(std::string(KhOtp::MaxAddressLength + 1, 'A')).status, ParseStatus::TooLong);
    EXPECT_TRUE(KhOtp::parseTwoFactor(std::string(KhOtp::MaxAddressLength, 'A')).ok());
}

TEST(OtpAuth, ABareSecretTakesTheDefaults)
{
    // The last text has a blank in front, padding that 16 characters do not need, and a line end,
    // as a pasted secret may.
    for (const char* text : {"JBFHX9CSUMMI2IFV", "jbsw y3dp ehpk 3pxp", " JBFHX9CSUMMI2IFV====\n"}) {
        SCOPED_TRACE(text);
        // Only the expected values of this row are compared; its text is not looked at.
        expectParameters(KhOtp::parseTwoFactor(text),
                         {text, "JBFHX9CSUMMI2IFV", Algorithm::Sha1, 6, 30, "", ""});
    }
    // Blanks alone count as an empty secret, not as a bad character. The last row shows that the
    // scheme decides: after "otpauth:" the text is judged as an address, even though what follows
    // is a valid secret.
    const std::vector<Bad> cases = {
        {"", ParseStatus::EmptySecret},
        {" \t ", ParseStatus::EmptySecret},
        {"A", ParseStatus::EmptySecret},
        {"JBSWY3DPEHPK3PX!", ParseStatus::SecretNotBase32},
        {"JBSW-Y3DP", ParseStatus::SecretNotBase32},
        {"https://example.org/", ParseStatus::SecretNotBase32},
        {"otpauth:JBFHX9CSUMMI2IFV", ParseStatus::NotOtpAuth},
    };
    for (const Bad& bad : cases)
        EXPECT_EQ(KhOtp::parseTwoFactor(bad.text).status, bad.status) << bad.text;
}

TEST(OtpAuth, FormatsTheCanonicalAddress)
{
    // Defaults are written out in full, while an empty issuer leaves out both the label's prefix
    // and the issuer parameter.
    EXPECT_EQ(KhOtp::formatOtpAuth(KhOtp::parseTwoFactor("jbsw y3dp ehpk 3pxp").parameters),
              "otpauth://totp/?secret=JBFHX9CSUMMI2IFV&algorithm=SHA1&digits=6&period=30");
    // The issuer appears twice, as prefix and as parameter. The colon between issuer and account
    // stays plain, but the '@' is escaped, so the text differs from the address that was read.
    EXPECT_EQ(KhOtp::formatOtpAuth(KhOtp::parseOtpAuth(goodAddresses()[0].text).parameters),
              "otpauth://totp/Example:alice%40google.com?secret=JBFHX9CSUMMI2IFV&issuer=Example&algorithm=SHA1"
              "&digits=6&period=30");
    // The parameters come in another order than they are written. The blank must become %20 and
    // not '+', since a '+' in the label is read back as a plus sign.
    EXPECT_EQ(KhOtp::formatOtpAuth(KhOtp::parseOtpAuth("otpauth://totp/B%C3%A4ckerei:j%C3%BCrgen%20k?secret="
                                                       "JBFHX9CSUMMI2IFV&digits=8&algorithm=sha512&period=60")
                                       .parameters),
              "otpauth://totp/B%C3%A4ckerei:j%C3%BCrgen%20k?secret=JBFHX9CSUMMI2IFV&issuer=B%C3%A4ckerei"
              "&algorithm=SHA512&digits=8&period=60");
}

// Every good address, formatted, reads back to the same parameters, and formats again
// to the same address.
TEST(OtpAuth, TheCanonicalAddressReadsBackToTheSameParameters)
{
    for (const Good& good : goodAddresses()) {
        SCOPED_TRACE(good.text);
        // Should the first parse fail, its parameters hold no secret, the canonical text is empty,
        // and the status check on the second parse reports it.
        const std::string canonical = KhOtp::formatOtpAuth(KhOtp::parseOtpAuth(good.text).parameters);
        const KhOtp::ParseResult again = KhOtp::parseOtpAuth(canonical);
        // Compared with the table's row and not with the first parse, so a mistake that both
        // parses share is still found. The rows with colons matter here: issuer "A:B", and account
        // "a:b" without an issuer, must split in the same places again.
        expectParameters(again, good);
        EXPECT_EQ(KhOtp::formatOtpAuth(again.parameters), canonical);
    }
}

TEST(OtpAuth, FormatsNothingThatWouldNotReadBack)
{
    const KhOtp::TotpParameters good = KhOtp::parseTwoFactor("JBFHX9CSUMMI2IFV").parameters;
    // The starting parameters must format, or the empty results below would prove nothing about
    // the spoilt fields.
    ASSERT_FALSE(KhOtp::formatOtpAuth(good).empty());
    // Each case breaks one field of otherwise good parameters. The byte FF cannot begin a UTF-8
    // sequence. An account of MaxAddressLength characters fills the bound alone, with no room left
    // for the scheme and the secret.
    const struct {
        const char* what;
        // A plain function pointer is enough, because the lambdas capture nothing.
        void (*spoil)(KhOtp::TotpParameters&);
    } cases[] = {
        {"no secret", [](KhOtp::TotpParameters& p) { p.secret.clear(); }},
        {"5 digits", [](KhOtp::TotpParameters& p) { p.digits = 5; }},
        {"9 digits", [](KhOtp::TotpParameters& p) { p.digits = 9; }},
        {"period 0", [](KhOtp::TotpParameters& p) { p.period = 0; }},
        {"period 86401", [](KhOtp::TotpParameters& p) { p.period = 86401; }},
        {"a line break", [](KhOtp::TotpParameters& p) { p.account = "a\nb"; }},
        {"not UTF-8", [](KhOtp::TotpParameters& p) { p.issuer = "\xFF"; }},
        {"too long", [](KhOtp::TotpParameters& p) { p.account.assign(KhOtp::MaxAddressLength, 'a'); }},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so that one case's damage does not cause the next one's
        // refusal.
        KhOtp::TotpParameters spoilt = good;
        c.spoil(spoilt);
        EXPECT_EQ(KhOtp::formatOtpAuth(spoilt), "") << c.what;
    }
}

}  // namespace
