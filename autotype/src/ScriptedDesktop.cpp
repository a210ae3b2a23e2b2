/*
 * Plays a desktop from plain members that a test sets. Characters and keys both end in
 * keystroke(), which records them and fires the scheduled close or switch. Activation is delayed
 * instead: activate() only notes the request, and later calls of windowState() count down and
 * carry it out, so a caller must keep looking. The shortcut twin counts presses until they are
 * taken.
 */
#include <kh_autotype/ScriptedDesktop.h>

#include <kh_autotype/Shortcut.h>

#include "Utf8.h"

#include <algorithm>

namespace KhAutoType {

namespace {

const char* keyText(Key key)
{
    switch (key) {
    case Key::Tab: return "<Tab>";
    case Key::Enter: return "<Enter>";
    case Key::Space: return "<Space>";
    case Key::Backspace: return "<Backspace>";
    case Key::Delete: return "<Delete>";
    case Key::Escape: return "<Escape>";
    case Key::Up: return "<Up>";
    case Key::Down: return "<Down>";
    case Key::Left: return "<Left>";
    case Key::Right: return "<Right>";
    case Key::Home: return "<Home>";
    case Key::End: return "<End>";
    }
    return "<?>";
}

}  // namespace

ActiveWindow ScriptedDesktop::activeWindow()
{
    if (state != DesktopStatus::Ready)
        return {state, 0, {}};
    // An active id that is not in windows is still returned, with an empty title.
    const auto found = windows.find(active);
    return {state, active, found == windows.end() ? std::string() : found->second};
}

WindowState ScriptedDesktop::windowState(WindowId window)
{
    if (state != DesktopStatus::Ready)
        return WindowState::Unavailable;
    // With activationDelay 2 the first two looks count down 2 and 1, and the third finds 0 and
    // already reports the new state. Never is tested before the decrement, so it stays Never. A
    // window closed meanwhile is not activated, but the request still ends.
    if (activating_ != 0 && looksUntilActive_ != Never && looksUntilActive_-- == 0) {
        if (windows.contains(activating_))
            active = activating_;
        activating_ = 0;
    }
    if (!windows.contains(window))
        return WindowState::Gone;
    return window == active ? WindowState::Active : WindowState::Inactive;
}

DesktopStatus ScriptedDesktop::activate(WindowId window)
{
    activations.push_back(window);
    activating_ = window;
    looksUntilActive_ = activationDelay;
    return state;
}

bool ScriptedDesktop::modifiersDown()
{
    if (modifiersHeldFor == 0)
        return false;
    --modifiersHeldFor;
    return true;
}

DesktopStatus ScriptedDesktop::beginTyping()
{
    typed += '[';
    return state;
}

void ScriptedDesktop::endTyping()
{
    typed += ']';
}

DesktopStatus ScriptedDesktop::pressKey(Key key)
{
    return keystroke(keyText(key));
}

DesktopStatus ScriptedDesktop::typeCharacter(char32_t character)
{
    // A refused character is neither recorded nor counted, so it cannot trigger a scheduled event.
    if (untypable.find(character) != std::u32string::npos)
        return DesktopStatus::Untypable;
    std::string text;
    detail::appendUtf8(text, character);
    return keystroke(text);
}

DesktopStatus ScriptedDesktop::keystroke(const std::string& what)
{
    if (state != DesktopStatus::Ready)
        return state;
    typed += what;
    ++keystrokes;
    // The keystroke that reaches the count still succeeds: with 3, the third is recorded and only
    // the next look at the window shows the change. If both events fall on one keystroke, the
    // window closes first and switchTo then becomes active.
    if (keystrokes == closeActiveAfter) {
        windows.erase(active);
        active = 0;
    }
    if (keystrokes == switchAfter)
        active = switchTo;
    return state;
}

GrabStatus ScriptedShortcut::grab(std::string_view shortcut)
{
    switch (state) {
    case DesktopStatus::NeedsX11Session: return GrabStatus::NeedsX11Session;
    case DesktopStatus::CannotConnect: return GrabStatus::CannotConnect;
    case DesktopStatus::Ready: break;
    default: return GrabStatus::ConnectionLost;
    }
    if (!parseShortcut(shortcut))
        return GrabStatus::InvalidShortcut;
    // Compared as exact text, so an entry must be spelled as the test grabs it, case included.
    if (std::find(heldElsewhere.begin(), heldElsewhere.end(), shortcut) != heldElsewhere.end())
        return GrabStatus::Held;
    grabbed = std::string(shortcut);
    return GrabStatus::Grabbed;
}

unsigned ScriptedShortcut::takePresses()
{
    const unsigned presses = pending;
    pending = 0;
    return presses;
}

void ScriptedShortcut::press()
{
    if (!grabbed.empty())
        ++pending;
}

}  // namespace KhAutoType
