// The main window on a real X server: a private Xvfb with openbox for this test process,
// started before the application so that Qt's xcb platform connects to it, and stopped
// when the process ends.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "WindowManager.h"
#include "XvfbServer.h"

#include <cstdio>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (CTest's discovery at build time) needs no display.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    KhAutoTypeTesting::XvfbServer xvfb;
    if (!xvfb.running()) {
        std::fprintf(stderr, "%s\n", xvfb.error().c_str());
        return 1;
    }
    KhAutoTypeTesting::WindowManager openbox(xvfb.display());
    if (!openbox.running()) {
        std::fprintf(stderr, "openbox did not start (is the openbox package installed?)\n");
        return 1;
    }
    qputenv("DISPLAY", QByteArray::fromStdString(xvfb.display()));
    qputenv("QT_QPA_PLATFORM", "xcb");
    // Every setting the tests write goes to a folder of their own, never the user's.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
