// org.freedesktop.Secret.Service at /org/freedesktop/secrets.
#pragma once

#include "Call.h"
#include "ServiceState.h"

namespace KhSecretService {

// Keeps nothing between calls but a reference to the shared state, which must outlive it. The
// handlers are private and reached through the table from methods(), whose entries point back to
// this object, so it must outlive them.
class ServiceMethods {
public:
    explicit ServiceMethods(ServiceState &state) : state_(state) {}
    [[nodiscard]] Methods methods();

private:
    [[nodiscard]] Outcome openSession(const Call &call);
    [[nodiscard]] Outcome createCollection(const Call &call);
    [[nodiscard]] Outcome searchItems(const Call &call);
    [[nodiscard]] Outcome unlock(const Call &call);
    [[nodiscard]] Outcome lock(const Call &call);
    [[nodiscard]] Outcome getSecrets(const Call &call);
    [[nodiscard]] Outcome readAlias(const Call &call);
    [[nodiscard]] Outcome setAlias(const Call &call);

    ServiceState &state_;
};

}  // namespace KhSecretService
