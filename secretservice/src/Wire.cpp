/*
 * Writes and reads the Secret struct on D-Bus and converts attributes and paths between Qt's and
 * the backend's types. The types must be registered before QtDBus can carry them inside a
 * QVariant.
 */
#include "Wire.h"

#include <QtDBus/QDBusMetaType>

#include <mutex>

namespace KhSecretService {

QDBusArgument &operator<<(QDBusArgument &argument, const WireSecret &secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters;
    // The array only borrows the secret's bytes; it is gone at the end of this statement, while
    // secret still holds them.
    argument << QByteArray::fromRawData(reinterpret_cast<const char *>(secret.value.data()),
                                        static_cast<qsizetype>(secret.value.size()));
    argument << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, WireSecret &secret)
{
    QByteArray value;
    argument.beginStructure();
    // The order has to match the writing operator: session, parameters, value, content type.
    argument >> secret.session >> secret.parameters >> value >> secret.contentType;
    argument.endStructure();
    // Copied out before the wipe below, which would otherwise leave only zeros to copy.
    secret.value.assign(value.cbegin(), value.cend());
    // The only other copy Qt made: freshly read, so not shared, so wiped in place.
    value.fill('\0');
    return argument;
}

void registerWireTypes()
{
    static std::once_flag once;
    // Repeated calls do nothing, and a call from another thread waits until the first has
    // finished.
    std::call_once(once, [] {
        qDBusRegisterMetaType<WireSecret>();
        qDBusRegisterMetaType<StringMap>();
        qDBusRegisterMetaType<SecretMap>();
        qDBusRegisterMetaType<QList<QDBusObjectPath>>();
    });
}

Attributes toAttributes(const StringMap &map)
{
    Attributes attributes;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        attributes.emplace(it.key().toStdString(), it.value().toStdString());
    return attributes;
}

StringMap toStringMap(const Attributes &attributes)
{
    StringMap map;
    for (const auto &[name, value] : attributes)
        map.insert(qt(name), qt(value));
    return map;
}

QList<QDBusObjectPath> toPathList(const std::vector<std::string> &paths)
{
    // Keeps the order of the paths; no paths give an empty list, not a null value.
    QList<QDBusObjectPath> list;
    for (const auto &path : paths)
        list.append(QDBusObjectPath(qt(path)));
    return list;
}

}  // namespace KhSecretService
