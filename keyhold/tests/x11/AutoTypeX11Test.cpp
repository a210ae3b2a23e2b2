// Auto-type end to end: the real main window on Qt's xcb platform, the X11 desktop and
// shortcut on the test's private Xvfb, a target window of the test's own that records the
// keys it receives, and the user's keys sent through XTest.
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <kh_autotype/X11Desktop.h>

#include <QAction>
#include <QGuiApplication>
#include <QTest>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// Xlib last: its macros (KeyPress, FocusIn, None) would break the names of Qt's and ours.
#include "TargetWindow.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace Keyhold::Testing {
namespace {

using KhAutoTypeTesting::TargetWindow;

std::string displayName()
{
    return qEnvironmentVariable("DISPLAY").toStdString();
}

// The user's keyboard: key events through XTest on a connection of its own.
class Keyboard {
public:
    Keyboard() : display_(XOpenDisplay(displayName().c_str())) {}
    ~Keyboard()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    bool ok() const { return display_ != nullptr; }
    void key(KeySym symbol, bool down)
    {
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, symbol), down ? True : False, CurrentTime);
        XSync(display_, False);
    }

private:
    Display *display_;
};

class AutoTypeOnX11 : public MainFixture {
protected:
    AutoTypeOnX11() : desktop(displayName()), shortcut(displayName()), helper(displayName())
    {
        main->setAutoTypeDesktop(desktop, shortcut);
    }
    ~AutoTypeOnX11() override
    {
        // The window's auto-type uses the desktop: it goes first.
        main.reset();
    }

    void openVault()
    {
        ASSERT_EQ(desktop.status(), KhAutoType::DesktopStatus::Ready);
        path = makePasswordFile(folder.path(), QStringLiteral("x11.kh"), "x11 secret",
                                {{0, "Example Mail", "alice@example.com", "S3cret-Pass!", "https://mail.example.com"},
                                 {0, "Forum", "carol", "forum-pass", "https://forum.org"}});
        start();
        main->session().ask_MasterPassword(path);
        typePassword(QStringLiteral("x11 secret"));
        ASSERT_TRUE(store.isLoaded());
        ASSERT_EQ(main->autoType().grabbedShortcut(), QStringLiteral("Ctrl+Alt+A"));
    }
    // Runs the program's event loop, the target reading its keys, until done or 10 s.
    bool waitFor(TargetWindow &target, const std::function<bool()> &done)
    {
        return QTest::qWaitFor([&] {
            target.pump();
            return done();
        }, 10000);
    }
    // The window manager gives the window the keyboard, as a click on it would.
    bool activate(TargetWindow &target, KhAutoType::WindowId window)
    {
        if (helper.activate(window) != KhAutoType::DesktopStatus::Ready)
            return false;
        return waitFor(target, [&] { return helper.activeWindow().id == window; });
    }

    KhAutoType::X11Desktop desktop;
    KhAutoType::X11Shortcut shortcut;
    KhAutoType::X11Desktop helper;
    QString path;
};

struct Release {
    const char *name;
    std::vector<KeySym> order;  // the keys let go, in this order
};

void PrintTo(const Release &row, std::ostream *out)
{
    *out << row.name;
}

class ShortcutOnX11 : public AutoTypeOnX11, public ::testing::WithParamInterface<Release> {};

TEST_P(ShortcutOnX11, TypesTheAccountThatMatchesTheActiveWindow)
{
    openVault();
    TargetWindow target(displayName(), "Example Mail - Sign in");
    ASSERT_TRUE(target.ok());
    ASSERT_TRUE(activate(target, target.id()));

    Keyboard keyboard;
    ASSERT_TRUE(keyboard.ok());
    for (const KeySym down : {XK_Control_L, XK_Alt_L, XK_a})
        keyboard.key(down, true);
    for (const KeySym up : GetParam().order) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        keyboard.key(up, false);
    }
    EXPECT_TRUE(waitFor(target, [&] { return target.received().find("<Enter>") != std::string::npos; }))
        << target.received();
    EXPECT_EQ(target.received(), "alice@example.com<Tab>S3cret-Pass!<Enter>");
}

// People let go of a combination in either order; until its letter is up, its grab takes
// every keystroke.
INSTANTIATE_TEST_SUITE_P(AutoType, ShortcutOnX11,
                         ::testing::Values(Release{"LetterFirst", {XK_a, XK_Alt_L, XK_Control_L}},
                                           Release{"ModifiersFirst", {XK_Control_L, XK_Alt_L, XK_a}}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(AutoTypeOnX11, TheMenuTypesIntoTheWindowTheUserCameFrom)
{
    openVault();
    TargetWindow target(displayName(), "A terminal");
    ASSERT_TRUE(target.ok());
    ASSERT_TRUE(activate(target, target.id()));
    // Qt tells the program it went inactive a moment after the window manager moved the focus.
    ASSERT_TRUE(waitFor(target, [] { return QGuiApplication::applicationState() != Qt::ApplicationActive; }));
    ASSERT_TRUE(activate(target, static_cast<KhAutoType::WindowId>(main->winId())));
    ASSERT_TRUE(waitFor(target, [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }));
    ASSERT_EQ(main->autoType().rememberedWindow(), target.id());

    main->ListAccounts(99);
    main->list().select_FirstItem();
    ASSERT_EQ(main->list().get_SelectedID(), 1);
    action("menu_autotype_main")->trigger();
    EXPECT_TRUE(waitFor(target, [&] { return target.received().find("<Enter>") != std::string::npos; }))
        << target.received();
    EXPECT_EQ(target.received(), "alice@example.com<Tab>S3cret-Pass!<Enter>");
}

} // namespace
} // namespace Keyhold::Testing
