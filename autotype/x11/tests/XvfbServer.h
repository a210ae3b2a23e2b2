// A private Xvfb for one test process: its own display number (chosen by Xvfb through
// -displayfd), no TCP, stopped when the object goes (and when the test process dies).
#pragma once

#include <string>
#include <sys/types.h>

namespace KhAutoTypeTesting {

class XvfbServer {
public:
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool running() const { return !display_.empty(); }
    // ":N"; empty when Xvfb did not start.
    const std::string& display() const { return display_; }
    const std::string& error() const { return error_; }

private:
    pid_t pid_ = -1;
    std::string display_;
    std::string error_;
};

}  // namespace KhAutoTypeTesting
