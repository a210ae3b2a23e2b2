// Openbox on a test's private display, as a desktop has a window manager: it frames the
// windows, keeps _NET_ACTIVE_WINDOW and activates a window when asked. Stopped when the
// object goes.
#pragma once

#include <string>
#include <sys/types.h>

namespace KhAutoTypeTesting {

class WindowManager {
public:
    explicit WindowManager(const std::string& display);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // It runs and has said so on the root window (_NET_SUPPORTING_WM_CHECK).
    bool running() const { return running_; }

private:
    pid_t pid_ = -1;
    bool running_ = false;
};

}  // namespace KhAutoTypeTesting
