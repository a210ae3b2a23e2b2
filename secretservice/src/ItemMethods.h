// org.freedesktop.Secret.Item, at each item's path.
#pragma once

#include "Call.h"
#include "ServiceState.h"

namespace KhSecretService {

class ItemMethods {
public:
    explicit ItemMethods(ServiceState &state) : state_(state) {}
    [[nodiscard]] Methods methods();

private:
    [[nodiscard]] Outcome remove(const Call &call);
    [[nodiscard]] Outcome getSecret(const Call &call);
    [[nodiscard]] Outcome setSecret(const Call &call);

    ServiceState &state_;
};

// The error for an item the caller may not touch now.
[[nodiscard]] Outcome itemLocked();

}  // namespace KhSecretService
