// The interface names the service serves.
#pragma once

namespace KhSecretService::Interface {

// Names the interfaces as they appear on the bus, so changing one changes what clients must call.
// Item is also the prefix of the property keys that CreateItem looks up.
inline constexpr char Service[] = "org.freedesktop.Secret.Service";
inline constexpr char Collection[] = "org.freedesktop.Secret.Collection";
inline constexpr char Item[] = "org.freedesktop.Secret.Item";
inline constexpr char Session[] = "org.freedesktop.Secret.Session";
inline constexpr char Prompt[] = "org.freedesktop.Secret.Prompt";
inline constexpr char Properties[] = "org.freedesktop.DBus.Properties";
inline constexpr char Introspectable[] = "org.freedesktop.DBus.Introspectable";
inline constexpr char Peer[] = "org.freedesktop.DBus.Peer";

}  // namespace KhSecretService::Interface
