// Three copies of one file changed apart (some of them merged with each other on the way),
// then merged without a base in every order: every order gives the same accounts, and a
// second merge changes nothing.
#include "Sides.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace KhMerge {
namespace {

using Accounts = std::vector<std::string>;

struct Copies {
    Side a;
    Side b;
    Side c;
};

struct Case {
    const char* name;
    std::function<void(Copies&)> changes;
    Accounts expected;
};

// Each copy starts as the same file: a and b stored on day 10.
Copies start()
{
    const Side origin = Sides::side({{"a|mail|1|@10", "b|bank|1|@10"}, {}});
    return {origin, origin, origin};
}

const Case Cases[] = {
    {"two copies changed one field, the later after",
     [](Copies& c) {
         Sides::edit(c.b, "a", "secret", "2", 20);
         Sides::edit(c.c, "a", "secret", "3", 30);
     },
     {"a|mail (conflict)|2|", "a|mail|3|", "b|bank|1|"}},
    {"two copies changed other fields",
     [](Copies& c) {
         Sides::edit(c.b, "a", "secret", "2", 20);
         Sides::edit(c.c, "a", "notes", "n", 30);
     },
     {"a|mail|2|n", "b|bank|1|"}},
    {"all three changed other fields",
     [](Copies& c) {
         Sides::edit(c.a, "b", "notes", "from a", 25);
         Sides::edit(c.b, "b", "secret", "2", 20);
         Sides::edit(c.c, "b", [](QX_KH::Account& x) { x.Common.Description = "savings"; }, 30);
     },
     {"a|mail|1|", "b|savings|2|from a"}},
    // a's old edit reached c, which changed it again; a copy that still holds the old edit
    // does not undo the newer one.
    {"an old edit passed on through a third copy",
     [](Copies& c) {
         Sides::edit(c.b, "a", "secret", "2", 20);
         c.c = Sides::mergedInto(c.c, c.b);
         Sides::edit(c.c, "a", "secret", "3", 30);
         c.a = Sides::mergedInto(c.a, c.b);
     },
     {"a|mail|3|", "b|bank|1|"}},
    {"an account deleted after the edit reached that copy",
     [](Copies& c) {
         Sides::edit(c.b, "a", "secret", "2", 20);
         c.c = Sides::mergedInto(c.c, c.b);
         Sides::remove(c.c, "a", 30);
         c.a = Sides::mergedInto(c.a, c.b);
     },
     {"b|bank|1|"}},
    {"deleted on one copy, edited earlier on another",
     [](Copies& c) {
         Sides::remove(c.b, "a", 25);
         Sides::edit(c.c, "a", "notes", "n", 20);
     },
     {"a|mail|1|n", "b|bank|1|"}},
    {"each copy added or deleted",
     [](Copies& c) {
         Sides::add(c.a, "c|shop|1|", 21);
         Sides::remove(c.b, "b", 22);
         Sides::add(c.c, "d|forum|1|", 23);
     },
     {"a|mail|1|", "c|shop|1|", "d|forum|1|"}},
    {"the same conflict made on two copies",
     [](Copies& c) {
         Sides::edit(c.a, "a", "secret", "2", 20);
         Sides::edit(c.b, "a", "secret", "3", 30);
         c.c = Sides::mergedInto(Sides::mergedInto(c.c, c.a), c.b);
         c.a = Sides::mergedInto(c.a, c.b);
     },
     {"a|mail (conflict)|2|", "a|mail|3|", "b|bank|1|"}},
    // Each copy made the conflict's copy itself: they are one account, so an edit of it is
    // taken like any other.
    {"the same conflict made on two copies, its copy edited on one",
     [](Copies& c) {
         Sides::edit(c.a, "a", "secret", "2", 20);
         Sides::edit(c.b, "a", "secret", "3", 30);
         c.c = Sides::mergedInto(Sides::mergedInto(c.c, c.a), c.b);
         c.a = Sides::mergedInto(c.a, c.b);
         for (const auto& entry : c.a.accounts) {
             if (entry.account.Common.Description.ends_with(" (conflict)")) {
                 Sides::edit(c.a, entry.uid, "notes", "checked", 40);
                 break;
             }
         }
     },
     {"a|mail (conflict)|2|checked", "a|mail|3|", "b|bank|1|"}},
};

TEST(ThreeCopies, EveryOrderGivesTheSameAccountsAndASecondMergeNothing)
{
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.name);
        Copies copies = start();
        c.changes(copies);
        const std::array<const Side*, 3> sides{&copies.a, &copies.b, &copies.c};
        std::string order = "abc";
        do {
            SCOPED_TRACE("merged in the order " + order);
            const auto copy = [&](size_t i) -> const Side& { return *sides[static_cast<size_t>(order[i] - 'a')]; };
            const Side merged = Sides::mergedInto(Sides::mergedInto(copy(0), copy(1)), copy(2));
            EXPECT_EQ(Sides::shownAccounts(merged), c.expected);
            EXPECT_FALSE(merge(merged, copy(1)).changesMine());
            EXPECT_FALSE(merge(merged, copy(2)).changesMine());
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

}  // namespace
}  // namespace KhMerge
