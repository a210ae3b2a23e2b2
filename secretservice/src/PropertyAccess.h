// org.freedesktop.DBus.Properties for every object: Get, GetAll and Set of the
// properties of the Service, the Collection and the Items (Label and Attributes of an
// item are writable; nothing else is).
#pragma once

#include "Call.h"
#include "ServiceState.h"

#include <QtCore/QVariantMap>

#include <functional>
#include <utility>
#include <vector>

namespace KhSecretService {

class PropertyAccess {
public:
    explicit PropertyAccess(ServiceState &state) : state_(state) {}
    [[nodiscard]] Methods methods();

private:
    [[nodiscard]] Outcome get(const Call &call);
    [[nodiscard]] Outcome getAll(const Call &call);
    [[nodiscard]] Outcome set(const Call &call);
    // The target's properties, each read when asked; none for an object without any.
    using Getters = std::vector<std::pair<QString, std::function<QVariant()>>>;
    [[nodiscard]] Getters gettersOf(const Call &call) const;
    [[nodiscard]] Outcome setItemProperty(const Call &call, const QString &name, const QVariant &value);

    ServiceState &state_;
};

// The interface an object at this kind of path serves, or nullptr for a bare node.
[[nodiscard]] const char *interfaceOf(PathKind kind);

}  // namespace KhSecretService
