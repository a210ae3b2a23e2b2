// The merge rules as a table of two copies changed apart, each merged both ways, with and
// without the common base and with and without account identifiers; then what a result
// says, foreign files, dates from a clock that runs ahead, and which histories are asked for.
#include "Sides.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace KhMerge {
namespace {

using Sides::side;
using Sides::SideContents;
using Accounts = std::vector<std::string>;

struct Case {
    const char* name;
    SideContents mine;
    SideContents theirs;
    Accounts withBase;
    Accounts withoutBase;
    std::optional<Accounts> withoutBaseByIdentifiers;  // when identifiers change the result
};

// The base both sides came from: two accounts stored on day 10. A side that changed an
// account keeps the version it replaced, as the store does.
const SideContents Base{{"a|mail|1|@10", "b|bank|1|@10"}, {}};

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
     {"a|mail|1|", "b|bank|1|", "c|shop (conflict)|2|", "c|shop|3|"},
     {}},
    {"one side edited",
     Base,
     {{"a|mail|2|@20 < a|mail|1|@10", "b|bank|1|@10"}, {}},
     {"a|mail|2|", "b|bank|1|"},
     {"a|mail|2|", "b|bank|1|"},
     {}},
    // An earlier merge stored the unchanged side anew: its date says nothing.
    {"one side edited, the other's date later",
     {{"a|mail|1|@30", "b|bank|1|@10"}, {}},
     {{"a|mail|2|@20 < a|mail|1|@10", "b|bank|1|@10"}, {}},
     {"a|mail|2|", "b|bank|1|"},
     {"a|mail|2|", "b|bank|1|"},
     {}},
    {"both edited different fields",
     {{"a|mail|2|@20 < a|mail|1|@10", "b|bank|1|@10"}, {}},
     {{"a|mail|1|new notes@21 < a|mail|1|@10", "b|bank|1|@10"}, {}},
     {"a|mail|2|new notes", "b|bank|1|"},
     {"a|mail|2|new notes", "b|bank|1|"},
     {}},
    {"both edited one field",
     {{"a|mail|2|@20 < a|mail|1|@10", "b|bank|1|@10"}, {}},
     {{"a|mail|3|@21 < a|mail|1|@10", "b|bank|1|@10"}, {}},
     {"a|mail (conflict)|2|", "a|mail|3|", "b|bank|1|"},
     {"a|mail (conflict)|2|", "a|mail|3|", "b|bank|1|"},
     {}},
    {"both edited one field, one of them twice",
     {{"a|mail|4|@25 < a|mail|2|@20 < a|mail|1|@10", "b|bank|1|@10"}, {}},
     {{"a|mail|3|@21 < a|mail|1|@10", "b|bank|1|@10"}, {}},
     {"a|mail (conflict)|3|", "a|mail|4|", "b|bank|1|"},
     {"a|mail (conflict)|3|", "a|mail|4|", "b|bank|1|"},
     {}},
    {"one side renamed",
     Base,
     {{"a|webmail|1|@20 < a|mail|1|@10", "b|bank|1|@10"}, {}},
     {"a|webmail|1|", "b|bank|1|"},
     {"a|mail|1|", "a|webmail|1|", "b|bank|1|"},
     Accounts{"a|webmail|1|", "b|bank|1|"}},
    {"one side deleted",
     Base,
     {{"b|bank|1|@10"}, {"a"}},
     {"b|bank|1|"},
     {"a|mail|1|", "b|bank|1|"},
     Accounts{"b|bank|1|"}},
    // The deleted content decides, not the dates.
    {"one side deleted it as the other holds it, stored later",
     {{"a|mail|1|@18", "b|bank|1|@10"}, {}},
     {{"b|bank|1|@10"}, {"a|mail|1|@10"}},
     {"b|bank|1|"},
     {"a|mail|1|", "b|bank|1|"},
     Accounts{"b|bank|1|"}},
    {"edited on one side, deleted on the other",
     {{"a|mail|2|@20 < a|mail|1|@10", "b|bank|1|@10"}, {}},
     {{"b|bank|1|@10"}, {"a|mail|1|@10"}},
     {"a|mail|2|", "b|bank|1|"},
     {"a|mail|2|", "b|bank|1|"},
     {}},
    {"edited on one side before the other deleted it",
     {{"a|mail|2|@12 < a|mail|1|@10", "b|bank|1|@10"}, {}},
     {{"b|bank|1|@10"}, {"a|mail|1|@10"}},
     {"a|mail|2|", "b|bank|1|"},
     {"a|mail|2|", "b|bank|1|"},
     {}},
    {"edited, then deleted on one side",
     Base,
     {{"b|bank|1|@10"}, {"a|mail|2|@12 < a|mail|1|@10"}},
     {"b|bank|1|"},
     {"a|mail|1|", "b|bank|1|"},
     Accounts{"b|bank|1|"}},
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
        const Accounts& withoutBase =
            identifiers && c.withoutBaseByIdentifiers ? *c.withoutBaseByIdentifiers : c.withoutBase;
        for (const bool swapped : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (swapped ? ", theirs into mine" : ", mine into theirs"));
            const Side& into = swapped ? theirs : mine;
            const Side& from = swapped ? mine : theirs;
            EXPECT_EQ(Sides::shownAccounts(merge(into, from, &base)), c.withBase) << "with the base";
            const Result once = merge(into, from);
            EXPECT_EQ(Sides::shownAccounts(once), withoutBase) << "without the base";
            // Merged, the copy has nothing more to take from the other.
            EXPECT_FALSE(merge(Sides::applied(into, once), from).changesMine()) << "merged again";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Identifiers, MergeTableTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "WithIdentifiers" : "ByNames"; });

// What the caller writes: which accounts change, which go, and what the summary names.
TEST(MergeTest, ResultSaysWhatToWriteAndWhatHappened)
{
    const Side base = side(Base, false);
    const Side mine = side({{"a|mail|2|@20", "b|bank|1|@10"}, {}}, false);
    const Side theirs = side({{"a|mail|3|@21", "c|shop|1|@22"}, {}}, false);

    const Result result = merge(mine, theirs, &base);

    ASSERT_EQ(result.accounts.size(), 3u);
    EXPECT_EQ(result.accounts[0].mine, 0);
    EXPECT_TRUE(result.accounts[0].changed);
    ASSERT_EQ(result.deletedMine.size(), 1u);
    EXPECT_EQ(result.deletedMine[0].mine, 1);
    EXPECT_TRUE(result.changesMine());
    ASSERT_EQ(result.summary.conflicts.size(), 1u);
    EXPECT_EQ(result.summary.conflicts[0].description, "mail (conflict)");
    ASSERT_EQ(result.summary.added.size(), 1u);
    EXPECT_EQ(result.summary.added[0].accountName, "c");
    ASSERT_EQ(result.summary.deleted.size(), 1u);
    EXPECT_EQ(result.summary.deleted[0].accountName, "b");
}

// What the caller writes and what the summary says, for every kind of difference.
TEST(MergeTest, SummaryNamesEveryAccountThatDiffered)
{
    const Side mine = side({{"a|mail|2|@20 < a|mail|1|@10", "b|bank|1|@10", "c|shop|1|@10",
                             "d|forum|2|@20 < d|forum|1|@10", "e|game|1|notes@20 < e|game|1|@10", "f|club|1|@10"},
                            {"g|gym|1|@10"}});
    const Side theirs = side({{"a|mail|3|@21 < a|mail|1|@10", "c|shop|2|@21 < c|shop|1|@10", "d|forum|1|@10",
                               "e|game|2|@21 < e|game|1|@10", "f|club|1|@10", "g|gym|2|@20 < g|gym|1|@10",
                               "h|home|1|@22"},
                              {"b|bank|1|@10"}});

    const Result result = merge(mine, theirs);

    const auto names = [](const std::vector<Named>& named) {
        std::vector<std::string> texts;
        for (const auto& n : named)
            texts.push_back(n.accountName + "|" + n.description);
        return texts;
    };
    const Summary& s = result.summary;
    EXPECT_EQ(names(s.added), (Accounts{"h|home"}));
    EXPECT_EQ(names(s.updated), (Accounts{"c|shop"}));
    EXPECT_EQ(names(s.combined), (Accounts{"e|game"}));
    EXPECT_EQ(names(s.deleted), (Accounts{"b|bank"}));
    EXPECT_EQ(names(s.restored), (Accounts{"g|gym"}));
    EXPECT_EQ(names(s.conflicts), (Accounts{"a|mail (conflict)"}));
    EXPECT_EQ(names(s.keptNewer), (Accounts{"d|forum"}));

    ASSERT_EQ(result.deletedMine.size(), 1u);
    EXPECT_EQ(result.deletedMine[0].mine, 1);
    EXPECT_EQ(result.deletedMine[0].when, 15) << "deleted when the other side deleted it";
    EXPECT_TRUE(result.changesMine());
    EXPECT_EQ(Sides::shownAccounts(result),
              (Accounts{"a|mail (conflict)|2|", "a|mail|3|", "c|shop|2|", "d|forum|2|", "e|game|2|notes",
                        "f|club|1|", "g|gym|2|", "h|home|1|"}));
    // Taken versions keep their own dates, never the time of the merge.
    for (const auto& outcome : result.accounts) {
        const std::string& name = outcome.entry.account.Common.Credentials.AccountName;
        if (name == "c" || name == "e") {
            EXPECT_EQ(outcome.entry.account.Common.AccountDate, 21) << name << " (combined: the later of the two)";
        }
    }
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
    Side mine = side({{"a|mail|1|@10"}, {}}, false);
    Side theirs = side({{"a|mail|2|@20"}, {}}, false);
    mine.accounts[0].uid = "x";
    theirs.accounts[0].uid = "y";
    EXPECT_EQ(Sides::shownAccounts(merge(mine, theirs)), (Accounts{"a|mail|1|", "a|mail|2|"}));

    // The same account with identifiers given apart (one import done on two computers)
    // is one account, not two.
    theirs.accounts[0].account.Common.Credentials.SecretCode = "1";
    const Result same = merge(mine, theirs);
    EXPECT_EQ(Sides::shownAccounts(same), (Accounts{"a|mail|1|"}));
    EXPECT_FALSE(same.changesMine());
}

// A file made by someone else names this file's identifiers: it cannot delete or displace.
TEST(MergeTest, ForeignFileOnlyAddsAndUpdatesThroughACommonVersion)
{
    const Side mine = side({{"a|mail|1|@10", "b|bank|1|@10", "c|shop|1|@10"}, {"x|old|1|@5"}});
    Side theirs = side({{"b|bank|9|@40", "c|shop|2|@20 < c|shop|1|@10", "d|forum|1|@20"},
                        {"a|mail|1|@10", "y|gone|1|@5"}});
    for (const std::string other : {"another file", ""}) {
        SCOPED_TRACE(other.empty() ? "a file of the earlier form" : "another file");
        theirs.fileUid = other;
        const Result refused = merge(mine, theirs);
        EXPECT_EQ(refused.status, MergeStatus::Foreign);
        EXPECT_FALSE(refused.changesMine());

        Options options;
        options.acceptForeign = true;
        const Result result = merge(mine, theirs, nullptr, options);
        EXPECT_EQ(result.status, MergeStatus::Merged);
        EXPECT_EQ(Sides::shownAccounts(result),
                  (Accounts{"a|mail|1|", "b|bank (conflict)|9|", "b|bank|1|", "c|shop|2|", "d|forum|1|"}));
        EXPECT_TRUE(result.deletedMine.empty());
        EXPECT_TRUE(result.deletedAccounts.empty());
        ASSERT_EQ(result.deletions.size(), 1u) << "only this file's own";
        EXPECT_EQ(result.deletions[0].uid, "x");
    }
}

// Another computer's clock ran ahead: its dates count as now, so its deletions expire like
// any other and its versions do not outrank what is changed here for ever.
TEST(MergeTest, DatesLaterThanNowCountAsNow)
{
    constexpr double Now = 1000;
    constexpr double Far = Now + 365;
    const Side mine = side({{"a|mail|1|@10", "b|bank|1|@1002"}, {}});
    Side theirs = side({{"a|mail|2|@1365 < a|mail|1|@10", "c|shop|1|@1365 < c|shop|0|@1200"}, {}});
    theirs.deletions = {{"b", Now + 1}, {"z", Far}};
    Options options;
    options.now = Now;

    const Result result = merge(mine, theirs, nullptr, options);

    for (const auto& outcome : result.accounts) {
        if (outcome.entry.uid == "a" || outcome.entry.uid == "c") {
            SCOPED_TRACE(outcome.entry.uid);
            EXPECT_EQ(outcome.entry.account.Common.AccountDate, Now);
            for (const auto& version : outcome.history)
                EXPECT_LE(version.Common.AccountDate, Now);
        }
    }
    // b (stored at Now + 2) and its deletion (Now + 1) both count as now: deleted.
    ASSERT_EQ(result.deletedMine.size(), 1u);
    EXPECT_EQ(result.deletedMine[0].when, Now);
    for (const auto& deletion : result.deletions)
        EXPECT_EQ(deletion.when, Now) << deletion.uid;

    // Within the skew allowed, a date counts as it is.
    Side near = theirs;
    near.deletions = {{"b", Now + QX_KH::ClockSkewDays / 4}};
    Side slightlyAhead = mine;
    slightlyAhead.accounts[1].account.Common.AccountDate = Now + QX_KH::ClockSkewDays / 2;
    const Result within = merge(slightlyAhead, near, nullptr, options);
    EXPECT_TRUE(within.deletedMine.empty());
    EXPECT_EQ(within.summary.restored.size(), 1u);
}

// A copy of many accounts with their histories is too big to decipher whole: only the
// accounts that differ have theirs asked for.
TEST(MergeTest, HistoriesAskedOnlyForAccountsThatDiffer)
{
    SideContents many;
    for (int i = 0; i < 1000; ++i)
        many.accounts.push_back("a" + std::to_string(i) + "|x|1|@10");
    SideContents changed = many;
    changed.accounts[500] = "a500|x|2|@20 < a500|x|1|@10";
    changed.accounts.push_back("new|y|1|@20");
    const Side mine = side(many, false);
    const Side theirs = side(changed, false);

    const Result result = merge(mine, theirs);

    EXPECT_EQ(result.summary.updated.size(), 1u);
    EXPECT_EQ(result.summary.added.size(), 1u);
    EXPECT_EQ(Sides::archiveOf(mine).asked, 1);
    EXPECT_EQ(Sides::archiveOf(theirs).asked, 2) << "the account changed and the one added";
    const Side same = side(many, false);
    EXPECT_FALSE(merge(mine, same).changesMine());
    EXPECT_EQ(Sides::archiveOf(same).asked, 0);
}

// A deleted account of the other copy that this one never had is taken over, with its
// history; one this copy still holds or remembers is not.
TEST(MergeTest, RecentlyDeletedAccountsTakenOver)
{
    const Side mine = side({{"a|mail|2|@20 < a|mail|1|@10"}, {"c"}});
    const Side theirs = side({{}, {"a|mail|1|@10", "b|bank|1|@12 < b|bank|0|@5", "c|shop|1|@10"}});

    const Result result = merge(mine, theirs);

    ASSERT_EQ(result.deletedAccounts.size(), 1u);
    EXPECT_EQ(result.deletedAccounts[0].Uid, "b");
    EXPECT_EQ(Sides::shown(result.deletedAccounts[0].Account), "b|bank|1|");
    EXPECT_EQ(result.deletedAccounts[0].History.size(), 1u);
    EXPECT_TRUE(result.changesMine());
    EXPECT_EQ(result.summary.restored.size(), 1u) << "a, changed here after the deleted version";
    EXPECT_FALSE(merge(Sides::applied(mine, result), theirs).changesMine());
}

}  // namespace
}  // namespace KhMerge
