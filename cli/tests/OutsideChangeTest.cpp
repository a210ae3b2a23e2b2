// Two scripted writers never lose each other's change: a writing command whose file
// changed on disk between its read and its write refuses to write.
#include "CliRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace KhCliTest {
namespace {

using testing::HasSubstr;

const std::string Pw = "hunter22\n";

struct Writer {
    const char* name;
    std::vector<std::string> args;  // after the file
    std::string rest;               // standard input after the master password
};

TEST(OutsideChangeTest, WritingCommandsRefuseToWriteOverIt)
{
    const Writer writers[] = {
        {"edit", {"1", "--prompt", "secret-code"}, "new-secret\n"},
        {"add", {"--kind", "Pins", "--name", "dave", "--prompt", "secret-code"}, "1234\n"},
        {"passwd", {}, "new-pw-123\nnew-pw-123\n"},
        {"merge", {"{other}"}, Pw},
    };
    // a.kh with one account, and b.kh with one more to merge.
    const TempFolder made;
    ASSERT_EQ(runCli({"create", made.path("a.kh")}, Pw + Pw).status, 0);
    ASSERT_EQ(runCli({"add", made.path("a.kh"), "--kind", "WebSites", "--name", "alice"}, Pw).status, 0);
    std::filesystem::copy_file(made.path("a.kh"), made.path("b.kh"));
    ASSERT_EQ(runCli({"add", made.path("b.kh"), "--kind", "Banks", "--name", "bob"}, Pw).status, 0);

    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.name);
        TempFolder folder;
        const std::string file = folder.path("a.kh");
        const std::string other = folder.path("b.kh");
        std::filesystem::copy_file(made.path("a.kh"), file);
        std::filesystem::copy_file(made.path("b.kh"), other);

        std::vector<std::string> args{writer.name, file};
        for (const auto& arg : writer.args)
            args.push_back(arg == "{other}" ? other : arg);
        std::string afterOutsideChange;
        bool changed = false;
        const CliResult result = runCliPausing(
            args, Pw,
            [&] {
                changed = runCli({"edit", file, "1", "--notes", "outside"}, Pw).status == 0;
                afterOutsideChange = readFile(file);
            },
            writer.rest);

        ASSERT_TRUE(changed);
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_THAT(result.err, HasSubstr("a.kh changed on disk after kh-cli read it"));
        EXPECT_EQ(readFile(file), afterOutsideChange);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path("")),
                                std::filesystem::directory_iterator()),
                  2)
            << "nothing left beside the files";
    }
}

}  // namespace
}  // namespace KhCliTest
