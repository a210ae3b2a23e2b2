/*
 * Opens and closes the X connection, and swaps Xlib's process-wide error handler while an
 * ErrorTrap lives. The traps form a stack through current_, which handle() searches from the
 * innermost outwards for one on the failing display, so they must be destroyed in reverse order of
 * their making.
 */
#include "Connection.h"

#include <cstdlib>

namespace KhAutoType::x11 {

Connection::Connection(const std::string& display)
{
    const char* name = display.empty() ? std::getenv("DISPLAY") : display.c_str();
    if (name == nullptr || *name == '\0') {
        status_ = DesktopStatus::NeedsX11Session;
        return;
    }
    display_ = XOpenDisplay(name);
    if (display_ == nullptr)
        status_ = DesktopStatus::CannotConnect;
}

Connection::~Connection()
{
    if (display_ != nullptr)
        XCloseDisplay(display_);
}

ErrorTrap* ErrorTrap::current_ = nullptr;

ErrorTrap::ErrorTrap(Display* display) : display_(display), outer_(current_)
{
    // Errors arrive later than their requests: those of requests sent before the trap still belong
    // to the earlier handler.
    XSync(display_, False);
    previous_ = XSetErrorHandler(&ErrorTrap::handle);
    current_ = this;
}

ErrorTrap::~ErrorTrap()
{
    XSync(display_, False);
    XSetErrorHandler(previous_);
    current_ = outer_;
}

int ErrorTrap::sync()
{
    XSync(display_, False);
    return error_;
}

int ErrorTrap::handle(Display* display, XErrorEvent* event)
{
    for (ErrorTrap* trap = current_; trap != nullptr; trap = trap->outer_) {
        if (trap->display_ == display) {
            // The first error is kept, as later ones may only follow from it.
            if (trap->error_ == 0)
                trap->error_ = event->error_code;
            return 0;
        }
    }
    // An inner trap's previous_ is handle() itself and would recurse; the outermost one holds the
    // handler from before all traps.
    ErrorTrap* outermost = current_;
    while (outermost != nullptr && outermost->outer_ != nullptr)
        outermost = outermost->outer_;
    const auto previous = outermost != nullptr ? outermost->previous_ : nullptr;
    return previous != nullptr ? previous(display, event) : 0;
}

}  // namespace KhAutoType::x11
