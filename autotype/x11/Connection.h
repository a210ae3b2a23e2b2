// An X connection of auto-type's own, and the trap that turns an X error of one request
// into a value instead of Xlib's default (printing and exiting).
#pragma once

#include <kh_autotype/Desktop.h>

#include <X11/Xlib.h>

#include <string>

namespace KhAutoType::x11 {

class Connection {
public:
    // NeedsX11Session when no display is named and $DISPLAY is empty.
    explicit Connection(const std::string& display);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    DesktopStatus status() const { return status_; }
    Display* display() const { return display_; }
    Window root() const { return DefaultRootWindow(display_); }
    Atom atom(const char* name) const { return XInternAtom(display_, name, False); }

private:
    Display* display_ = nullptr;
    DesktopStatus status_ = DesktopStatus::Ready;
};

// While it lives, X errors on its display are recorded instead of reported; errors of
// other displays go to the handler that was there before. Not for use from two threads.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Waits for the server to answer everything sent so far; the first error since the
    // trap was set, 0 (Success) when none.
    int sync();

private:
    Display* display_;
    ErrorTrap* outer_;
    int (*previous_)(Display*, XErrorEvent*);
    int error_ = 0;

    static int handle(Display* display, XErrorEvent* event);
    static ErrorTrap* current_;
};

}  // namespace KhAutoType::x11
