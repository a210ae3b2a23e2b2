#pragma once

// The identity of this build: product name, version and the publisher's addresses.
// Every caption, menu and box that names the product reads it from here.
namespace Keyhold::Identity {

inline constexpr const char *ProductName = "Keyhold";
inline constexpr int VersionMajor = 4;
inline constexpr int VersionMinor = 0;
inline constexpr int VersionRevision = 19;

inline constexpr const char *WebAddress = "www.keyhold.example.org";
inline constexpr const char *SupportForum = "forum.keyhold.example.org";
inline constexpr const char *HomePage = "www.keyhold.example.org/keyhold";
inline constexpr const char *Email = "info@keyhold.example.org";

} // namespace Keyhold::Identity
