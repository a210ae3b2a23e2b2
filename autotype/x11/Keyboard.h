// How to type a key symbol on the keyboard as it is now: a key of the current layout
// and group, pressed alone or with Shift; or else one of the spare key codes (codes
// with no symbols), remapped to the symbol for the moment and given back afterwards,
// as xdotool does. Several spares are used in turn, so that a program still reading
// the last remapped key does not find it remapped again already.
#pragma once

#include <X11/Xlib.h>

#include <map>
#include <optional>
#include <vector>

namespace KhAutoType::x11 {

class Keyboard {
public:
    struct Press {
        KeyCode keycode = 0;
        bool shift = false;
    };

    // Reads the layout of the current group; false when the server has no XKB.
    bool load(Display* display);
    // The key for the symbol, remapping a spare one if the layout has none; absent when
    // there is no spare.
    std::optional<Press> keyFor(Display* display, KeySym symbol)
    {
        auto press = layoutKey(symbol);
        return press ? press : spareKey(display, symbol);
    }
    std::optional<Press> layoutKey(KeySym symbol) const;
    std::optional<Press> spareKey(Display* display, KeySym symbol);
    KeyCode shiftKey() const { return shift_; }
    // Gives every remapped spare key back its empty mapping.
    void restore(Display* display);

private:
    std::map<KeySym, Press> layout_;
    std::vector<KeyCode> spares_;
    std::map<KeyCode, KeySym> remapped_;  // spares holding a symbol now
    size_t nextSpare_ = 0;
    KeyCode shift_ = 0;
};

}  // namespace KhAutoType::x11
