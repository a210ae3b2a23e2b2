// The desktop as auto-type needs it: which window is active and what it is called,
// bringing a window back to the front, keystrokes into the active window, and a global
// shortcut. X11 implements it (X11Desktop.h); tests script it (ScriptedDesktop.h).
#pragma once

#include <kh_autotype/Sequence.h>
#include <kh_autotype/WindowMatch.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace KhAutoType {

enum class DesktopStatus {
    Ready,
    NeedsX11Session,  // no X display: a Wayland session without X, or no desktop at all
    CannotConnect,    // the X server that DISPLAY names refused or did not answer
    NoXTest,          // the X server lacks the XTest extension that typing needs
    ConnectionLost,   // the X server went away
    Untypable,        // a character that neither the layout nor a spare key code can type
};

// 0: none.
using WindowId = uint64_t;

struct ActiveWindow {
    DesktopStatus status = DesktopStatus::Ready;
    WindowId id = 0;    // 0: no window of an X program is active (the desktop, a Wayland program)
    std::string title;  // UTF-8, invalid bytes replaced, at most MaximumTitleBytes
};

enum class WindowState {
    Active,       // the window has the keyboard
    Inactive,     // it exists, another window has the keyboard
    Gone,         // it was closed
    Unavailable,  // the desktop cannot tell: status() says why
};

class Desktop {
public:
    virtual ~Desktop() = default;

    [[nodiscard]] virtual DesktopStatus status() const = 0;
    [[nodiscard]] virtual ActiveWindow activeWindow() = 0;
    [[nodiscard]] virtual WindowState windowState(WindowId window) = 0;
    // Asks for the window to be raised and given the keyboard; it may take a moment
    // (the window manager decides), so callers watch windowState().
    [[nodiscard]] virtual DesktopStatus activate(WindowId window) = 0;
    // Whether a modifier key (Shift, Control, Alt, Super, AltGr) is held down now: the
    // user's fingers may still be on the shortcut's keys.
    [[nodiscard]] virtual bool modifiersDown() = 0;

    // Keystrokes go to the window that has the keyboard. beginTyping and endTyping
    // bracket a run of them (Caps Lock off meanwhile, spare key codes given back after).
    [[nodiscard]] virtual DesktopStatus beginTyping() = 0;
    [[nodiscard]] virtual DesktopStatus pressKey(Key key) = 0;
    [[nodiscard]] virtual DesktopStatus typeCharacter(char32_t character) = 0;
    virtual void endTyping() = 0;
};

enum class GrabStatus {
    Grabbed,
    Held,             // another program holds the combination already
    InvalidShortcut,  // not a combination parseShortcut takes
    NoSuchKey,        // no key of this keyboard makes that key
    NeedsX11Session,
    CannotConnect,
    ConnectionLost,
};

// A key combination that works whichever window is active. One at a time: grabbing
// another releases the first.
class GlobalShortcut {
public:
    virtual ~GlobalShortcut() = default;

    // In the form "Ctrl+Alt+A" (Shortcut.h).
    [[nodiscard]] virtual GrabStatus grab(std::string_view shortcut) = 0;
    virtual void release() = 0;
    // A file descriptor that becomes readable when the shortcut may have been pressed;
    // -1 while nothing is grabbed. Watch it (a QSocketNotifier), then call takePresses.
    [[nodiscard]] virtual int descriptor() const = 0;
    // How many presses arrived since the last call; reads what is waiting, never blocks.
    [[nodiscard]] virtual unsigned takePresses() = 0;
};

}  // namespace KhAutoType
