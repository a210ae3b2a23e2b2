// kh-cli's two-factor secrets and the other extras of an account, through the real
// executable: the codes of totp are checked against the library at the time of the run.
#include "CliRunner.h"

#include <kh_otp/Codes.h>
#include <kh_otp/OtpAuth.h>
#include <qx_kh/KH.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

namespace KhCliTest {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

// Ends in a newline because kh-cli reads its standard input line by line: further answers, such as
// the secret, are appended as lines of their own. The library call in the last test takes the
// password without it.
const std::string Password = "hunter22\n";
// Lower case and in groups of four on purpose: Kept holds the same sixteen characters in upper
// case without spaces, so a match shows that the secret was normalised.
const std::string BareSecret = "jbsw y3dp ehpk 3pxp";
// The whole address expected for account 1: its label and issuer come from the description
// "Example Shop" and the name "alice", with the space as %20. It is compared as text, so the order
// of the parameters counts too.
const std::string Kept =
    "otpauth://totp/Example%20Shop:alice?secret=JBFHX9CSUMMI2IFV&issuer=Example%20Shop&algorithm=SHA1&digits=6"
    "&period=30";

// Whole seconds, rounded down, the unit in which totpCode and secondsLeft take their time.
int64_t unixNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Each test gets a new folder and file with two accounts: 1 has a two-factor secret, 2 has none.
// The tests name them by these IDs, so the order of the add commands in SetUp matters.
class TwoFactorCli : public testing::Test {
protected:
    void SetUp() override
    {
        expectRun({"create", file_}, "hunter22\nhunter22\n", 0);
        expectRun({"add", file_, "--kind", "websites", "--name", "alice", "--description", "Example Shop", "--prompt",
                   "two-factor"},
                  Password + BareSecret + "\n", 0);
        expectRun({"add", file_, "--kind", "pins", "--name", "bob"}, Password, 0);
    }

    // A wrong status is recorded but does not end the test; the result comes back either way, for
    // checks on its output.
    CliResult expectRun(const std::vector<std::string>& args, const std::string& input, int status)
    {
        const CliResult result = runCli(args, input);
        EXPECT_EQ(result.status, status) << result.err;
        return result;
    }
    std::string show(const std::string& id, bool secrets = false)
    {
        std::vector<std::string> args{"show", file_, id};
        if (secrets)
            args.push_back("--show-secret");
        return expectRun(args, Password, 0).out;
    }

    TempFolder folder_;
    // Initialised from folder_, so it must stay declared after it.
    std::string file_ = folder_.path("codes.kh");
};

TEST_F(TwoFactorCli, ABareSecretIsKeptAsAnAddressAndTotpPrintsItsCodeAtTheClock)
{
    EXPECT_THAT(show("1"), AllOf(HasSubstr("Two-factor: yes\n"), Not(HasSubstr("secret="))));
    EXPECT_THAT(show("1", true), HasSubstr("Two-factor address: " + Kept + "\n"));
    EXPECT_THAT(show("2"), HasSubstr("Two-factor: no\n"));

    const KhOtp::ParseResult parsed = KhOtp::parseOtpAuth(Kept);
    ASSERT_TRUE(parsed.ok());
    // The code is of some second between the two readings of the clock, maybe across a period.
    const auto matchesASecond = [&](int64_t before, int64_t after, const std::string& code, int left) {
        // Both ends count, so equal readings still try one second. Code and seconds left must fit
        // the same t: with readings 100 and 101, both in the period 90 to 119, the code is the
        // same but only 20 or 19 seconds left pass. A negative left skips that half.
        for (int64_t t = before; t <= after; ++t) {
            if (KhOtp::totpCode(parsed.parameters, t) == code && (left < 0 || KhOtp::secondsLeft(30, t) == left))
                return true;
        }
        return false;
    };
    int64_t before = unixNow();
    const CliResult plain = expectRun({"totp", file_, "1"}, Password, 0);
    int64_t after = unixNow();
    // Six digits and the newline.
    ASSERT_EQ(plain.out.size(), 7u) << plain.out;
    EXPECT_TRUE(matchesASecond(before, after, plain.out.substr(0, 6), -1)) << plain.out;

    before = unixNow();
    const CliResult timed = expectRun({"totp", file_, "1", "--seconds"}, Password, 0);
    after = unixNow();
    std::istringstream words(timed.out);
    std::string code;
    int left = 0;
    ASSERT_TRUE(words >> code >> left) << timed.out;
    // A period's first second has 30 left and its last has 1, so 0 never appears.
    EXPECT_GE(left, 1);
    EXPECT_LE(left, 30);
    EXPECT_TRUE(matchesASecond(before, after, code, left)) << timed.out;

    // Shown with --show-secret afterwards, so that an address merely hidden would fail the check.
    expectRun({"edit", file_, "1", "--remove-two-factor"}, Password, 0);
    EXPECT_THAT(show("1", true), AllOf(HasSubstr("Two-factor: no\n"), Not(HasSubstr("otpauth"))));
}

TEST_F(TwoFactorCli, RefusalsSayWhyAndChangeNothing)
{
    // Each error is a part of the expected message. Rows with status 1 supply the master password
    // first; those with status 2 have empty input, so a command that asked for the password first
    // would not reach the expected message.
    const struct {
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string error;
    } refused[] = {
        {{"edit", file_, "2", "--prompt", "two-factor"},
         Password + "otpauth://hotp/x?secret=JBFHX9CSUMMI2IFV&counter=1\n",
         1,
         "counter-based (HOTP) codes are not supported"},
        {{"edit", file_, "2", "--prompt", "two-factor"}, Password + "not base32!\n", 1, "the secret is not Base32"},
        {{"edit", file_, "2", "--prompt", "two-factor"},
         Password + "otpauth://totp/x?secret=JBFHX9CSUMMI2IFV&digits=9\n",
         1,
         "the digits are not 6 to 8"},
        {{"edit", file_, "2", "--prompt", "two-factor"}, Password, 1, "no two-factor secret given"},
        {{"totp", file_, "2"}, Password, 1, "account 2 has no two-factor secret"},
        {{"totp", file_, "9"}, Password, 1, "no account with ID 9"},
        // Bad usage is told before the master password is asked for.
        {{"totp", file_}, "", 2, "usage: kh-cli totp FILE ID [--seconds]"},
        {{"totp", file_, "1", "--seconds=5"}, "", 2, "option --seconds takes no value"},
        {{"add", file_, "--kind", "pins", "--name", "carol", "--remove-two-factor"}, "", 2,
         "--remove-two-factor is for edit"},
        {{"edit", file_, "1", "--prompt", "two-factor", "--remove-two-factor"}, "", 2, "both set the two-factor secret"},
        {{"edit", file_, "1", "--prompt", "two-factor", "--prompt", "two-factor"}, "", 2, "given more than once"},
        {{"edit", file_, "1", "--two-factor", "JBFHX9CSUMMI2IFV"}, "", 2, "unknown option --two-factor"},
    };
    // Taken with the secrets shown, so a changed address would be noticed as well as a changed yes
    // or no. It is compared once, after all rows have run.
    const std::string shownBefore = show("1", true) + show("2", true);
    for (const auto& c : refused) {
        // Some rows have only two or three arguments, hence the size check before args[3].
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 3 ? c.args[3] : std::string()) + " / " + c.error);
        const CliResult result = expectRun(c.args, c.input, c.status);
        EXPECT_THAT(result.err, AllOf(HasSubstr("kh-cli: "), HasSubstr(c.error)));
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(show("1", true) + show("2", true), shownBefore);
}

TEST_F(TwoFactorCli, ShowListsCustomFieldsAndAttachmentsWithProtectedValuesHidden)
{
    {
        // The extras are written through the library, in a block of its own so that kh is
        // destroyed before kh-cli opens the file.
        QX_KH::KH kh;
        ASSERT_TRUE(kh.load_KHFile(file_, "hunter22"));
        QX_KH::Account account = kh.get_Account_ByID(2, QX_KH::Accounts::nd);
        // The last value of a field marks it as protected: "4711" must be hidden, while "Floor" is
        // shown and has a line break to test the layout.
        account.Extras.Fields = {{"Door code", "4711", true}, {"Floor", "third\nleft", false}};
        account.Extras.Attachments = {{"plan\x1b.pdf", std::string(1234, 'p')}};
        // account is a copy: the extras reach the file only through set_Account and then
        // save_KHFile.
        ASSERT_TRUE(kh.set_Account(account));
        ASSERT_TRUE(kh.save_KHFile());
    }
    // The escape character in the attachment's name must come out as the visible text \x1B, and a
    // value's second line is indented by four spaces, so that it does not look like an entry of
    // its own.
    EXPECT_THAT(show("2"), AllOf(HasSubstr("Field Door code (protected): ********\n"),
                                 HasSubstr("Field Floor: third\n    left\n"),
                                 HasSubstr("Attachment plan\\x1B.pdf: 1234 bytes\n"), Not(HasSubstr("4711"))));
    EXPECT_THAT(show("2", true), HasSubstr("Field Door code (protected): 4711\n"));
}

}  // namespace
}  // namespace KhCliTest
