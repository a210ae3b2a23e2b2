// The Secret Service tests run with a Qt event loop: the service is served on this
// thread while the clients run as processes and the raw calls wait for their answers.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
