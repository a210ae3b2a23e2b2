/*
 * Runs a dbus-daemon of its own for each PrivateBus, in a temporary folder, and gives tests the
 * means to talk to it: connections, client programs and single method calls. What waits for an
 * answer goes through waitFor(), which keeps the Qt event loop turning. That is essential, because
 * the service under test can live in this same process and could not answer while a call blocked.
 */
#include "TestBus.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QProcessEnvironment>
#include <QtDBus/QDBusPendingCall>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtTest/QTest>

namespace KhSecretServiceTest {
namespace {

// A session bus that anyone on it may use and own names on, and that starts nothing.
const char Config[] = R"xml(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%1/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)xml";

}  // namespace

// Each early return leaves the address empty, and that is how a user of the class learns that the
// bus did not start.
PrivateBus::PrivateBus()
{
    if (!dir_.isValid())
        return;
    QFile config(dir_.filePath(QStringLiteral("bus.conf")));
    if (!config.open(QIODevice::WriteOnly))
        return;
    config.write(QString::fromLatin1(Config).arg(dir_.path()).toUtf8());
    config.close();
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    if (!daemon_.waitForStarted(10000))
        return;
    // The daemon prints its address as one line once it listens. The wait also ends if it exits,
    // in which case there is no line to read and the address stays empty.
    if (!waitFor([this] { return daemon_.canReadLine() || daemon_.state() != QProcess::Running; }))
        return;
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    for (const QString &name : connections_)
        QDBusConnection::disconnectFromBus(name);
    // The daemon gets 5 seconds to end by itself before it is killed. The last wait collects it,
    // so that the QProcess is not destroyed while its program runs.
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        if (!daemon_.waitForFinished(5000))
            daemon_.kill();
        daemon_.waitForFinished(5000);
    }
}

QDBusConnection PrivateBus::connect(const QString &name)
{
    // Names of connections are global to the process: each bus makes its own.
    const QString unique = name + QLatin1Char('-') + dir_.path();
    connections_.append(unique);
    return QDBusConnection::connectToBus(address_, unique);
}

void PrivateBus::disconnect(const QString &name)
{
    // The name must be built just as in connect(). Taking it off the list keeps the destructor
    // from closing it again.
    const QString unique = name + QLatin1Char('-') + dir_.path();
    connections_.removeAll(unique);
    QDBusConnection::disconnectFromBus(unique);
}

ClientRun runClient(const PrivateBus &bus, const QString &program, const QStringList &arguments, const QByteArray &input,
                    const QStringList &extraEnvironment)
{
    // The environment starts empty instead of copying the caller's, so the client finds neither
    // the user's session bus nor the user's settings; home and all XDG folders lie in the folder
    // of the bus.
    QProcessEnvironment environment;
    const QString home = bus.folder();
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    // Only the first equals sign separates, so "A=b=c" sets A to "b=c".
    for (const QString &entry : extraEnvironment)
        environment.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));

    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ClientRun run;
    if (!process.waitForStarted(10000)) {
        run.err = QStringLiteral("could not start ") + program;
        return run;
    }
    process.write(input);
    // Closing the channel gives the client an end of input once everything is written; a program
    // that reads to the end would hang without it.
    process.closeWriteChannel();
    // waitForFinished() would block the event loop, and a service in this process could then not
    // answer the client.
    if (!waitFor([&] { return process.state() == QProcess::NotRunning; }, 60000)) {
        process.kill();
        process.waitForFinished(5000);
        run.err = QStringLiteral("timed out: ") + QString::fromUtf8(process.readAllStandardError());
        return run;
    }
    // A crash has no exit code of its own and is reported as -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

ClientRun runPython(const PrivateBus &bus, const QStringList &arguments)
{
    return runClient(bus, QStringLiteral(KH_SS_SYSTEM_PYTHON), QStringList{QStringLiteral(KH_SS_CLIENT_SCRIPT)} + arguments, {},
                     {QStringLiteral("PYTHONDONTWRITEBYTECODE=1"), QStringLiteral("PYTHONNOUSERSITE=1"),
                      QStringLiteral("PYTHON_KEYRING_BACKEND=keyring.backends.SecretService.Keyring")});
}

QDBusMessage call(const QDBusConnection &connection, const QString &path, const QString &interface, const QString &member,
                  const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"), path, interface, member);
    message.setArguments(arguments);
    // The call is asynchronous for the same reason, and a missing answer is turned into an error
    // message, so callers always have a reply to inspect.
    QDBusPendingCall pending = connection.asyncCall(message, 10000);
    QDBusPendingCallWatcher watcher(pending);
    if (!waitFor([&] { return watcher.isFinished(); }))
        return QDBusMessage::createError(QStringLiteral("test.TimedOut"), QStringLiteral("no answer"));
    return pending.reply();
}

bool waitFor(const std::function<bool()> &done, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    // The condition is tested before the deadline, so one that already holds succeeds at once,
    // even with a time of 0.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qSleep(1);
    }
    return true;
}

SignalCatcher::SignalCatcher(const QDBusConnection &connection, const QString &interface, const QString &member)
{
    // Empty service and path match every sender and object, so one catcher hears the signal from
    // all prompts. The copy is needed because connect() is not const; it refers to the same
    // connection.
    QDBusConnection(connection).connect(QString(), QString(), interface, member, this, SLOT(take(QDBusMessage)));
}

}  // namespace KhSecretServiceTest
