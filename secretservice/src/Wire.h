// The protocol's types on the wire: the Secret struct (oayays), attribute maps, path
// lists, and the conversions to the backend's types.
#pragma once

#include <kh_secretservice/Backend.h>

#include <botan/secmem.h>

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusObjectPath>

#include <string>
#include <vector>

namespace KhSecretService {

// The value is read straight into wiped memory and written from it without a copy.
struct WireSecret {
    QDBusObjectPath session;
    QByteArray parameters;
    Botan::secure_vector<std::uint8_t> value;
    QString contentType;
};

using StringMap = QMap<QString, QString>;
using SecretMap = QMap<QDBusObjectPath, WireSecret>;

QDBusArgument &operator<<(QDBusArgument &argument, const WireSecret &secret);
const QDBusArgument &operator>>(const QDBusArgument &argument, WireSecret &secret);

// Once per process, before the first message.
void registerWireTypes();

[[nodiscard]] inline QString qt(const std::string &text) { return QString::fromStdString(text); }
[[nodiscard]] inline std::string std_(const QString &text) { return text.toStdString(); }
[[nodiscard]] Attributes toAttributes(const StringMap &map);
[[nodiscard]] StringMap toStringMap(const Attributes &attributes);
[[nodiscard]] QList<QDBusObjectPath> toPathList(const std::vector<std::string> &paths);
[[nodiscard]] inline QVariant pathValue(const std::string &path) { return QVariant::fromValue(QDBusObjectPath(qt(path))); }
// The path that stands for no object: no prompt, no collection.
[[nodiscard]] inline QVariant noPath() { return QVariant::fromValue(QDBusObjectPath(QStringLiteral("/"))); }

inline constexpr char SecretSignature[] = "(oayays)";

}  // namespace KhSecretService

Q_DECLARE_METATYPE(KhSecretService::WireSecret)
