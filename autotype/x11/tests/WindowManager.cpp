/*
 * Starts openbox as a child process on the given display and blocks until it really manages
 * windows. The constructor first polls the root window for the manager's mark, then maps a probe
 * window until its MapNotify comes back. running_ turns true only after both steps; any earlier
 * failure leaves it false, and the destructor still stops a child that was forked.
 */
#include "WindowManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace KhAutoTypeTesting {

namespace {

bool announced(Display* display)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format, &items,
                       &after, &data);
    if (data != nullptr)
        XFree(data);
    // A missing property leaves items at 0; a present one gives the single window id asked for.
    return items == 1;
}

}  // namespace

WindowManager::WindowManager(const std::string& display)
{
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The death signal covers only a parent that dies after prctl. If it died between fork and
        // prctl, the parent id has already changed, and the child leaves by itself.
        if (getppid() != parent)
            _exit(1);
        const int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, 1);
        dup2(devNull, 2);
        const std::string variable = "DISPLAY=" + display;
        // The child gets just these two variables, so nothing of the caller's environment reaches
        // openbox.
        char* const environment[] = {const_cast<char*>(variable.c_str()), const_cast<char*>("HOME=/nonexistent"),
                                     nullptr};
        execle("/usr/bin/openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr), environment);
        _exit(127);
    }
    if (pid_ < 0)
        return;
    Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr)
        return;
    bool up = false;
    for (int tries = 0; tries < 200 && !up; ++tries) {
        up = announced(connection);
        if (!up)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Openbox says it is there before it handles windows: a probe window that it maps
    // tells that it does (one mapped too early is never managed, so the probe asks again).
    XSetWindowAttributes attributes{};
    attributes.event_mask = StructureNotifyMask;
    const Window probe = XCreateWindow(connection, DefaultRootWindow(connection), 0, 0, 10, 10, 0, CopyFromParent,
                                       InputOutput, CopyFromParent, CWEventMask, &attributes);
    // Skipped when the mark never appeared. Otherwise each of up to 50 rounds maps the probe anew
    // and looks for about 100 ms, some five seconds in all.
    for (int tries = 0; up && tries < 50 && !running_; ++tries) {
        XUnmapWindow(connection, probe);
        XMapWindow(connection, probe);
        XFlush(connection);
        XEvent event;
        for (int looks = 0; looks < 10 && !running_; ++looks) {
            running_ = XCheckTypedWindowEvent(connection, probe, MapNotify, &event);
            if (!running_)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    XDestroyWindow(connection, probe);
    XCloseDisplay(connection);
}

WindowManager::~WindowManager()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        // Collects the exit status, so that no zombie stays behind.
        waitpid(pid_, &status, 0);
    }
}

}  // namespace KhAutoTypeTesting
