// A private bus, the in-memory store and the service on a connection of its own.
#pragma once

#include "MemoryBackend.h"
#include "TestBus.h"

#include <kh_secretservice/SecretService.h>

#include <gtest/gtest.h>

namespace KhSecretServiceTest {

// The limits are small so that tests can reach them: 1025 bytes are too many, one client stops at
// 3 sessions, and a second client finds room for just one more.
inline Options testOptions()
{
    Options options;
    options.limits.secretBytes = 1024;
    options.limits.sessionsPerClient = 3;
    options.limits.sessions = 4;
    return options;
}

class ServiceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        serviceConnection = bus.connect(QStringLiteral("service"));
        ASSERT_TRUE(serviceConnection.isConnected());
    }

    // Kept out of SetUp() so that a test can act before the service asks for its name.
    void start()
    {
        const StartOutcome outcome = service.start(serviceConnection);
        ASSERT_EQ(outcome.status, StartStatus::Started);
    }

    // The order counts: the service refers to the backend and must be destroyed before it, and the
    // bus outlives them all.
    PrivateBus bus;
    MemoryBackend backend;
    Service service{backend, testOptions()};
    QDBusConnection serviceConnection{QString()};
};

inline const QString CollectionPath = QStringLiteral("/org/freedesktop/secrets/collection/keyhold");
inline const QString DefaultAliasPath = QStringLiteral("/org/freedesktop/secrets/aliases/default");

}  // namespace KhSecretServiceTest
