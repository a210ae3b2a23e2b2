/*
 * Tests the CSV import on its way from the text of an export to the accounts in a password file.
 * Reading alone goes through readAll, which gathers what CsvImport::read hands to its callbacks,
 * so that rows, skipped lines and the problem can be compared. The storing tests use ImportStore,
 * which gives each test a new file, and mostly run preview and then addAll on the same text to see
 * that both agree. A read uses up its stream, so each pass opens its own. The expected dates are
 * local times and hold only in the time zone set before the tests start.
 */
#include <kh_import/CsvImport.h>
#include <kh_import/Formats.h>
#include <kh_import/RowMapper.h>

#include <kh_csv/AccountCsv.h>
#include <kh_csv/Csv.h>
#include <kh_csv/DateText.h>
#include <kh_csv/Fields.h>

#include <qx_kh/Kinds.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using KhImport::CsvImport;
using KhImport::Format;
using KhImport::ImportCounts;
using KhImport::ImportPreview;
using KhImport::ImportProblem;
using QX_KH::Account;
using QX_KH::Accounts;

namespace fs = std::filesystem;

// Times of the exports are read in Central European time, with its summer time, so that
// the tests know the local times they must give.
class CentralEuropeanTime : public ::testing::Environment {
public:
    // The zone is spelled out as a POSIX rule, so no zone database is needed: one hour ahead of
    // UTC, two from the last Sunday of March to the last Sunday of October. tzset makes the C
    // library take up the new value of TZ.
    void SetUp() override
    {
        ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        ::tzset();
    }
};
// Registered while statics are initialised, because Google Test must know the environment before
// the run starts. It then calls SetUp ahead of the first test and deletes the object itself, so
// nothing here may delete it.
[[maybe_unused]] const auto* const Zone = ::testing::AddGlobalTestEnvironment(new CentralEuropeanTime);

// A fresh password file in a folder of its own, loaded.
class ImportStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time apart. Tests within one
        // process share the path, so each relies on the TearDown before it having removed the
        // folder.
        folder_ = fs::temp_directory_path() / ("kh-import-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        ASSERT_TRUE(store_.create_KHFile((folder_ / "a.kh").string(), "correct horse"));
    }
    void TearDown() override
    {
        // The store is closed while its file still exists; only then does the folder go.
        store_.close_KHFile();
        fs::remove_all(folder_);
    }

    // Sorted by ID, because the tests match stored accounts with rows by position: they expect the
    // IDs to rise in the order of adding.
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

std::ifstream fixture(const std::string& name)
{
    // Binary mode hands the bytes to the reader as they are, with no translation of line ends on
    // any platform.
    return std::ifstream(std::string(KH_IMPORT_DATA) + "/" + name, std::ios::binary);
}

// The accounts of a CSV as the import makes them, with the lines they come from.
struct Read {
    // False means that the read was refused; problem then holds the line and the message.
    bool done = false;
    Format format = Format::Keyhold;
    // Each account with the line its row starts on, in the order of the file.
    std::vector<std::pair<size_t, Account>> accounts;
    // Rows passed over without ending the read, as line and reason.
    std::vector<std::pair<size_t, std::string>> skipped;
    ImportProblem problem;
};

// Without a format the reader has to find it from the header, and read.format tells which one it
// chose. The texts are the wording for notes moved to an attachment; left out, the defaults apply.
// The account is copied into the list, since the callback gets only a reference to it.
Read readAll(std::istream& input, std::optional<Format> format = std::nullopt, const KhImport::ImportTexts& texts = {})
{
    Read read;
    read.done = CsvImport::read(
        input, format, texts, read.format,
        [&](Account& account, size_t line) {
            read.accounts.emplace_back(line, account);
            return true;
        },
        [&](size_t line, const std::string& reason) { read.skipped.emplace_back(line, reason); }, read.problem);
    return read;
}

std::string textAt(const Account& account, int place)
{
    // A negative place means that the kind has no such text, and gives an empty string instead of
    // an index out of range.
    return place < 0 ? "" : *QX_KH::accountTexts(account)[static_cast<size_t>(place)];
}

// Custom fields as "name=value", with a '*' after a hidden one, for readable differences.
std::vector<std::string> fieldsOf(const Account& account)
{
    // The order is kept and compared too: for the first Bitwarden row "PIN=1234*" must come before
    // "PIN (2)=5678*".
    std::vector<std::string> fields;
    for (const auto& field : account.Extras.Fields)
        fields.push_back(field.Name + "=" + field.Value + (field.Protected ? "*" : ""));
    return fields;
}

struct Expected {
    size_t line;
    Accounts kind;
    std::string accountName;
    std::string description;
    std::string address;  // the kind's link text
    std::string secretCode;
    std::string notes;
    std::vector<std::string> fields;
    std::string twoFactor;
    std::string modified = {};  // in local time, as formatDate writes it; empty: the time of the import
};

// One export file and all that reading it must give. The format is what detection has to find, not
// something the test passes in.
struct FormatCase {
    std::string file;
    Format format;
    std::vector<Expected> accounts;
    std::vector<std::pair<size_t, std::string>> skipped;
};

// Works without a store: these cases end at the accounts the reader hands over.
class ImportFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ImportFormats, EveryColumnHasItsPlace)
{
    const FormatCase& c = GetParam();
    auto input = fixture(c.file);
    // Taken before the read, as the lower bound for rows that get the time of the import as their
    // Modified date.
    const double before = QX_KH::nowDate();
    const Read read = readAll(input);
    ASSERT_TRUE(read.done) << read.problem.line << ": " << read.problem.message;
    EXPECT_EQ(read.format, c.format);
    EXPECT_EQ(read.skipped, c.skipped);
    // Stops the test on a difference, because the loop below uses one index for both lists.
    ASSERT_EQ(read.accounts.size(), c.accounts.size());
    for (size_t i = 0; i < c.accounts.size(); ++i) {
        const auto& [line, got] = read.accounts[i];
        const Expected& want = c.accounts[i];
        SCOPED_TRACE(want.accountName);
        EXPECT_EQ(line, want.line);
        EXPECT_EQ(got.Type, want.kind);
        EXPECT_EQ(got.Common.Credentials.AccountName, want.accountName);
        EXPECT_EQ(got.Common.Description, want.description);
        // The kind's own first text, whichever field that is, must carry the description as well,
        // or the account name where there is no description.
        EXPECT_EQ(textAt(got, QX_KH::findKind(got.Type)->FirstText), want.description.empty() ? want.accountName : want.description);
        // Where the address lives depends on the kind, so its place is looked up from the type
        // that the import chose.
        EXPECT_EQ(textAt(got, KhImport::addressPlace(got.Type)), want.address);
        EXPECT_EQ(got.Common.Credentials.SecretCode, want.secretCode);
        EXPECT_EQ(got.Common.Notes, want.notes);
        EXPECT_EQ(fieldsOf(got), want.fields);
        EXPECT_EQ(got.Extras.TwoFactor, want.twoFactor);
        EXPECT_TRUE(got.Extras.Attachments.empty());
        // A row with no date of its own cannot have an exact expected value; it is enough that its
        // date is not older than the start of the read.
        if (want.modified.empty())
            EXPECT_GE(got.Common.Modified, before);
        else
            EXPECT_EQ(KhCsv::formatDate(got.Common.Modified), want.modified);
    }
}

// The kind is chosen row by row: "My Bank" becomes Bank, "Forum of cats" Forum, and "Router",
// which has no address, Misc. The times can be checked by hand: Firefox's 2020-09-13 14:26:40 is
// 1600000000 seconds after the start of 1970, 12:26:40 UTC, plus two hours in summer, while
// 2023-11-14 23:13:20 is 1700000000, 22:13:20 UTC, plus one in winter. A new fixture also belongs
// in the list of the storing test below.
INSTANTIATE_TEST_SUITE_P(
    ExportsAsTheToolsWriteThem, ImportFormats,
    ::testing::Values(
        // KeePassXC: times in UTC become local ones; the root group and Icon 0 are left out.
        FormatCase{"keepassxc.csv",
                   Format::KeePassXC,
                   {{2, Accounts::MailBox, "jane@example.org", "Mail", "https://mail.example.org", "m@ilPw", "",
                     {"Icon=1", "Created=2020-01-01 01:00:00"}, "", "2024-01-02 04:04:05"},
                    {3, Accounts::Misc, "admin", "Laptop", "", "l4ptop", "", {"Created=2020-01-01 01:00:00"}, "",
                     "2024-03-03 01:00:00"},
                    {5, Accounts::Bank, "jdoe", "My Bank", "https://bank.example.com/login", "b4nk!Pass",
                     "Branch: Main St", {"Group=Banking", "Created=2020-01-01 01:00:00"},
                     "otpauth://totp/My%20Bank:jdoe?secret=JBFHX9CSUMMI2IFV&period=30&digits=6&issuer=My%20Bank",
                     "2023-04-05 12:20:30"},
                    {6, Accounts::WebSite, "shopper", "Shop", "https://shop.example.net", "sh0p", "line one\nline two",
                     {"Group=Shop", "Created=2020-01-01 01:00:00"}, "", "2024-02-02 01:00:00"}},
                   {{4, "it has no title, user name or address"}}},
        // Bitwarden: fields become hidden custom fields (a repeated name numbered, one without
        // a name a note line), addresses split only where one starts, the bare secret an
        // address, reprompt 0 left out, and a row shorter than the header read.
        FormatCase{"bitwarden.csv",
                   Format::Bitwarden,
                   {{2, Accounts::Forum, "kitty", "Forum of cats", "https://cats.example.com", "meow123",
                     "Field without a name: no name",
                     {"Folder=Social", "Favorite=yes", "colour=blue*", "PIN=1234*", "PIN (2)=5678*",
                      "Recovery=line a\nline b*", "URL 2=https://m.cats.example.com/a,b",
                      "URL 3=androidapp://com.cats"},
                     "otpauth://totp/Forum%20of%20cats:kitty?secret=JBFHX9CSUMMI2IFV&issuer=Forum%20of%20cats&"
                     "algorithm=SHA1&digits=6&period=30"},
                    {8, Accounts::Misc, "root", "Router", "", "r0uter", "admin page", {}, ""},
                    {9, Accounts::Misc, "Wifi code", "Wifi code", "", "", "The code is on the box",
                     {"Master password re-prompt=yes"}, ""},
                    {10, Accounts::WebSite, "Short row", "Short row", "https://short.example.org", "", "", {}, ""}},
                   {}},
        FormatCase{"chrome.csv",
                   Format::Browser,
                   {{2, Accounts::WebSite, "alice", "example.com", "https://example.com/", "pa,ss\"word", "", {}, ""},
                    {3, Accounts::WebSite, "nameless.example", "nameless.example", "https://nameless.example/x", "pw2",
                     "", {}, ""}},
                   {}},
        // Firefox: rows named after their site's host, timePasswordChanged the Modified date,
        // the form address kept only where it is not the site's own, guid and timeLastUsed left out.
        FormatCase{"firefox.csv",
                   Format::Browser,
                   {{2, Accounts::WebSite, "bob", "www.example.com", "https://www.example.com", "s3cret", "",
                     {"Created=2023-11-14 23:13:20"}, "", "2023-11-14 22:56:40"},
                    {3, Accounts::WebSite, "accounts.example.org", "accounts.example.org", "https://accounts.example.org",
                     "p4ss", "", {"Form address=https://login.example.org", "Created=2020-09-13 14:26:40"}, "",
                     "2020-09-13 14:26:40"},
                    {4, Accounts::WebSite, "admin", "router.example.net", "https://router.example.net:8443", "adm1n", "",
                     {"HTTP realm=Router login", "Created=2017-07-14 04:40:00"}, "", "2017-07-14 04:40:00"}},
                   {}},
        // Bitwarden writes an empty file for an empty vault.
        FormatCase{"bitwarden-empty.csv", Format::Bitwarden, {}, {}}));

// Takes each file through four passes over one store: a preview and an import that must agree with
// each other, then both again, which must find nothing but duplicates. The plain read at the start
// gives the accounts to compare with.
TEST_F(ImportStore, TheFixturesGoIntoTheStoreWholeAndASecondImportAddsNothing)
{
    for (const char* file : {"keepassxc.csv", "bitwarden.csv", "chrome.csv", "firefox.csv", "bitwarden-empty.csv"}) {
        SCOPED_TRACE(file);
        auto made = fixture(file);
        const Read read = readAll(made);
        ASSERT_TRUE(read.done);
        ImportPreview preview;
        ImportProblem problem;
        auto first = fixture(file);
        // The store is passed so that the preview can leave out accounts already in it; the count
        // it gives must be what addAll then adds.
        ASSERT_TRUE(CsvImport::preview(first, std::nullopt, preview, problem, &store_)) << problem.message;
        EXPECT_EQ(preview.accounts, read.accounts.size());
        // The store keeps the accounts of the files before, so the new ones start at this index.
        // After the 4 accounts of keepassxc.csv, those of bitwarden.csv are compared from
        // stored[4] on.
        const size_t before = accounts().size();
        auto second = fixture(file);
        ImportCounts counts;
        ASSERT_TRUE(CsvImport::addAll(second, std::nullopt, store_, counts, problem)) << problem.message;
        EXPECT_EQ(counts.added, preview.accounts);
        const auto stored = accounts();
        ASSERT_EQ(stored.size(), before + read.accounts.size());
        // Every field and every extra as the import made it (the dates aside).
        for (size_t i = 0; i < read.accounts.size(); ++i) {
            Account want = read.accounts[i].second;
            // Rows without a date get the time of their import, which differs between the read
            // above and addAll. Taking over the stored date keeps that from failing the comparison
            // of the rows.
            want.Common.Modified = stored[before + i].Common.Modified;
            EXPECT_EQ(KhCsv::AccountCsv::toRow(stored[before + i]), KhCsv::AccountCsv::toRow(want));
        }

        auto again = fixture(file);
        // preview still holds the counts of the first pass, and so does counts further down. The
        // import must start them afresh, or the zeros expected here would not come out.
        ASSERT_TRUE(CsvImport::preview(again, std::nullopt, preview, problem, &store_)) << problem.message;
        EXPECT_EQ(preview.accounts, 0U);
        EXPECT_EQ(preview.duplicates, read.accounts.size());
        auto third = fixture(file);
        ASSERT_TRUE(CsvImport::addAll(third, std::nullopt, store_, counts, problem)) << problem.message;
        EXPECT_EQ(counts.added, 0U);
        EXPECT_EQ(counts.duplicates, read.accounts.size());
    }
}

// An account counts as a duplicate whether its twin is already in the store or stands earlier in
// the same text, and the preview must see both cases as addAll does.
TEST_F(ImportStore, AnAccountAlreadyInTheFileIsSkippedAndCounted)
{
    const std::string csv = "name,url,username,password,note\n"
                            "Mail,https://mail.example,ann,pw-1,first\n"
                            "Shop,https://shop.example,ann,pw-2,\n"
                            "Mail,https://mail.example,ann,pw-1,first\n";
    const std::string changed = "name,url,username,password,note\n"
                                "Mail,https://mail.example,ann,pw-1,first\n"
                                "Shop,https://shop.example,ann,pw-3,\n";
    struct Step {
        const std::string& text;
        size_t previewed;  // added, as the preview counts them with the file as it is
        size_t duplicates;
    };
    // First pass: Mail and Shop are new, and the third row repeats the first, so 2 and 1. Second
    // pass: all three are known, so 0 and 3. Third pass: Shop has another password and so counts
    // as a new account beside the old one, while Mail is known, so 1 and 1.
    const Step steps[] = {{csv, 2, 1}, {csv, 0, 3}, {changed, 1, 1}};
    for (const Step& step : steps) {
        ImportPreview preview;
        ImportProblem problem;
        std::istringstream first(step.text);
        ASSERT_TRUE(CsvImport::preview(first, std::nullopt, preview, problem, &store_)) << problem.message;
        EXPECT_EQ(preview.accounts, step.previewed);
        EXPECT_EQ(preview.duplicates, step.duplicates);
        // The rows shown are those that would be added; duplicates are not among them.
        EXPECT_EQ(preview.firstRows.size(), step.previewed);
        std::istringstream second(step.text);
        ImportCounts counts;
        ASSERT_TRUE(CsvImport::addAll(second, std::nullopt, store_, counts, problem)) << problem.message;
        EXPECT_EQ(counts.added, step.previewed);
        EXPECT_EQ(counts.duplicates, step.duplicates);
    }
    // 2 + 0 + 1 from the three steps.
    EXPECT_EQ(accounts().size(), 3U);
}

TEST_F(ImportStore, KeyholdsOwnCsvComesBackAsItWasWritten)
{
    Account bank;
    bank.Type = Accounts::Bank;
    // Quotes and a comma here, a line break in the secret code and a two-byte UTF-8 letter in the
    // notes: each would break or change the row if writing and reading did not agree on the
    // quoting.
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

    std::string csv = KhCsv::Csv::formatRow(KhCsv::AccountCsv::header());
    for (const Account* account : {&bank, &pin})
        csv += KhCsv::Csv::formatRow(KhCsv::AccountCsv::toRow(*account));
    std::istringstream input(csv);
    ImportCounts counts;
    ImportProblem problem;
    // The format is named here instead of detected; ExtrasSurviveTheRoundTrip leaves the same
    // header to detection.
    ASSERT_TRUE(CsvImport::addAll(input, Format::Keyhold, store_, counts, problem)) << problem.message;
    const auto stored = accounts();
    ASSERT_EQ(stored.size(), 2U);
    for (size_t i = 0; i < 2; ++i) {
        const Account& want = i == 0 ? bank : pin;
        EXPECT_EQ(KhCsv::AccountCsv::toRow(stored[i]), KhCsv::AccountCsv::toRow(want));
        // The rows compare as text. The number is checked too, so a difference that the text form
        // might hide still shows.
        EXPECT_EQ(stored[i].Common.Credentials.SecretCodeExpiration, want.Common.Credentials.SecretCodeExpiration);
    }
}

// Covers the extras, which the store test above leaves empty, and stops at the account read back,
// without a store.
TEST(ImportOwnForm, ExtrasSurviveTheRoundTrip)
{
    Account account;
    account.Type = Accounts::WebSite;
    account.WebSite.WebSiteUrl = "https://example.org";
    account.Common.Credentials.AccountName = "alice";
    account.Common.Credentials.SecretCode = "pw";
    account.Common.Credentials.SecretCodeExpiration = KhCsv::NoExpiration;
    // One hidden and one open field, so the flag must survive as well; the second has quotes and a
    // comma in its name and a CR LF in its value, which must not become a plain line feed.
    account.Extras.Fields = {{"PIN", "1234", true}, {"Note, with \"quotes\"", "a\r\nb", false}};
    account.Extras.TwoFactor = "otpauth://totp/Example:alice?secret=JBFHX9CSUMMI2IFV&issuer=Example";
    // The length is given because the data begins with a zero byte: built from the literal alone,
    // the string would be empty.
    account.Extras.Attachments = {{"key.bin", std::string("\0\x01\xFF", 3)}};
    account.Extras.AutoType = "{USERNAME}{TAB}{PASSWORD}{ENTER}";
    account.Extras.SecretService = true;
    const std::string csv = KhCsv::Csv::formatRow(KhCsv::AccountCsv::header()) +
                            KhCsv::Csv::formatRow(KhCsv::AccountCsv::toRow(account));
    std::istringstream input(csv);
    const Read read = readAll(input);
    ASSERT_TRUE(read.done) << read.problem.message;
    ASSERT_EQ(read.accounts.size(), 1U);
    EXPECT_EQ(KhCsv::AccountCsv::toRow(read.accounts[0].second), KhCsv::AccountCsv::toRow(account));
    // Checked byte by byte as well: a zero byte and 0xFF, which no UTF-8 text contains, have to
    // pass through a text format.
    EXPECT_EQ(read.accounts[0].second.Extras.Attachments.at(0).Data, account.Extras.Attachments[0].Data);
}

// Text over the limit is treated by field: long notes move to an attachment and the account is
// kept, while a long secret code gets its row skipped. In both cases the read goes on.
TEST(ImportLongNotes, NotesTooLongForTheirFieldGoWholeIntoAnAttachment)
{
    // Ten bytes over the limit: 6 for "start ", 4 for " end". The two marks would show a cut at
    // either end.
    const std::string notes = "start " + std::string(KhImport::RowMapper::MaximumTextBytes, 'n') + " end";
    const std::string browser = "name,url,username,password,note\n"
                                "big,https://big.example,u,p,\"" + notes + "\"\n"
                                "long code,https://code.example,u," +
                                std::string(KhImport::RowMapper::MaximumTextBytes + 1, 'p') + ",\n";
    KhImport::ImportTexts texts;
    // The %1 stands for the name the attachment gets, as the expected note below shows.
    texts.notesAttached = "Le note sono nell'allegato %1.";
    texts.notesFileName = "Note.txt";
    std::istringstream input(browser);
    const Read read = readAll(input, std::nullopt, texts);
    ASSERT_TRUE(read.done) << read.problem.message;
    ASSERT_EQ(read.accounts.size(), 1U);
    const Account& account = read.accounts[0].second;
    EXPECT_EQ(account.Common.Credentials.SecretCode, "p");
    EXPECT_EQ(account.Common.Notes, "Le note sono nell'allegato Note.txt.");
    ASSERT_EQ(account.Extras.Attachments.size(), 1U);
    EXPECT_EQ(account.Extras.Attachments[0].Name, "Note.txt");
    EXPECT_EQ(account.Extras.Attachments[0].Data, notes);
    ASSERT_EQ(read.skipped.size(), 1U);
    EXPECT_EQ(read.skipped[0], (std::pair<size_t, std::string>{3, "the text Common.Credentials.SecretCode is longer "
                                                                      "than the file can hold"}));

    // Keyhold's own form: beside an attachment of that name, and refused whole when the notes
    // would make an attachment larger than one may be.
    Account own;
    own.Type = Accounts::Misc;
    own.Common.Credentials.AccountName = "own";
    own.Common.Notes = notes;
    // Takes the default file name, so the moved notes must go beside it under a numbered name and
    // leave this attachment first and untouched. No texts are passed for this read, hence the
    // English wording.
    own.Extras.Attachments = {{"Notes.txt", "mine"}};
    std::string csv = KhCsv::Csv::formatRow(KhCsv::AccountCsv::header()) +
                      KhCsv::Csv::formatRow(KhCsv::AccountCsv::toRow(own));
    std::istringstream ownInput(csv);
    const Read ownRead = readAll(ownInput);
    ASSERT_TRUE(ownRead.done) << ownRead.problem.message;
    const auto& attachments = ownRead.accounts.at(0).second.Extras.Attachments;
    ASSERT_EQ(attachments.size(), 2U);
    EXPECT_EQ(attachments[1].Name, "Notes (2).txt");
    EXPECT_EQ(ownRead.accounts[0].second.Common.Notes,
              "The notes were too long for this field: they are kept whole in the attachment Notes (2).txt.");

    // With the other attachment gone, the size of the notes alone, one byte over what an
    // attachment may hold, causes the refusal.
    own.Extras.Attachments.clear();
    own.Common.Notes = std::string(QX_KH::MaxAttachmentBytes + 1, 'n');
    csv = KhCsv::Csv::formatRow(KhCsv::AccountCsv::header()) + KhCsv::Csv::formatRow(KhCsv::AccountCsv::toRow(own));
    std::istringstream hugeInput(csv);
    const Read huge = readAll(hugeInput);
    EXPECT_FALSE(huge.done);
    EXPECT_EQ(huge.problem.line, 2U);
    EXPECT_NE(huge.problem.message.find("larger than 4 MiB"), std::string::npos) << huge.problem.message;
}

// Each text must fail in preview and in addAll, with the line and reason given, and addAll must
// leave the store as it found it.
TEST_F(ImportStore, BadInputIsRefusedWithItsLineAndNothingStored)
{
    struct Case {
        std::string text;
        // Empty leaves the choice to the header. When set, the header is held against that form,
        // which gives the more exact "no password column".
        std::optional<Format> format;
        size_t line;
        // A part of the message is enough; the rest of the wording may change.
        std::string message;
    };
    const std::string browser = "name,url,username,password,note\n";
    const std::string bitwarden = "folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,"
                                  "login_password,login_totp\n";
    const std::string own = "Type,Common.Credentials.AccountName,Extras.CustomFields,Extras.Attachments\n";
    const Case cases[] = {
        {"\n", std::nullopt, 1, "no known form"},
        {"colour,size\nred,big\n", std::nullopt, 1, "no known form"},
        {browser + "a,https://a,u,p,\nb,https://b,u,p\n", std::nullopt, 3, "4 fields where the header has 5"},
        {browser + "a,https://a,u,p,,extra\n", std::nullopt, 2, "6 fields"},
        {bitwarden + ",,login,a,,,,https://a,u,p,,extra\n", std::nullopt, 2, "12 fields where the header has 11"},
        {browser + "a,https://a,u,\"p,\n", std::nullopt, 2, "never closed"},
        {browser + "a,https://a,u,p\xFF,\n", std::nullopt, 2, "not UTF-8"},
        {"name,url\nx,y\n", Format::Browser, 1, "no password column"},
        {"Type,Colour\nWebSites,red\n", std::nullopt, 1, "unknown column 'Colour'"},
        {"Type,Common.Credentials.AccountName\nWebSites,ok\nNoSuchKind,x\n", std::nullopt, 3, "unknown kind"},
        {own + "Misc,a,\"[{\"\"name\"\":\"\"PIN\"\"},{\"\"name\"\":\"\"PIN\"\"}]\",\n", std::nullopt, 2,
         "the custom field 'PIN' appears twice"},
        {own + "Misc,a,\"[{\"\"name\"\":\"\"\"\",\"\"value\"\":\"\"1\"\"}]\",\n", std::nullopt, 2,
         "a custom field has no name"},
        {own + "Misc,a,,\"[{\"\"name\"\":\"\"scan.pdf\"\",\"\"data\"\":\"\"" +
             std::string((QX_KH::MaxAttachmentBytes / 3 + 1) * 4, 'A') + "\"\"}]\"\n",
         std::nullopt, 2, "the attachment 'scan.pdf' is larger than 4 MiB"},
    };
    for (const auto& c : cases) {
        // Shortened because the attachment case is millions of characters long.
        SCOPED_TRACE(c.text.substr(0, 120));
        ImportPreview preview;
        ImportProblem problem;
        std::istringstream first(c.text);
        EXPECT_FALSE(CsvImport::preview(first, c.format, preview, problem));
        EXPECT_EQ(problem.line, c.line);
        EXPECT_NE(problem.message.find(c.message), std::string::npos) << problem.message;

        // The good rows before the bad one are taken out again.
        std::istringstream second("Type,Common.Credentials.AccountName\nPins,kept\n");
        ImportCounts counts;
        // Adds "kept" in the first round and finds it a duplicate in the later ones, so the store
        // holds exactly one account before each bad import.
        ASSERT_TRUE(CsvImport::addAll(second, std::nullopt, store_, counts, problem));
        std::istringstream third(c.text);
        // Values no import here would give, so that the zero below must have been set by the
        // failing call.
        counts = {99, 99};
        EXPECT_FALSE(CsvImport::addAll(third, c.format, store_, counts, problem));
        EXPECT_EQ(counts.added, 0U);
        EXPECT_EQ(accounts().size(), 1U);
    }
}

TEST_F(ImportStore, SkipsRowsWithNothingToStoreAndSaysWhy)
{
    const std::string text = "name,url,username,password,note\n"
                             ",,,,\n"
                             "ok,https://ok.example,u,p,\n"
                             ",,,secret only,\n";
    ImportPreview preview;
    ImportProblem problem;
    std::istringstream input(text);
    ASSERT_TRUE(CsvImport::preview(input, std::nullopt, preview, problem)) << problem.message;
    EXPECT_EQ(preview.accounts, 1U);
    // perKind is indexed by the number of the kind.
    EXPECT_EQ(preview.perKind[size_t(Accounts::WebSite)], 1U);
    ASSERT_EQ(preview.skipped.size(), 2U);
    EXPECT_EQ(preview.skipped[0].line, 2U);
    EXPECT_NE(preview.skipped[0].reason.find("empty"), std::string::npos);
    EXPECT_EQ(preview.skipped[1].line, 4U);
    EXPECT_NE(preview.skipped[1].reason.find("no title, user name or address"), std::string::npos);
    ASSERT_EQ(preview.firstRows.size(), 1U);
    EXPECT_EQ(preview.firstRows[0].address, "https://ok.example");
}

// The first three rows have a title and no URL. Their address must stay empty and not be filled
// from the title, whichever kind they become. The header has just six columns, which is enough to
// be known as KeePassXC's.
TEST(ImportPreviewRows, ShowAnAddressOnlyWhereTheRowHasOne)
{
    const std::string text = "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\"\n"
                             "\"Root\",\"Home wifi\",\"me\",\"p\",\"\",\"\"\n"
                             "\"Root/Banking\",\"My bank\",\"me\",\"p\",\"\",\"\"\n"
                             "\"Root\",\"My pin\",\"me\",\"p\",\"\",\"\"\n"
                             "\"Root\",\"Mail\",\"me\",\"p\",\"https://mail.example\",\"\"\n";
    ImportPreview preview;
    ImportProblem problem;
    std::istringstream input(text);
    ASSERT_TRUE(CsvImport::preview(input, std::nullopt, preview, problem)) << problem.message;
    ASSERT_EQ(preview.firstRows.size(), 4U);
    // In the order of the rows in the text, which firstRows must keep.
    const std::pair<Accounts, std::string> rows[] = {
        {Accounts::Misc, ""}, {Accounts::Bank, ""}, {Accounts::Pin, ""}, {Accounts::MailBox, "https://mail.example"}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(preview.firstRows[i].kind, rows[i].first) << i;
        EXPECT_EQ(preview.firstRows[i].address, rows[i].second) << i << ": the title is no address";
    }
}

// An unknown name or header gives no format at all, never a default one.
TEST(ImportFormatNames, FromOptionOrHeader)
{
    EXPECT_EQ(KhImport::formatFromName("KeePassXC"), Format::KeePassXC);
    EXPECT_EQ(KhImport::formatFromName("lastpass"), std::nullopt);
    // Keyhold's own form is known here from three of its columns. The last header shares "Title"
    // with KeePassXC's, but one common name does not decide the format.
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
