/*
 * Checks the helpers that turn foreign values into the program's own: lists of addresses,
 * two-factor secrets, dates, custom fields, and the digests that tell whether an account is
 * already known. Most tests walk a table of inputs and expected results and name the failing case
 * in the message, so a new case is usually one more row. The date tests run in a fixture that sets
 * the time zone, since their expected values are local times.
 */
#include <kh_import/Addresses.h>
#include <kh_import/CustomFields.h>
#include <kh_import/ForeignDates.h>
#include <kh_import/KnownAccounts.h>
#include <kh_import/TwoFactor.h>

#include <kh_csv/DateText.h>

#include <qx_kh/Dates.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

using Strings = std::vector<std::string>;

TEST(Addresses, ACommaStartsAnAddressOnlyBeforeASchemeOrAHost)
{
    const std::pair<const char*, Strings> cases[] = {
        {"https://a.example", {"https://a.example"}},
        {"https://a.example,https://b.example", {"https://a.example", "https://b.example"}},
        {"https://a.example, b.example.org/login", {"https://a.example", "b.example.org/login"}},
        {"a.example,www.b.example,192.168.1.1:8080,localhost/x", {"a.example", "www.b.example", "192.168.1.1:8080", "localhost/x"}},
        {"https://a.example/?q=1,2,3", {"https://a.example/?q=1,2,3"}},
        {"https://maps.example/@45.1,9.2,17z", {"https://maps.example/@45.1,9.2,17z"}},
        {"https://a.example/a,b,androidapp://com.a", {"https://a.example/a,b", "androidapp://com.a"}},
        {"https://a.example/x,1.2.3", {"https://a.example/x,1.2.3"}},
        {" , ,https://a.example,", {"https://a.example"}},
        {"a.example,,b", {"a.example", "b"}},
        {"", {}},
    };
    for (const auto& [field, addresses] : cases)
        EXPECT_EQ(KhImport::splitAddresses(field), addresses) << field;

    // The scheme, user, port, path, query and fragment all go, while an IPv6 host keeps its
    // brackets, so that its own colons are not taken for the start of a port.
    const std::pair<const char*, const char*> hosts[] = {
        {"https://user@www.example.com:8443/a?b#c", "www.example.com"},
        {"example.org/login", "example.org"},
        {"http://[::1]:8080/", "[::1]"},
        {"http://[::1]", "[::1]"},
    };
    for (const auto& [address, host] : hosts)
        EXPECT_EQ(KhImport::hostOf(address), host) << address;
}

TEST(TwoFactor, SecretsOfEveryFormBecomeTotpAddresses)
{
    // Bare secrets lose their spaces and padding, turn to upper case and get the defaults SHA1, 6
    // digits and 30 seconds. The address for "Other:bo" comes back unchanged, without the issuer
    // and account passed below. "JBSWY3DPEE" and "not a secret" have only 10 letters each, under
    // the minimum of 16; "JBSWY3DPEHPK3PX1" is long enough, but the digit 1 is not in the Base32
    // alphabet.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"JBFHX9CSUMMI2IFV", "otpauth://totp/Shop:ann?secret=JBFHX9CSUMMI2IFV&issuer=Shop&algorithm=SHA1&digits=6&period=30"},
        {" jbsw y3dp ehpk 3pxp ",
         "otpauth://totp/Shop:ann?secret=JBFHX9CSUMMI2IFV&issuer=Shop&algorithm=SHA1&digits=6&period=30"},
        {"JBSWH9JXTYTE4BAQUOYZB4SQGA======",
         "otpauth://totp/Shop:ann?secret=JBSWH9JXTYTE4BAQUOYZB4SQGA&issuer=Shop&algorithm=SHA1&digits=6&period=30"},
        {"JBSWY3DPEE", std::nullopt},
        {"otpauth://totp/Other:bo?secret=JBFHX9CSUMMI2IFV&period=60",
         "otpauth://totp/Other:bo?secret=JBFHX9CSUMMI2IFV&period=60"},
        {"key=JBFHX9CSUMMI2IFV&size=8&step=60",
         "otpauth://totp/Shop:ann?secret=JBFHX9CSUMMI2IFV&issuer=Shop&algorithm=SHA1&digits=8&period=60"},
        {"key=JBFHX9CSUMMI2IFV&size=6&step=30&otpHashMode=SHA256",
         "otpauth://totp/Shop:ann?secret=JBFHX9CSUMMI2IFV&issuer=Shop&algorithm=SHA256&digits=6&period=30"},
        {"key=JBFHX9CSUMMI2IFV&size=0&step=30", std::nullopt},
        {"otpauth://totp/Steam:ann?secret=JBFHX9CSUMMI2IFV&period=30&digits=5&issuer=Steam&encoder=steam", std::nullopt},
        {"key=JBFHX9CSUMMI2IFV&size=6&step=30&otpHashMode=MD5", std::nullopt},
        {"otpauth://hotp/Other?secret=JBFHX9CSUMMI2IFV&counter=3", std::nullopt},
        {"steam://JBFHX9CSUMMI2IFV", std::nullopt},
        {"30;6", std::nullopt},
        {"not a secret", std::nullopt},
        {"JBSWY3DPEHPK3PX1", std::nullopt},
    };
    for (const auto& [value, address] : cases)
        EXPECT_EQ(KhImport::totpAddress(value, "Shop", "ann"), address) << value;
    // The space and the "@" are percent-encoded, but the colon between issuer and account stays,
    // as it separates the two.
    EXPECT_EQ(KhImport::totpAddress("JBFHX9CSUMMI2IFV", "My Bank", "j@x"),
              "otpauth://totp/My%20Bank:j%40x?secret=JBFHX9CSUMMI2IFV&issuer=My%20Bank&algorithm=SHA1&digits=6&period=30");
    // With an empty issuer both the "issuer:" part of the label and the issuer parameter are left
    // out.
    EXPECT_EQ(KhImport::totpAddress("JBFHX9CSUMMI2IFV", "", "j"),
              "otpauth://totp/j?secret=JBFHX9CSUMMI2IFV&algorithm=SHA1&digits=6&period=30");
}

// Runs its tests in a zone one hour ahead of UTC, and two hours ahead from the last Sunday of
// March to the last Sunday of October. The rule is spelled out in the value itself, so the result
// does not depend on the machine's own zone.
class ForeignDates : public ::testing::Test {
protected:
    // tzset makes the C library take up the new value of TZ.
    void SetUp() override
    {
        ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        ::tzset();
    }
};

TEST_F(ForeignDates, UtcAndZonedTimesBecomeLocalOnes)
{
    // A zoned time goes to UTC first and then to local time: 03:04:05+03:00 is 00:04:05 UTC and so
    // 01:04:05 here, and 03:04:05-0130 is 04:34:05 UTC and so 05:34:05.
    const std::pair<const char*, const char*> iso[] = {
        {"2023-04-05T10:20:30Z", "2023-04-05 12:20:30"},  // summer time
        {"2024-01-02T03:04:05Z", "2024-01-02 04:04:05"},
        {"2024-01-01T23:30:00Z", "2024-01-02 00:30:00"},  // the next day here
        {"2024-01-02T03:04:05+03:00", "2024-01-02 01:04:05"},
        {"2024-01-02T03:04:05-0130", "2024-01-02 05:34:05"},
        {"2024-01-02T03:04:05.250Z", "2024-01-02 04:04:05"},
        {"2024-01-02T03:04:05", "2024-01-02 03:04:05"},  // no zone: local already
        {"2024-01-02", "2024-01-02"},
    };
    for (const auto& [text, local] : iso) {
        const auto date = KhImport::isoDate(text);
        // ASSERT rather than EXPECT, because the next line dereferences the date.
        ASSERT_TRUE(date.has_value()) << text;
        EXPECT_EQ(KhCsv::formatDate(*date), local) << text;
    }
    // The formatted text shows no fractions, so the quarter of a second is checked on the numbers.
    // Dates count in days, hence the division by 86400; the tolerance is about a tenth of a
    // millisecond.
    EXPECT_NEAR(*KhImport::isoDate("2024-01-02T03:04:05.250Z") - *KhImport::isoDate("2024-01-02T03:04:05Z"),
                0.25 / 86400, 1e-9);
    // Refused are a month 13, an offset of 25 hours and a dot with no digits after it. The years
    // 1010 and 9999 are refused as well, although these texts are well formed.
    for (const char* text : {"", "yesterday", "2024-13-02T03:04:05Z", "2024-01-02T03:04:05+25:00", "2024-01-02T03:04:05.Z",
                             "1010-01-02T03:04:05Z", "9999-01-02T03:04:05Z"})
        EXPECT_FALSE(KhImport::isoDate(text).has_value()) << text;

    // 1700000000000 is 22:13:20 UTC, shown an hour later in winter time. Zero is a real moment,
    // the start of 1970, and not a missing date.
    EXPECT_EQ(KhCsv::formatDate(*KhImport::unixMillisecondsDate("1700000000000")), "2023-11-14 23:13:20");
    EXPECT_EQ(KhCsv::formatDate(*KhImport::unixMillisecondsDate("0")), "1970-01-01 01:00:00");
    // The twenty nines do not fit into 64 bits. The two numbers after them do, but lie far outside
    // the range of dates, one on each side.
    for (const char* text : {"", "17e11", "-", "99999999999999999999", "9223372036854775807", "-30294691200000000"})
        EXPECT_FALSE(KhImport::unixMillisecondsDate(text).has_value()) << text;
}

TEST(CustomFields, RepeatedNamesAreNumberedAndWhatCannotBeAFieldGoesToTheNotes)
{
    // The second "PIN" becomes "PIN (2)". The field that is really called "PIN (2)" then finds its
    // name taken and becomes "PIN (2) (2)", and the last "PIN" skips the taken number and gets 3.
    KhImport::FieldGatherer fields("Field without a name");
    fields.add("PIN", "1", true);
    fields.add("PIN", "2", true);
    fields.add("PIN (2)", "3", false);
    fields.add("PIN", "4", false);
    fields.add("", "orphan", true);
    fields.add(" ", "", false);
    fields.add(std::string(QX_KH::MaxCustomFieldName + 1, 'n'), "long name", false);
    fields.add("big", std::string(QX_KH::MaxCustomFieldValue + 1, 'v'), false);
    // A star marks a protected field, so the comparison also covers that flag.
    Strings names;
    for (const auto& field : fields.fields())
        names.push_back(field.Name + "=" + field.Value + (field.Protected ? "*" : ""));
    EXPECT_EQ(names, (Strings{"PIN=1*", "PIN (2)=2*", "PIN (2) (2)=3", "PIN (3)=4"}));
    // The value without a name appears under the label given to the constructor, and the field
    // with neither name nor value leaves no trace. The overlong name and value arrive whole, not
    // cut to the limit.
    EXPECT_EQ(fields.noteLines(), "Field without a name: orphan\n" + std::string(QX_KH::MaxCustomFieldName + 1, 'n') +
                                      ": long name\nbig: " + std::string(QX_KH::MaxCustomFieldValue + 1, 'v') + "\n");

    KhImport::FieldGatherer many("unnamed");
    // The loop adds one field more than the limit, so exactly the last one has to land in the
    // notes.
    for (size_t i = 0; i <= QX_KH::MaxCustomFields; ++i)
        many.add("f" + std::to_string(i), "v", false);
    EXPECT_EQ(many.fields().size(), QX_KH::MaxCustomFields);
    EXPECT_EQ(many.noteLines(), "f" + std::to_string(QX_KH::MaxCustomFields) + ": v\n");
}

TEST(CustomFields, BitwardensLinesOfNameAndValue)
{
    using Fields = std::vector<std::pair<std::string, std::string>>;
    // Only the first colon divides a line, so "Time: 10: 30" keeps "10: 30" as its value. A line
    // without a name continues the value before it, with empty lines inside kept and those at the
    // end dropped; with no field before it, it becomes a value with an empty name.
    const std::pair<const char*, Fields> cases[] = {
        {"PIN: 1234", {{"PIN", "1234"}}},
        {"PIN: 1234\r\nColour: blue", {{"PIN", "1234"}, {"Colour", "blue"}}},
        {"Time: 10: 30", {{"Time", "10: 30"}}},
        {"Empty: \nAlso empty:", {{"Empty", ""}, {"Also empty", ""}}},
        {"Codes: one\ntwo\n\nthree\n\n", {{"Codes", "one\ntwo\n\nthree"}}},
        {"stray line\nPIN: 1", {{"", "stray line"}, {"PIN", "1"}}},
        {": no name", {{"", "no name"}}},
        {"Link: https://a.example", {{"Link", "https://a.example"}}},
        {"", {}},
    };
    for (const auto& [text, fields] : cases)
        EXPECT_EQ(KhImport::bitwardenFields(text), fields) << text;
}

TEST(KnownAccounts, IdenticalMeansEveryFieldAndTheExtrasButNoDateOrId)
{
    // Each part that a case below changes in place, such as the first field or the first
    // attachment, has to exist here.
    QX_KH::Account base;
    base.Type = QX_KH::Accounts::WebSite;
    base.WebSite.WebSiteUrl = "https://a.example";
    base.Common.Credentials.AccountName = "ann";
    base.Common.Credentials.SecretCode = "pw";
    base.Common.Credentials.SecretCodeExpiration = QX_KH::NoDate;
    base.Extras.Fields = {{"PIN", "1", true}};
    base.Extras.Attachments = {{"a.txt", "bytes"}};
    struct Case {
        const char* change;
        void (*apply)(QX_KH::Account&);
        bool identical;
    };
    // NoDate and 0 give the same digest, because both are hashed as "no date". Moving a text to
    // another place or shifting a character from value to name changes it, since each text is
    // hashed after its length: "PIN" and "1" go in as 3, PIN, 1, 1, but "PIN1" and "" as 4, PIN1,
    // 0.
    const Case cases[] = {
        {"nothing", [](QX_KH::Account&) {}, true},
        {"the ID", [](QX_KH::Account& a) { a.Common.ID = 7; }, true},
        {"the dates", [](QX_KH::Account& a) { a.Common.Modified = 45000; a.Common.AccountDate = 45001; }, true},
        {"no date read as 0", [](QX_KH::Account& a) { a.Common.Credentials.SecretCodeExpiration = 0; }, true},
        {"the expiration", [](QX_KH::Account& a) { a.Common.Credentials.SecretCodeExpiration = 46000; }, false},
        {"the secret code", [](QX_KH::Account& a) { a.Common.Credentials.SecretCode = "pW"; }, false},
        {"the kind", [](QX_KH::Account& a) { a.Type = QX_KH::Accounts::Forum; }, false},
        {"a text moved", [](QX_KH::Account& a) { a.WebSite.WebSiteUrl.clear(); a.WebSite.WebSiteName = "https://a.example"; }, false},
        {"the flag", [](QX_KH::Account& a) { a.Common.ThisIsMyAccount = true; }, false},
        {"a field hidden", [](QX_KH::Account& a) { a.Extras.Fields[0].Protected = false; }, false},
        {"a field's value", [](QX_KH::Account& a) { a.Extras.Fields[0].Value = "2"; }, false},
        {"the two-factor secret", [](QX_KH::Account& a) { a.Extras.TwoFactor = "otpauth://totp/x?secret=MY"; }, false},
        {"an attachment's bytes", [](QX_KH::Account& a) { a.Extras.Attachments[0].Data = "byte"; }, false},
        {"the auto-type", [](QX_KH::Account& a) { a.Extras.AutoType = "{PASSWORD}"; }, false},
        {"the Secret Service", [](QX_KH::Account& a) { a.Extras.SecretService = true; }, false},
        {"name and value run together", [](QX_KH::Account& a) { a.Extras.Fields[0] = {"PIN1", "", true}; }, false},
    };
    for (const Case& c : cases) {
        // A new set for each case, so that the changed account is compared with the base alone and
        // not with those of earlier cases.
        KhImport::KnownAccounts known;
        ASSERT_TRUE(known.ready());
        ASSERT_TRUE(known.insert(base));
        QX_KH::Account other = base;
        c.apply(other);
        // insert returns false when the digest is already in the set, so a refused second insert
        // means that the two accounts count as identical.
        EXPECT_EQ(!known.insert(other), c.identical) << c.change;
    }
}

}  // namespace
