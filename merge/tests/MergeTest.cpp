// The merge rules as a table of two-sided changes, each merged both ways, with and
// without the common base and with and without account identifiers.
#include <kh_merge/Merge.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace KhMerge {
namespace {

// An account given as "name|description|secret code|notes@date"; the date is the
// day number of its last store.
Entry entry(const std::string& shorthand)
{
    Entry e;
    // The last '@' is taken, so an earlier one may stand in a field.
    const size_t at = shorthand.rfind('@');
    std::vector<std::string> parts;
    size_t from = 0;
    // Stops at the first bar past the '@', or at npos, which is larger than any position.
    // "a|mail|1|@10" has bars at 1, 6 and 8 and its '@' at 9: the loop gives "a", "mail" and "1",
    // and the line after it adds the empty notes.
    for (size_t bar; (bar = shorthand.find('|', from)) < at; from = bar + 1)
        parts.push_back(shorthand.substr(from, bar - from));
    parts.push_back(shorthand.substr(from, at - from));
    // Fields left out at the end become empty, so that parts[0] to parts[3] can be read below.
    parts.resize(4);
    e.account.Type = QX_KH::Accounts::WebSite;
    e.account.Common.Credentials.AccountName = parts[0];
    e.account.Common.Description = parts[1];
    e.account.Common.Credentials.SecretCode = parts[2];
    e.account.Common.Notes = parts[3];
    e.account.Common.AccountDate = std::stod(shorthand.substr(at + 1));
    return e;
}

// Leaves out the date, so expected results are written without one: "a|mail|1|@10" is shown as
// "a|mail|1|".
std::string shown(const Entry& e)
{
    const auto& c = e.account.Common;
    return c.Credentials.AccountName + "|" + c.Description + "|" + c.Credentials.SecretCode + "|" + c.Notes;
}

struct SideSpec {
    std::vector<std::string> accounts;
    std::vector<std::string> deleted;  // identifiers of accounts deleted on this side, at day 15
};

// With identifiers, an account's identifier is its first letter: a rename keeps it.
Side side(const SideSpec& shorthand, bool identifiers)
{
    Side s;
    for (const auto& text : shorthand.accounts) {
        s.accounts.push_back(entry(text));
        if (identifiers)
            s.accounts.back().uid = text.substr(0, 1);
    }
    // A deletion names its account by identifier alone, so without identifiers the deleted list is
    // dropped. The account is then merely absent from that side, and only the base can tell that
    // it once existed.
    if (identifiers) {
        for (const auto& uid : shorthand.deleted)
            s.deletions.push_back({uid, 15});
    }
    return s;
}

// Sorted because the order of the merged accounts may depend on which side is mine, while the
// table has one expected list for both directions. Duplicates stay visible.
std::vector<std::string> outcome(const Result& result)
{
    std::vector<std::string> accounts;
    for (const auto& o : result.accounts)
        accounts.push_back(shown(o.entry));
    std::sort(accounts.begin(), accounts.end());
    return accounts;
}

using Accounts = std::vector<std::string>;

// withBase has to hold with and without identifiers. withoutBase holds by names, and by
// identifiers too unless the last field replaces it.
struct Case {
    const char* name;
    SideSpec mine;
    SideSpec theirs;
    Accounts withBase;
    Accounts withoutBase;
    std::optional<Accounts> withoutBaseByIdentifiers;  // when identifiers change the result
};

// The base both sides came from: two accounts stored on day 10.
const SideSpec Base{{"a|mail|1|@10", "b|bank|1|@10"}, {}};

// The days decide what a merge without the base keeps. In "both edited different fields" the
// account of day 21 wins as a whole, so the secret code is 1 again, while the base lets both edits
// through. In "edited on one side, deleted on the other" the edit of day 20 is later than the
// deletion of day 15 and stays; in "one side deleted" the account of day 10 is older than the
// deletion and goes, provided identifiers link the two.
const Case Cases[] = {
    {"neither changed", Base, Base, {"a|mail|1|", "b|bank|1|"}, {"a|mail|1|", "b|bank|1|"}, {}},
    {"each added another account",
     {{"a|mail|1|@10", "b|bank|1|@10", "c|shop|1|@20"}, {}},
     {{"a|mail|1|@10", "b|bank|1|@10", "d|forum|1|@21"}, {}},
     {"a|mail|1|", "b|bank|1|", "c|shop|1|", "d|forum|1|"},
     {"a|mail|1|", "b|bank|1|", "c|shop|1|", "d|forum|1|"},
     {}},
    {"both added the same account alike",
     {{"a|mail|1|@10", "b|bank|1|@10", "c|shop|1|@20"}, {}},
     {{"a|mail|1|@10", "b|bank|1|@10", "c|shop|1|@21"}, {}},
     {"a|mail|1|", "b|bank|1|", "c|shop|1|"},
     {"a|mail|1|", "b|bank|1|", "c|shop|1|"},
     {}},
    {"both added the same account differently",
     {{"a|mail|1|@10", "b|bank|1|@10", "c|shop|2|@20"}, {}},
     {{"a|mail|1|@10", "b|bank|1|@10", "c|shop|3|@21"}, {}},
     {"a|mail|1|", "b|bank|1|", "c|shop (conflict)|2|", "c|shop|3|"},
     {"a|mail|1|", "b|bank|1|", "c|shop|3|"},
     {}},
    {"one side edited",
     Base,
     {{"a|mail|2|@20", "b|bank|1|@10"}, {}},
     {"a|mail|2|", "b|bank|1|"},
     {"a|mail|2|", "b|bank|1|"},
     {}},
    {"both edited different fields",
     {{"a|mail|2|@20", "b|bank|1|@10"}, {}},
     {{"a|mail|1|new notes@21", "b|bank|1|@10"}, {}},
     {"a|mail|2|new notes", "b|bank|1|"},
     {"a|mail|1|new notes", "b|bank|1|"},
     {}},
    {"both edited one field",
     {{"a|mail|2|@20", "b|bank|1|@10"}, {}},
     {{"a|mail|3|@21", "b|bank|1|@10"}, {}},
     {"a|mail (conflict)|2|", "a|mail|3|", "b|bank|1|"},
     {"a|mail|3|", "b|bank|1|"},
     {}},
    {"one side renamed",
     Base,
     {{"a|webmail|1|@20", "b|bank|1|@10"}, {}},
     {"a|webmail|1|", "b|bank|1|"},
     {"a|mail|1|", "a|webmail|1|", "b|bank|1|"},
     Accounts{"a|webmail|1|", "b|bank|1|"}},
    {"one side deleted",
     Base,
     {{"b|bank|1|@10"}, {"a"}},
     {"b|bank|1|"},
     {"a|mail|1|", "b|bank|1|"},
     Accounts{"b|bank|1|"}},
    {"edited on one side, deleted on the other",
     {{"a|mail|2|@20", "b|bank|1|@10"}, {}},
     {{"b|bank|1|@10"}, {"a"}},
     {"a|mail|2|", "b|bank|1|"},
     {"a|mail|2|", "b|bank|1|"},
     {}},
    {"both deleted",
     {{"b|bank|1|@10"}, {"a"}},
     {{"b|bank|1|@10"}, {"a"}},
     {"b|bank|1|"},
     {"b|bank|1|"},
     {}},
};

// The parameter tells whether the sides carry identifiers and deletion records.
class MergeTableTest : public testing::TestWithParam<bool> {};

TEST_P(MergeTableTest, EveryCaseBothWays)
{
    const bool identifiers = GetParam();
    for (const auto& c : Cases) {
        const Side base = side(Base, identifiers);
        const Side mine = side(c.mine, identifiers);
        const Side theirs = side(c.theirs, identifiers);
        // An empty {} in the table is an optional without a value, not an empty list of accounts,
        // so it falls back to withoutBase.
        const Accounts& withoutBase =
            identifiers && c.withoutBaseByIdentifiers ? *c.withoutBaseByIdentifiers : c.withoutBase;
        // Each case is merged in both directions against the same expected lists: two computers
        // have to reach the same accounts whichever of them does the merge.
        for (const bool swapped : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (swapped ? ", theirs into mine" : ", mine into theirs"));
            const Side& into = swapped ? theirs : mine;
            const Side& from = swapped ? mine : theirs;
            EXPECT_EQ(outcome(merge(into, from, &base)), c.withBase) << "with the base";
            EXPECT_EQ(outcome(merge(into, from)), withoutBase) << "without the base";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Identifiers, MergeTableTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "WithIdentifiers" : "ByNames"; });

// What the caller writes: which accounts change, which go, and what the summary names.
TEST(MergeTest, ResultSaysWhatToWriteAndWhatHappened)
{
    // Merged by names only, so b counts as deleted because the base has it, mine left it unchanged
    // and theirs lacks it.
    const Side base = side(Base, false);
    const Side mine = side({{"a|mail|2|@20", "b|bank|1|@10"}, {}}, false);
    const Side theirs = side({{"a|mail|3|@21", "c|shop|1|@22"}, {}}, false);

    const Result result = merge(mine, theirs, &base);

    // The three are a with theirs' secret code 3, the conflict copy that keeps mine's 2, and c.
    // The deleted b is not among them.
    ASSERT_EQ(result.accounts.size(), 3u);
    // Account a keeps its place in mine but takes over the later version of day 21, so it has to
    // be written.
    EXPECT_EQ(result.accounts[0].mine, 0);
    EXPECT_TRUE(result.accounts[0].changed);
    // Index 1 is b's position in mine, the form in which mergeIntoStore looks up the account to
    // delete.
    EXPECT_EQ(result.deletedMine, std::vector<int>{1});
    EXPECT_TRUE(result.changesMine());
    ASSERT_EQ(result.summary.conflicts.size(), 1u);
    EXPECT_EQ(result.summary.conflicts[0].description, "mail (conflict)");
    ASSERT_EQ(result.summary.added.size(), 1u);
    EXPECT_EQ(result.summary.added[0].accountName, "c");
    ASSERT_EQ(result.summary.deleted.size(), 1u);
    EXPECT_EQ(result.summary.deleted[0].accountName, "b");
}

TEST(MergeTest, NothingToMergeChangesNothing)
{
    // The first two accounts are alike on purpose: they share one key and have to pair first with
    // first and second with second, without being joined or doubled.
    const Side mine = side({{"a|mail|1|@10", "a|mail|1|@10", "b|bank|1|@12"}, {}}, false);
    Side theirs = mine;
    theirs.accounts[2].account.Common.AccountDate = 30;  // the same content stored again
    const Result result = merge(mine, theirs);
    EXPECT_FALSE(result.changesMine());
    EXPECT_TRUE(result.summary.empty());
}

// Two accounts with different identifiers are never paired, whatever their names.
TEST(MergeTest, IdentifiersOutrankNames)
{
    // The identifiers are set by hand, because side() would give both accounts the same one, "a".
    Side mine = side({{"a|mail|1|@10"}, {}}, false);
    Side theirs = side({{"a|mail|2|@20"}, {}}, false);
    mine.accounts[0].uid = "x";
    theirs.accounts[0].uid = "y";
    EXPECT_EQ(outcome(merge(mine, theirs)), (Accounts{"a|mail|1|", "a|mail|2|"}));

    // The same account with identifiers given apart (one import done on two computers)
    // is one account, not two.
    theirs.accounts[0].account.Common.Credentials.SecretCode = "1";
    // Only the days still differ, 10 against 20. A later day alone is no change of content, so the
    // accounts pair in spite of "x" and "y" and mine has nothing to write.
    const Result same = merge(mine, theirs);
    EXPECT_EQ(outcome(same), (Accounts{"a|mail|1|"}));
    EXPECT_FALSE(same.changesMine());
}

}  // namespace
}  // namespace KhMerge
