// kh-cli merge through the real executable: two copies of a file changed apart and
// merged, other master passwords, and nothing to merge leaving the file as it was.
#include "CliRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace KhCliTest {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

// The line end is part of the text, so Pw + Pw answers two password prompts in a row.
const std::string Pw = "hunter22\n";

class MergeCommandTest : public testing::Test {
protected:
    // Runs kh-cli on files of the test's folder: "@a.kh" stands for its path.
    CliResult kh(std::vector<std::string> args, const std::string& input, int status = 0)
    {
        // args is taken by value, so the paths are written into this call's own copy. It must not
        // be empty, as args[0] names the command in the failure message.
        for (auto& arg : args) {
            if (arg.starts_with("@"))
                arg = file(arg.substr(1));
        }
        const CliResult result = runCli(args, input);
        EXPECT_EQ(result.status, status) << args[0] << ": " << result.err;
        return result;
    }

    std::string file(const std::string& name) const { return folder_.path(name); }

    // a.kh with alice (1) and carol (2), and b.kh a copy of it; made once for the suite.
    void makeCopies()
    {
        // Static, so the folder outlives the single test. Tests change only the copies in their
        // own folder, and the originals stay as they were made.
        static const TempFolder made;
        // Runs on the first call only. The chain stops at the first command that fails, and the
        // kept false then fails each later test without running the commands again.
        static const bool ready = [&] {
            const std::string original = made.path("a.kh");
            return runCli({"create", original}, Pw + Pw).status == 0 &&
                   runCli({"add", original, "--kind", "WebSites", "--name", "alice", "--description", "mail",
                           "--prompt", "secret-code"},
                          Pw + "s3cret-one\n")
                           .status == 0 &&
                   runCli({"add", original, "--kind", "Pins", "--name", "carol", "--what", "Door"}, Pw).status == 0;
        }();
        // A failed ASSERT returns from this helper only; the calling test still goes on, without
        // its files.
        ASSERT_TRUE(ready);
        // copy_file throws if the target exists, so a test may call makeCopies only once.
        std::filesystem::copy_file(made.path("a.kh"), file("a.kh"));
        std::filesystem::copy_file(made.path("a.kh"), file("b.kh"));
    }

    TempFolder folder_;
};

TEST_F(MergeCommandTest, MergesWhatEachCopyChangedAndSaysWhatItDid)
{
    makeCopies();
    kh({"edit", "@a.kh", "1", "--notes", "from a"}, Pw);
    kh({"add", "@a.kh", "--kind", "Banks", "--name", "dave"}, Pw);
    kh({"add", "@b.kh", "--kind", "Forums", "--name", "erin", "--description", "board"}, Pw);
    kh({"edit", "@b.kh", "1", "--prompt", "secret-code"}, Pw + "s3cret-two\n");  // the later change

    const CliResult merged = kh({"merge", "@a.kh", "@b.kh"}, Pw + Pw);
    EXPECT_EQ(merged.out, "Merged " + file("b.kh") + " into " + file("a.kh") +
                              ": 1 added, 0 updated, 1 combined, 0 deleted, 0 restored, 0 conflicts, 0 kept newer\n"
                              "  added\tForums\terin\tboard\n"
                              "  combined\tWebSites\talice\tmail\n");
    EXPECT_EQ(kh({"ls", "@a.kh"}, Pw).out, "3\tBanks\tdave\t\n4\tForums\terin\tboard\n2\tPins\tcarol\t\n"
                                           "1\tWebSites\talice\tmail\n");
    // Each copy changed another field of alice: both changes are kept, whatever their dates.
    EXPECT_THAT(kh({"show", "@a.kh", "1", "--show-secret"}, Pw).out,
                AllOf(HasSubstr("Secret code: s3cret-two\n"), HasSubstr("Notes: from a\n")));

    // Merged once, a second merge changes nothing; the other way round b takes what a has,
    // and then the two hold the same.
    const std::string mergedOnce = readFile(file("a.kh"));
    EXPECT_THAT(kh({"merge", "@a.kh", "@b.kh"}, Pw + Pw).out,
                AllOf(HasSubstr("  kept-newer\tWebSites\talice\tmail\n"), HasSubstr("it is unchanged")));
    EXPECT_EQ(readFile(file("a.kh")), mergedOnce);
    EXPECT_THAT(kh({"merge", "@b.kh", "@a.kh"}, Pw + Pw).out,
                HasSubstr(": 1 added, 1 updated, 0 combined, 0 deleted, 0 restored, 0 conflicts, 0 kept newer\n"
                          "  added\tBanks\tdave\t\n  updated\tWebSites\talice\tmail\n"));
    EXPECT_THAT(kh({"merge", "@b.kh", "@a.kh"}, Pw + Pw).out, HasSubstr("Nothing to merge"));
    EXPECT_THAT(kh({"merge", "@a.kh", "@b.kh"}, Pw + Pw).out, HasSubstr("Nothing to merge"));
}

// FILE changed alice and b.kh did not: FILE keeps its own version, says so and writes nothing.
TEST_F(MergeCommandTest, OwnNewerVersionKeptAndSaid)
{
    makeCopies();
    kh({"edit", "@a.kh", "1", "--notes", "from a"}, Pw);
    const std::string before = readFile(file("a.kh"));

    const CliResult result = kh({"merge", "@a.kh", "@b.kh"}, Pw + Pw);

    EXPECT_EQ(result.out, "Merged " + file("b.kh") + " into " + file("a.kh") +
                              ": 0 added, 0 updated, 0 combined, 0 deleted, 0 restored, 0 conflicts, 1 kept newer\n"
                              "  kept-newer\tWebSites\talice\tmail\n" +
                              file("a.kh") +
                              " already holds the newer version of every account that differed; it is unchanged\n");
    EXPECT_EQ(readFile(file("a.kh")), before);
}

// Another password file, even under the same master password, is no copy of FILE: merged
// only with --foreign.
TEST_F(MergeCommandTest, ForeignFileOnlyWithTheOption)
{
    makeCopies();
    kh({"create", "@c.kh"}, Pw + Pw);
    kh({"add", "@c.kh", "--kind", "Serials", "--name", "frank"}, Pw);
    const std::string before = readFile(file("a.kh"));

    const CliResult refused = kh({"merge", "@a.kh", "@c.kh"}, Pw + Pw, 1);
    EXPECT_THAT(refused.err, AllOf(HasSubstr(file("c.kh") + " is not a copy of " + file("a.kh")),
                                   HasSubstr("--foreign")));
    EXPECT_EQ(readFile(file("a.kh")), before);

    EXPECT_THAT(kh({"merge", "@a.kh", "@c.kh", "--foreign"}, Pw + Pw).out,
                HasSubstr(": 1 added, 0 updated, 0 combined, 0 deleted, 0 restored, 0 conflicts"));
    EXPECT_EQ(kh({"ls", "@a.kh"}, Pw).out, "2\tPins\tcarol\t\n3\tSerials\tfrank\t\n1\tWebSites\talice\tmail\n");
}

TEST_F(MergeCommandTest, NothingToMergeLeavesTheFileByteForByte)
{
    makeCopies();
    std::filesystem::copy_file(file("a.kh"), file("c.kh"));
    kh({"edit", "@c.kh", "2", "--what", "Door"}, Pw);  // stored again, with the same content
    const std::string before = readFile(file("a.kh"));
    // The time is checked besides the bytes, since writing the same content again would leave the
    // bytes equal.
    const auto time = std::filesystem::last_write_time(file("a.kh"));

    const CliResult result = kh({"merge", "@a.kh", "@b.kh", "@c.kh"}, Pw + Pw + Pw);

    EXPECT_THAT(result.out, HasSubstr("Nothing to merge"));
    EXPECT_EQ(readFile(file("a.kh")), before);
    EXPECT_EQ(std::filesystem::last_write_time(file("a.kh")), time);
}

TEST_F(MergeCommandTest, EachFileUnderItsOwnMasterPassword)
{
    makeCopies();
    // passwd reads the old password, then the new one twice. From here on b.kh opens with
    // other-pw1 and a.kh still with Pw.
    kh({"passwd", "@b.kh"}, Pw + "other-pw1\nother-pw1\n");
    kh({"add", "@b.kh", "--kind", "Serials", "--name", "frank"}, "other-pw1\n");
    const std::string before = readFile(file("a.kh"));

    // The second Pw is wrong for b.kh. The message must name that file, as the password for a.kh
    // was right.
    const CliResult wrong = kh({"merge", "@a.kh", "@b.kh"}, Pw + Pw, 1);
    EXPECT_THAT(wrong.err, HasSubstr("wrong master password, or " + file("b.kh")));
    EXPECT_EQ(readFile(file("a.kh")), before);

    // The same merge goes through once each file gets its own password, and a.kh keeps the one it
    // had.
    EXPECT_THAT(kh({"merge", "@a.kh", "@b.kh"}, Pw + "other-pw1\n").out, HasSubstr("1 added"));
    EXPECT_THAT(kh({"ls", "@a.kh"}, Pw).out, HasSubstr("\tSerials\tfrank\t"));
}

TEST_F(MergeCommandTest, BadUsageExitsWithTwo)
{
    makeCopies();
    const std::string before = readFile(file("a.kh"));
    // One file alone is not enough: merge needs at least one other and answers with its usage.
    EXPECT_THAT(kh({"merge", "@a.kh"}, Pw, 2).err, HasSubstr("merge FILE OTHER..."));
    // Naming the target as its own source is refused as bad usage, not reported as nothing to
    // merge.
    EXPECT_THAT(kh({"merge", "@a.kh", "@a.kh"}, Pw + Pw, 2).err, HasSubstr("is " + file("a.kh") + " itself"));
    EXPECT_EQ(readFile(file("a.kh")), before);
}

}  // namespace
}  // namespace KhCliTest
