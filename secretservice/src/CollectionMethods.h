// org.freedesktop.Secret.Collection, at the collection's path and at the default alias.
#pragma once

#include "Call.h"
#include "ServiceState.h"

namespace KhSecretService {

class CollectionMethods {
public:
    explicit CollectionMethods(ServiceState &state) : state_(state) {}
    [[nodiscard]] Methods methods();

private:
    [[nodiscard]] Outcome remove(const Call &call);
    [[nodiscard]] Outcome searchItems(const Call &call);
    [[nodiscard]] Outcome createItem(const Call &call);
    // The items a replacing CreateItem would replace that the client may not read yet.
    [[nodiscard]] std::vector<std::string> closedReplacements(const std::string &client, const Attributes &attributes) const;

    ServiceState &state_;
};

}  // namespace KhSecretService
