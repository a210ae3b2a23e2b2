/*
 * Drives TypingRun against a ScriptedDesktop that keeps a transcript of what was typed, so a test
 * can compare the outcome, the transcript and the waits asked for. steps() resolves a sequence for
 * one fixed account, and run() feeds the result to a TypingRun on a simulated clock, so it never
 * sleeps. The brackets in an expected transcript mark where typing began and ended; an empty
 * transcript means it never began. The cancel and drop tests call advance() themselves, because
 * run() only returns at the end of a run.
 */
#include <kh_autotype/ScriptedDesktop.h>
#include <kh_autotype/TypingRun.h>

#include <gtest/gtest.h>

namespace {

using namespace KhAutoType;
using namespace std::chrono_literals;

constexpr WindowId Target = 7;
constexpr WindowId Other = 9;

// An empty sequence stands for the default one: bob, Tab, pä$, Enter, or 3 + 1 + 3 + 1 = 8
// keystrokes. The ä gives the untypable case a character to refuse.
std::vector<Step> steps(std::string_view sequence, std::optional<std::string> totp = std::nullopt)
{
    AccountValues values;
    values.userName = "bob";
    values.password = "pä$";
    values.totp = std::move(totp);
    return resolveSequence(parseSequence(sequence).actions, values).steps;
}

class TypingRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        desktop.windows = {{Target, "Login"}, {Other, "Keyhold"}};
        desktop.active = Target;
    }

    // Runs on a clock of its own, recording each wait asked for.
    TypingOutcome run(std::vector<Step> s, TypingOptions options = {})
    {
        TypingRun typing(desktop, Target, std::move(s), options);
        TypingRun::Clock::time_point now{};
        // Time moves only by the wait just asked for; the bound turns a run that never ends into a
        // failure instead of a hang.
        for (int i = 0; i < 10000; ++i) {
            const TypingProgress progress = typing.advance(now);
            if (progress.finished)
                return progress.outcome;
            waits.push_back(progress.wait);
            now += progress.wait;
        }
        ADD_FAILURE() << "never finished";
        return TypingOutcome::Cancelled;
    }

    ScriptedDesktop desktop;
    std::vector<std::chrono::milliseconds> waits;
};

TEST_F(TypingRunTest, TypesTheDefaultSequenceAKeystrokeAtATime)
{
    EXPECT_EQ(run(steps("")), TypingOutcome::Completed);
    EXPECT_EQ(desktop.typed, "[bob<Tab>pä$<Enter>]");
    EXPECT_EQ(desktop.keystrokes, 8u);
    // A key delay after each keystroke, then the settling pause.
    std::vector<std::chrono::milliseconds> expected(8, 10ms);
    expected.push_back(50ms);
    EXPECT_EQ(waits, expected);
}

TEST_F(TypingRunTest, PausesAndChangesTheKeyDelayWhereTheSequenceSays)
{
    TypingOptions options;
    options.settle = 0ms;
    EXPECT_EQ(run(steps("a{DELAY 700}b{DELAY=30}cd"), options), TypingOutcome::Completed);
    EXPECT_EQ(desktop.typed, "[abcd]");
    // 10ms after a, the pause of 700ms, 10ms after b, then the new delay of 30ms after c and after
    // d. A settling pause of zero is still asked for, as the final 0ms.
    EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{10ms, 700ms, 10ms, 30ms, 30ms, 0ms}));
}

TEST_F(TypingRunTest, BringsTheTargetBackFirst)
{
    desktop.active = Other;
    desktop.activationDelay = 3;
    EXPECT_EQ(run(steps("{TAB}")), TypingOutcome::Completed);
    // One request only, however many rounds the target takes to come back; asking again while
    // waiting would add a second entry.
    EXPECT_EQ(desktop.activations, std::vector<WindowId>{Target});
    EXPECT_EQ(desktop.typed, "[<Tab>]");
}

TEST_F(TypingRunTest, GivesUpWhenTheTargetDoesNotComeBack)
{
    desktop.active = Other;
    desktop.activationDelay = ScriptedDesktop::Never;
    EXPECT_EQ(run(steps("")), TypingOutcome::NotActivated);
    EXPECT_EQ(desktop.typed, "");
}

TEST_F(TypingRunTest, WaitsForTheShortcutsModifiersToBeReleased)
{
    desktop.modifiersHeldFor = 5;
    EXPECT_EQ(run(steps("x")), TypingOutcome::Completed);
    EXPECT_EQ(desktop.typed, "[x]");

    // The second run uses the same desktop, so the first transcript has to go.
    desktop.typed.clear();
    desktop.modifiersHeldFor = 1000;
    EXPECT_EQ(run(steps("x")), TypingOutcome::ModifiersHeld);
    EXPECT_EQ(desktop.typed, "");
}

struct Interruption {
    const char* name;
    void (*script)(ScriptedDesktop&);
    TypingOutcome outcome;
    const char* typed;
};

// Each row interrupts the default sequence. Closing after 4 keystrokes leaves b, o, b, Tab;
// switching after 2 leaves "bo"; refusing ä leaves all before it. The closing bracket is expected
// each time: an interrupted run must still end typing.
const Interruption Interruptions[] = {
    {"window closed", [](ScriptedDesktop& d) { d.closeActiveAfter = 4; }, TypingOutcome::WindowGone, "[bob<Tab>]"},
    {"another window took the keyboard", [](ScriptedDesktop& d) { d.switchAfter = 2, d.switchTo = Other; },
     TypingOutcome::WindowChanged, "[bo]"},
    {"untypable character", [](ScriptedDesktop& d) { d.untypable.push_back(U'ä'); }, TypingOutcome::Untypable, "[bob<Tab>p]"},
};

TEST_F(TypingRunTest, StopsWithAReasonAndTypesNothingMore)
{
    for (const Interruption& interruption : Interruptions) {
        // The script of the row before would carry over, and gtest calls SetUp() once per test,
        // not once per row.
        desktop = ScriptedDesktop();
        SetUp();
        interruption.script(desktop);
        EXPECT_EQ(run(steps("")), interruption.outcome) << interruption.name;
        EXPECT_EQ(desktop.typed, interruption.typed) << interruption.name;
    }
}

TEST_F(TypingRunTest, StopsWhenTheTargetIsGoneBeforeItStarts)
{
    desktop.windows.erase(Target);
    EXPECT_EQ(run(steps("")), TypingOutcome::WindowGone);
    EXPECT_EQ(desktop.typed, "");
}

TEST_F(TypingRunTest, AnswersWithTheDesktopsReason)
{
    desktop.state = DesktopStatus::NeedsX11Session;
    EXPECT_EQ(run(steps("")), TypingOutcome::NeedsX11Session);
}

TEST_F(TypingRunTest, CancelStopsAndEndsTyping)
{
    TypingRun typing(desktop, Target, steps(""));
    // The time stays the same for all calls, yet each of the first two is expected to type a
    // letter: keeping to the waits is the caller's part.
    TypingRun::Clock::time_point now{};
    ASSERT_FALSE(typing.advance(now).finished);
    ASSERT_FALSE(typing.advance(now).finished);
    typing.cancel();
    EXPECT_EQ(typing.advance(now).outcome, TypingOutcome::Cancelled);
    EXPECT_EQ(desktop.typed, "[bo]");
    EXPECT_EQ(typing.keystrokes(), 2u);
}

TEST_F(TypingRunTest, DroppedMidwayStillEndsTyping)
{
    {
        // The inner scope destroys the run before the transcript is read, so the closing bracket
        // can only come from its destructor.
        TypingRun typing(desktop, Target, steps(""));
        ASSERT_FALSE(typing.advance({}).finished);
    }
    EXPECT_EQ(desktop.typed, "[b]");
}

}  // namespace
