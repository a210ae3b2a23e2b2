// The virtual object at /org/freedesktop/secrets and below: finds the object a call is
// for (only objects that exist, and only the caller's own sessions and prompts), checks
// the interface, method and signature, runs the method and sends its answer.
#pragma once

#include "Call.h"
#include "CollectionMethods.h"
#include "ItemMethods.h"
#include "PromptFlow.h"
#include "PropertyAccess.h"
#include "ServiceMethods.h"
#include "ServiceState.h"
#include "SessionMethods.h"

#include <QtDBus/QDBusVirtualObject>

namespace KhSecretService {

class Router : public QDBusVirtualObject {
public:
    Router(ServiceState &state, PromptFlow &flow);

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;
    QString introspect(const QString &path) const override;

private:
    [[nodiscard]] Outcome dispatch(const Call &call);
    // Whether the object at the path exists for this caller.
    [[nodiscard]] bool exists(const Call &call) const;
    [[nodiscard]] QStringList childrenOf(const ParsedPath &path) const;
    [[nodiscard]] const Methods *methodsOf(PathKind kind) const;

    ServiceState &state_;
    ServiceMethods serviceMethods_;
    CollectionMethods collectionMethods_;
    ItemMethods itemMethods_;
    SessionMethods sessionMethods_;
    PromptMethods promptMethods_;
    PropertyAccess propertyAccess_;
    Methods service_;
    Methods collection_;
    Methods item_;
    Methods session_;
    Methods prompt_;
    Methods properties_;
};

}  // namespace KhSecretService
