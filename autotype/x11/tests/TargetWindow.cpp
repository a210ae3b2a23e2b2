/*
 * Puts a small window on an X connection of its own, takes the keyboard focus and turns the key
 * presses that reach it into text a test can compare. The constructor leaves window_ at 0 when the
 * connection or the mapping fails, and destroy() sets it back to 0, so ok() covers both. Nothing
 * is read in the background: key presses wait in the connection's queue until pump() decodes them
 * and calls onKey.
 */
#include "TargetWindow.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <thread>

namespace KhAutoTypeTesting {

bool waitForMap(Display* display, Window window)
{
    XEvent event;
    for (int tries = 0; tries < 500; ++tries) {
        // Returns at once, and flushes pending requests such as XMapWindow when nothing matches.
        // Only the MapNotify leaves the queue; other events stay for pump().
        if (XCheckTypedWindowEvent(display, window, MapNotify, &event))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TargetWindow::TargetWindow(const std::string& display, const std::string& title, const std::string& latin1Title)
{
    display_ = XOpenDisplay(display.c_str());
    if (display_ == nullptr)
        return;
    XSetWindowAttributes attributes{};
    attributes.event_mask = KeyPressMask | KeyReleaseMask | StructureNotifyMask | FocusChangeMask;
    const Window root = DefaultRootWindow(display_);
    window_ = XCreateWindow(display_, root, 10, 10, 200, 100, 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWEventMask, &attributes);
    if (!title.empty())
        XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_NAME", False),
                        XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    if (!latin1Title.empty())
        XChangeProperty(display_, window_, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(latin1Title.data()),
                        static_cast<int>(latin1Title.size()));
    // Without a window manager, a top-level window as one would leave it; with one, its
    // own marks.
    const Atom wmCheck = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", True);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (wmCheck != None)
        XGetWindowProperty(display_, root, wmCheck, 0, 1, False, XA_WINDOW, &type, &format, &items, &after, &data);
    if (data != nullptr)
        XFree(data);
    if (items == 0) {
        // Xlib takes format 32 data as an array of long, even where long has 64 bits, so a 32-bit
        // type would be misread here.
        const long normal[2] = {NormalState, None};
        const Atom wmState = XInternAtom(display_, "WM_STATE", False);
        XChangeProperty(display_, window_, wmState, wmState, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(normal), 2);
    }
    XMapWindow(display_, window_);
    // Mapping is asynchronous, and the server answers XSetInputFocus on a window that is not
    // viewable with an error, so focus() has to come after this wait.
    if (!waitForMap(display_, window_)) {
        XDestroyWindow(display_, window_);
        window_ = 0;
        return;
    }
    im_ = XOpenIM(display_, nullptr, nullptr, nullptr);
    if (im_ != nullptr)
        ic_ = XCreateIC(im_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, window_,
                        XNFocusWindow, window_, static_cast<char*>(nullptr));
    focus();
}

TargetWindow::~TargetWindow()
{
    // The input context belongs to the input method, and both use the connection, so they go in
    // this order. Closing the connection also removes a window that still exists.
    if (ic_ != nullptr)
        XDestroyIC(ic_);
    if (im_ != nullptr)
        XCloseIM(im_);
    if (display_ != nullptr)
        XCloseDisplay(display_);
}

void TargetWindow::focus()
{
    XSetInputFocus(display_, window_, RevertToPointerRoot, CurrentTime);
    // Waits until the server has handled the focus change, so that keys sent afterwards from
    // another connection already find it.
    XSync(display_, False);
}

void TargetWindow::destroy()
{
    if (window_ == 0)
        return;
    if (ic_ != nullptr) {
        XDestroyIC(ic_);
        ic_ = nullptr;
    }
    XDestroyWindow(display_, window_);
    XSync(display_, False);
    window_ = 0;
}

void TargetWindow::pump()
{
    XSync(display_, False);
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (XFilterEvent(&event, None))
            continue;
        // A key code got a new symbol. Without the refresh Xlib would decode the presses that
        // follow with its cached, older mapping.
        if (event.type == MappingNotify) {
            XRefreshKeyboardMapping(&event.xmapping);
            continue;
        }
        // onKey may have called destroy() earlier in this loop while presses were still queued;
        // those are dropped.
        if (event.type != KeyPress || window_ == 0)
            continue;
        char text[64];
        KeySym symbol = NoSymbol;
        Status status = 0;
        const int length = ic_ != nullptr ? Xutf8LookupString(ic_, &event.xkey, text, sizeof text, &symbol, &status)
                                          : XLookupString(&event.xkey, text, sizeof text, &symbol, nullptr);
        // Shift, AltGr, Control: what they change shows in the text.
        if (IsModifierKey(symbol))
            continue;
        ++keys_;
        times_.push_back(event.xkey.time);
        if (symbol == XK_Tab)
            received_ += "<Tab>";
        else if (symbol == XK_Return)
            received_ += "<Enter>";
        else if (length > 0 && static_cast<unsigned char>(text[0]) >= 0x20 && text[0] != 0x7F)
            received_.append(text, static_cast<size_t>(length));
        else {
            // Keys without printable text end here: Ctrl+A looks up as byte 0x01 with the symbol a
            // and is recorded as <a>.
            const char* name = XKeysymToString(symbol);
            received_ += "<" + std::string(name != nullptr ? name : "?") + ">";
        }
        // Called last, when the press is already counted and stored, because the callback may read
        // keys() or destroy the window.
        if (onKey)
            onKey();
    }
}

}  // namespace KhAutoTypeTesting
