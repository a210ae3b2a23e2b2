/*
 * Types into and looks at windows of an X server: window questions go to the functions of
 * Windows.h, and keystrokes are faked with XTest from the presses that Keyboard picks. Typing is
 * bracketed. beginTyping() turns Caps Lock off and loads the layout that pressKey() and
 * typeCharacter() rely on; endTyping() gives back the borrowed keys and Caps Lock. The status is
 * settled in the constructor, and unless it is Ready the other methods leave the connection alone.
 */
#include <kh_autotype/X11Desktop.h>

#include "Connection.h"
#include "Keyboard.h"
#include "Windows.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

namespace KhAutoType {

struct X11Desktop::State {
    explicit State(const std::string& display) : connection(display) {}

    x11::Connection connection;
    // Can differ from the connection's: an open connection without the needed extensions ends up
    // as NoXTest here.
    DesktopStatus status = DesktopStatus::Ready;
    x11::Keyboard keyboard;
    // Set only when beginTyping() found Caps Lock on, so that endTyping() never turns on a lock
    // that was off.
    bool capsLockCleared = false;

    Display* display() const { return connection.display(); }
    DesktopStatus press(const x11::Keyboard::Press& press);
    // Reads and drops what the server sent this connection (the mapping notices of
    // the remapped keys): nothing here reads events, and they would pile up.
    void dropEvents() const;
};

DesktopStatus X11Desktop::State::press(const x11::Keyboard::Press& key)
{
    Display* d = display();
    if (key.shift)
        XTestFakeKeyEvent(d, keyboard.shiftKey(), True, CurrentTime);
    XTestFakeKeyEvent(d, key.keycode, True, CurrentTime);
    XTestFakeKeyEvent(d, key.keycode, False, CurrentTime);
    if (key.shift)
        XTestFakeKeyEvent(d, keyboard.shiftKey(), False, CurrentTime);
    // Requests wait in Xlib's buffer until sent; without this, keystrokes could pile up and come
    // out in a burst, whatever delay the caller keeps between them.
    XSync(d, False);
    return DesktopStatus::Ready;
}

void X11Desktop::State::dropEvents() const
{
    XEvent event;
    while (XPending(display()) > 0)
        XNextEvent(display(), &event);
}

X11Desktop::X11Desktop(const std::string& display) : state_(std::make_unique<State>(display))
{
    state_->status = state_->connection.status();
    if (state_->status != DesktopStatus::Ready)
        return;
    int event = 0, error = 0, major = 0, minor = 0;
    int opcode = 0;
    int xkbMajor = XkbMajorVersion, xkbMinor = XkbMinorVersion;
    // NoXTest also stands for a missing XKB, which the layout, the modifier state and Caps Lock
    // all need.
    if (!XTestQueryExtension(state_->display(), &event, &error, &major, &minor) ||
        !XkbQueryExtension(state_->display(), &opcode, &event, &error, &xkbMajor, &xkbMinor))
        state_->status = DesktopStatus::NoXTest;
}

X11Desktop::~X11Desktop()
{
    // Typing may have been left midway, and a remapped key would outlive the connection. After an
    // earlier endTyping() nothing is remapped and the flag is off, so a second call changes
    // nothing.
    endTyping();
}

DesktopStatus X11Desktop::status() const
{
    return state_->status;
}

ActiveWindow X11Desktop::activeWindow()
{
    if (state_->status != DesktopStatus::Ready)
        return {state_->status, 0, {}};
    const Window window = x11::activeWindow(state_->connection);
    if (window == 0)
        return {DesktopStatus::Ready, 0, {}};
    return {DesktopStatus::Ready, window, x11::windowTitle(state_->connection, window)};
}

WindowState X11Desktop::windowState(WindowId window)
{
    if (state_->status != DesktopStatus::Ready)
        return WindowState::Unavailable;
    // Existence is checked first, so that a closed window is told apart from one merely in the
    // background.
    if (window == 0 || !x11::windowExists(state_->connection, static_cast<Window>(window)))
        return WindowState::Gone;
    return x11::activeWindow(state_->connection) == window ? WindowState::Active : WindowState::Inactive;
}

DesktopStatus X11Desktop::activate(WindowId window)
{
    if (state_->status == DesktopStatus::Ready)
        x11::activateWindow(state_->connection, static_cast<Window>(window));
    // Ready means that the request went out, not that the window came forward; windowState() tells
    // that.
    return state_->status;
}

bool X11Desktop::modifiersDown()
{
    if (state_->status != DesktopStatus::Ready)
        return false;
    // Locked modifiers are left out by not reading locked_mods; LockMask is removed too, so even a
    // finger on Caps Lock does not count.
    XkbStateRec state{};
    if (XkbGetState(state_->display(), XkbUseCoreKbd, &state) != Success)
        return false;
    // Held down or latched; Caps Lock or Num Lock being on is not a finger on a key.
    return ((state.base_mods | state.latched_mods) & ~static_cast<unsigned>(LockMask)) != 0;
}

DesktopStatus X11Desktop::beginTyping()
{
    if (state_->status != DesktopStatus::Ready)
        return state_->status;
    Display* d = state_->display();
    XkbStateRec state{};
    if (XkbGetState(d, XkbUseCoreKbd, &state) == Success && (state.locked_mods & LockMask)) {
        // Caps Lock would turn the password's letters round.
        XkbLockModifiers(d, XkbUseCoreKbd, LockMask, 0);
        state_->capsLockCleared = true;
    }
    // If this fails, capsLockCleared stays set, and endTyping(), at the latest from the
    // destructor, turns the lock on again.
    if (!state_->keyboard.load(d))
        return DesktopStatus::NoXTest;
    XSync(d, False);
    return DesktopStatus::Ready;
}

namespace {

KeySym symbolOf(Key key)
{
    switch (key) {
    case Key::Tab: return XK_Tab;
    case Key::Enter: return XK_Return;
    case Key::Space: return XK_space;
    case Key::Backspace: return XK_BackSpace;
    case Key::Delete: return XK_Delete;
    case Key::Escape: return XK_Escape;
    case Key::Up: return XK_Up;
    case Key::Down: return XK_Down;
    case Key::Left: return XK_Left;
    case Key::Right: return XK_Right;
    case Key::Home: return XK_Home;
    case Key::End: return XK_End;
    }
    return NoSymbol;
}

}  // namespace

DesktopStatus X11Desktop::pressKey(Key key)
{
    if (state_->status != DesktopStatus::Ready)
        return state_->status;
    // Named keys are remapped like characters when the layout lacks them.
    const auto press = state_->keyboard.keyFor(state_->display(), symbolOf(key));
    return press ? state_->press(*press) : DesktopStatus::Untypable;
}

DesktopStatus X11Desktop::typeCharacter(char32_t character)
{
    if (state_->status != DesktopStatus::Ready)
        return state_->status;
    const KeySym symbol = xkb_utf32_to_keysym(character);
    if (symbol == NoSymbol)
        return DesktopStatus::Untypable;
    x11::Keyboard& keyboard = state_->keyboard;
    // A layout may carry the Unicode form of a symbol rather than the legacy one.
    auto press = keyboard.layoutKey(symbol);
    // For € the legacy symbol is 0x20AC and the Unicode form 0x010020AC; a layout may hold either.
    // Symbols from 0x01000000 up are in the Unicode form already, so a second lookup would find
    // nothing new.
    if (!press && symbol < 0x01000000)
        press = keyboard.layoutKey(0x01000000 | character);
    // Only after both lookups, as a spare changes the keyboard mapping for every program.
    if (!press)
        press = keyboard.spareKey(state_->display(), symbol);
    return press ? state_->press(*press) : DesktopStatus::Untypable;
}

void X11Desktop::endTyping()
{
    if (state_->status != DesktopStatus::Ready)
        return;
    Display* d = state_->display();
    state_->keyboard.restore(d);
    if (state_->capsLockCleared) {
        XkbLockModifiers(d, XkbUseCoreKbd, LockMask, LockMask);
        state_->capsLockCleared = false;
    }
    // Makes the server's notices of the restored mappings arrive first, so that dropEvents() finds
    // them.
    XSync(d, False);
    state_->dropEvents();
}

}  // namespace KhAutoType
