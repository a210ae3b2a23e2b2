#include <QCoreApplication>

#include <gtest/gtest.h>

// A core application only: reading pictures must not need a display or a GUI
// application, so that a command-line program can do it.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
