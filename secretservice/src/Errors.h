// The error names the service answers with.
#pragma once

namespace KhSecretService::ErrorName {

// Names the D-Bus errors as they go over the wire, so clients match on these exact strings.
// Outcome::error reads them as Latin-1, which plain ASCII satisfies, and none may be empty,
// because Outcome::failed() takes an empty name for a successful reply.
inline constexpr char NoSuchObject[] = "org.freedesktop.Secret.Error.NoSuchObject";
inline constexpr char IsLocked[] = "org.freedesktop.Secret.Error.IsLocked";
inline constexpr char NoSession[] = "org.freedesktop.Secret.Error.NoSession";
inline constexpr char NotSupported[] = "org.freedesktop.DBus.Error.NotSupported";
inline constexpr char InvalidArgs[] = "org.freedesktop.DBus.Error.InvalidArgs";
inline constexpr char LimitsExceeded[] = "org.freedesktop.DBus.Error.LimitsExceeded";
inline constexpr char UnknownMethod[] = "org.freedesktop.DBus.Error.UnknownMethod";
inline constexpr char UnknownInterface[] = "org.freedesktop.DBus.Error.UnknownInterface";
inline constexpr char UnknownProperty[] = "org.freedesktop.DBus.Error.UnknownProperty";
inline constexpr char PropertyReadOnly[] = "org.freedesktop.DBus.Error.PropertyReadOnly";
inline constexpr char AccessDenied[] = "org.freedesktop.DBus.Error.AccessDenied";
inline constexpr char Failed[] = "org.freedesktop.DBus.Error.Failed";

}  // namespace KhSecretService::ErrorName
