// kh-cli and the key derivation's costs a file asks for: a cheap file opens with a note
// on standard error and leaves it at its next save; a costly one opens only with
// --allow-costly.
#include "CliRunner.h"
#include "TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace KhCliTest {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;

const std::string Pw = "hunter22";

TEST(CostsTest, ACheapFileOpensWithANoteAndACostlyOneOnlyWithTheOption)
{
    TempFolder folder;
    const std::string cheap = folder.path("cheap.kh");
    const std::string costly = folder.path("costly.kh");
    khtest::writeFileAtCosts(cheap, Pw, {1024, 1, 1});
    khtest::writeFileAtCosts(costly, Pw, {4 * 64 * 1024 + 1024, 3, 1});

    CliResult result = runCli({"ls", cheap}, Pw + "\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_THAT(result.out, HasSubstr("alice"));
    EXPECT_THAT(result.err, HasSubstr("weaker key derivation than the default"));
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
    ASSERT_EQ(runCli({"edit", cheap, "1", "--notes", "saved"}, Pw + "\n").status, 0);
    result = runCli({"ls", cheap}, Pw + "\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_THAT(result.err, IsEmpty()) << "the save re-keyed it at the default costs";

    const std::string before = readFile(costly);
    result = runCli({"ls", costly}, Pw + "\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.out, IsEmpty());
    EXPECT_THAT(result.err, HasSubstr("unusually slow key derivation"));
    EXPECT_THAT(result.err, HasSubstr("--allow-costly"));
    result = runCli({"ls", "--allow-costly", costly}, Pw + "\n");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_THAT(result.out, HasSubstr("alice"));
    EXPECT_THAT(result.err, IsEmpty());
    EXPECT_EQ(readFile(costly), before);
    EXPECT_THAT(runCli({"help"}).out, HasSubstr("--allow-costly"));
}

}  // namespace
}  // namespace KhCliTest
