/*
 * Checks the way from exported CSV text to stored accounts: finding the format, mapping rows to
 * account kinds, refusing bad input and skipping rows that hold nothing to store.
 * CsvImport::preview reports what an import would give and needs no store; CsvImport::addAll reads
 * the text again and writes to one. Tests that use both therefore open a new stream for the second
 * call. ImportStore gives a test its own new password file, and its accounts() reads back what was
 * stored.
 */
#include <kh_import/CsvImport.h>
#include <kh_import/Formats.h>
#include <kh_import/RowMapper.h>

#include <kh_csv/AccountCsv.h>
#include <kh_csv/Csv.h>

#include <qx_kh/Kinds.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using KhImport::CsvImport;
using KhImport::Format;
using KhImport::ImportPreview;
using KhImport::ImportProblem;
using QX_KH::Account;
using QX_KH::Accounts;

namespace fs = std::filesystem;

// A fresh password file in a folder of its own, loaded.
class ImportStore : public ::testing::Test {
protected:
    // The process ID in the folder name keeps test processes that run side by side apart. Tests in
    // one process can use the same name in turn because TearDown removes the folder. If the file
    // can't be created, the fatal assertion ends the test before its body runs.
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("kh-import-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        ASSERT_TRUE(store_.create_KHFile((folder_ / "a.kh").string(), "correct horse"));
    }
    // Closes the store first, so that the folder is not removed while its password file is open.
    void TearDown() override
    {
        store_.close_KHFile();
        fs::remove_all(folder_);
    }

    // Sorts by ID because the tests compare stored accounts with expected ones by position. This
    // relies on IDs rising in the order in which the accounts were added.
    std::vector<Account> accounts()
    {
        std::vector<Account> all;
        store_.get_Accounts(all);
        std::sort(all.begin(), all.end(), [](const Account& a, const Account& b) { return a.Common.ID < b.Common.ID; });
        return all;
    }

    fs::path folder_;
    QX_KH::KH store_;
};

// Opens in binary mode so that line ends reach the reader unchanged; one expected note contains a
// carriage return and line feed. A missing file gives a stream in a failed state, not an
// exception.
std::ifstream fixture(const std::string& name)
{
    return std::ifstream(std::string(KH_IMPORT_DATA) + "/" + name, std::ios::binary);
}

// What one imported account must hold. The texts in inNotes are looked for as parts of the notes,
// so the notes may hold more than these.
struct Expected {
    Accounts kind;
    std::string accountName;
    std::string description;
    std::string address;  // the kind's link text (the title for a kind whose link is "What")
    std::string secretCode;
    std::vector<std::string> inNotes;
};

// Uses the kind's LinkText as an index into the account's texts. An unknown kind or a negative
// index means there is no link, and the result is empty.
std::string linkOf(const Account& account)
{
    const QX_KH::KindInfo* kind = QX_KH::findKind(account.Type);
    return kind == nullptr || kind->LinkText < 0 ? "" : *QX_KH::accountTexts(account)[size_t(kind->LinkText)];
}

// The accounts stand in the order in which they are to be stored, and skippedLines holds the lines
// of the rows that give no account.
struct FormatCase {
    std::string file;
    Format format;
    std::vector<Expected> accounts;
    std::vector<size_t> skippedLines;
};

class ImportFormats : public ImportStore, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(ImportFormats, MapsEveryColumnAndKeepsTheRestInTheNotes)
{
    const FormatCase& c = GetParam();
    ImportPreview preview;
    ImportProblem problem;
    auto input = fixture(c.file);
    // No format is passed, so it has to be found from the header; the next check compares what was
    // found.
    ASSERT_TRUE(CsvImport::preview(input, std::nullopt, preview, problem)) << problem.line << ": " << problem.message;
    EXPECT_EQ(preview.format, c.format);
    EXPECT_EQ(preview.accounts, c.accounts.size());
    std::vector<size_t> skipped;
    for (const auto& row : preview.skipped)
        skipped.push_back(row.line);
    EXPECT_EQ(skipped, c.skippedLines);

    // The preview has already consumed the first stream, so the import starts again from the top
    // of the file.
    auto again = fixture(c.file);
    size_t added = 0;
    ASSERT_TRUE(CsvImport::addAll(again, std::nullopt, store_, added, problem)) << problem.message;
    EXPECT_EQ(added, c.accounts.size());
    const auto stored = accounts();
    // A fatal check, since the loop below uses the index of a stored account on the expected ones
    // too.
    ASSERT_EQ(stored.size(), c.accounts.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        const Account& got = stored[i];
        const Expected& want = c.accounts[i];
        SCOPED_TRACE(want.accountName);
        EXPECT_EQ(got.Type, want.kind);
        EXPECT_EQ(got.Common.Credentials.AccountName, want.accountName);
        EXPECT_EQ(got.Common.Description, want.description);
        EXPECT_EQ(linkOf(got), want.address);
        EXPECT_EQ(got.Common.Credentials.SecretCode, want.secretCode);
        for (const auto& part : want.inNotes)
            EXPECT_NE(got.Common.Notes.find(part), std::string::npos) << got.Common.Notes;
    }
}

// The expected values show the fallbacks. An entry without an address, such as Laptop, becomes
// Misc and has its title as link text. Wifi code has its title as account name as well, and
// nameless.example has the host of its address. Where login_uri lists two addresses, the first
// becomes the link and the whole list is kept in the notes.
INSTANTIATE_TEST_SUITE_P(
    HandWrittenExports, ImportFormats,
    ::testing::Values(
        FormatCase{"keepassxc.csv",
                   Format::KeePassXC,
                   {{Accounts::Bank, "jdoe", "My Bank", "https://bank.example.com/login", "b4nk!Pass",
                     {"Branch: Main St", "Group: Root/Banking", "Created: 2020-01-01T00:00:00Z"}},
                    {Accounts::MailBox, "jane@example.org", "Mail", "https://mail.example.org", "m@ilPw",
                     {"TOTP: otpauth://totp/x?secret=ABC", "Icon: 1"}},
                    {Accounts::WebSite, "shopper", "Shop", "https://shop.example.net", "sh0p",
                     {"line one\r\nline two", "Group: Root/Shop"}},
                    {Accounts::Misc, "admin", "Laptop", "Laptop", "l4ptop", {"Group: Root"}}},
                   {7}},
        FormatCase{"bitwarden.csv",
                   Format::Bitwarden,
                   {{Accounts::Forum, "kitty", "Forum of cats", "https://cats.example.com", "meow123",
                     {"folder: Social", "favorite: 1", "fields: colour: blue",
                      "login_uri: https://cats.example.com,https://m.cats.example.com"}},
                    {Accounts::Misc, "root", "Router", "Router", "r0uter", {"admin page"}},
                    {Accounts::Misc, "Wifi code", "Wifi code", "Wifi code", "", {"The code is on the box"}}},
                   {}},
        FormatCase{"chrome.csv",
                   Format::Browser,
                   {{Accounts::WebSite, "alice", "example.com", "https://example.com/", "pa,ss\"word", {}},
                    {Accounts::WebSite, "nameless.example", "", "https://nameless.example/x", "pw2", {}}},
                   {}},
        FormatCase{"firefox.csv",
                   Format::Browser,
                   {{Accounts::WebSite, "bob", "", "https://www.example.com", "s3cret",
                     {"formActionOrigin: https://www.example.com", "guid: {abc}", "timePasswordChanged: 1700000000000"}}},
                   {}}));

TEST_F(ImportStore, KeyholdsOwnCsvComesBackAsItWasWritten)
{
    // The two accounts carry values that a careless round trip would lose: quotes and a comma in
    // the bank name, a line break in the secret, a letter outside ASCII in the notes and a
    // fraction in the modified time.
    Account bank;
    bank.Type = Accounts::Bank;
    bank.Bank.BankName = "Banca \"Uno\", Roma";
    bank.Bank.BankWebSite = "https://banca.example.it";
    bank.Common.Credentials.AccountName = "conto";
    bank.Common.Credentials.SecretCode = "s3gr3to\nwith a line";
    bank.Common.Credentials.SecretCodeExpiration = 46000;
    bank.Common.Notes = "caff\xC3\xA8";
    bank.Common.Modified = 45000.5;
    bank.Common.ThisIsMyAccount = true;
    Account pin;
    pin.Type = Accounts::Pin;
    pin.Pin.What = "door";
    pin.Common.Credentials.AccountName = "home";
    pin.Common.Credentials.SecretCode = "1234";
    pin.Common.Credentials.SecretCodeExpiration = 2;

    // Builds the text with the export code itself, header first, so the test ties the importer to
    // what the exporter writes.
    std::string csv = KhCsv::Csv::formatRow(KhCsv::AccountCsv::header());
    for (const Account* account : {&bank, &pin})
        csv += KhCsv::Csv::formatRow(KhCsv::AccountCsv::toRow(*account));
    std::istringstream input(csv);
    size_t added = 0;
    ImportProblem problem;
    ASSERT_TRUE(CsvImport::addAll(input, Format::Keyhold, store_, added, problem)) << problem.message;
    const auto stored = accounts();
    ASSERT_EQ(stored.size(), 2U);
    for (size_t i = 0; i < 2; ++i) {
        const Account& want = i == 0 ? bank : pin;
        // Compares the accounts as exported rows, which leaves out values the export doesn't
        // carry. The expiration is also compared directly, so a change that looks the same in both
        // rows would still show.
        EXPECT_EQ(KhCsv::AccountCsv::toRow(stored[i]), KhCsv::AccountCsv::toRow(want));
        EXPECT_EQ(stored[i].Common.Credentials.SecretCodeExpiration, want.Common.Credentials.SecretCodeExpiration);
    }
}

TEST_F(ImportStore, BadInputIsRefusedWithItsLineAndNothingStored)
{
    struct Case {
        std::string text;
        std::optional<Format> format;
        size_t line;
        std::string message;
    };
    const std::string browser = "name,url,username,password,note\n";
    const Case cases[] = {
        {"", std::nullopt, 1, "empty"},
        {"colour,size\nred,big\n", std::nullopt, 1, "no known form"},
        {browser + "a,https://a,u,p,\nb,https://b,u,p\n", std::nullopt, 3, "4 fields where the header has 5"},
        {browser + "a,https://a,u,p,,extra\n", std::nullopt, 2, "6 fields"},
        {browser + "a,https://a,u,\"p,\n", std::nullopt, 2, "never closed"},
        {browser + "a,https://a,u,p\xFF,\n", std::nullopt, 2, "not UTF-8"},
        {"name,url\nx,y\n", Format::Browser, 1, "no password column"},
        {"Type,Colour\nWebSites,red\n", std::nullopt, 1, "unknown column 'Colour'"},
        {"Type,Common.Credentials.AccountName\nWebSites,ok\nNoSuchKind,x\n", std::nullopt, 3, "unknown kind"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ImportPreview preview;
        ImportProblem problem;
        std::istringstream first(c.text);
        EXPECT_FALSE(CsvImport::preview(first, c.format, preview, problem));
        EXPECT_EQ(problem.line, c.line);
        EXPECT_NE(problem.message.find(c.message), std::string::npos) << problem.message;

        std::istringstream second(c.text);
        // Starts at 99 so that the 0 expected below proves that a failed import sets the count
        // itself.
        size_t added = 99;
        EXPECT_FALSE(CsvImport::addAll(second, c.format, store_, added, problem));
        EXPECT_EQ(added, 0U);
        // The cases share one store, so an account left behind by an earlier case would show here
        // too.
        EXPECT_EQ(accounts().size(), 0U);
    }
}

TEST_F(ImportStore, SkipsRowsWithNothingToStoreAndSaysWhy)
{
    const std::string text = "name,url,username,password,note\n"
                             ",,,,\n"
                             "ok,https://ok.example,u,p,\n"
                             ",,,secret only,\n"
                             "big,https://big.example,u,p," +
                             std::string(KhImport::RowMapper::MaximumTextBytes + 1, 'n') + "\n";
    ImportPreview preview;
    ImportProblem problem;
    std::istringstream input(text);
    ASSERT_TRUE(CsvImport::preview(input, std::nullopt, preview, problem)) << problem.message;
    EXPECT_EQ(preview.accounts, 1U);
    // The counts per kind are indexed by the numeric value of the kind.
    EXPECT_EQ(preview.perKind[size_t(Accounts::WebSite)], 1U);
    ASSERT_EQ(preview.skipped.size(), 3U);
    EXPECT_EQ(preview.skipped[0].line, 2U);
    EXPECT_NE(preview.skipped[0].reason.find("empty"), std::string::npos);
    EXPECT_EQ(preview.skipped[1].line, 4U);
    EXPECT_NE(preview.skipped[1].reason.find("no title, user name or address"), std::string::npos);
    EXPECT_EQ(preview.skipped[2].line, 5U);
    EXPECT_NE(preview.skipped[2].reason.find("longer than the file can hold"), std::string::npos);
    ASSERT_EQ(preview.firstRows.size(), 1U);
    EXPECT_EQ(preview.firstRows[0].address, "https://ok.example");
}

TEST(ImportPreviewRows, ShowAnAddressOnlyWhereTheKindKeepsOne)
{
    // The first two rows differ only in their titles, yet one becomes Misc and the other Pin.
    // Neither has an address, and the preview must leave it empty and not show the title that a
    // stored Misc account has as its link text.
    const std::string text = "name,url,username,password,note\n"
                             "Home wifi,,me,p,\n"
                             "My pin,,me,p,\n"
                             "Mail,https://mail.example,me,p,\n";
    ImportPreview preview;
    ImportProblem problem;
    std::istringstream input(text);
    ASSERT_TRUE(CsvImport::preview(input, std::nullopt, preview, problem)) << problem.message;
    ASSERT_EQ(preview.firstRows.size(), 3U);
    EXPECT_EQ(preview.firstRows[0].kind, Accounts::Misc);
    EXPECT_EQ(preview.firstRows[0].address, "") << "the title is no address";
    EXPECT_EQ(preview.firstRows[1].kind, Accounts::Pin);
    EXPECT_EQ(preview.firstRows[1].address, "");
    EXPECT_EQ(preview.firstRows[2].address, "https://mail.example");
}

TEST(ImportFormatNames, FromOptionOrHeader)
{
    EXPECT_EQ(KhImport::formatFromName("KeePassXC"), Format::KeePassXC);
    EXPECT_EQ(KhImport::formatFromName("lastpass"), std::nullopt);
    // The last header has a title, a login and a secret under names that fit no format, so
    // detection gives no value and does not settle for the nearest one.
    const std::pair<std::vector<std::string>, std::optional<Format>> headers[] = {
        {{"Group", "Title", "Username", "Password", "URL", "Notes"}, Format::KeePassXC},
        {{"folder", "favorite", "type", "name", "notes", "fields", "reprompt", "login_uri", "login_username",
          "login_password", "login_totp"},
         Format::Bitwarden},
        {{"name", "url", "username", "password", "note"}, Format::Browser},
        {{"Type", "Common.Credentials.AccountName", "WebSite.WebSiteUrl"}, Format::Keyhold},
        {{"Title", "Login", "Secret"}, std::nullopt},
    };
    for (const auto& [header, format] : headers)
        EXPECT_EQ(KhImport::detectFormat(header), format) << header[0];
}

}  // namespace
