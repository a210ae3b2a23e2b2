// Every subcommand through the real executable: tables of command lines with their
// standard input, exit status and expected outputs.
#include "CliRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sys/stat.h>

namespace KhCliTest {
namespace {

using testing::AllOf;
using testing::EndsWith;
using testing::Eq;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Matcher;
using testing::Not;
using testing::StartsWith;

// One command line and what it must produce. The input holds one line per question, the master
// password first and then the prompted values in the order of their options.
struct Step {
    std::vector<std::string> args;  // "{dir}" stands for the test's folder
    std::string input;
    int status;
    Matcher<const std::string&> out;
    // A step that names no matcher here also asserts that standard error stays silent, so an
    // unexpected warning fails it even when the exit status is right.
    Matcher<const std::string&> err = IsEmpty();
};

// One clear line on standard error.
Matcher<const std::string&> errorLine(const std::string& text)
{
    // Ending in a newline while holding exactly one of them makes the text a single line. A second
    // message or a whole usage text fails the match, even if it contains the expected words.
    return AllOf(StartsWith("kh-cli: "), HasSubstr(text), EndsWith("\n"),
                 testing::ResultOf([](const std::string& s) { return std::count(s.begin(), s.end(), '\n'); },
                                   Eq(1)));
}

// GoogleTest builds a new fixture for each test, so each one starts in its own empty folder and
// numbers its accounts from 1. Within a test the steps share that folder and build on what earlier
// steps left in it.
class CommandsTest : public testing::Test {
protected:
    // Replaces each "{dir}", which is 5 characters long, wherever it stands in the argument. The
    // search starts again from the front after a replacement, so the folder's path must not
    // contain the placeholder itself.
    std::string expand(const std::string& arg) const
    {
        std::string result = arg;
        for (size_t at; (at = result.find("{dir}")) != std::string::npos;)
            result.replace(at, 5, dir_);
        return result;
    }

    // Runs the steps in order, a new process for each, so state passes between them through the
    // files alone. The checks are EXPECT ones: a failed step does not stop the table, and later
    // steps may then fail as a consequence.
    void runSteps(const std::vector<Step>& steps)
    {
        for (const auto& step : steps) {
            std::vector<std::string> args;
            std::string shown = "kh-cli";
            for (const auto& arg : step.args) {
                args.push_back(expand(arg));
                shown += " " + arg;
            }
            // Adds the command line to the failure messages of this step. It shows the arguments
            // before expansion, so the text is the same from run to run although the folder's name
            // changes.
            SCOPED_TRACE(shown);
            const CliResult result = runCli(args, step.input);
            EXPECT_EQ(result.status, step.status) << result.err;
            EXPECT_THAT(result.out, step.out);
            EXPECT_THAT(result.err, step.err);
        }
    }

    // For commands that have to succeed and whose output the test goes on to use or compare. It
    // checks the exit status but not standard error, so a warning passes unnoticed here; runSteps
    // is the one to use where that matters.
    std::string run(const std::vector<std::string>& args, const std::string& input)
    {
        std::vector<std::string> expanded;
        for (const auto& arg : args)
            expanded.push_back(expand(arg));
        const CliResult result = runCli(expanded, input);
        EXPECT_EQ(result.status, 0) << result.err;
        return result.out;
    }

    // A file with two accounts, under the password "hunter22".
    void makeFile()
    {
        // alice becomes account 1 with the secret code "s3cret-one", carol account 2 without one.
        // The tests that call this rely on those IDs and values.
        runSteps({
            {{"create", "{dir}/a.kh"}, "hunter22\nhunter22\n", 0, HasSubstr("Created")},
            {{"add", "{dir}/a.kh", "--kind", "WebSites", "--name", "alice", "--description", "Example mail",
              "--prompt", "secret-code"},
             "hunter22\ns3cret-one\n",
             0,
             Eq("Added account 1\n")},
            {{"add", "{dir}/a.kh", "--kind", "pins", "--name", "carol", "--what", "Door"},
             "hunter22\n",
             0,
             Eq("Added account 2\n")},
        });
    }

    // Has to be declared before dir_, whose initializer calls it: members are initialized in the
    // order of their declaration.
    TempFolder folder_;
    // path("") gives the root with a slash at its end; cutting the last character leaves the bare
    // folder, so "{dir}/a.kh" expands with a single slash.
    std::string dir_ = folder_.path("").substr(0, folder_.path("").size() - 1);
};

// Follows one file from its creation through adding, listing, searching, editing and removing to a
// new password, then moves its accounts to a second file. The order of the steps matters: later
// outputs depend on the IDs, edits and removals before them.
TEST_F(CommandsTest, RoundTripThroughEverySubcommand)
{
    const std::string pw = "hunter22\n";
    // Accounts 1 and 2 get the same secret code, which gives the warning on the second add and the
    // 2 reused codes in info; bob's date in 2020 gives the 1 expired code. Listings go by kind and
    // not by ID, hence 2, 3, 1. The later edit generates a new code for account 1, so "s3cret-one"
    // then belongs to bob alone. Line breaks in notes are shown with the following lines indented
    // by four spaces.
    runSteps({
        {{"create", "{dir}/a.kh"}, "hunter22\nhunter22\n", 0, Eq("Created " + dir_ + "/a.kh\n")},
        {{"add", "{dir}/a.kh", "--kind", "WebSites", "--name", "alice", "--description", "Example mail", "--url",
          "https://mail.example.com", "--email", "Alice@Example.com", "--prompt", "secret-code"},
         pw + "s3cret-one\n",
         0,
         Eq("Added account 1\n")},
        {{"add", "{dir}/a.kh", "--kind", "creditcards", "--name", "bob", "--bank-name", "First Bank",
          "--cc-number", "4111 1111", "--expires", "2020-01-31", "--mine", "yes", "--prompt", "secret-code",
          "--prompt", "pin"},
         pw + "s3cret-one\n4321\n",
         0,
         Eq("Added account 2\n"),
         errorLine("account 1 has the same secret code")},
        {{"add", "{dir}/a.kh", "--kind", "Pins", "--name", "carol", "--what", "Door", "--generate", "24"},
         pw,
         0,
         Eq("Added account 3\n")},
        {{"info", "{dir}/a.kh"},
         pw,
         0,
         AllOf(HasSubstr("Accounts: 3\n"), HasSubstr("  CreditCards: 1\n"), HasSubstr("  Banks: 0\n"),
               HasSubstr("Reused secret codes: 2\n"), HasSubstr("Expired secret codes: 1\n"))},
        {{"ls", "{dir}/a.kh"},
         pw,
         0,
         Eq("2\tCreditCards\tbob\t\n"
            "3\tPins\tcarol\t\n"
            "1\tWebSites\talice\tExample mail\n")},
        {{"ls", "{dir}/a.kh", "--kind", "PINS"}, pw, 0, Eq("3\tPins\tcarol\t\n")},
        {{"search", "{dir}/a.kh", "EXAMPLE.COM"}, pw, 0, Eq("1\tWebSites\talice\tExample mail\n")},
        {{"search", "{dir}/a.kh", "nowhere"}, pw, 0, IsEmpty()},
        // A key that is a piece of a secret is typed, not given on the command line.
        {{"search", "{dir}/a.kh", "--prompt"}, pw + "3cret-on\n", 0,
         Eq("1\tWebSites\talice\tExample mail\n2\tCreditCards\tbob\t\n")},
        {{"search", "{dir}/a.kh", "--prompt"}, pw + " \n", 2, IsEmpty(), errorLine("search key is blank")},
        {{"search", "{dir}/a.kh", "--prompt"}, pw, 1, IsEmpty(), errorLine("no search key given")},
        {{"show", "{dir}/a.kh", "2"},
         pw,
         0,
         Eq("ID: 2\nKind: CreditCards\nAccount name: bob\nSecret code: ********\nExpiration: 2020-01-31\n"
            "Bank name: First Bank\nCC number: 4111 1111\nPIN: ********\nThis is my account: yes\nTwo-factor: no\n")},
        {{"show", "{dir}/a.kh", "2", "--show-secret"},
         pw,
         0,
         AllOf(HasSubstr("Secret code: s3cret-one\n"), HasSubstr("PIN: 4321\n"))},
        {{"edit", "{dir}/a.kh", "1", "--description", "Web mail", "--notes", "two\nlines", "--generate", "16"},
         pw,
         0,
         Eq("Changed account 1\n")},
        {{"show", "{dir}/a.kh", "1"},
         pw,
         0,
         Eq("ID: 1\nKind: WebSites\nDescription: Web mail\nAccount name: alice\nSecret code: ********\n"
            "Website url: https://mail.example.com\nEmail: Alice@Example.com\nNotes: two\n    lines\n"
            "This is my account: no\nTwo-factor: no\n")},
        {{"rm", "{dir}/a.kh", "3"}, pw, 0, Eq("Removed account 3\n")},
        {{"ls", "{dir}/a.kh"}, pw, 0, Eq("2\tCreditCards\tbob\t\n1\tWebSites\talice\tWeb mail\n")},
    });

    // The secret code and PIN of account 2 and the new description of account 1 are in the file at
    // this point, so finding one of them as plain text would mean it was stored unencrypted.
    const std::string file = readFile(dir_ + "/a.kh");
    EXPECT_THAT(file, AllOf(Not(HasSubstr("s3cret-one")), Not(HasSubstr("Web mail")), Not(HasSubstr("4321"))));

    // Kept as the reference for the rest of the test: the export must be the same text after the
    // change of password and after an import into another file. The line break in the notes stays
    // inside its quoted field.
    const std::string before = run({"export", "{dir}/a.kh"}, pw);
    EXPECT_THAT(before, AllOf(HasSubstr("\"CreditCards\",\"\",\"bob\",\"s3cret-one\",\"2020-01-31\""),
                              HasSubstr("\"two\nlines\"")));

    // Sets permissions the check below can recognize, to show that passwd keeps the mode of the
    // file when it saves it.
    chmod((dir_ + "/a.kh").c_str(), 0640);
    runSteps({
        {{"passwd", "{dir}/a.kh"},
         "hunter22\nnew-pass-5\nnew-pass-5\n",
         0,
         Eq("Changed the master password of " + dir_ + "/a.kh\n")},
        {{"ls", "{dir}/a.kh"}, pw, 1, IsEmpty(), errorLine("wrong master password")},
        {{"ls", "{dir}/a.kh"}, "new-pass-5\n", 0, Eq("2\tCreditCards\tbob\t\n1\tWebSites\talice\tWeb mail\n")},
    });
    // The mode is worth comparing only if stat has filled the structure, so a failure here ends
    // the test.
    struct stat info{};
    ASSERT_EQ(stat((dir_ + "/a.kh").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // Counts the entries of the folder, where a.kh has to be the only one. This must run before
    // accounts.csv and b.kh are written below, which would raise the count.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1) << "a temporary file is left";
    EXPECT_EQ(run({"export", "{dir}/a.kh"}, "new-pass-5\n"), before);

    // The second file has a different master password, so equal exports show that the accounts
    // carry over without depending on the password they were stored under.
    writeFile(dir_ + "/accounts.csv", before);
    run({"create", "{dir}/b.kh"}, "other-pw\nother-pw\n");
    EXPECT_EQ(run({"import", "{dir}/b.kh", "{dir}/accounts.csv"}, "other-pw\n"), "Imported 2 accounts\n");
    EXPECT_EQ(run({"export", "{dir}/b.kh"}, "other-pw\n"), before);
}

// Takes the header from the export of an empty file, builds two records under it by column
// position, imports them and expects the next export to give the same bytes back, apart from the
// order of the records.
TEST_F(CommandsTest, ImportKeepsQuotesLineBreaksAndUnicodeOfEveryField)
{
    // In the form export writes: every field quoted, CR LF after every record.
    run({"create", "{dir}/c.kh"}, "hunter22\nhunter22\n");
    const std::string empty = run({"export", "{dir}/c.kh"}, "hunter22\n");
    // The records below are filled by position, so a header that starts differently makes the rest
    // meaningless and ends the test here.
    ASSERT_THAT(empty, StartsWith("\"Type\",\"Common.Description\",\"Common.Credentials.AccountName\""));

    // The header has one comma fewer than it has columns, provided that no column name contains a
    // comma. Counting keeps the rows as wide as the header when columns are added at the end.
    const size_t columns = static_cast<size_t>(std::count(empty.begin(), empty.end(), ',')) + 1;
    // A record with the given fields (by column position) and every other one empty.
    const auto row = [columns](std::map<size_t, std::string> fields) {
        // Quotes inside a field are doubled and the field is wrapped in quotes: p,w"d becomes
        // "p,w""d". Looking up a position that was not given inserts an empty string into the map,
        // which is why the map is taken by value, and gives the field "".
        std::string line;
        for (size_t i = 0; i < columns; ++i) {
            std::string quoted = "\"";
            for (const char c : fields[i])
                quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
            line += (i > 0 ? "," : "") + quoted + "\"";
        }
        return line + "\r\n";
    };
    // Positions 0 to 4 are kind, description, account name, secret code and expiration. The values
    // try what a CSV reader may lose: commas and quotes, spaces around a name, CR LF next to a
    // bare LF, characters outside ASCII and dates with and without a time. The yes-or-no columns
    // are filled in because the export writes them out, and the comparison is exact.
    const std::string csv = empty +
                            row({{0, "Misc"},
                                 {1, "say \"hi\", then go"},
                                 {2, " padded "},
                                 {3, "p,w\"d"},
                                 {4, "2031-02-03 04:05:06"},
                                 {5, "line one\r\nline two\nline three"},
                                 {7, "ünïcødé ✓"},
                                 {16, "no"},
                                 {17 + 33, "door, \"front\""},
                                 {columns - 1, "no"}}) +
                            row({{0, "Forums"}, {2, "zed"}, {4, "1900-01-01"}, {15, "1999-12-31"}, {16, "yes"},
                                 {17 + 50, "https://forum.example.org"}, {columns - 1, "no"}});
    writeFile(dir_ + "/tricky.csv", csv);
    EXPECT_EQ(run({"import", "{dir}/c.kh", "{dir}/tricky.csv"}, "hunter22\n"), "Imported 2 accounts\n");
    // Export lists by kind: forums before misc.
    const size_t split = csv.find("\"Misc\"");
    // Misc comes first in the input and Forums second, so the distance between the two positions
    // is the length of the Misc record with its CR LF. The expected text is the header, then
    // everything from Forums to the end, then that Misc record.
    const size_t forums = csv.find("\"Forums\"");
    EXPECT_EQ(run({"export", "{dir}/c.kh"}, "hunter22\n"),
              empty + csv.substr(forums) + csv.substr(split, forums - split));
}

TEST_F(CommandsTest, ImportReadsABrowsersExportAndNamesTheRowsItSkips)
{
    run({"create", "{dir}/d.kh"}, "hunter22\nhunter22\n");
    writeFile(dir_ + "/browser.csv", "name,url,username,password,note\n"
                                     "Mail,https://mail.example,ann,pw-1,first\n"
                                     ",,,,\n"
                                     "Shop,https://shop.example,ann,pw-2,\n");
    runSteps({
        {{"import", "{dir}/d.kh", "{dir}/browser.csv", "--from", "Browser"}, "hunter22\n", 0,
         Eq("Imported 2 accounts\n"), errorLine("browser.csv, line 3 skipped: every field is empty")},
        {{"ls", "{dir}/d.kh"}, "hunter22\n", 0, Eq("1\tMailBoxes\tann\tMail\n2\tWebSites\tann\tShop\n")},
    });
}

// Covers imports that add little or nothing and still succeed. None of the steps gives --from, so
// the format has to be recognized from the header.
TEST_F(CommandsTest, ImportSkipsWhatTheFileHoldsAndTakesBitwardensShortAndEmptyExports)
{
    run({"create", "{dir}/e.kh"}, "hunter22\nhunter22\n");
    // Imported twice below. The second time both rows match accounts the file already holds and
    // are counted as skipped instead of being added again.
    writeFile(dir_ + "/browser.csv", "name,url,username,password,note\n"
                                     "Mail,https://mail.example,ann,pw-1,first\n"
                                     "Shop,https://shop.example,ann,pw-2,\n");
    // As Bitwarden's own examples have them: a row shorter than the header.
    writeFile(dir_ + "/bitwarden.csv", "folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,"
                                       "login_password,login_totp\n"
                                       ",,login,Forum,,,,https://forum.example,ann\n");
    // A file without even a header is taken as an export of no accounts, not as an unknown format.
    writeFile(dir_ + "/empty.csv", "");
    // The Bitwarden row has 9 fields under a header of 11, so the password and the one-time code
    // are missing and count as empty. It becomes account 3, which shows that the duplicates
    // skipped before took no IDs.
    runSteps({
        {{"import", "{dir}/e.kh", "{dir}/browser.csv"}, "hunter22\n", 0, Eq("Imported 2 accounts\n")},
        {{"import", "{dir}/e.kh", "{dir}/browser.csv"}, "hunter22\n", 0,
         Eq("Imported 0 accounts, skipped 2 already in the file\n")},
        {{"import", "{dir}/e.kh", "{dir}/empty.csv"}, "hunter22\n", 0, Eq("Imported 0 accounts\n")},
        {{"import", "{dir}/e.kh", "{dir}/bitwarden.csv"}, "hunter22\n", 0, Eq("Imported 1 account\n")},
        {{"ls", "{dir}/e.kh"}, "hunter22\n", 0,
         Eq("3\tForums\tann\tForum\n1\tMailBoxes\tann\tMail\n2\tWebSites\tann\tShop\n")},
    });
}

// Extras are the values that have no column of their own, such as a folder or a second address.
// The test takes them from a Bitwarden file into x.kh, out through the program's own export and
// into y.kh, and checks that accounts are recognized as duplicates on both ways in.
TEST_F(CommandsTest, ExtrasSurviveAnExportAndAnImport)
{
    run({"create", "{dir}/x.kh"}, "hunter22\nhunter22\n");
    run({"create", "{dir}/y.kh"}, "hunter22\nhunter22\n");
    // The row has two custom fields with the same name, two addresses in one quoted field and a
    // bare one-time code key, so that each needs some conversion on import.
    writeFile(dir_ + "/bitwarden.csv", "folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,"
                                       "login_password,login_totp\n"
                                       "Work,1,login,Forum,,\"PIN: 1234\nPIN: 5678\",0,"
                                       "\"https://forum.example,https://m.forum.example\",ann,pw-1,JBFHX9CSUMMI2IFV\n");
    runSteps({
        {{"import", "{dir}/x.kh", "{dir}/bitwarden.csv"}, "hunter22\n", 0, Eq("Imported 1 account\n")},
        {{"import", "{dir}/x.kh", "{dir}/bitwarden.csv"}, "hunter22\n", 0,
         Eq("Imported 0 accounts, skipped 1 already in the file\n")},
    });
    // This text is both the input for y.kh and, at the end, the expected export of y.kh.
    const std::string exported = run({"export", "{dir}/x.kh"}, "hunter22\n");
    // The extras travel as JSON inside one CSV field, which is why their quotes appear doubled.
    // The second PIN is renamed "PIN (2)" to keep the names apart, and the second address becomes
    // "URL 2". The bare key turns into a full otpauth address that takes its issuer and label from
    // the entry's name and user name.
    EXPECT_THAT(exported,
                AllOf(HasSubstr("\"[{\"\"name\"\":\"\"Folder\"\",\"\"value\"\":\"\"Work\"\",\"\"protected\"\":false},"),
                      HasSubstr("{\"\"name\"\":\"\"PIN (2)\"\",\"\"value\"\":\"\"5678\"\",\"\"protected\"\":true}"),
                      HasSubstr("{\"\"name\"\":\"\"URL 2\"\",\"\"value\"\":\"\"https://m.forum.example\"\""),
                      HasSubstr("\"otpauth://totp/Forum:ann?secret=JBFHX9CSUMMI2IFV&issuer=Forum&algorithm=SHA1&digits=6&"
                                "period=30\"")));
    writeFile(dir_ + "/exported.csv", exported);
    // The last step offers x.kh its own export. The account first came from the other format, so
    // it is recognized only if the extras and the one-time code compare equal after the trip
    // through CSV.
    runSteps({
        {{"import", "{dir}/y.kh", "{dir}/exported.csv"}, "hunter22\n", 0, Eq("Imported 1 account\n")},
        {{"import", "{dir}/y.kh", "{dir}/exported.csv"}, "hunter22\n", 0,
         Eq("Imported 0 accounts, skipped 1 already in the file\n")},
        {{"import", "{dir}/x.kh", "{dir}/exported.csv"}, "hunter22\n", 0,
         Eq("Imported 0 accounts, skipped 1 already in the file\n")},
    });
    // Equal exports show that nothing was lost, changed or reordered on the second trip.
    EXPECT_EQ(run({"export", "{dir}/y.kh"}, "hunter22\n"), exported);
}

// Three accounts, two of which share a weak password, give a known ranking in both output forms.
TEST_F(CommandsTest, HealthListsTheWorstFirstInColumnsOrJson)
{
    run({"create", "{dir}/h.kh"}, "hunter22\nhunter22\n");
    // The rows become accounts 1, 2 and 3 in this order. Accounts 1 and 3 share "password1", so
    // the report has to put them before the strong account 2, giving the order 1, 3, 2.
    writeFile(dir_ + "/h.csv", "name,url,username,password\n"
                               "Shop,https://shop.example,ann,password1\n"
                               "Bank,https://bank.example,bob,Vu7#kq!Lr29@xWm4\n"
                               "Mail,https://mail.example,cid,password1\n");
    // The first hash is greater than the second, so the list is out of order. The command must
    // refuse such a list and print no report, rather than give results that may miss a breach.
    writeFile(dir_ + "/unsorted.txt", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF:1\n0000000000000000000000000000000000000000:2\n");
    run({"import", "{dir}/h.kh", "{dir}/h.csv"}, "hunter22\n");
    // The summary counts accounts and not distinct codes: one password on two accounts is "reused
    // 2" and "weak 2". An account without problems shows a dash. The JSON form refers to the
    // shared code by account ID, and the last matcher makes sure the password itself is not
    // printed.
    runSteps({
        {{"health", "{dir}/h.kh"}, "hunter22\n", 0,
         Eq("1\tWebSites\tann\tVery weak\treused,weak (same as 3)\n"
            "3\tMailBoxes\tcid\tVery weak\treused,weak (same as 1)\n"
            "2\tBanks\tbob\tStrong\t-\n"
            "Checked 3 secret codes: breached 0 reused 2 expired 0 weak 2 holds-name 0 expiring 0 old 0\n")},
        {{"health", "{dir}/h.kh", "--json"}, "hunter22\n", 0,
         AllOf(StartsWith("{\"accounts\": [\n  {\"id\": 1, \"kind\": \"WebSites\", \"name\": \"ann\""),
               HasSubstr("\"problems\": [\"reused\", \"weak\"], \"reused_with\": [3]"),
               EndsWith("\"summary\": {\"accounts\": 3, \"breached\": 0, \"reused\": 2, \"expired\": 0, "
                        "\"weak\": 2, \"holds-name\": 0, \"expiring\": 0, \"old\": 0}}\n"),
               Not(HasSubstr("password1")))},
        {{"health", "{dir}/h.kh", "--breaches", "{dir}/unsorted.txt"}, "hunter22\n", 1, IsEmpty(),
         errorLine("not sorted by hash")},
    });
}

// Each failing command must print one line on standard error, nothing on standard output, and exit
// with 1. The last step lists a.kh with the old password and finds the two original accounts,
// which covers all the refused changes before it.
TEST_F(CommandsTest, FailuresExitWithOneAndChangeNothing)
{
    makeFile();
    writeFile(dir_ + "/text.kh", "not a password file\n");
    // Flips the lowest bit of the last byte, the smallest change a file can have, and leaves its
    // length alone. With the right password the copy must be reported as damaged, and with a wrong
    // one as a wrong password, so the two cases stay distinguishable.
    std::string changed = readFile(dir_ + "/a.kh");
    changed.back() = static_cast<char>(changed.back() ^ 1);
    writeFile(dir_ + "/changed.kh", changed);
    writeFile(dir_ + "/bad-quote.csv", "\"Type\",\"Common.Credentials.AccountName\"\r\n\"Pins\",\"a\"b\"\r\n");
    writeFile(dir_ + "/bad-column.csv", "Type,Common.Credentials.AccountName,Colour\r\nPins,a,red\r\n");
    // A valid row comes before the bad one here and in blank-name.csv. The final listing shows no
    // account named a, so an import that fails on a later row must not keep the earlier ones.
    writeFile(dir_ + "/bad-kind.csv", "Type,Common.Credentials.AccountName\r\nPins,a\r\nRobots,b\r\n");
    writeFile(dir_ + "/bad-date.csv",
              "Type,Common.Credentials.AccountName,Common.Credentials.SecretCodeExpiration\r\nPins,a,31/12/2020\r\n");
    writeFile(dir_ + "/blank-name.csv", "Type,Common.Credentials.AccountName\r\nPins,a\r\nPins,\"  \"\r\n");
    // One field under a header of two is an error in the program's own format, unlike the short
    // Bitwarden row that another test accepts. The file is used again with --from browser, where
    // the missing password column is reported first.
    writeFile(dir_ + "/short-row.csv", "Type,Common.Credentials.AccountName\r\nPins\r\n");
    // The byte E9 is an accented e in Latin-1. In UTF-8 it would start a sequence of three bytes,
    // but a comma follows, so the text is invalid. The comma also ends the hexadecimal escape in
    // the literal.
    writeFile(dir_ + "/latin1.csv", "name,url,username,password\r\ncaf\xE9,https://a,u,p\r\n");
    const std::string pw = "hunter22\n";
    // The refused passwd steps fail at different points: wrong current password, new passwords
    // that differ, and a new one that is too short. The listing at the end still opens the file
    // with "hunter22", so none of them may have taken effect.
    runSteps({
        {{"ls", "{dir}/a.kh"}, "wrong-one\n", 1, IsEmpty(), errorLine("wrong master password")},
        {{"ls", "{dir}/a.kh"}, "", 1, IsEmpty(), errorLine("no master password given")},
        {{"ls", "{dir}/missing.kh"}, pw, 1, IsEmpty(), errorLine("no such file")},
        {{"ls", "{dir}"}, pw, 1, IsEmpty(), errorLine("is a folder")},
        {{"info", "{dir}/text.kh"}, pw, 1, IsEmpty(), errorLine("damaged or was changed by another program")},
        {{"ls", "{dir}/changed.kh"}, pw, 1, IsEmpty(), errorLine("damaged or was changed by another program")},
        {{"ls", "{dir}/changed.kh"}, "wrong-one\n", 1, IsEmpty(), errorLine("wrong master password")},
        {{"show", "{dir}/a.kh", "9"}, pw, 1, IsEmpty(), errorLine("no account with ID 9")},
        {{"edit", "{dir}/a.kh", "9", "--notes", "x"}, pw, 1, IsEmpty(), errorLine("no account with ID 9")},
        {{"rm", "{dir}/a.kh", "9"}, pw, 1, IsEmpty(), errorLine("no account with ID 9")},
        {{"add", "{dir}/a.kh", "--kind", "pins", "--name", "x"}, "wrong-one\n", 1, IsEmpty(),
         errorLine("wrong master password")},
        {{"passwd", "{dir}/a.kh"}, "wrong-one\nnew-pass-5\nnew-pass-5\n", 1, IsEmpty(),
         errorLine("wrong master password")},
        {{"passwd", "{dir}/a.kh"}, "hunter22\nnew-pass-5\nnew-pass-6\n", 1, IsEmpty(), errorLine("differ")},
        {{"passwd", "{dir}/a.kh"}, "hunter22\nabcd\nabcd\n", 1, IsEmpty(), errorLine("at least 5 characters")},
        {{"create", "{dir}/a.kh"}, "other-pw\nother-pw\n", 1, IsEmpty(), errorLine("already exists")},
        {{"create", "{dir}/new.kh"}, "other-pw\nother-pX\n", 1, IsEmpty(), errorLine("differ")},
        {{"create", "{dir}/nowhere/new.kh"}, "other-pw\nother-pw\n", 1, IsEmpty(), errorLine("cannot create")},
        {{"import", "{dir}/a.kh", "{dir}/missing.csv"}, pw, 1, IsEmpty(), errorLine("cannot read")},
        {{"import", "{dir}/a.kh", "{dir}/bad-quote.csv"}, pw, 1, IsEmpty(), errorLine("line 2: malformed CSV")},
        {{"import", "{dir}/a.kh", "{dir}/bad-column.csv"}, pw, 1, IsEmpty(), errorLine("unknown column 'Colour'")},
        {{"import", "{dir}/a.kh", "{dir}/bad-kind.csv"}, pw, 1, IsEmpty(), errorLine("line 3: unknown kind")},
        {{"import", "{dir}/a.kh", "{dir}/bad-date.csv"}, pw, 1, IsEmpty(), errorLine("is no date")},
        {{"import", "{dir}/a.kh", "{dir}/blank-name.csv"}, pw, 1, IsEmpty(), errorLine("line 3: the account name")},
        {{"import", "{dir}/a.kh", "{dir}/short-row.csv"}, pw, 1, IsEmpty(), errorLine("1 fields where")},
        {{"import", "{dir}/a.kh", "{dir}/latin1.csv"}, pw, 1, IsEmpty(), errorLine("line 2: the text is not UTF-8")},
        {{"import", "{dir}/a.kh", "{dir}/short-row.csv", "--from", "browser"}, pw, 1, IsEmpty(),
         errorLine("line 1: the header has no password column")},
        // Nothing above changed the file or its password.
        {{"ls", "{dir}/a.kh"}, pw, 0, Eq("2\tPins\tcarol\t\n1\tWebSites\talice\tExample mail\n")},
    });
    // The two passwords given for new.kh differed, and create must not leave a file behind when it
    // fails.
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/new.kh"));
}

// This test does not create a.kh either. A command that went on to open it would fail with 1 for
// the missing file, so status 2 also shows that the arguments are checked before the file. The
// call without arguments prints the full usage text, which is why it alone is not matched as a
// single error line. A secret code given as an option must be refused without being repeated in
// the message.
TEST_F(CommandsTest, BadUsageExitsWithTwoBeforeAskingForThePassword)
{
    // No standard input at all: a command that asked for the password would fail with 1.
    const std::vector<Step> steps = {
        {{}, "", 2, IsEmpty(), HasSubstr("Usage: kh-cli")},
        {{"frobnicate"}, "", 2, IsEmpty(), errorLine("unknown command 'frobnicate'")},
        {{"ls"}, "", 2, IsEmpty(), errorLine("usage: kh-cli ls FILE")},
        {{"ls", "{dir}/a.kh", "extra"}, "", 2, IsEmpty(), errorLine("unexpected argument 'extra'")},
        {{"ls", "{dir}/a.kh", "--kind", "Robots"}, "", 2, IsEmpty(), errorLine("unknown kind 'Robots'")},
        {{"ls", "{dir}/a.kh", "--kind"}, "", 2, IsEmpty(), errorLine("--kind needs a value")},
        {{"ls", "{dir}/a.kh", "--color", "red"}, "", 2, IsEmpty(), errorLine("unknown option --color")},
        {{"search", "{dir}/a.kh", "  "}, "", 2, IsEmpty(), errorLine("search key is blank")},
        {{"search", "{dir}/a.kh", "key", "--prompt"}, "", 2, IsEmpty(), errorLine("unexpected argument 'key'")},
        {{"search", "{dir}/a.kh", "--prompt=key"}, "", 2, IsEmpty(), errorLine("takes no value")},
        {{"show", "{dir}/a.kh", "abc"}, "", 2, IsEmpty(), errorLine("account ID must be a whole number")},
        {{"show", "{dir}/a.kh", "0"}, "", 2, IsEmpty(), errorLine("account ID must be a whole number")},
        {{"show", "{dir}/a.kh", "1", "--show-secret=yes"}, "", 2, IsEmpty(), errorLine("takes no value")},
        {{"add", "{dir}/a.kh", "--name", "x"}, "", 2, IsEmpty(), errorLine("add needs --kind")},
        {{"add", "{dir}/a.kh", "--kind", "pins"}, "", 2, IsEmpty(), errorLine("add needs --name")},
        {{"add", "{dir}/a.kh", "--kind", "pins", "--name", " "}, "", 2, IsEmpty(), errorLine("name is blank")},
        {{"add", "{dir}/a.kh", "--kind", "pins", "--name", "x", "--secret-code", "hunter2"}, "", 2, IsEmpty(),
         AllOf(errorLine("--prompt secret-code"), Not(HasSubstr("hunter2")))},
        {{"add", "{dir}/a.kh", "--kind", "dialup", "--name", "x", "--url", "http://a"}, "", 2, IsEmpty(),
         errorLine("--url is no field of DialUp accounts")},
        {{"add", "{dir}/a.kh", "--kind", "banks", "--name", "x", "--pin", "1"}, "", 2, IsEmpty(),
         errorLine("--pin is no field of Banks accounts")},
        {{"add", "{dir}/a.kh", "--kind", "pins", "--name", "x", "--expires", "2020-02-30"}, "", 2, IsEmpty(),
         errorLine("needs a date")},
        {{"add", "{dir}/a.kh", "--kind", "pins", "--name", "x", "--mine", "maybe"}, "", 2, IsEmpty(),
         errorLine("yes or no")},
        {{"add", "{dir}/a.kh", "--kind", "pins", "--name", "x", "--generate", "0"}, "", 2, IsEmpty(),
         errorLine("length of --generate")},
        {{"add", "{dir}/a.kh", "--kind", "pins", "--name", "x", "--generate", "8", "--prompt", "secret-code"}, "", 2,
         IsEmpty(), errorLine("both set the secret code")},
        {{"add", "{dir}/a.kh", "--kind", "websites", "--name", "x", "--url", "a", "--web-site-url", "b"}, "", 2,
         IsEmpty(), errorLine("the field web-site-url is given more than once")},
        {{"edit", "{dir}/a.kh", "1"}, "", 2, IsEmpty(), errorLine("nothing to change")},
        {{"edit", "{dir}/a.kh", "1", "--kind", "banks"}, "", 2, IsEmpty(), errorLine("cannot be changed")},
        {{"edit", "{dir}/a.kh", "1", "--colour", "red"}, "", 2, IsEmpty(), errorLine("unknown option --colour")},
        {{"rm", "{dir}/a.kh"}, "", 2, IsEmpty(), errorLine("usage: kh-cli rm FILE ID")},
        {{"import", "{dir}/a.kh"}, "", 2, IsEmpty(), errorLine("usage: kh-cli import FILE CSV")},
        {{"import", "{dir}/a.kh", "{dir}/a.csv", "--from", "lastpass"}, "", 2, IsEmpty(),
         errorLine("unknown format 'lastpass'")},
        {{"generate", "-n", "0"}, "", 2, IsEmpty(), errorLine("COUNT must be a whole number")},
        {{"generate", "-l", "ten"}, "", 2, IsEmpty(), errorLine("LENGTH must be a whole number")},
        {{"generate", "-x"}, "", 2, IsEmpty(), errorLine("unknown option -x")},
        {{"passwd"}, "", 2, IsEmpty(), errorLine("usage: kh-cli passwd FILE")},
    };
    // The table is long, so the command line that runSteps adds to a failure is what identifies
    // the step; the one without arguments appears as plain "kh-cli".
    runSteps(steps);
}

// Follows account 1 through two edits, a restore, a removal and its return, and checks that its
// earlier versions stay with it.
TEST_F(CommandsTest, EarlierVersionsAndDeletedAccountsComeBack)
{
    makeFile();
    const std::string pw = "hunter22\n";
    using testing::ContainsRegex;
    // Version 1 is the newest earlier state. The first edit replaces the secret code and the
    // second the description, so version 2 holds "s3cret-one" and version 1 "s3cret-two", both
    // still with "Example mail"; each line names what the next change altered. Restoring version 2
    // adds a version itself, which makes the 3 at the end. undelete takes the number shown by
    // deleted, not the old account ID, and alice returns as account 2, so an ID is not kept across
    // a removal.
    runSteps({
        {{"history", "{dir}/a.kh", "1"}, pw, 0, Eq("Account 1 has no earlier versions\n")},
        {{"edit", "{dir}/a.kh", "1", "--prompt", "secret-code"}, pw + "s3cret-two\n", 0, HasSubstr("Changed")},
        {{"edit", "{dir}/a.kh", "1", "--description", "Mail at work"}, pw, 0, HasSubstr("Changed")},
        {{"history", "{dir}/a.kh", "1"},
         pw,
         0,
         AllOf(ContainsRegex("^1\t[0-9-]+ [0-9:]+\talice\tExample mail\tchanged since: Description\n"),
               ContainsRegex("\n2\t[0-9-]+ [0-9:]+\talice\tExample mail\tchanged since: Secret code\n$"),
               Not(HasSubstr("s3cret")))},
        {{"history", "{dir}/a.kh", "1", "--show-secret"}, pw, 0,
         AllOf(HasSubstr("\tSecret code: s3cret-two\n"), HasSubstr("\tSecret code: s3cret-one\n"))},
        {{"restore", "{dir}/a.kh", "1", "2"}, pw, 0, HasSubstr("Restored version 2 of account 1")},
        {{"show", "{dir}/a.kh", "1", "--show-secret"}, pw, 0,
         AllOf(HasSubstr("Secret code: s3cret-one\n"), HasSubstr("Description: Example mail\n"))},
        {{"restore", "{dir}/a.kh", "1", "9"}, pw, 1, IsEmpty(), errorLine("has no version 9")},
        {{"restore", "{dir}/a.kh", "7", "1"}, pw, 1, IsEmpty(), errorLine("no account with ID 7")},
        {{"rm", "{dir}/a.kh", "1"}, pw, 0, Eq("Removed account 1\n")},
        {{"deleted", "{dir}/a.kh"}, pw, 0, ContainsRegex("^1\t[0-9-]+ [0-9:]+\tWebSites\talice\tExample mail\t[0-9a-f]{32}\n$")},
        {{"undelete", "{dir}/a.kh", "2"}, pw, 1, IsEmpty(), errorLine("no deleted account 2")},
        {{"undelete", "{dir}/a.kh", "1"}, pw, 0, Eq("Brought back alice as account 2\n")},
        {{"deleted", "{dir}/a.kh"}, pw, 0, IsEmpty()},
        {{"history", "{dir}/a.kh", "2"}, pw, 0, ContainsRegex("^1\t.*\n2\t.*\n3\t.*\n$")},
        {{"show", "{dir}/a.kh", "2", "--show-secret"}, pw, 0, HasSubstr("Secret code: s3cret-one\n")},
    });
}

// Calls runCli directly, because generate takes no file and reads no password: its input is empty
// and it must still succeed.
TEST_F(CommandsTest, GenerateNeedsNoFileAndPrintsPasswordsOfTheAlphabet)
{
    const CliResult result = runCli({"generate", "-n", "3", "-l", "12"});
    EXPECT_EQ(result.status, 0);
    // MatchesRegex has to match the whole output, so three lines of 12 characters and nothing
    // more. The group and the repeat count need full regular expressions; GoogleTest's simple
    // built-in engine, used on platforms without them, knows neither.
    EXPECT_THAT(result.out, testing::MatchesRegex("([0-9a-zA-Z]{12}\n){3}"));
    // Without options the result is one password of 10 characters.
    EXPECT_THAT(runCli({"generate"}).out, testing::MatchesRegex("[0-9a-zA-Z]{10}\n"));
    EXPECT_EQ(runCli({"help"}).status, 0);
}

}  // namespace
}  // namespace KhCliTest
