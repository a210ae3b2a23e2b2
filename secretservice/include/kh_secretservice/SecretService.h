// The freedesktop Secret Service (API 0.2) over QtDBus, served from a Backend: the
// name org.freedesktop.secrets and its objects on a connection, from start() to stop().
// Lives on one thread (the main program's), whose event loop must run.
#pragma once

#include <kh_secretservice/Backend.h>
#include <kh_secretservice/Limits.h>

#include <QtDBus/QDBusConnection>

#include <memory>
#include <string>

namespace KhSecretService {

struct Options {
    // The collection's path element: /org/freedesktop/secrets/collection/<name>.
    // Letters, digits and underscores.
    std::string collectionName = "keyhold";
    Limits limits;
};

enum class StartStatus {
    Started,
    AlreadyRunning,  // this service already serves: nothing changed
    NoBus,           // the connection is not connected
    NameTaken,       // another program owns org.freedesktop.secrets (gnome-keyring, KWallet)
    PathTaken,       // this connection already has objects at /org/freedesktop/secrets
    Refused,         // the bus refused the name or gave no answer
    BadOptions,      // the collection name is not a path element
};

struct StartOutcome {
    StartStatus status = StartStatus::Refused;
    // With NameTaken: the program that owns the name, when the bus tells (untrusted,
    // for display); empty otherwise.
    std::string owner;
};

class ServiceCore;

class Service {
public:
    Service(Backend &backend, Options options = {});
    ~Service();
    Service(const Service &) = delete;
    Service &operator=(const Service &) = delete;

    // Serves on the connection: registers the objects, then asks for the name without
    // queueing and without replacing its owner, so that it never fights for it.
    [[nodiscard]] StartOutcome start(const QDBusConnection &connection);
    // Gives the name and the objects up; waiting prompts complete as dismissed, every
    // session ends. Also done by the destructor.
    void stop();
    [[nodiscard]] bool running() const;

private:
    std::unique_ptr<ServiceCore> core_;
};

}  // namespace KhSecretService
