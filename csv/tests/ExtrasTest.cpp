/*
 * Tests the Base64 codec and the extras of an account through their whole way into CSV and back.
 * The extras tests make text with Csv::formatRow, and readBack parses it and runs AccountCsv over
 * the header and then the records. One test expects an account full of awkward extras to return
 * unchanged; the other feeds one faulty cell at a time and expects the record to be refused with a
 * message naming the fault.
 */
#include <kh_csv/AccountCsv.h>
#include <kh_csv/Base64.h>
#include <kh_csv/Csv.h>
#include <kh_csv/Fields.h>

#include <gtest/gtest.h>

namespace KhCsv {
namespace {

using QX_KH::Account;
using QX_KH::Accounts;

TEST(Base64Test, TheVectorsOfRfc4648BothWaysAndNothingElse)
{
    // The last pair has its length given because it starts with a zero byte: 00 FF 10 splits into
    // the six-bit values 0, 15, 60 and 16, which are A, P, 8 and Q.
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {std::string("\0\xFF\x10", 3), "AP8Q"},
    };
    for (const auto& [bytes, text] : vectors) {
        EXPECT_EQ(base64Encode(bytes), text);
        EXPECT_EQ(base64Decode(text), bytes) << text;
    }
    // "Zh==" and "Zm9=" are padded properly but leave set bits that belong to no byte, so
    // accepting them would give one value several spellings. The others have wrong or misplaced
    // padding, a foreign character or text after the end.
    for (const char* text : {"Zg=", "Zh==", "Zm9=", "Zm9v!A==", "=Zg=", "Zg==Zg==", "Zm9vYmFy\n", "Z===", "===="})
        EXPECT_FALSE(base64Decode(text).has_value()) << text;
}

// The records of a text as AccountCsv reads them back.
bool readBack(const std::string& text, std::vector<Account>& accounts, std::string& error)
{
    std::vector<Csv::Row> rows;
    std::vector<size_t> lines;
    size_t errorLine = 0;
    // A malformed text is told apart from a refused record by its own message, with the line the
    // parser reports.
    if (!Csv::parse(text, rows, lines, errorLine)) {
        error = "malformed at line " + std::to_string(errorLine);
        return false;
    }
    AccountCsv reader;
    // The header comes first, since the rows are read by the columns it names. A text without any
    // row makes at(0) throw, which fails the test.
    if (!reader.readHeader(rows.at(0), error))
        return false;
    accounts.clear();
    for (size_t i = 1; i < rows.size(); ++i) {
        // A fresh account for each row keeps the extras of one record out of the next. After a
        // refusal, accounts still holds the records read before it.
        Account account;
        if (!reader.readRow(rows[i], account, error))
            return false;
        accounts.push_back(std::move(account));
    }
    return true;
}

// An account whose extras strain both layers of quoting, CSV around JSON: quotes, backslashes,
// line breaks, a control character, UTF-8, an empty value and a field whose name and value look
// like JSON themselves.
Account withExtras()
{
    Account account;
    account.Type = Accounts::WebSite;
    account.WebSite.WebSiteUrl = "https://example.org";
    account.Common.Credentials.AccountName = "alice";
    account.Common.Credentials.SecretCodeExpiration = NoExpiration;
    auto& extras = account.Extras;
    extras.Fields = {{"PIN", "12\"34\\", true},
                     {"Recovery codes", "one\r\ntwo\tthree \xE2\x9C\x93 \x01", false},
                     {"Empty", "", false},
                     {"[{\"name\":", "],", true}};
    extras.TwoFactor = "otpauth://totp/Example:alice?secret=JBFHX9CSUMMI2IFV&issuer=Example";
    // The explicit length of 10 keeps the bytes after the leading zero: four binary ones and the
    // six of " bytes". The empty attachment must survive as an entry, not vanish.
    extras.Attachments = {{"key file.bin", std::string("\0\xFF\x01\x02 bytes", 10)}, {"empty.txt", ""}};
    extras.AutoType = "{USERNAME}{TAB}{PASSWORD}{ENTER}";
    extras.SecretService = true;
    return account;
}

TEST(AccountCsvExtrasTest, ExtrasComeBackAsTheyWereWritten)
{
    Account plain;
    plain.Type = Accounts::Pin;
    plain.Pin.What = "door";
    plain.Common.Credentials.AccountName = "home";
    plain.Common.Credentials.SecretCodeExpiration = NoExpiration;
    const Account full = withExtras();
    // The plain account follows the full one, so extras carried over from the row before would
    // show up in it.
    const std::string text = Csv::formatRow(AccountCsv::header()) + Csv::formatRow(AccountCsv::toRow(full)) +
                             Csv::formatRow(AccountCsv::toRow(plain));
    std::vector<Account> accounts;
    std::string error;
    ASSERT_TRUE(readBack(text, accounts, error)) << error;
    // An ASSERT, because the lines below index into accounts and a shorter list would be read out
    // of bounds.
    ASSERT_EQ(accounts.size(), 2U);
    const auto& got = accounts[0].Extras;
    ASSERT_EQ(got.Fields.size(), full.Extras.Fields.size());
    for (size_t i = 0; i < got.Fields.size(); ++i) {
        EXPECT_EQ(got.Fields[i].Name, full.Extras.Fields[i].Name);
        EXPECT_EQ(got.Fields[i].Value, full.Extras.Fields[i].Value);
        EXPECT_EQ(got.Fields[i].Protected, full.Extras.Fields[i].Protected);
    }
    EXPECT_EQ(got.TwoFactor, full.Extras.TwoFactor);
    ASSERT_EQ(got.Attachments.size(), 2U);
    EXPECT_EQ(got.Attachments[0].Name, "key file.bin");
    EXPECT_EQ(got.Attachments[0].Data, full.Extras.Attachments[0].Data);
    EXPECT_EQ(got.Attachments[1].Data, "");
    EXPECT_EQ(got.AutoType, full.Extras.AutoType);
    EXPECT_TRUE(got.SecretService);
    EXPECT_TRUE(accounts[1].Extras.empty());
    // Comparing whole rows also covers what is not compared above, such as the second attachment's
    // name and the credentials.
    EXPECT_EQ(AccountCsv::toRow(accounts[0]), AccountCsv::toRow(full));
}

TEST(AccountCsvExtrasTest, ExtrasThatDoNotReadOrBreakTheirBoundsRefuseTheRecord)
{
    // Only some columns are named, so the reader must accept a partial header. The cells built by
    // row follow this same order.
    const std::string head = "Type,Common.Credentials.AccountName,Extras.CustomFields,Extras.TwoFactor,"
                             "Extras.Attachments,Extras.SecretService\r\n";
    // Each case fills one cell beyond the type and name and leaves the rest empty, so only that
    // cell can cause the refusal.
    const auto row = [](std::string fields, std::string twoFactor, std::string attachments, std::string flag = "") {
        return Csv::formatRow({"Misc", "bob", std::move(fields), std::move(twoFactor), std::move(attachments),
                               std::move(flag)});
    };
    // One byte over the bound, counted before encoding; the Base64 text itself is about a third
    // longer.
    const std::string big = base64Encode(std::string(QX_KH::MaxAttachmentBytes + 1, 'x'));
    const std::pair<std::string, std::string> cases[] = {
        {row("[{\"name\":\"PIN\",\"value\":\"1\"}", "", ""), "Extras.CustomFields does not read: ',' is expected"},
        {row("[{\"name\":\"PIN\",\"colour\":\"red\"}]", "", ""), "unknown member \"colour\""},
        {row("[{\"value\":\"1\"}]", "", ""), "no member \"name\""},
        {row("[{\"name\":\"PIN\",\"protected\":\"yes\"}]", "", ""), "\"protected\" is of the wrong type"},
        {row("[{\"name\":\"a\\u12", "", ""), "cut short"},
        {row("[{\"name\":\"\\ud800\"}]", "", ""), "half of a character"},
        {row("[{\"name\":\"PIN\"},{\"name\":\"PIN\"}]", "", ""), "the custom field 'PIN' appears twice"},
        {row("[{\"name\":\" \",\"value\":\"1\"}]", "", ""), "a custom field has no name"},
        {row("", "JBFHX9CSUMMI2IFV", ""), "no otpauth://totp/ address"},
        {row("", "", "[{\"name\":\"a\",\"data\":\"Zg=\"}]"), "the data of the attachment 'a' is no Base64"},
        {row("", "", "[{\"name\":\"a\",\"data\":\"\"},{\"name\":\"a\",\"data\":\"\"}]"), "the attachment 'a' appears twice"},
        {row("", "", "[{\"name\":\"scan.pdf\",\"data\":\"" + big + "\"}]"),
         "the attachment 'scan.pdf' is larger than 4 MiB"},
        {row("", "", "", "maybe"), "'maybe' in Extras.SecretService is neither yes nor no"},
    };
    for (const auto& [record, message] : cases) {
        SCOPED_TRACE(message);
        std::vector<Account> accounts;
        std::string error;
        EXPECT_FALSE(readBack(head + record, accounts, error));
        // The message is checked too, since a failure for another reason, such as a refused
        // header, would also return false. It need only be contained in the error, which may say
        // more around it.
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace KhCsv
