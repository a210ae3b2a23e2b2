// What a merge does to an account's extras (field by field) and to its earlier versions.
#include "Sides.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace KhMerge {
namespace {

using QX_KH::AccountExtras;

// Empty parts are kept: an empty text gives one empty part, and a separator at the end adds
// another.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + 1)
        parts.push_back(text.substr(from, at - from));
    parts.push_back(text.substr(from));
    return parts;
}

// "pin=1;*code=2;2fa=ADDRESS;@name=DATA;auto=SEQUENCE;ss": custom fields (* protected), the
// two-factor address, attachments, the auto-type sequence and the Secret Service mark.
AccountExtras extras(const std::string& shorthand)
{
    AccountExtras e;
    // Without this, the single empty part that split returns would become a custom field with no
    // name.
    if (shorthand.empty())
        return e;
    for (const std::string& item : split(shorthand, ';')) {
        // Only the first equals sign separates, so a value may hold more of them: "k=a=b" gives
        // name k and value "a=b". An item without one is all name.
        const size_t equals = item.find('=');
        const std::string name = item.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : item.substr(equals + 1);
        if (name == "ss")
            e.SecretService = true;
        else if (name == "2fa")
            e.TwoFactor = value;
        else if (name == "auto")
            e.AutoType = value;
        else if (name[0] == '@')
            e.Attachments.push_back({name.substr(1), value});
        else if (name[0] == '*')
            e.Fields.push_back({name.substr(1), value, true});
        else
            e.Fields.push_back({name, value, false});
    }
    return e;
}

// Writes the shorthand back in a fixed order: fields, two-factor address, attachments, auto-type
// sequence, mark. Expected texts in the table must follow that order. Fields and attachments keep
// their own order within it, so a reordering by the merge shows.
std::string shown(const AccountExtras& e)
{
    std::vector<std::string> items;
    for (const auto& field : e.Fields)
        items.push_back((field.Protected ? "*" : "") + field.Name + "=" + field.Value);
    if (!e.TwoFactor.empty())
        items.push_back("2fa=" + e.TwoFactor);
    for (const auto& attachment : e.Attachments)
        items.push_back("@" + attachment.Name + "=" + attachment.Data);
    if (!e.AutoType.empty())
        items.push_back("auto=" + e.AutoType);
    if (e.SecretService)
        items.push_back("ss");
    std::string text;
    for (const auto& item : items)
        text += (text.empty() ? "" : ";") + item;
    return text;
}

TEST(ExtrasMerge, FieldByField)
{
    struct Case {
        const char* name;
        const char* base;
        const char* mine;
        const char* theirs;
        // Written as shown() writes it, since the two texts are compared as they are.
        std::optional<std::string> merged;  // none: a conflict
    };
    // Each row is read against its base. In the first, mine turns pin from 1 to 2 and theirs turns
    // q from x to y, so both changes stand. Protection belongs to the field: "*pin=1" against
    // "pin=2" is two changes to pin, and so a conflict. In the reordering row mine's order wins
    // although theirs is later, because only mine moved anything; in the last row both sides added
    // names, so theirs, dated 21, sets the order p, q, t and m follows.
    const Case cases[] = {
        {"other custom fields changed", "pin=1;q=x", "pin=2;q=x", "pin=1;q=y", "pin=2;q=y"},
        {"one custom field changed both ways", "pin=1", "pin=2", "pin=3", std::nullopt},
        {"a field added on one side, another removed on the other", "pin=1;q=x", "pin=1;q=x;r=z", "pin=1",
         "pin=1;r=z"},
        {"the same field added on both, another changed", "q=x", "q=y;pin=1", "q=x;pin=1", "q=y;pin=1"},
        {"changed on one side, removed on the other", "pin=1", "pin=2", "", std::nullopt},
        {"protected on one side, changed on the other", "pin=1", "*pin=1", "pin=2", std::nullopt},
        {"a two-factor address added, a field changed", "pin=1", "pin=2", "pin=1;2fa=otpauth://totp/x",
         "pin=2;2fa=otpauth://totp/x"},
        {"the two-factor address changed both ways", "2fa=A", "2fa=B", "2fa=C", std::nullopt},
        {"attachments by name", "@key=K1", "@key=K1;@sheet=S", "@key=K2", "@key=K2;@sheet=S"},
        {"one attachment changed both ways", "@key=K1", "@key=K2", "@key=K3", std::nullopt},
        {"the auto-type sequence on one side, the Secret Service mark on the other", "",
         "auto={USERNAME}{TAB}{PASSWORD}", "ss", "auto={USERNAME}{TAB}{PASSWORD};ss"},
        {"reordered on one side, a value changed on the other", "p=1;q=2", "q=2;p=1", "p=1;q=3", "q=3;p=1"},
        {"names added on both sides: the later side's order first", "p=1;q=2", "q=2;p=1;m=1", "p=1;q=2;t=1",
         "p=1;q=2;t=1;m=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Apart from their dates, the accounts are alike in everything the shorthand gives, so the
        // extras set below alone decide the outcome.
        Side mine = Sides::side({{"a|mail|1|@20 < a|mail|1|@10"}, {}});
        Side theirs = Sides::side({{"a|mail|1|@21 < a|mail|1|@10"}, {}});
        mine.accounts[0].account.Extras = extras(c.mine);
        theirs.accounts[0].account.Extras = extras(c.theirs);
        // No base is passed to merge, so the common past has to come from the histories. Both
        // sides get the same base extras in their earlier version, as only equal contents are
        // recognised as shared.
        Sides::archiveOf(mine).histories[0][0].Extras = extras(c.base);
        Sides::archiveOf(theirs).histories[0][0].Extras = extras(c.base);
        // The later date stays with the same side when the arguments are swapped, so both
        // directions must give one result.
        for (const bool swapped : {false, true}) {
            SCOPED_TRACE(swapped ? "theirs into mine" : "mine into theirs");
            const Result result = swapped ? merge(theirs, mine) : merge(mine, theirs);
            if (c.merged) {
                // Stops the test here if the count is wrong, since the next line reads the first
                // account.
                ASSERT_EQ(result.accounts.size(), 1u);
                EXPECT_EQ(shown(result.accounts[0].entry.account.Extras), *c.merged);
                EXPECT_TRUE(result.summary.conflicts.empty());
            } else {
                // In a conflict both versions stay, as two accounts, and it is reported once.
                EXPECT_EQ(result.accounts.size(), 2u);
                EXPECT_EQ(result.summary.conflicts.size(), 1u);
            }
        }
    }
}

// The merged account keeps every earlier version of both sides and the one it replaces,
// each once, newest first, within the bound.
TEST(HistoryMerge, UnionOfBothSidesAndTheReplacedVersion)
{
    struct Case {
        const char* name;
        Sides::SideContents mine;
        Sides::SideContents theirs;
        std::vector<std::string> history;  // of account a in the result, "shown@date"
    };
    // Mine becomes ten versions, dated 10 down to 1. The other list shares the one dated 10 and
    // then runs from t8 at 8.5 to t1 at 1.5, so the two interleave by date and nothing in it
    // stands beside m9.
    std::string many = "a|mail|1|@10";
    std::string other = "a|mail|1|@10";
    for (int i = 9; i >= 1; --i) {
        many += " < a|mail|m" + std::to_string(i) + "|@" + std::to_string(i);
        other += i == 9 ? "" : " < a|mail|t" + std::to_string(i) + "|@" + std::to_string(i) + ".5";
    }
    // A combined account has a content neither side held, so the current versions of both, dated
    // 21 and 20, go into its history. When one side wins, only the replaced version joins the
    // earlier ones. In the bounded row 18 different versions compete for ten places: the one dated
    // 10 counts once, and the eight dated below 5 drop out.
    const Case cases[] = {
        {"theirs taken",
         {{"a|mail|1|@10 < a|mail|0|@5"}, {}},
         {{"a|mail|2|@20 < a|mail|1|@10 < a|mail|x|@3"}, {}},
         {"a|mail|1|@10", "a|mail|0|@5", "a|mail|x|@3"}},
        {"both changes combined",
         {{"a|mail|2|@20 < a|mail|1|@10"}, {}},
         {{"a|mail|1|n@21 < a|mail|1|@10"}, {}},
         {"a|mail|1|n@21", "a|mail|2|@20", "a|mail|1|@10"}},
        {"a conflict won by theirs",
         {{"a|mail|2|@20 < a|mail|1|@10"}, {}},
         {{"a|mail|3|@21 < a|mail|1|@10"}, {}},
         {"a|mail|2|@20", "a|mail|1|@10"}},
        {"brought back from theirs after a deletion here",
         {{}, {"a|mail|1|@10 < a|mail|0|@5"}},
         {{"a|mail|2|@20 < a|mail|1|@10"}, {}},
         {"a|mail|1|@10", "a|mail|0|@5"}},
        {"bounded: the newest ten",
         {{many}, {}},
         {{"a|mail|2|@20 < " + other}, {}},
         {"a|mail|1|@10", "a|mail|m9|@9", "a|mail|t8|@8.5", "a|mail|m8|@8", "a|mail|t7|@7.5", "a|mail|m7|@7",
          "a|mail|t6|@6.5", "a|mail|m6|@6", "a|mail|t5|@5.5", "a|mail|m5|@5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result result = merge(Sides::side(c.mine), Sides::side(c.theirs));
        const Outcome* merged = nullptr;
        // A conflict leaves two accounts in the result, so the one to check is found by its
        // identifier and not by its place.
        for (const auto& outcome : result.accounts) {
            if (outcome.entry.uid == "a")
                merged = &outcome;
        }
        ASSERT_NE(merged, nullptr);
        EXPECT_TRUE(merged->changed);
        std::vector<std::string> history;
        for (const auto& version : merged->history) {
            // std::to_string writes six decimals. Trailing zeros go first, then a bare point:
            // 8.500000 becomes 8.5, and 10.000000 becomes "10." and then 10. The point keeps the
            // zero of 10 from being stripped too.
            std::string date = std::to_string(version.Common.AccountDate);
            date.erase(date.find_last_not_of('0') + 1);
            if (date.back() == '.')
                date.pop_back();
            history.push_back(Sides::shown(version) + "@" + date);
        }
        // Compares order and length as well, so a repeated, misplaced or surplus version fails.
        EXPECT_EQ(history, c.history);
    }
}

}  // namespace
}  // namespace KhMerge
