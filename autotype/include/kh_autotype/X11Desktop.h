// The desktop of an X11 session: Xlib for windows and titles, XTest for keystrokes,
// a passive key grab on the root window for the global shortcut. Each object opens an
// X connection of its own, apart from Qt's, so that nothing it reads can take an event
// meant for the program's windows. Without an X display (a Wayland session without X,
// or none at all) every call answers NeedsX11Session.
#pragma once

#include <kh_autotype/Desktop.h>

#include <memory>
#include <string>

namespace KhAutoType {

class X11Desktop final : public Desktop {
public:
    // display: an X display name such as ":1"; empty for the one $DISPLAY names.
    explicit X11Desktop(const std::string& display = {});
    ~X11Desktop() override;
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    DesktopStatus status() const override;
    ActiveWindow activeWindow() override;
    WindowState windowState(WindowId window) override;
    DesktopStatus activate(WindowId window) override;
    bool modifiersDown() override;
    DesktopStatus beginTyping() override;
    DesktopStatus pressKey(Key key) override;
    DesktopStatus typeCharacter(char32_t character) override;
    void endTyping() override;

    struct State;

private:
    std::unique_ptr<State> state_;
};

class X11Shortcut final : public GlobalShortcut {
public:
    explicit X11Shortcut(const std::string& display = {});
    ~X11Shortcut() override;
    X11Shortcut(const X11Shortcut&) = delete;
    X11Shortcut& operator=(const X11Shortcut&) = delete;

    GrabStatus grab(std::string_view shortcut) override;
    void release() override;
    int descriptor() const override;
    unsigned takePresses() override;

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace KhAutoType
