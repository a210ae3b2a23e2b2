/*
 * Turns changes in the store and finished prompts into D-Bus signals. The public methods pick the
 * path, interface and arguments, and everything leaves through send on the connection in the
 * shared state. An item's change is announced on the collection with the item's path as argument,
 * and its new property values on the item itself.
 */
#include "Signals.h"

#include "Interfaces.h"
#include "Wire.h"

#include <QtCore/QStringList>
#include <QtDBus/QDBusMessage>

namespace KhSecretService {

// The result of sending is dropped, so callers carry on the same way when it fails.
void Signals::send(const QString &path, const char *interface, const char *member, const QVariantList &arguments) const
{
    QDBusMessage message = QDBusMessage::createSignal(path, QString::fromLatin1(interface), QString::fromLatin1(member));
    message.setArguments(arguments);
    (void)state_.connection.send(message);
}

void Signals::propertiesChanged(const QString &path, const char *interface, const QVariantMap &changed) const
{
    // The signal belongs to the Properties interface; the one whose properties moved is its first
    // argument. The last list, of properties changed without a value, stays empty because the new
    // values are sent along.
    send(path, Interface::Properties, "PropertiesChanged",
         {QString::fromLatin1(interface), changed, QStringList()});
}

void Signals::promptCompleted(std::uint64_t number, bool dismissed, const QDBusVariant &result) const
{
    // Wrapping the QDBusVariant once more keeps it a D-Bus variant on the wire instead of its bare
    // content.
    send(qt(promptPath(number)), Interface::Prompt, "Completed", {dismissed, QVariant::fromValue(result)});
}

void Signals::itemsChanged(const char *member, const std::string &id) const
{
    const QString collection = qt(state_.ownCollectionPath());
    send(collection, Interface::Collection, member, {pathValue(state_.pathOfItem(id))});
}

void Signals::itemCreated(const std::string &id) const
{
    itemsChanged("ItemCreated", id);
}

void Signals::itemDeleted(const std::string &id) const
{
    itemsChanged("ItemDeleted", id);
}

void Signals::itemChanged(const std::string &id) const
{
    itemsChanged("ItemChanged", id);
    // Labels and attributes are no secret: any client may read them.
    if (const auto item = state_.backend.item(id)) {
        propertiesChanged(qt(state_.pathOfItem(id)), Interface::Item,
                          {{QStringLiteral("Label"), qt(item->label)},
                           {QStringLiteral("Attributes"), QVariant::fromValue(toStringMap(item->attributes))},
                           {QStringLiteral("Modified"), QVariant::fromValue<qulonglong>(item->modified)}});
    }
}

void Signals::stateChanged(StoreState before, StoreState now) const
{
    const QString service = qt(std::string(ServicePath));
    const QString collection = qt(state_.ownCollectionPath());
    const QVariant path = pathValue(state_.ownCollectionPath());
    const bool existed = before != StoreState::Closed;
    const bool exists = now != StoreState::Closed;
    // Closed to Locked gives CollectionCreated and a list of one path; Unlocked to Closed gives
    // CollectionDeleted and an empty list.
    if (existed != exists) {
        send(service, Interface::Service, exists ? "CollectionCreated" : "CollectionDeleted", {path});
        const std::vector<std::string> collections = exists ? std::vector{state_.ownCollectionPath()} : std::vector<std::string>{};
        propertiesChanged(service, Interface::Service,
                          {{QStringLiteral("Collections"), QVariant::fromValue(toPathList(collections))}});
        return;
    }
    // Closed to Closed falls through to here and sends nothing.
    if (exists) {
        send(service, Interface::Service, "CollectionChanged", {path});
        // Closed is ruled out by now, so Locked is true for a state other than Unlocked.
        propertiesChanged(collection, Interface::Collection,
                          {{QStringLiteral("Locked"), now != StoreState::Unlocked},
                           {QStringLiteral("Label"), qt(state_.backend.collection().label)}});
    }
}

}  // namespace KhSecretService
