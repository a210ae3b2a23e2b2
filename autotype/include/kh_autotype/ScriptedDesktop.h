// The scripted twins of Desktop and GlobalShortcut for tests: a desktop of windows that
// a test lays out, events that it schedules (a window closes after so many keystrokes),
// and a record of every keystroke as text.
#pragma once

#include <kh_autotype/Desktop.h>

#include <cstddef>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace KhAutoType {

class ScriptedDesktop final : public Desktop {
public:
    static constexpr size_t Never = std::numeric_limits<size_t>::max();

    // The desktop as the test lays it out.
    DesktopStatus state = DesktopStatus::Ready;
    std::map<WindowId, std::string> windows;  // the windows that exist, with their titles
    WindowId active = 0;
    // Scheduled: after this many keystrokes the active window closes (no window is then
    // active), or another one takes the keyboard.
    size_t closeActiveAfter = Never;
    size_t switchAfter = Never;
    WindowId switchTo = 0;
    // activate() takes effect after this many looks at the window's state; never with Never.
    size_t activationDelay = 0;
    // modifiersDown() answers true this many times first.
    size_t modifiersHeldFor = 0;
    std::u32string untypable;  // characters that typeCharacter refuses

    // What happened: every keystroke, characters as UTF-8, keys as <Tab>, <Enter>, ...;
    // each run of keystrokes between beginTyping and endTyping in brackets of [ and ].
    std::string typed;
    size_t keystrokes = 0;
    std::vector<WindowId> activations;

    DesktopStatus status() const override { return state; }
    ActiveWindow activeWindow() override;
    WindowState windowState(WindowId window) override;
    DesktopStatus activate(WindowId window) override;
    bool modifiersDown() override;
    DesktopStatus beginTyping() override;
    DesktopStatus pressKey(Key key) override;
    DesktopStatus typeCharacter(char32_t character) override;
    void endTyping() override;

private:
    DesktopStatus keystroke(const std::string& what);

    WindowId activating_ = 0;
    size_t looksUntilActive_ = 0;
};

class ScriptedShortcut final : public GlobalShortcut {
public:
    DesktopStatus state = DesktopStatus::Ready;
    std::vector<std::string> heldElsewhere;  // combinations other programs hold

    std::string grabbed;  // what is grabbed now, empty when nothing
    unsigned pending = 0; // presses the test made, not yet taken

    GrabStatus grab(std::string_view shortcut) override;
    void release() override { grabbed.clear(); }
    int descriptor() const override { return grabbed.empty() ? -1 : 0; }
    unsigned takePresses() override;
    // The user presses the grabbed combination.
    void press();
};

}  // namespace KhAutoType
