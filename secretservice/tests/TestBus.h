// A session bus of the test's own (dbus-daemon with its own configuration: no service
// activation, a socket in a temporary folder), connections to it, the client programs
// run against it with nothing of the user's environment, and raw calls for the cases
// no client library makes.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>

#include <functional>
#include <memory>
#include <vector>

namespace KhSecretServiceTest {

class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // Empty when the bus did not start.
    [[nodiscard]] const QString &address() const { return address_; }
    [[nodiscard]] QString folder() const { return dir_.path(); }
    // A new connection of its own; disconnected with the bus.
    [[nodiscard]] QDBusConnection connect(const QString &name);
    void disconnect(const QString &name);

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
    QStringList connections_;
};

struct ClientRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a client program against the bus while the event loop serves it. Its home and
// configuration folders are the bus's temporary folder.
[[nodiscard]] ClientRun runClient(const PrivateBus &bus, const QString &program, const QStringList &arguments,
                                  const QByteArray &input = {}, const QStringList &extraEnvironment = {});
// The test's Python client (client.py) with the system's Python, where python3-secretstorage
// and python3-keyring are.
[[nodiscard]] ClientRun runPython(const PrivateBus &bus, const QStringList &arguments);

// A call to org.freedesktop.secrets, waited for with the event loop running.
[[nodiscard]] QDBusMessage call(const QDBusConnection &connection, const QString &path, const QString &interface,
                                const QString &member, const QVariantList &arguments = {});

// Waits with the event loop running; false when time ran out.
[[nodiscard]] bool waitFor(const std::function<bool()> &done, int milliseconds = 10000);

// Collects the signals of one member on a connection.
class SignalCatcher : public QObject {
    Q_OBJECT
public:
    SignalCatcher(const QDBusConnection &connection, const QString &interface, const QString &member);
    std::vector<QDBusMessage> caught;

public slots:
    void take(const QDBusMessage &message) { caught.push_back(message); }
};

}  // namespace KhSecretServiceTest
