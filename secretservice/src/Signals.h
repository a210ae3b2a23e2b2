// The signals the service sends: a prompt's Completed, the collection's item signals,
// the service's collection signals, and PropertiesChanged where a property moved.
#pragma once

#include "ServiceState.h"

#include <QtDBus/QDBusVariant>

#include <cstdint>
#include <string>

namespace KhSecretService {

class Signals {
public:
    explicit Signals(ServiceState &state) : state_(state) {}

    void promptCompleted(std::uint64_t number, bool dismissed, const QDBusVariant &result) const;
    void itemCreated(const std::string &id) const;
    void itemChanged(const std::string &id) const;
    void itemDeleted(const std::string &id) const;
    // After the store was opened, closed, locked or unlocked.
    void stateChanged(StoreState before, StoreState now) const;

private:
    void send(const QString &path, const char *interface, const char *member, const QVariantList &arguments) const;
    void propertiesChanged(const QString &path, const char *interface, const QVariantMap &changed) const;
    void itemsChanged(const char *member, const std::string &id) const;

    ServiceState &state_;
};

}  // namespace KhSecretService
