// The service's parts and their life on a connection: the shared state, the signals,
// the prompt flow and the router; the backend's events; the clients leaving the bus.
#pragma once

#include "PromptFlow.h"
#include "Router.h"
#include "ServiceState.h"
#include "Signals.h"

#include <kh_secretservice/SecretService.h>

#include <QtCore/QObject>

namespace KhSecretService {

class ServiceCore : public QObject, public BackendListener {
    Q_OBJECT
public:
    ServiceCore(Backend &backend, Options options);
    ~ServiceCore() override;

    [[nodiscard]] StartOutcome start(const QDBusConnection &connection);
    void stop();
    [[nodiscard]] bool running() const { return running_; }

    void itemCreated(const std::string &id) override;
    void itemChanged(const std::string &id) override;
    void itemDeleted(const std::string &id) override;
    void stateChanged() override;

private slots:
    void nameOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner);

private:
    [[nodiscard]] std::string ownerOfName() const;
    void watchClients(bool on);

    ServiceState state_;
    Signals signals_;
    PromptFlow flow_;
    Router router_;
    bool running_ = false;
    StoreState lastState_ = StoreState::Closed;
};

}  // namespace KhSecretService
