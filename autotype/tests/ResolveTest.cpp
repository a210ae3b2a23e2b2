/*
 * Checks how parsed actions and an account's values become the steps to type. Most tests take the
 * account from bob(), change the one value they are about and compare the whole list of steps. The
 * refusal tests call resolveSequence() directly, because resolved() expects success.
 */
#include <kh_autotype/Resolve.h>

#include "Printers.h"

#include <gtest/gtest.h>

namespace {

using namespace KhAutoType;

AccountValues bob()
{
    AccountValues values;
    values.userName = "bob";
    values.password = "s3cr3t!";
    values.url = "https://example.com";
    // Holds both kinds of line break, a tab and a control character that no key stands for.
    values.notes = "line one\r\nline two\n\tend\x07";
    values.title = "Example";
    return values;
}

std::vector<Step> resolved(std::string_view sequence, const AccountValues& values)
{
    const ParsedSequence parsed = parseSequence(sequence);
    // EXPECT and not ASSERT, since GoogleTest's ASSERT macros can only be used in functions that
    // return void.
    EXPECT_TRUE(parsed.ok());
    const ResolvedSequence result = resolveSequence(parsed.actions, values);
    EXPECT_TRUE(result.ok());
    return result.steps;
}

TEST(Resolve, FillsTheDefaultSequence)
{
    const std::vector<Step> expected = {TypeText{"bob"}, PressKey{Key::Tab}, TypeText{"s3cr3t!"}, PressKey{Key::Enter}};
    EXPECT_EQ(resolved("", bob()), expected);
}

TEST(Resolve, TurnsLineBreaksAndTabsIntoKeysAndDropsOtherControls)
{
    // "\r\n" counts as one line break and gives a single Enter.
    const std::vector<Step> expected = {TypeText{"line one"}, PressKey{Key::Enter}, TypeText{"line two"},
                                        PressKey{Key::Enter},  PressKey{Key::Tab},  TypeText{"end"}};
    EXPECT_EQ(resolved("{NOTES}", bob()), expected);
}

TEST(Resolve, KeepsPausesKeyDelaysAndLiteralsAndSkipsEmptyValues)
{
    AccountValues values = bob();
    values.userName.clear();
    // The emptied user name leaves no step at all, not an empty TypeText. Literals and values next
    // to each other stay separate steps.
    const std::vector<Step> expected = {TypeText{"["}, TypeText{"Example"}, TypeText{"]"}, TypeText{" "}, Pause{300},
                                        SetKeyDelay{40}, TypeText{"https://example.com"}};
    EXPECT_EQ(resolved("[{TITLE}]{USERNAME} {DELAY 300}{DELAY=40}{URL}", values), expected);
}

TEST(Resolve, TypesTheTwoFactorCodeWhenThereIsOne)
{
    AccountValues values = bob();
    values.totp = "123456";
    const std::vector<Step> expected = {TypeText{"123456"}, PressKey{Key::Enter}};
    EXPECT_EQ(resolved("{TOTP}{ENTER}", values), expected);
}

TEST(Resolve, RefusesTheTwoFactorCodeOfAnAccountWithoutOne)
{
    const ResolvedSequence result = resolveSequence(parseSequence("{USERNAME}{TOTP}").actions, bob());
    EXPECT_EQ(result.error, (ResolveError{ResolveReason::NoTwoFactor, Field::Totp}));
    // The user name before {TOTP} could be resolved, yet a refusal must leave no steps, so that
    // nothing is typed by halves.
    EXPECT_TRUE(result.steps.empty());
}

TEST(Resolve, RefusesAValueThatIsNotUtf8)
{
    AccountValues values = bob();
    values.password = "ab\xFF";
    const ResolvedSequence result = resolveSequence(parseSequence("").actions, values);
    EXPECT_EQ(result.error, (ResolveError{ResolveReason::NotUtf8, Field::Password}));
    EXPECT_TRUE(result.steps.empty());
}

}  // namespace
