/*
 * Answers Get, GetAll and Set from one list of named getters, built anew for each call from the
 * kind of the target. Get runs the getter that matches, GetAll runs the whole list, and Set uses
 * it to tell an unknown property from a read-only one. Writes go through setItemProperty, which
 * checks the value, then the client's access, and only then calls the backend.
 */
#include "PropertyAccess.h"

#include "Arguments.h"
#include "Errors.h"
#include "Interfaces.h"
#include "ItemMethods.h"
#include "SecretTransfer.h"
#include "Wire.h"

#include <QtDBus/QDBusVariant>

#include <algorithm>
#include <memory>

namespace KhSecretService {
namespace {

// QtDBus sends qulonglong as type "t", which the introspection XML declares for Created and
// Modified. std::uint64_t may be unsigned long on some platforms, so the type is named outright.
QVariant timeValue(std::uint64_t seconds)
{
    return QVariant::fromValue<qulonglong>(seconds);
}

// Whether the call's interface argument names the target's own interface (empty names any).
bool asksOwnInterface(const Call &call)
{
    // A bare node has no interface of its own, so the answer is no even when the argument is
    // empty.
    const char *own = interfaceOf(call.target.kind);
    const QString interface = call.argument(0).toString();
    return own && (interface.isEmpty() || interface == QLatin1String(own));
}

}  // namespace

// Must give a name for the same kinds that have a table in Router::methodsOf, since the router
// compares the call's interface with this name once it has found a table.
const char *interfaceOf(PathKind kind)
{
    switch (kind) {
    case PathKind::Service:
        return Interface::Service;
    case PathKind::Collection:
    case PathKind::Alias:
        return Interface::Collection;
    case PathKind::Item:
        return Interface::Item;
    case PathKind::Session:
        return Interface::Session;
    case PathKind::Prompt:
        return Interface::Prompt;
    default:
        return nullptr;
    }
}

// The handlers hold this object's address, so it must outlive the table and stay where it is. The
// router checks the signature before running one, which is why they read their arguments by
// position.
Methods PropertyAccess::methods()
{
    return {
        {"Get", "ss", [this](const Call &call) { return get(call); }},
        {"GetAll", "s", [this](const Call &call) { return getAll(call); }},
        {"Set", "ssv", [this](const Call &call) { return set(call); }},
    };
}

PropertyAccess::Getters PropertyAccess::gettersOf(const Call &call) const
{
    // The getters keep a reference to the state and are meant to run within the same call, not to
    // be stored.
    const ServiceState &state = state_;
    switch (call.target.kind) {
    case PathKind::Service:
        return {{QStringLiteral("Collections"), [&state] {
                     std::vector<std::string> collections;
                     if (state.collectionExists())
                         collections.push_back(state.ownCollectionPath());
                     return QVariant::fromValue(toPathList(collections));
                 }}};
    case PathKind::Collection:
    case PathKind::Alias:
        return {{QStringLiteral("Items"),
                 [&state] {
                     std::vector<std::string> items;
                     for (const auto &item : state.backend.items())
                         items.push_back(state.pathOfItem(item.id));
                     return QVariant::fromValue(toPathList(items));
                 }},
                {QStringLiteral("Label"), [&state] { return QVariant(qt(state.backend.collection().label)); }},
                {QStringLiteral("Locked"), [&state] { return QVariant(state.backend.state() != StoreState::Unlocked); }},
                {QStringLiteral("Created"), [&state] { return timeValue(state.backend.collection().created); }},
                {QStringLiteral("Modified"), [&state] { return timeValue(state.backend.collection().modified); }}};
    case PathKind::Item: {
        // The router found the item before the call came here.
        const auto item = std::make_shared<ItemInfo>(state.backend.item(call.target.itemId).value_or(ItemInfo{}));
        const std::string sender = call.sender;
        return {{QStringLiteral("Locked"), [&state, item, sender] { return QVariant(!state.itemOpen(sender, item->id)); }},
                {QStringLiteral("Attributes"), [item] { return QVariant::fromValue(toStringMap(item->attributes)); }},
                {QStringLiteral("Label"), [item] { return QVariant(qt(item->label)); }},
                {QStringLiteral("Created"), [item] { return timeValue(item->created); }},
                {QStringLiteral("Modified"), [item] { return timeValue(item->modified); }}};
    }
    default:
        return {};
    }
}

Outcome PropertyAccess::get(const Call &call)
{
    if (!asksOwnInterface(call))
        return Outcome::error(ErrorName::UnknownInterface, QStringLiteral("The object has no such interface"));
    const QString name = call.argument(1).toString();
    // The value is wrapped in a QDBusVariant because Get declares its result as "v"; without it
    // the reply would carry the bare type, such as "s" for Label.
    for (const auto &[property, read] : gettersOf(call))
        if (property == name)
            return Outcome::reply({QVariant::fromValue(QDBusVariant(read()))});
    return Outcome::error(ErrorName::UnknownProperty, QStringLiteral("No such property"));
}

Outcome PropertyAccess::getAll(const Call &call)
{
    // A foreign interface gives an empty map here, where Get and Set answer with an error.
    if (!asksOwnInterface(call))
        return Outcome::reply({QVariantMap()});
    QVariantMap all;
    for (const auto &[property, read] : gettersOf(call))
        all.insert(property, read());
    return Outcome::reply({all});
}

Outcome PropertyAccess::set(const Call &call)
{
    if (!asksOwnInterface(call))
        return Outcome::error(ErrorName::UnknownInterface, QStringLiteral("The object has no such interface"));
    const QString name = call.argument(1).toString();
    const Getters getters = gettersOf(call);
    // Runs before the read-only answers, so on an item "Foo" is an unknown property, "Created" is
    // read-only and "Label" goes on to be written.
    if (std::none_of(getters.begin(), getters.end(), [&](const auto &getter) { return getter.first == name; }))
        return Outcome::error(ErrorName::UnknownProperty, QStringLiteral("No such property"));
    if (call.target.kind == PathKind::Item && (name == QLatin1String("Label") || name == QLatin1String("Attributes")))
        return setItemProperty(call, name, qvariant_cast<QDBusVariant>(call.argument(2)).variant());
    // Only a collection or alias path gets here with this name, as an item's label was handled
    // above.
    if (name == QLatin1String("Label"))
        return Outcome::error(ErrorName::PropertyReadOnly,
                              QStringLiteral("The collection's label is the password file's name; it changes only in Keyhold"));
    return Outcome::error(ErrorName::PropertyReadOnly, QStringLiteral("The property is read-only"));
}

// Expects the name to be Label or Attributes, as set ensures; anything but Label is taken as
// attributes.
Outcome PropertyAccess::setItemProperty(const Call &call, const QString &name, const QVariant &value)
{
    const std::string &id = call.target.itemId;
    const Limits &limits = state_.options.limits;
    Outcome error;
    Status status = Status::Failed;
    if (name == QLatin1String("Label")) {
        // Without a label, the reason is in error, which is returned as it is.
        const auto label = labelInVariant(value, limits, error);
        if (!label)
            return error;
        // Comes after the value check, so a malformed label is reported as such even on a locked
        // item, and before the write, so a client without access changes nothing.
        if (!state_.itemOpen(call.sender, id))
            return itemLocked();
        status = state_.backend.setLabel(id, *label);
    } else {
        const auto attributes = attributesInVariant(value, limits, error);
        if (!attributes)
            return error;
        if (!state_.itemOpen(call.sender, id))
            return itemLocked();
        status = state_.backend.setAttributes(id, *attributes);
    }
    if (status != Status::Done)
        return errorOf(status);
    return Outcome::reply();
}

}  // namespace KhSecretService
