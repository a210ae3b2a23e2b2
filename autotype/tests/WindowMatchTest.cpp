#include <kh_autotype/WindowMatch.h>

#include <gtest/gtest.h>

namespace {

using namespace KhAutoType;

const std::vector<Candidate> Accounts = {
    {1, "My Bank", "", {}},
    {2, "Mail", "Example Mail", {"https://www.example.com/login", "mail.example.org"}},
    {3, "Forum", "", {"http://user:pw@Forum.Example.NET:8080/?x=1"}},
    {4, "a", "ab", {"http://ab/"}},          // keys too short to use
    {5, "Über Konto", "", {}},
    {6, "銀行", "", {}},
    {7, "Bank", "", {}},
    {8, "", "", {"https://github.com"}},
    {9, "---", "", {}},
};

std::vector<int32_t> idsFor(std::string_view title)
{
    std::vector<int32_t> ids;
    for (const WindowMatch& match : matchWindow(title, Accounts))
        ids.push_back(match.id);
    return ids;
}

struct Case {
    std::string_view title;
    std::vector<int32_t> ids;  // best first
};

class Matching : public ::testing::TestWithParam<Case> {};

TEST_P(Matching, FindsTheAccountsOfTheTitle)
{
    EXPECT_EQ(idsFor(GetParam().title), GetParam().ids) << GetParam().title;
}

const Case Cases[] = {
    // One, by description, whatever the case; the longer key first when several match.
    {"MY BANK - Login - Mozilla Firefox", {1, 7}},
    {"bank: sign in", {7}},
    // Whole words only.
    {"Banking made easy", {}},
    {"Mailbox", {}},
    {"Sign in - Mail", {2}},
    // Hosts: without www, any case, a subdomain's page too, not a longer name.
    {"example.com - Sign in", {2}},
    {"Login at accounts.EXAMPLE.com", {2}},
    {"example.com.evil.org", {}},
    {"my-example.com", {}},
    {"Welcome to example.com.", {2}},
    {"forum.example.net", {3}},
    {"GitHub", {}},
    {"github.com: Where the world builds software", {8}},
    // Several by different keys: the one matched by more kinds of key first on a tie.
    {"Example Mail at mail.example.org", {2}},
    // Short and symbol-only keys never match.
    {"a ab ab/ ---", {}},
    // Unicode: case folding, width, a script without blanks.
    {"ÜBER KONTO – Anmeldung", {5}},
    {"ｍｙ ｂａｎｋ", {1, 7}},
    {"欢迎来到銀行网上服务", {6}},
    {"My   Bank", {1, 7}},
    {"", {}},
    {"\xFF\xFEMy Bank\xFF", {1, 7}},
};
INSTANTIATE_TEST_SUITE_P(Table, Matching, ::testing::ValuesIn(Cases));

TEST(Matching, SaysWhichKeysMatchedAndHowLongTheLongestIs)
{
    const std::vector<WindowMatch> matches = matchWindow("Example Mail - mail.example.org", Accounts);
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].index, 1u);
    EXPECT_EQ(matches[0].matchedBy, unsigned(MatchedDescription | MatchedSiteName | MatchedHost));
    EXPECT_EQ(matches[0].keyLength, std::string_view("mail.example.org").size());
}

TEST(Matching, KeepsTheCandidatesOrderOnATie)
{
    const std::vector<Candidate> twins = {{10, "Shop", "", {}}, {11, "", "Shop", {}}, {12, "shop", "", {}}};
    std::vector<int32_t> ids;
    for (const WindowMatch& match : matchWindow("Shop", twins))
        ids.push_back(match.id);
    EXPECT_EQ(ids, (std::vector<int32_t>{10, 11, 12}));
}

TEST(Matching, CutsAnOverlongTitle)
{
    std::string title(MaximumTitleBytes - 3, 'x');
    title += " My Bank";
    EXPECT_TRUE(matchWindow(title, Accounts).empty());
    title.erase(0, 10);
    EXPECT_FALSE(matchWindow(title, Accounts).empty());
}

TEST(Host, IsTheBareLowerCaseName)
{
    EXPECT_EQ(hostOf("https://www.Example.com/login?x#y"), "example.com");
    EXPECT_EQ(hostOf("  example.com:443"), "example.com");
    EXPECT_EQ(hostOf("ftp://bob:pw@files.example.com./a"), "files.example.com");
    EXPECT_EQ(hostOf("http://[::1]:8080/"), "[::1]");
    EXPECT_EQ(hostOf("www."), "www");
    EXPECT_EQ(hostOf(""), "");
}

}  // namespace
