/*
 * Grabs one key combination on the root window, so that it works whichever program has the focus,
 * and counts its presses. grab() parses the shortcut, lets go of an earlier grab and takes the new
 * one in every state of Caps Lock and Num Lock. The caller then watches descriptor() and calls
 * takePresses() when there is something to read. State keeps the key code and modifiers of the
 * grab, because ungrab() must name the same combinations again.
 */
#include <kh_autotype/X11Desktop.h>

#include <kh_autotype/Shortcut.h>

#include "Connection.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <array>

namespace KhAutoType {

struct X11Shortcut::State {
    explicit State(const std::string& display) : connection(display) {}

    x11::Connection connection;
    KeyCode keycode = 0;
    unsigned modifiers = 0;  // X modifier mask of the combination
    bool grabbed = false;
    bool down = false;       // the combination is held: repeats are not presses

    Display* display() const { return connection.display(); }
    // The X modifier bit that a key symbol sets (Alt_L: usually Mod1); 0 when none.
    unsigned modifierOf(KeySym symbol) const;
    // The combination with and without Caps Lock and Num Lock on.
    std::array<unsigned, 4> variants() const;
    void ungrab();
};

unsigned X11Shortcut::State::modifierOf(KeySym symbol) const
{
    const KeyCode keycode = XKeysymToKeycode(display(), symbol);
    // Unused places in the modifier map hold 0, so a missing key would match one of them.
    if (keycode == 0)
        return 0;
    XModifierKeymap* map = XGetModifierMapping(display());
    unsigned mask = 0;
    // The map has 8 rows of max_keypermod key codes, and the row number is the modifier's bit: a
    // key in row 3 gives 1 << 3 = 8, which is Mod1Mask.
    for (int mod = 0; mod < 8 && mask == 0; ++mod)
        for (int i = 0; i < map->max_keypermod; ++i)
            if (map->modifiermap[mod * map->max_keypermod + i] == keycode)
                mask = 1u << mod;
    XFreeModifiermap(map);
    return mask;
}

std::array<unsigned, 4> X11Shortcut::State::variants() const
{
    const unsigned numLock = modifierOf(XK_Num_Lock);
    // A grab matches the modifier state exactly, so Ctrl+Alt alone would not fire with Num Lock
    // on. With Control 4, Alt 8, Caps Lock 2 and Num Lock 16 the masks are 12, 14, 28 and 30.
    // Without a Num Lock key its mask is 0, and the last two repeat the first two.
    return {modifiers, modifiers | LockMask, modifiers | numLock, modifiers | LockMask | numLock};
}

void X11Shortcut::State::ungrab()
{
    if (!grabbed)
        return;
    x11::ErrorTrap trap(display());
    for (const unsigned mask : variants())
        XUngrabKey(display(), keycode, mask, connection.root());
    trap.sync();
    grabbed = false;
    down = false;
}

X11Shortcut::X11Shortcut(const std::string& display) : state_(std::make_unique<State>(display))
{
    if (state_->connection.status() == DesktopStatus::Ready) {
        Bool supported = False;
        // Holding the combination then repeats presses without releases between them.
        XkbSetDetectableAutoRepeat(state_->display(), True, &supported);
    }
}

X11Shortcut::~X11Shortcut()
{
    release();
}

GrabStatus X11Shortcut::grab(std::string_view shortcut)
{
    switch (state_->connection.status()) {
    case DesktopStatus::Ready: break;
    case DesktopStatus::NeedsX11Session: return GrabStatus::NeedsX11Session;
    case DesktopStatus::CannotConnect: return GrabStatus::CannotConnect;
    default: return GrabStatus::ConnectionLost;
    }
    // Parsed before the old grab is released: an invalid shortcut leaves the old one working,
    // while a key the keyboard lacks is found out only after it is gone.
    const std::optional<ShortcutKeys> keys = parseShortcut(shortcut);
    if (!keys)
        return GrabStatus::InvalidShortcut;
    release();
    const KeySym symbol = XStringToKeysym(keys->keyName.c_str());
    const KeyCode keycode = symbol == NoSymbol ? 0 : XKeysymToKeycode(state_->display(), symbol);
    if (keycode == 0)
        return GrabStatus::NoSuchKey;

    unsigned mask = 0;
    if (keys->modifiers & ShiftModifier)
        mask |= ShiftMask;
    if (keys->modifiers & ControlModifier)
        mask |= ControlMask;
    // Where no modifier row holds the left Alt key, the usual Mod1 is taken; likewise Mod4 for
    // Super below.
    if (keys->modifiers & AltModifier)
        mask |= state_->modifierOf(XK_Alt_L) ? state_->modifierOf(XK_Alt_L) : Mod1Mask;
    if (keys->modifiers & SuperModifier)
        mask |= state_->modifierOf(XK_Super_L) ? state_->modifierOf(XK_Super_L) : Mod4Mask;
    // Stored before grabbing, since variants() builds its masks from them and ungrab() needs both
    // after a refusal.
    state_->keycode = keycode;
    state_->modifiers = mask;

    Display* d = state_->display();
    x11::ErrorTrap trap(d);
    for (const unsigned variant : state_->variants())
        XGrabKey(d, keycode, variant, state_->connection.root(), False, GrabModeAsync, GrabModeAsync);
    // XGrabKey has no reply; a refusal comes only as an error, which this waits for.
    const int error = trap.sync();
    // Some variants may have been taken before the refusal: the whole grab or none.
    state_->grabbed = true;
    // BadAccess means that another program holds the combination. ungrab() does nothing unless
    // grabbed is set, hence the order.
    if (error == BadAccess) {
        state_->ungrab();
        return GrabStatus::Held;
    }
    if (error != Success) {
        state_->ungrab();
        return GrabStatus::NoSuchKey;
    }
    return GrabStatus::Grabbed;
}

void X11Shortcut::release()
{
    // Without a connection there is no display to ungrab on.
    if (state_->connection.status() == DesktopStatus::Ready)
        state_->ungrab();
}

int X11Shortcut::descriptor() const
{
    if (state_->connection.status() != DesktopStatus::Ready || !state_->grabbed)
        return -1;
    return ConnectionNumber(state_->display());
}

unsigned X11Shortcut::takePresses()
{
    if (state_->connection.status() != DesktopStatus::Ready)
        return 0;
    Display* d = state_->display();
    unsigned presses = 0;
    // XPending reads what the socket holds without blocking.
    while (XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        // Events still queued from a grab already released are read and dropped.
        if (!state_->grabbed)
            continue;
        // Only the key code is compared: the grab has already matched the modifiers of a press,
        // and at the release they may have been let go first.
        if (event.type == KeyPress && event.xkey.keycode == state_->keycode) {
            // Press, press, press, release counts as 1, and the next press makes it 2. down lasts
            // between calls, so a key held across two of them is not counted twice.
            if (!state_->down)
                ++presses;
            state_->down = true;
        } else if (event.type == KeyRelease && event.xkey.keycode == state_->keycode) {
            state_->down = false;
        } else if (event.type == MappingNotify) {
            // Xlib caches the keyboard mapping; without the refresh a later grab() would look up
            // key codes of the old layout.
            XRefreshKeyboardMapping(&event.xmapping);
        }
    }
    return presses;
}

}  // namespace KhAutoType
