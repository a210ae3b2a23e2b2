#include <QCoreApplication>

#include <gtest/gtest.h>

// For QProcess, which runs qrencode. The library itself needs no application object, and
// no GUI application: a command-line program reads pictures with it as well.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
