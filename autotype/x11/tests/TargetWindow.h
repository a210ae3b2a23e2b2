// A window of the test's own, on a connection of its own, that records the keys it
// receives as a program would read them: the text that Xutf8LookupString gives through
// Xlib's local input method, Tab and Return as <Tab> and <Enter>, other keys as <name>.
#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <vector>

namespace KhAutoTypeTesting {

// Waits up to five seconds for the window (which selected StructureNotifyMask) to be mapped.
bool waitForMap(Display* display, Window window);

class TargetWindow {
public:
    // title: set as _NET_WM_NAME (UTF-8); latin1Title: as WM_NAME of type STRING.
    TargetWindow(const std::string& display, const std::string& title, const std::string& latin1Title = {});
    ~TargetWindow();
    TargetWindow(const TargetWindow&) = delete;
    TargetWindow& operator=(const TargetWindow&) = delete;

    bool ok() const { return window_ != 0; }
    Window id() const { return window_; }
    // Gives it the keyboard (there is no window manager to ask).
    void focus();
    // Reads the keys that arrived.
    void pump();
    void destroy();

    const std::string& received() const { return received_; }
    size_t keys() const { return keys_; }
    // The server's time of each key press, in milliseconds.
    const std::vector<Time>& times() const { return times_; }
    // Called after each key press is recorded.
    std::function<void()> onKey;

private:
    Display* display_ = nullptr;
    Window window_ = 0;
    XIM im_ = nullptr;
    XIC ic_ = nullptr;
    std::string received_;
    size_t keys_ = 0;
    std::vector<Time> times_;
};

}  // namespace KhAutoTypeTesting
