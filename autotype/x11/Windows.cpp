/*
 * Asks the X server and the window manager which window is active, what its title is and whether
 * it still exists, and asks for one to be brought forward. Property reads go through property(),
 * which answers a missing or failed one with an empty string. activeWindow() takes the window
 * manager's word first; otherwise it climbs from the focus window to the top-level one and
 * searches down again for the program's own. Windows of other programs can vanish between two
 * requests, so requests that name one run under an ErrorTrap.
 */
#include "Windows.h"

#include <kh_autotype/WindowMatch.h>

#include "../src/Utf8.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <memory>

namespace KhAutoType::x11 {

namespace {

// Memory that Xlib hands out has to go back through XFree, not delete.
struct XFreeDeleter {
    void operator()(void* p) const
    {
        if (p != nullptr)
            XFree(p);
    }
};
template <class T>
using XPtr = std::unique_ptr<T, XFreeDeleter>;

// A property, at most about MaximumTitleBytes of it; its type comes back through the pointer.
std::string property(const Connection& c, Window window, Atom name, Atom wanted, Atom* type = nullptr)
{
    Atom actualType = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    ErrorTrap trap(c.display());
    // The length counts units of 4 bytes, rounded up: a limit of 10 bytes would ask for 3 units,
    // or 12 bytes.
    const int status = XGetWindowProperty(c.display(), window, name, 0, (MaximumTitleBytes + 3) / 4, False, wanted,
                                          &actualType, &format, &items, &after, &data);
    // Owned before the checks, so that the early return frees it too.
    const XPtr<unsigned char> owner(data);
    if (trap.sync() != Success || status != Success || data == nullptr || actualType == None)
        return {};
    if (type != nullptr)
        *type = actualType;
    // Xlib hands 32-bit items over as longs.
    const size_t bytes = items * (format == 32 ? sizeof(long) : static_cast<size_t>(format / 8));
    // Where long has 8 bytes, 3 atoms come as 24 bytes and not 12, so callers step by
    // sizeof(long).
    return std::string(reinterpret_cast<const char*>(data), bytes);
}

// Without a window manager that sets the list, it is empty and the answer is false.
bool supports(const Connection& c, Atom hint)
{
    Atom type = None;
    const std::string supported = property(c, c.root(), c.atom("_NET_SUPPORTED"), XA_ATOM, &type);
    const size_t count = supported.size() / sizeof(long);
    for (size_t i = 0; i < count; ++i) {
        long value = 0;
        // Copied rather than cast, as the string's bytes need not be aligned for a long.
        std::copy_n(supported.data() + i * sizeof(long), sizeof(long), reinterpret_cast<char*>(&value));
        if (static_cast<Atom>(value) == hint)
            return true;
    }
    return false;
}

// Window managers set WM_STATE on the programs' windows they manage, which tells these from the
// frames around them.
bool hasWmState(const Connection& c, Window window)
{
    Atom type = None;
    return !property(c, window, c.atom("WM_STATE"), AnyPropertyType, &type).empty();
}

// The window with WM_STATE at or below the given one (a window manager's frame holds
// the program's window inside it); 0 when there is none.
Window clientBelow(const Connection& c, Window window, int depth = 0)
{
    if (hasWmState(c, window))
        return window;
    // Goes at most three levels below the start, as each window looked at costs round trips to the
    // server.
    if (depth >= 3)
        return 0;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    ErrorTrap trap(c.display());
    const Status status = XQueryTree(c.display(), window, &root, &parent, &children, &count);
    const XPtr<Window> owner(children);
    if (trap.sync() != Success || status == 0)
        return 0;
    // XQueryTree lists children from bottom to top, so counting down tries the topmost first. The
    // test before the decrement also handles a count of 0.
    for (unsigned i = count; i-- > 0;)
        if (const Window found = clientBelow(c, children[i], depth + 1); found != 0)
            return found;
    return 0;
}

// The top-level window (a child of the root) that holds the given one.
Window topLevel(const Connection& c, Window window)
{
    ErrorTrap trap(c.display());
    for (int depth = 0; depth < 64 && window != 0; ++depth) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(c.display(), window, &root, &parent, &children, &count))
            return 0;
        XPtr<Window> owner(children);
        // Only the root itself has no parent.
        if (parent == root || parent == 0)
            return window;
        window = parent;
    }
    return 0;
}

std::string latin1ToUtf8(const std::string& text)
{
    std::string out;
    for (const char c : text)
        detail::appendUtf8(out, static_cast<unsigned char>(c));
    return out;
}

}  // namespace

Window activeWindow(const Connection& c)
{
    Atom type = None;
    const std::string active = property(c, c.root(), c.atom("_NET_ACTIVE_WINDOW"), XA_WINDOW, &type);
    // A window manager that names window 0 says that none is active; that answer stands, and the
    // focus is not asked.
    if (active.size() >= sizeof(long)) {
        long value = 0;
        std::copy_n(active.data(), sizeof(long), reinterpret_cast<char*>(&value));
        return static_cast<Window>(value);
    }
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(c.display(), &focus, &revert);
    // None and PointerRoot are special values, not windows to climb from.
    if (focus == None || focus == PointerRoot || focus == c.root())
        return 0;
    const Window top = topLevel(c, focus);
    if (top == 0)
        return 0;
    const Window client = clientBelow(c, top);
    // Without a window manager nothing carries WM_STATE, and the top-level window is the program's
    // own.
    return client != 0 ? client : top;
}

std::string windowTitle(const Connection& c, Window window)
{
    const Atom utf8 = c.atom("UTF8_STRING");
    std::string title = property(c, window, c.atom("_NET_WM_NAME"), utf8);
    if (title.empty()) {
        Atom type = None;
        title = property(c, window, XA_WM_NAME, AnyPropertyType, &type);
        // The type decides the encoding: STRING is Latin-1, UTF8_STRING stays as it is, and
        // anything else is left to Xlib.
        if (type == XA_STRING) {
            title = latin1ToUtf8(title);
        } else if (type != utf8 && !title.empty()) {
            // Compound text: Xlib converts it.
            XTextProperty text{reinterpret_cast<unsigned char*>(title.data()), type, 8, title.size()};
            char** list = nullptr;
            int count = 0;
            std::string converted;
            // A positive result counts characters that could not be converted, and the text is
            // still usable; only negative ones are failures, which leave the title empty.
            if (Xutf8TextPropertyToTextList(c.display(), &text, &list, &count) >= Success && list != nullptr) {
                if (count > 0 && list[0] != nullptr)
                    converted = list[0];
                XFreeStringList(list);
            }
            title = converted;
        }
    }
    // The limit is applied last because the conversions can lengthen the text.
    return detail::sanitized(title, MaximumTitleBytes);
}

bool windowExists(const Connection& c, Window window)
{
    XWindowAttributes attributes{};
    // Asking about a closed window raises BadWindow, which here simply means no.
    ErrorTrap trap(c.display());
    const Status status = XGetWindowAttributes(c.display(), window, &attributes);
    return trap.sync() == Success && status != 0;
}

void activateWindow(const Connection& c, Window window)
{
    const Atom netActive = c.atom("_NET_ACTIVE_WINDOW");
    ErrorTrap trap(c.display());
    if (supports(c, netActive)) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = netActive;
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;  // from a pager: a request the user made
        event.xclient.data.l[1] = CurrentTime;
        // The window manager selects these events on the root window, which is how the message
        // reaches it.
        XSendEvent(c.display(), c.root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        XRaiseWindow(c.display(), window);
        XSetInputFocus(c.display(), window, RevertToParent, CurrentTime);
    }
    // Errors are dropped, such as that of focusing a window not yet visible; whether it worked
    // shows only in the active window afterwards.
    trap.sync();
}

}  // namespace KhAutoType::x11
