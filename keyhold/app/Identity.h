#pragma once

#include <QString>

// The identity of this build: product name, version and the publisher's addresses.
// Every caption, menu and box that names the product reads it from here.
namespace Keyhold::Identity {

inline constexpr const char *ProductName = "Keyhold";
inline constexpr int VersionMajor = 4;
inline constexpr int VersionMinor = 0;
inline constexpr int VersionRevision = 19;

// The version as the windows show it: "4.0.19".
inline QString versionText()
{
    return QStringLiteral("%1.%2.%3").arg(VersionMajor).arg(VersionMinor).arg(VersionRevision);
}

inline constexpr const char *WebAddress = "www.keyhold.example.org";
inline constexpr const char *SupportForum = "forum.keyhold.example.org";
inline constexpr const char *HomePage = "www.keyhold.example.org/keyhold";
inline constexpr const char *Email = "info@keyhold.example.org";

} // namespace Keyhold::Identity
