/*
 * Checks the parser for key sequences with two tables, one of sequences with the actions they give
 * and one of sequences that are refused. Each row runs as a test of its own through GoogleTest's
 * value parameters. The last tests cover the longest sequence allowed and the question whether a
 * field is used.
 */
#include <kh_autotype/Sequence.h>

#include "Printers.h"

#include <gtest/gtest.h>

namespace {

using namespace KhAutoType;

struct Good {
    std::string_view sequence;
    std::vector<Action> actions;
};

TypeText text(const char* t)
{
    return TypeText{t};
}

class GoodSequence : public ::testing::TestWithParam<Good> {};

TEST_P(GoodSequence, ParsesToItsActions)
{
    const ParsedSequence parsed = parseSequence(GetParam().sequence);
    // ASSERT ends the test here, so a refused sequence shows its reason and position and not a
    // second failure about the missing actions.
    ASSERT_TRUE(parsed.ok()) << reasonKey(parsed.error.reason) << " at " << parsed.error.position;
    EXPECT_EQ(parsed.actions, GetParam().actions);
}

// An empty sequence stands for the default one, and names match in any letter case. A blank is
// allowed after a name, as in "{TAB }", but not before it. "{DELAY 250}" is a pause at that place,
// while "{DELAY=0}" sets the delay between keys.
const Good GoodSequences[] = {
    {"", {FieldRef{Field::UserName}, PressKey{Key::Tab}, FieldRef{Field::Password}, PressKey{Key::Enter}}},
    {"{USERNAME}{TAB}{PASSWORD}{ENTER}",
     {FieldRef{Field::UserName}, PressKey{Key::Tab}, FieldRef{Field::Password}, PressKey{Key::Enter}}},
    {"{username}{Tab}{pAsSwOrD}{enter}",
     {FieldRef{Field::UserName}, PressKey{Key::Tab}, FieldRef{Field::Password}, PressKey{Key::Enter}}},
    {"{URL}{NOTES}{TOTP}{TITLE}",
     {FieldRef{Field::Url}, FieldRef{Field::Notes}, FieldRef{Field::Totp}, FieldRef{Field::Title}}},
    {"{SPACE}{BACKSPACE}{BS}{DELETE}{DEL}{ESC}{UP}{DOWN}{LEFT}{RIGHT}{HOME}{END}",
     {PressKey{Key::Space}, PressKey{Key::Backspace}, PressKey{Key::Backspace}, PressKey{Key::Delete},
      PressKey{Key::Delete}, PressKey{Key::Escape}, PressKey{Key::Up}, PressKey{Key::Down}, PressKey{Key::Left},
      PressKey{Key::Right}, PressKey{Key::Home}, PressKey{Key::End}}},
    // Literal text runs merge, braces escaped inside them.
    {"user: {USERNAME} {{}x{}} ok",
     {text("user: "), FieldRef{Field::UserName}, text(" {x} ok")}},
    {"{{}{}}", {text("{}")}},
    {"{}}{{}", {text("}{")}},
    {"é€漢字😀", {text("é€漢字😀")}},
    {"{DELAY 0}{DELAY 250}{delay   10000}{DELAY 250 }",
     {Pause{0}, Pause{250}, Pause{10000}, Pause{250}}},
    {"{DELAY=0}a{DELAY=1000}", {SetKeyDelay{0}, text("a"), SetKeyDelay{1000}}},
    {"{USERNAME}{DELAY 500}{TAB}", {FieldRef{Field::UserName}, Pause{500}, PressKey{Key::Tab}}},
    {"{TAB }", {PressKey{Key::Tab}}},
    {"+^%~()[]", {text("+^%~()[]")}},
};
INSTANTIATE_TEST_SUITE_P(Table, GoodSequence, ::testing::ValuesIn(GoodSequences));

// The sequence is an owned string, unlike in Good, because the last row builds its text at run
// time and a view of that temporary would dangle.
struct Bad {
    std::string sequence;
    ParseReason reason;
    size_t position;
};

class BadSequence : public ::testing::TestWithParam<Bad> {};

TEST_P(BadSequence, IsRefusedWithReasonAndPosition)
{
    const ParsedSequence parsed = parseSequence(GetParam().sequence);
    // Compared through reasonKey(), so that a failure shows the reason's text and not the bare
    // value of the enum.
    EXPECT_EQ(reasonKey(parsed.error.reason), reasonKey(GetParam().reason));
    EXPECT_EQ(parsed.error.position, GetParam().position);
    EXPECT_TRUE(parsed.actions.empty());
}

// Positions are byte offsets of the place at fault, for a placeholder its opening brace: in the
// first row {USERNAME} fills bytes 0 to 9, so the misspelt one begins at 10. Delays just past the
// limits, 10001 for a pause and 1001 between keys, are out of range, but 999999 is already refused
// as not a number. A sequence that is too long reports the first byte beyond the limit.
const Bad BadSequences[] = {
    {"{USERNAME}{PASSWROD}", ParseReason::UnknownPlaceholder, 10},
    {"ab{ TAB}", ParseReason::UnknownPlaceholder, 2},
    {"{DELAYX}", ParseReason::UnknownPlaceholder, 0},
    {"{CLEARFIELD}", ParseReason::UnknownPlaceholder, 0},
    {"{TAB 3}", ParseReason::UnexpectedArgument, 0},
    {"x{ENTER=1}", ParseReason::UnexpectedArgument, 1},
    {"{USERNAME", ParseReason::UnclosedBrace, 0},
    {"{TAB}{USER{NAME}", ParseReason::UnclosedBrace, 5},
    {"ok {", ParseReason::UnclosedBrace, 3},
    {"{TAB}}", ParseReason::StrayClosingBrace, 5},
    {"a}b", ParseReason::StrayClosingBrace, 1},
    {"{TAB}{}", ParseReason::EmptyPlaceholder, 5},
    {"{   }", ParseReason::EmptyPlaceholder, 0},
    {"{DELAY}", ParseReason::DelayNotANumber, 0},
    {"{DELAY abc}", ParseReason::DelayNotANumber, 0},
    {"{DELAY -5}", ParseReason::DelayNotANumber, 0},
    {"{DELAY 1.5}", ParseReason::DelayNotANumber, 0},
    {"{DELAY 999999}", ParseReason::DelayNotANumber, 0},
    {"{DELAY= 5}", ParseReason::DelayNotANumber, 0},
    {"{DELAY=}", ParseReason::DelayNotANumber, 0},
    {"a{DELAY 10001}", ParseReason::DelayOutOfRange, 1},
    {"{DELAY=1001}", ParseReason::DelayOutOfRange, 0},
    {"ok\xC3", ParseReason::NotUtf8, 2},
    {"\xED\xA0\x80", ParseReason::NotUtf8, 0},  // a surrogate
    {std::string(MaximumSequenceBytes + 1, 'a'), ParseReason::TooLong, MaximumSequenceBytes},
};
INSTANTIATE_TEST_SUITE_P(Table, BadSequence, ::testing::ValuesIn(BadSequences));

TEST(Sequence, TakesTheLongestAllowed)
{
    // "{PASSWORD}" is 10 bytes, so the whole comes to exactly MaximumSequenceBytes; the last row
    // of BadSequences is one byte longer.
    std::string longest(MaximumSequenceBytes - 10, 'a');
    longest += "{PASSWORD}";
    EXPECT_TRUE(parseSequence(longest).ok());
}

TEST(Sequence, TellsWhetherAFieldIsUsed)
{
    const auto actions = parseSequence("{USERNAME}{TAB}{TOTP}").actions;
    EXPECT_TRUE(usesField(actions, Field::Totp));
    EXPECT_FALSE(usesField(actions, Field::Password));
    // The default sequence uses the user name and the password but no two-factor code.
    EXPECT_FALSE(usesField(parseSequence("").actions, Field::Totp));
}

}  // namespace
