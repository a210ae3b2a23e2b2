// What kh-cli shares with the main program: the master password rule, the key fields as
// the editor names them, and the kinds' own columns on import; and the export's care
// with spreadsheets.
#include "CliRunner.h"

#include <kh_csv/Csv.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace KhCliTest {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

// The count is of whole pieces, not bytes: a two-byte character repeated 128 times gives 256
// bytes, which is what the multibyte rows below rely on.
std::string times(const std::string& piece, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

// GoogleTest builds a new fixture object for each test, so each test has its own folder_ and may
// reuse file names.
class EditorNamesTest : public testing::Test {
protected:
    std::string file(const std::string& name) const { return folder_.path(name); }

    // A fresh file under the password "hunter22".
    std::string create(const std::string& name)
    {
        // create reads the new master password twice, one line each, so the input holds it two
        // times.
        const CliResult made = runCli({"create", file(name)}, "hunter22\nhunter22\n");
        // An EXPECT rather than an ASSERT, because ASSERT macros return without a value and so
        // need a void function. After a failure here the caller still gets the path and goes on.
        EXPECT_EQ(made.status, 0) << made.err;
        return file(name);
    }

    TempFolder folder_;
};

TEST_F(EditorNamesTest, CreateAndPasswdTakeWhatTheMasterPasswordWindowTakes)
{
    // One text typed as a new master password and what must come of it. A null refusal marks the
    // accepted rows, and the loop branches on that, not on opensWith.
    struct Case {
        const char* what;
        std::string typed;
        std::string opensWith;  // empty when refused
        const char* refusal;
    };
    // The rows stand on both sides of each limit. Length counts after trimming: "  abcd  " is 8
    // characters as typed but is refused as 4. It counts characters, not bytes: 128 two-byte
    // characters pass and 129 don't. The row that isn't UTF-8 has six plain letters first, so it
    // is not refused for being short.
    const Case cases[] = {
        {"4 characters", "abcd", "", "at least 5 characters"},
        {"4 characters inside blanks", "  abcd  ", "", "at least 5 characters"},
        {"only blanks", "   ", "", "is empty"},
        {"5 characters inside blanks, trimmed", "  abcde\t", "abcde", nullptr},
        {"128 characters", times("p", 128), times("p", 128), nullptr},
        {"129 characters", times("p", 129), "", "at most 128 characters"},
        {"128 multibyte characters", times("\u00E9", 128), times("\u00E9", 128), nullptr},
        {"129 multibyte characters", times("\u00E9", 129), "", "at most 128 characters"},
        {"not UTF-8", "abcdef\xFF", "", "not UTF-8"},
    };
    // passwd refuses the same texts and keeps the file's password.
    const std::string kept = create("kept.kh");
    // Numbers the files, so that each case creates its own and never meets the one before.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = file("rule" + std::to_string(++n) + ".kh");
        const CliResult made = runCli({"create", path}, c.typed + "\n" + c.typed + "\n");
        if (c.refusal != nullptr) {
            EXPECT_EQ(made.status, 1);
            EXPECT_THAT(made.err, HasSubstr(c.refusal));
            // A refused create must leave no file behind, not even an empty one.
            EXPECT_FALSE(std::filesystem::exists(path));
            // passwd takes the current password first, then the new one twice. All refused rows go
            // against the same kept file, so one wrongly accepted text would also break the rows
            // after it.
            const CliResult changed = runCli({"passwd", kept}, "hunter22\n" + c.typed + "\n" + c.typed + "\n");
            EXPECT_EQ(changed.status, 1);
            EXPECT_THAT(changed.err, HasSubstr(c.refusal));
            // A refused row ends here: it has no file to open and its opensWith is empty.
            continue;
        }
        ASSERT_EQ(made.status, 0) << made.err;
        // Typed with blanks around it, as the window would trim them.
        EXPECT_EQ(runCli({"ls", path}, " " + c.opensWith + " \n").status, 0);
    }
    // The first password still opens the file after every refused passwd, so none of them replaced
    // it.
    EXPECT_EQ(runCli({"ls", kept}, "hunter22\n").status, 0);
}

TEST_F(EditorNamesTest, KeyFieldsCarryTheEditorsCaptionsAndThePrivateOneIsSecret)
{
    const std::string path = create("keys.kh");
    // The master password is the first input line; the value asked for by --prompt follows on the
    // next.
    const CliResult added = runCli({"add", path, "--kind", "Misc", "--name", "k", "--public-key", "PUB-TEXT",
                                    "--prompt", "private-key"},
                                   "hunter22\nPRIV-TEXT\n");
    ASSERT_EQ(added.status, 0) << added.err;

    const CliResult masked = runCli({"show", path, "1"}, "hunter22\n");
    // Matching both lines as one text also fixes their order and shows that only the private key
    // is masked.
    EXPECT_THAT(masked.out, HasSubstr("Private key: ********\nPublic key: PUB-TEXT\n"));
    EXPECT_THAT(masked.out, Not(HasSubstr("PRIV-TEXT")));
    EXPECT_THAT(runCli({"show", path, "1", "--show-secret"}, "hunter22\n").out,
                HasSubstr("Private key: PRIV-TEXT\nPublic key: PUB-TEXT\n"));
    // The private key can't be given as an argument, where --public-key can: the command ends with
    // status 2, and only --prompt takes the value.
    EXPECT_EQ(runCli({"add", path, "--kind", "Misc", "--name", "x", "--private-key", "PRIV"}).status, 2);

    // The CSV columns follow the same names.
    const std::string csv = runCli({"export", path}, "hunter22\n").out;
    std::vector<KhCsv::Csv::Row> rows;
    std::vector<size_t> lines;
    size_t errorLine = 0;
    ASSERT_TRUE(KhCsv::Csv::parse(csv, rows, lines, errorLine));
    // The header and one account. This also shows that the refused add above stored nothing.
    ASSERT_EQ(rows.size(), 2u);
    // Finds the column's position in the header and reads the same position in the account's row.
    // A missing column gives "(no column)", so the comparison fails with a readable text instead
    // of reading past the end.
    const auto cell = [&](const std::string& column) {
        const auto at = std::find(rows[0].begin(), rows[0].end(), column);
        return at == rows[0].end() ? std::string("(no column)") : rows[1][static_cast<size_t>(at - rows[0].begin())];
    };
    EXPECT_EQ(cell("Common.Credentials.PrivateKey"), "PRIV-TEXT");
    EXPECT_EQ(cell("Common.Credentials.PublicKey"), "PUB-TEXT");
}

TEST_F(EditorNamesTest, NumbersAndPinsOfCardsAndBanksCanBePrompted)
{
    const std::string path = create("cards.kh");
    // Prompts are answered in the order of their options: cc-number gets "4111 2222", pin gets
    // "9876" and account-number gets "IT60X054".
    ASSERT_EQ(runCli({"add", path, "--kind", "CreditCards", "--name", "card", "--prompt", "cc-number", "--prompt",
                      "pin", "--prompt", "account-number"},
                     "hunter22\n4111 2222\n9876\nIT60X054\n")
                  .status,
              0);
    ASSERT_EQ(runCli({"add", path, "--kind", "Banks", "--name", "bank", "--prompt", "account-number"},
                     "hunter22\nDE89 3704\n")
                  .status,
              0);
    // The two outputs are joined so the checks can search one text. The account numbers differ, so
    // each check below can be met by one account only.
    const std::string shown = runCli({"show", path, "2", "--show-secret"}, "hunter22\n").out +
                              runCli({"show", path, "1", "--show-secret"}, "hunter22\n").out;
    EXPECT_THAT(shown, HasSubstr("CC number: 4111 2222\n"));
    EXPECT_THAT(shown, HasSubstr("PIN: 9876\n"));
    EXPECT_THAT(shown, HasSubstr("Account number: IT60X054\n"));
    EXPECT_THAT(shown, HasSubstr("Account number: DE89 3704\n"));
}

TEST_F(EditorNamesTest, ExportQuotesFormulasOnlyWhenAskedAndAlwaysWarns)
{
    const std::string path = create("sheet.kh");
    // Six fields each start with a different character that gets the quoting: =, +, -, @, tab and
    // carriage return. The remind phrase has its = in the middle and must stay as it is.
    ASSERT_EQ(runCli({"add", path, "--kind", "Misc", "--name", "=HYPERLINK(\"x\")", "--description", "+1",
                      "--notes", "-2", "--email", "@home", "--what", "\tTab", "--key-notes", "\rCR",
                      "--remind-phrase", "plain = text"},
                     "hunter22\n")
                  .status,
              0);
    struct Case {
        std::vector<std::string> extra;
        std::vector<std::string> cells;
        bool warnsOfFormulas;
    };
    // The cells are written as they stand in the CSV text. The name =HYPERLINK("x") is put in
    // quotes with its inner quotes doubled; the safe export also puts an apostrophe right after
    // the opening quote, inside the cell.
    const Case cases[] = {
        {{}, {"\"=HYPERLINK(\"\"x\"\")\"", "\"+1\"", "\"-2\"", "\"@home\"", "\"\tTab\"", "\"\rCR\""}, true},
        {{"--spreadsheet-safe"},
         {"\"'=HYPERLINK(\"\"x\"\")\"", "\"'+1\"", "\"'-2\"", "\"'@home\"", "\"'\tTab\"", "\"'\rCR\""},
         false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"export", path};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const CliResult result = runCli(args, "hunter22\n");
        ASSERT_EQ(result.status, 0) << result.err;
        // The commas on both sides make it a match of the whole cell. They also mean that these
        // fields can't be the first or last column.
        for (const auto& cell : c.cells)
            EXPECT_THAT(result.out, HasSubstr("," + cell + ",")) << cell;
        EXPECT_THAT(result.out, HasSubstr(",\"plain = text\","));
        EXPECT_THAT(result.out, Not(HasSubstr("'plain")));
        EXPECT_THAT(result.err, HasSubstr("warning: the CSV holds every secret in the clear"));
        // The hint at the option appears only when the export ran without it, while the warning
        // about secrets is expected both times.
        EXPECT_EQ(result.err.find("--spreadsheet-safe") != std::string::npos, c.warnsOfFormulas);
    }
}

TEST_F(EditorNamesTest, ImportRefusesAnotherKindsColumnAndImportsNothing)
{
    struct Case {
        std::string csv;
        const char* message;
    };
    // The rows below fill these four columns by position, so "WebSites,leaky,1234," puts 1234
    // under CreditCard.Pin.
    const std::string header = "Type,Common.Credentials.AccountName,CreditCard.Pin,WebSite.WebSiteUrl\r\n";
    const Case cases[] = {
        {header + "WebSites,ok,,https://a\r\nWebSites,leaky,1234,\r\n",
         "line 3: the column CreditCard.Pin is no field of WebSites accounts"},
        {header + "CreditCards,ok,1234,\r\nCreditCards,bad,,https://b\r\n",
         "line 3: the column WebSite.WebSiteUrl is no field of CreditCards accounts"},
        {header + "WebSites,ok,,\r\n99,odd,1234,\r\n", "line 3: unknown kind '99' in the column Type"},
        {header + "WebSites,ok,,\r\n5,odd,,\r\n", "line 3: unknown kind '5'"},
    };
    // All cases share this file, which works only because each refused import leaves it empty.
    const std::string path = create("import.kh");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const std::string csv = file("rows" + std::to_string(++n) + ".csv");
        writeFile(csv, c.csv);
        const CliResult result = runCli({"import", path, csv}, "hunter22\n");
        EXPECT_EQ(result.status, 1);
        EXPECT_THAT(result.err, HasSubstr(c.message));
        EXPECT_THAT(result.err, HasSubstr("nothing was imported"));
        EXPECT_THAT(runCli({"ls", path}, "hunter22\n").out, IsEmpty());
    }
    // The kind's own columns import.
    writeFile(file("good.csv"), header + "CreditCards,card,1234,\r\nWebSites,site,,https://c\r\n");
    // Each row fills its own kind's column and leaves the other's empty, so both are taken under
    // the same header.
    EXPECT_EQ(runCli({"import", path, file("good.csv")}, "hunter22\n").out, "Imported 2 accounts\n");
}

}  // namespace
}  // namespace KhCliTest
