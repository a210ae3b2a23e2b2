/*
 * Decides what a path means to a client right now and creates items on a client's behalf. The
 * lookups go from a parsed path to the collection or an item, and openTo() builds on both to tell
 * open, closed and unknown apart. They ask the backend afresh, so an answer can change with the
 * next lock or deletion.
 */
#include "ServiceState.h"

#include "ClientName.h"

#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusReply>

namespace KhSecretService {

bool ServiceState::isOurCollection(const ParsedPath &path) const
{
    // With no file open even the right path names nothing, so openTo() gives no value rather than
    // false.
    if (!collectionExists())
        return false;
    return (path.kind == PathKind::Collection && path.name == options.collectionName) ||
           (path.kind == PathKind::Alias && path.name == DefaultAlias);
}

std::optional<ItemInfo> ServiceState::itemAt(const ParsedPath &path) const
{
    if (path.kind != PathKind::Item || path.name != options.collectionName || !collectionExists())
        return std::nullopt;
    return backend.item(path.itemId);
}

std::optional<bool> ServiceState::openTo(const std::string &client, const ParsedPath &path) const
{
    if (isOurCollection(path))
        return backend.state() == StoreState::Unlocked;
    if (itemAt(path))
        return itemOpen(client, path.itemId);
    return std::nullopt;
}

std::string ServiceState::clientName(const std::string &sender) const
{
    QDBusConnectionInterface *bus = connection.interface();
    if (!bus)
        return {};
    const QDBusReply<uint> pid = bus->servicePid(QString::fromStdString(sender));
    if (!pid.isValid())
        return {};
    return programOfProcess(pid.value());
}

CreateOutcome ServiceState::createFor(const std::string &client, const NewItem &item, bool replace)
{
    CreateOutcome created = backend.createItem(item, replace);
    // Granted only on success, with the id the backend reports, since a new item has none before
    // that.
    if (created.status == Status::Done)
        grants.allow(client, created.id);
    return created;
}

}  // namespace KhSecretService
