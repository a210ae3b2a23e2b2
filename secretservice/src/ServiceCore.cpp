/*
 * Puts the service on a bus connection and takes it off again, and passes events on to the parts
 * that share state_. start() goes from checks to the virtual object, the watch for departing
 * clients and last the bus name, and undoes these steps when the name is not obtained. The backend
 * has this object as its listener from construction to destruction, so the handlers test running_
 * before they signal anything. When a client leaves the bus, the prompt flow is told and its
 * sessions and grants are dropped.
 */
#include "ServiceCore.h"

#include "ClientName.h"
#include "Wire.h"

#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusReply>

namespace KhSecretService {
namespace {

const QString BusName = QStringLiteral("org.freedesktop.secrets");
const QString DBusService = QStringLiteral("org.freedesktop.DBus");
const QString DBusPath = QStringLiteral("/org/freedesktop/DBus");

}  // namespace

ServiceCore::ServiceCore(Backend &backend, Options options)
    : state_(backend, std::move(options)), signals_(state_), flow_(state_, signals_), router_(state_, flow_)
{
    registerWireTypes();
    state_.backend.setListener(this);
}

ServiceCore::~ServiceCore()
{
    // Stopping comes first, while all parts still exist; the backend must outlive this object, as
    // it is called here.
    stop();
    state_.backend.setListener(nullptr);
}

std::string ServiceCore::ownerOfName() const
{
    QDBusConnectionInterface *bus = state_.connection.interface();
    const QDBusReply<uint> pid = bus->servicePid(BusName);
    return pid.isValid() ? programOfProcess(pid.value()) : std::string();
}

void ServiceCore::watchClients(bool on)
{
    // Every name's departure, not a watch per client: a client that leaves before its
    // watch was set up would leave its sessions behind.
    const QString interface = DBusService;
    const QString member = QStringLiteral("NameOwnerChanged");
    // The signature in SLOT is matched as text at run time, so it has to change together with the
    // slot's parameters.
    const char *slot = SLOT(nameOwnerChanged(QString, QString, QString));
    if (on)
        (void)state_.connection.connect(DBusService, DBusPath, interface, member, this, slot);
    else
        (void)state_.connection.disconnect(DBusService, DBusPath, interface, member, this, slot);
}

StartOutcome ServiceCore::start(const QDBusConnection &connection)
{
    StartOutcome outcome;
    if (running_) {
        outcome.status = StartStatus::AlreadyRunning;
        return outcome;
    }
    if (!isPathElement(state_.options.collectionName)) {
        outcome.status = StartStatus::BadOptions;
        return outcome;
    }
    if (!connection.isConnected() || !connection.interface()) {
        outcome.status = StartStatus::NoBus;
        return outcome;
    }
    state_.connection = connection;
    const QString path = qt(std::string(ServicePath));
    // SubPath hands the router the calls for paths below the service's own as well.
    if (!state_.connection.registerVirtualObject(path, &router_, QDBusConnection::SubPath)) {
        state_.connection = QDBusConnection(QString());
        outcome.status = StartStatus::PathTaken;
        return outcome;
    }
    // Before the name: a client that sees the name owned finds departures watched.
    watchClients(true);
    // Without queueing, a taken name fails at once instead of being granted at some later time.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = state_.connection.interface()->registerService(
        BusName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        if (reply.isValid()) {
            outcome.status = StartStatus::NameTaken;
            // Asks over state_.connection, so it has to run before the connection is reset below.
            outcome.owner = ownerOfName();
        }
        watchClients(false);
        state_.connection.unregisterObject(path, QDBusConnection::UnregisterTree);
        state_.connection = QDBusConnection(QString());
        return outcome;
    }
    running_ = true;
    lastState_ = state_.backend.state();
    outcome.status = StartStatus::Started;
    return outcome;
}

void ServiceCore::stop()
{
    // A second call does nothing, so the destructor may follow an explicit stop().
    if (!running_)
        return;
    flow_.stopAll();
    // A connection that lost its bus has no name left to give up.
    if (QDBusConnectionInterface *bus = state_.connection.interface())
        (void)bus->unregisterService(BusName);
    watchClients(false);
    state_.connection.unregisterObject(qt(std::string(ServicePath)), QDBusConnection::UnregisterTree);
    state_.sessions.clear();
    state_.grants.clear();
    state_.connection = QDBusConnection(QString());
    running_ = false;
}

void ServiceCore::nameOwnerChanged(const QString &name, const QString &, const QString &newOwner)
{
    // Unique names begin with a colon, and an empty new owner means the name is gone: ":1.42"
    // losing its owner passes, a well-known name changing hands does not.
    if (!name.startsWith(QLatin1Char(':')) || !newOwner.isEmpty())
        return;
    const std::string client = name.toStdString();
    flow_.clientGone(client);
    state_.sessions.dropClient(client);
    state_.grants.dropClient(client);
}

void ServiceCore::itemCreated(const std::string &id)
{
    if (running_)
        signals_.itemCreated(id);
}

void ServiceCore::itemChanged(const std::string &id)
{
    if (running_)
        signals_.itemChanged(id);
}

void ServiceCore::itemDeleted(const std::string &id)
{
    // Dropped even while stopped, so no grant outlasts its item.
    state_.grants.dropItem(id);
    if (running_)
        signals_.itemDeleted(id);
}

void ServiceCore::stateChanged()
{
    const StoreState now = state_.backend.state();
    // Access allowed once is asked again after the user locked the file.
    if (now != StoreState::Unlocked)
        state_.grants.clear();
    const StoreState before = lastState_;
    // Stored before anything is signalled, so a further change raised from within a handler
    // compares with the new state.
    lastState_ = now;
    if (!running_)
        return;
    signals_.stateChanged(before, now);
    flow_.storeStateChanged();
}

}  // namespace KhSecretService
