/*
 * Builds a table from key symbols to key presses out of the server's XKB map, and lends empty key
 * codes to symbols the table lacks. load() comes first, as it fills the table and picks the
 * spares. layoutKey() only looks up, while spareKey() changes the mapping on the server, for every
 * program. restore() undoes that from remapped_, so it has to run before another load() clears the
 * record.
 */
#include "Keyboard.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace KhAutoType::x11 {

namespace {

constexpr size_t MostSpares = 8;

// The shift level that a key type gives for a modifier state (XKB's rule: the entry
// whose modifiers equal the state's relevant ones; level 0 when none does).
int levelFor(const XkbKeyTypeRec& type, unsigned state)
{
    // On a usual two-level letter key the mask is Shift: state ShiftMask matches the entry for
    // level 1, and state 0 matches none and gives level 0. Modifiers outside the mask do not
    // count.
    const unsigned relevant = state & type.mods.mask;
    for (int i = 0; i < type.map_count; ++i) {
        const XkbKTMapEntryRec& entry = type.map[i];
        if (entry.active && entry.mods.mask == relevant)
            return entry.level;
    }
    return 0;
}

}  // namespace

bool Keyboard::load(Display* display)
{
    layout_.clear();
    spares_.clear();
    remapped_.clear();
    nextSpare_ = 0;
    XkbStateRec state{};
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success)
        return false;
    XkbDescPtr xkb = XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    if (xkb == nullptr)
        return false;
    for (int code = xkb->min_key_code; code <= xkb->max_key_code; ++code) {
        const auto keycode = static_cast<KeyCode>(code);
        const int groups = XkbKeyNumGroups(xkb, keycode);
        if (groups == 0 || XkbKeyNumSyms(xkb, keycode) == 0) {
            spares_.push_back(keycode);
            continue;
        }
        // A key may have fewer groups than the active one's number: group 2, counted from 0, on a
        // key with two groups is read as group 0.
        const int group = state.group % groups;
        const XkbKeyTypeRec& type = *XkbKeyKeyType(xkb, keycode, group);
        for (const bool shift : {false, true}) {
            const int level = levelFor(type, shift ? ShiftMask : 0);
            if (level >= type.num_levels)
                continue;
            const KeySym symbol = XkbKeySymEntry(xkb, keycode, level, group);
            if (symbol == NoSymbol)
                continue;
            // The first key wins, and a key without Shift beats one with it.
            const auto found = layout_.find(symbol);
            if (found == layout_.end() || (found->second.shift && !shift))
                layout_[symbol] = Press{keycode, shift};
        }
    }
    XkbFreeKeyboard(xkb, 0, True);
    // The highest codes first: the low ones are where a layout grows.
    std::vector<KeyCode> chosen(spares_.rbegin(), spares_.rend());
    if (chosen.size() > MostSpares)
        chosen.resize(MostSpares);
    spares_ = chosen;
    shift_ = XKeysymToKeycode(display, XK_Shift_L);
    return true;
}

std::optional<Keyboard::Press> Keyboard::layoutKey(KeySym symbol) const
{
    // A shifted press needs a Shift key to hold; without one the symbol counts as missing, and a
    // spare can carry it unshifted.
    if (const auto found = layout_.find(symbol); found != layout_.end() && (!found->second.shift || shift_ != 0))
        return found->second;
    return std::nullopt;
}

std::optional<Keyboard::Press> Keyboard::spareKey(Display* display, KeySym symbol)
{
    for (const auto& [keycode, held] : remapped_)
        if (held == symbol)
            return Press{keycode, false};
    if (spares_.empty())
        return std::nullopt;
    // Taken in turn: with 8 spares the ninth new symbol overwrites the first spare. Its entry in
    // remapped_ is replaced as well, so the search above never finds a symbol that is no longer
    // mapped.
    const KeyCode keycode = spares_[nextSpare_++ % spares_.size()];
    // The symbol goes on both levels, so the key gives it with or without Shift.
    KeySym symbols[2] = {symbol, symbol};
    XChangeKeyboardMapping(display, keycode, 2, symbols, 1);
    XSync(display, False);
    remapped_[keycode] = symbol;
    return Press{keycode, false};
}

void Keyboard::restore(Display* display)
{
    for (const auto& [keycode, held] : remapped_) {
        // With no symbols left, the next load() counts the code as a spare again.
        KeySym none[2] = {NoSymbol, NoSymbol};
        XChangeKeyboardMapping(display, keycode, 2, none, 1);
    }
    remapped_.clear();
    XSync(display, False);
}

}  // namespace KhAutoType::x11
