// The XML each object answers the D-Bus Introspect call with: its interfaces and its child
// nodes.
#pragma once

#include "ObjectPaths.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace KhSecretService {

// The interfaces of an object at this kind of path, without the <node> around them.
[[nodiscard]] QString interfacesXml(PathKind kind);
// A whole document: the interfaces and the child nodes.
[[nodiscard]] QString introspectionXml(PathKind kind, const QStringList &children);

}  // namespace KhSecretService
