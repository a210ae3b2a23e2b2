// The X11 desktop against a real X server: a private Xvfb of each test process, windows
// of the test's own that record what they receive, keystrokes through XTest.
// GoogleTest before Xlib, whose macros (None, Bool, Status) would break it.
#include <gtest/gtest.h>

#include <kh_autotype/TypingRun.h>
#include <kh_autotype/X11Desktop.h>

#include "TargetWindow.h"
#include "WindowManager.h"
#include "XvfbServer.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace KhAutoType;
using KhAutoTypeTesting::TargetWindow;
using KhAutoTypeTesting::WindowManager;
using KhAutoTypeTesting::XvfbServer;
using namespace std::chrono_literals;

// Gives each test a fresh server, the desktop under test and helper, a separate connection that
// fakes keys and reads the server's state as another client would. Members are destroyed in
// reverse order, so xvfb must stay declared first: the desktop then goes before its server stops.
class X11DesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(xvfb.running()) << xvfb.error();
        desktop = std::make_unique<X11Desktop>(xvfb.display());
        ASSERT_EQ(desktop->status(), DesktopStatus::Ready);
        helper = XOpenDisplay(xvfb.display().c_str());
        ASSERT_NE(helper, nullptr);
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion in SetUp failed, and helper may then still be null.
        if (helper != nullptr)
            XCloseDisplay(helper);
    }

    // An empty sequence stands for the default one: user name, Tab, password, Enter. The checks
    // are EXPECT because ASSERT cannot be used in a function that returns a value.
    std::vector<Step> steps(std::string_view sequence, const AccountValues& values)
    {
        const ParsedSequence parsed = parseSequence(sequence);
        EXPECT_TRUE(parsed.ok());
        ResolvedSequence resolved = resolveSequence(parsed.actions, values);
        EXPECT_TRUE(resolved.ok());
        return std::move(resolved.steps);
    }

    // Types into the target, which reads its keys whenever the run waits.
    TypingOutcome type(TargetWindow& target, std::vector<Step> s, TypingOptions options = {})
    {
        // Pumping inside the wait lets the target take up changed key mappings and lets its onKey
        // move the focus or destroy the window while the run is still under way.
        TypingRun run(*desktop, target.id(), std::move(s), options);
        const TypingOutcome outcome = typeAll(run, [&](std::chrono::milliseconds wait) {
            target.pump();
            std::this_thread::sleep_for(wait);
        });
        // Collects presses that arrived after the last wait.
        target.pump();
        return outcome;
    }

    // All symbols of all key codes in one flat list, fetched from the server on each call, so that
    // two snapshots can be compared. Both end codes count, hence the + 1: codes 8 to 255 make 248
    // rows of perKey symbols.
    std::vector<KeySym> keyboardMapping()
    {
        int min = 0, max = 0, perKey = 0;
        XDisplayKeycodes(helper, &min, &max);
        KeySym* map = XGetKeyboardMapping(helper, static_cast<KeyCode>(min), max - min + 1, &perKey);
        std::vector<KeySym> symbols(map, map + (max - min + 1) * perKey);
        XFree(map);
        return symbols;
    }

    void fakeKey(KeySym symbol, bool down)
    {
        XTestFakeKeyEvent(helper, XKeysymToKeycode(helper, symbol), down, CurrentTime);
        // The key must have reached the server before the test goes on, because the desktop and
        // the windows use other connections, and the server keeps order only within one.
        XSync(helper, False);
    }

    XvfbServer xvfb;
    std::unique_ptr<X11Desktop> desktop;
    Display* helper = nullptr;
};

AccountValues account(std::string userName, std::string password)
{
    AccountValues values;
    values.userName = std::move(userName);
    values.password = std::move(password);
    return values;
}

TEST_F(X11DesktopTest, TellsTheActiveWindowAndItsTitle)
{
    TargetWindow utf8(xvfb.display(), "Login – Bänk 漢字");
    // Without a UTF-8 title this window has only WM_NAME, where é is the single Latin-1 byte E9;
    // the desktop has to return it as UTF-8.
    TargetWindow latin1(xvfb.display(), "", "Caf\xE9 login");
    ASSERT_TRUE(utf8.ok() && latin1.ok());

    // Each TargetWindow takes the focus at the end of its constructor, so the one created last is
    // active.
    const ActiveWindow active = desktop->activeWindow();
    EXPECT_EQ(active.id, latin1.id());
    EXPECT_EQ(active.title, "Café login");
    EXPECT_EQ(desktop->windowState(utf8.id()), WindowState::Inactive);

    ASSERT_EQ(desktop->activate(utf8.id()), DesktopStatus::Ready);
    EXPECT_EQ(desktop->windowState(utf8.id()), WindowState::Active);
    EXPECT_EQ(desktop->activeWindow().title, "Login – Bänk 漢字");

    // destroy() resets id() to 0, so the id is kept to ask about it afterwards.
    const Window gone = latin1.id();
    latin1.destroy();
    EXPECT_EQ(desktop->windowState(gone), WindowState::Gone);
}

TEST_F(X11DesktopTest, TypesTheDefaultSequenceExactly)
{
    TargetWindow target(xvfb.display(), "Sign in");
    const auto values = account("bob@example.com", "P@ss w0rd!~\"{}|<>?^&*()_+`");
    EXPECT_EQ(type(target, steps("", values)), TypingOutcome::Completed);
    EXPECT_EQ(target.received(), "bob@example.com<Tab>P@ss w0rd!~\"{}|<>?^&*()_+`<Enter>");
}

TEST_F(X11DesktopTest, PausesWhereTheSequenceSays)
{
    TargetWindow target(xvfb.display(), "Sign in");
    const auto values = account("al", "pw");
    EXPECT_EQ(type(target, steps("{USERNAME}{DELAY 400}{TAB}{PASSWORD}{SPACE}x", values)), TypingOutcome::Completed);
    EXPECT_EQ(target.received(), "al<Tab>pw x");
    ASSERT_EQ(target.times().size(), 7u);
    // The seven presses are a, l, Tab, p, w, space and x. Index 2 is the Tab, so this gap spans
    // the 400 ms delay, while the gap between a and l must stay below it.
    EXPECT_GE(target.times()[2] - target.times()[1], 400u);
    EXPECT_LT(target.times()[1] - target.times()[0], 400u);
}

TEST_F(X11DesktopTest, TypesCharactersOutsideTheLayoutWholeAndGivesTheKeysBack)
{
    TargetWindow target(xvfb.display(), "Sign in");
    const std::vector<KeySym> before = keyboardMapping();
    // On the US layout of Xvfb none of these has a key; two repeat, many in a row.
    const std::string text = "é€漢字😀 Ünïcödé ßæøå ÀÉ Ωπ ж 漢€";
    const auto values = account(text, "x");
    EXPECT_EQ(type(target, steps("{USERNAME}", values)), TypingOutcome::Completed);
    EXPECT_EQ(target.received(), text);
    // Symbols lent to spare key codes during the run must be gone again, so the whole mapping has
    // to equal the earlier snapshot.
    EXPECT_EQ(keyboardMapping(), before);
}

TEST_F(X11DesktopTest, TypesWhatNeedsShiftOrAltGrOnAnotherLayout)
{
    // German: y and z change places, and @ € { [ ] } \ ~ | need AltGr.
    const pid_t pid = fork();
    if (pid == 0) {
        execlp("setxkbmap", "setxkbmap", "-display", xvfb.display().c_str(), "de", static_cast<char*>(nullptr));
        // Reached only when setxkbmap cannot be executed; the parent sees status 127 and skips the
        // test.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        GTEST_SKIP() << "setxkbmap could not load the German layout";
    // Created after the layout change, so its connection reads the German mapping from the start.
    // The desktop connected in SetUp, under the US layout, and has to follow the change.
    TargetWindow target(xvfb.display(), "Anmelden");
    const std::vector<KeySym> before = keyboardMapping();
    const std::string text = "yzYZ äöüß ÄÖÜ @€{[]}\\~| \"§$%&/()=?";
    const auto values = account(text, "");
    EXPECT_EQ(type(target, steps("{USERNAME}", values)), TypingOutcome::Completed);
    EXPECT_EQ(target.received(), text);
    EXPECT_EQ(keyboardMapping(), before);
}

TEST_F(X11DesktopTest, TypesLettersRightWithCapsLockOnAndLeavesItOn)
{
    TargetWindow target(xvfb.display(), "Sign in");
    XkbLockModifiers(helper, XkbUseCoreKbd, LockMask, LockMask);
    XSync(helper, False);
    // With Caps Lock on, the plain keys for aBc would arrive as AbC, so the typing has to make up
    // for the lock.
    EXPECT_EQ(type(target, steps("{USERNAME}", account("aBc", ""))), TypingOutcome::Completed);
    EXPECT_EQ(target.received(), "aBc");
    XkbStateRec state{};
    XkbGetState(helper, XkbUseCoreKbd, &state);
    // The lock itself must survive, since it is the user's state and not the run's.
    EXPECT_TRUE(state.locked_mods & LockMask);
}

TEST_F(X11DesktopTest, WaitsForHeldModifiersBeforeTyping)
{
    TargetWindow target(xvfb.display(), "Sign in");
    fakeKey(XK_Control_L, true);
    EXPECT_TRUE(desktop->modifiersDown());
    TypingRun run(*desktop, target.id(), steps("{USERNAME}", account("abc", "")));
    int waits = 0;
    const TypingOutcome outcome = typeAll(run, [&](std::chrono::milliseconds wait) {
        // Control stays down through the first four waits. A letter typed in that time would be
        // recorded as <a> instead of a, and the comparison below would fail.
        if (++waits == 5)
            fakeKey(XK_Control_L, false);
        target.pump();
        std::this_thread::sleep_for(wait);
    });
    target.pump();
    EXPECT_EQ(outcome, TypingOutcome::Completed);
    EXPECT_EQ(target.received(), "abc");
    EXPECT_FALSE(desktop->modifiersDown());
}

TEST_F(X11DesktopTest, StopsWhenTheTargetWindowGoesAndTypesNothingElsewhere)
{
    // Created before the target, so that the target ends up with the focus.
    TargetWindow bystander(xvfb.display(), "Terminal");
    TargetWindow target(xvfb.display(), "Sign in");
    // The target closes after four keys; the keyboard then goes to the bystander.
    target.onKey = [&] {
        if (target.keys() == 4) {
            target.destroy();
            bystander.focus();
        }
    };
    const auto values = account("bob", "secret");
    // The fourth key is the Tab after bob, so the window vanishes just before the password. No
    // part of it may reach the bystander, which holds the keyboard by then.
    EXPECT_EQ(type(target, steps("", values)), TypingOutcome::WindowGone);
    bystander.pump();
    EXPECT_EQ(target.received(), "bob<Tab>");
    EXPECT_EQ(bystander.received(), "");
}

TEST_F(X11DesktopTest, StopsWhenAnotherWindowTakesTheKeyboard)
{
    TargetWindow other(xvfb.display(), "Terminal");
    TargetWindow target(xvfb.display(), "Sign in");
    target.onKey = [&] {
        if (target.keys() == 2)
            other.focus();
    };
    // Here the target still exists but is no longer active, which is a different outcome from a
    // destroyed window.
    EXPECT_EQ(type(target, steps("", account("bob", "secret"))), TypingOutcome::WindowChanged);
    other.pump();
    EXPECT_EQ(target.received(), "bo");
    EXPECT_EQ(other.received(), "");
}

TEST_F(X11DesktopTest, BringsTheTargetBackBeforeTyping)
{
    TargetWindow target(xvfb.display(), "Sign in");
    // Takes the focus from the target, so the run has to activate the target before its first key.
    TargetWindow keyhold(xvfb.display(), "Keyhold");
    EXPECT_EQ(type(target, steps("", account("bob", "pw"))), TypingOutcome::Completed);
    keyhold.pump();
    EXPECT_EQ(target.received(), "bob<Tab>pw<Enter>");
    EXPECT_EQ(keyhold.received(), "");
}

TEST_F(X11DesktopTest, AsksTheWindowManagerToBringTheTargetBack)
{
    // Must run before the windows are created: TargetWindow then finds its mark on the root window
    // and leaves WM_STATE to it.
    WindowManager openbox(xvfb.display());
    ASSERT_TRUE(openbox.running()) << "openbox did not start (is the openbox package installed?)";
    TargetWindow target(xvfb.display(), "Sign in – Example");
    TargetWindow keyhold(xvfb.display(), "Keyhold");
    ASSERT_TRUE(target.ok() && keyhold.ok());
    // The window manager gave the newest window the keyboard; the active window is the
    // program's own, not the frame around it.
    for (int tries = 0; tries < 100 && desktop->activeWindow().id != keyhold.id(); ++tries)
        std::this_thread::sleep_for(20ms);
    // The loop above gives up quietly after 100 rounds of 20 ms, about two seconds; this check is
    // what reports the failure.
    EXPECT_EQ(desktop->activeWindow().id, keyhold.id());
    EXPECT_EQ(desktop->activeWindow().title, "Keyhold");
    EXPECT_EQ(desktop->windowState(target.id()), WindowState::Inactive);

    EXPECT_EQ(type(target, steps("", account("bob", "pw"))), TypingOutcome::Completed);
    keyhold.pump();
    EXPECT_EQ(target.received(), "bob<Tab>pw<Enter>");
    EXPECT_EQ(keyhold.received(), "");
    EXPECT_EQ(desktop->activeWindow().id, target.id());
}

class X11ShortcutTest : public X11DesktopTest {
protected:
    void pressCombination()
    {
        // The modifiers go down before K and come up after it, so K is pressed while both are
        // held, as the grab requires.
        for (const KeySym key : {XK_Control_L, XK_Alt_L, XK_k})
            fakeKey(key, true);
        for (const KeySym key : {XK_k, XK_Alt_L, XK_Control_L})
            fakeKey(key, false);
    }

    // Presses reported within a second, through the descriptor as a program watches it.
    unsigned pressesSeen(GlobalShortcut& shortcut)
    {
        // The descriptor is read once, so the shortcut must already be grabbed; before that it is
        // -1, which poll ignores.
        pollfd p{shortcut.descriptor(), POLLIN, 0};
        unsigned presses = 0;
        // Up to 20 polls of 50 ms, ending at the first press. From the second round on it asks
        // even when poll reports nothing, since events that Xlib has already read into its queue
        // no longer make the descriptor readable.
        for (int tries = 0; tries < 20 && presses == 0; ++tries)
            if (poll(&p, 1, 50) > 0 || tries > 0)
                presses += shortcut.takePresses();
        return presses;
    }
};

TEST_F(X11ShortcutTest, ReportsAPressOfTheGrabbedCombination)
{
    X11Shortcut shortcut(xvfb.display());
    EXPECT_EQ(shortcut.descriptor(), -1);
    ASSERT_EQ(shortcut.grab("Ctrl+Alt+K"), GrabStatus::Grabbed);
    EXPECT_GE(shortcut.descriptor(), 0);
    EXPECT_EQ(shortcut.takePresses(), 0u);

    pressCombination();
    EXPECT_EQ(pressesSeen(shortcut), 1u);

    // With Num Lock and Caps Lock on, too.
    XkbLockModifiers(helper, XkbUseCoreKbd, LockMask | Mod2Mask, LockMask | Mod2Mask);
    XSync(helper, False);
    pressCombination();
    // X compares the modifiers of a key grab exactly. This press also carries Lock and Mod2, so a
    // grab for Control and Alt alone would miss it.
    EXPECT_EQ(pressesSeen(shortcut), 1u);

    shortcut.release();
    EXPECT_EQ(shortcut.descriptor(), -1);
}

TEST_F(X11ShortcutTest, TellsWhenAnotherProgramHoldsTheCombination)
{
    // Two objects play two programs: the server refuses a key grab that another client already
    // holds.
    X11Shortcut first(xvfb.display());
    X11Shortcut second(xvfb.display());
    ASSERT_EQ(first.grab("Ctrl+Alt+K"), GrabStatus::Grabbed);
    EXPECT_EQ(second.grab("Ctrl+Alt+K"), GrabStatus::Held);
    EXPECT_EQ(second.descriptor(), -1);
    // The refusal took nothing from the holder.
    pressCombination();
    EXPECT_EQ(pressesSeen(first), 1u);

    first.release();
    // Succeeds only if release() really gave up the grab on the server, and shows that a refused
    // object can try again.
    EXPECT_EQ(second.grab("Ctrl+Alt+K"), GrabStatus::Grabbed);
    pressCombination();
    EXPECT_EQ(pressesSeen(second), 1u);
}

TEST_F(X11ShortcutTest, RefusesWhatIsNoCombination)
{
    X11Shortcut shortcut(xvfb.display());
    // A key without a modifier is refused as a shortcut, while Ctrl+F35 is well formed but names a
    // key the layout does not have.
    EXPECT_EQ(shortcut.grab("K"), GrabStatus::InvalidShortcut);
    EXPECT_EQ(shortcut.grab("Ctrl+F35"), GrabStatus::NoSuchKey);
}

TEST(X11WithoutDisplay, AnswersThatItNeedsAnX11Session)
{
    const char* saved = std::getenv("DISPLAY");
    // Copied before unsetenv, which may invalidate the pointer that getenv returned.
    const std::string display = saved != nullptr ? saved : "";
    unsetenv("DISPLAY");
    X11Desktop desktop;
    X11Shortcut shortcut;
    if (!display.empty())
        setenv("DISPLAY", display.c_str(), 1);

    // DISPLAY is back by now if it was set, so these answers, grab() included, must rest on what
    // the objects found when they were constructed.
    EXPECT_EQ(desktop.status(), DesktopStatus::NeedsX11Session);
    EXPECT_EQ(desktop.activeWindow().status, DesktopStatus::NeedsX11Session);
    EXPECT_EQ(desktop.windowState(1), WindowState::Unavailable);
    EXPECT_EQ(desktop.beginTyping(), DesktopStatus::NeedsX11Session);
    EXPECT_EQ(desktop.typeCharacter(U'a'), DesktopStatus::NeedsX11Session);
    EXPECT_EQ(shortcut.grab("Ctrl+Alt+K"), GrabStatus::NeedsX11Session);
    EXPECT_EQ(shortcut.descriptor(), -1);

    TypingRun run(desktop, 1, {TypeText{"x"}});
    EXPECT_EQ(typeAll(run, [](std::chrono::milliseconds) {}), TypingOutcome::NeedsX11Session);
}

}  // namespace

int main(int argc, char** argv)
{
    // Xlib's local input method turns key symbols into UTF-8 text.
    std::setlocale(LC_ALL, "C.UTF-8");
    // Has to follow setlocale, as it applies to the current locale, and to come before
    // TargetWindow first calls XOpenIM.
    XSetLocaleModifiers("@im=none");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
