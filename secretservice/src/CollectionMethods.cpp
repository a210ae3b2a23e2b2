/*
 * Answers the collection's calls from the backend. The handlers read their arguments by position
 * and so count on the signature in the table having matched. CreateItem checks what was sent
 * before it touches the store, then either creates the item at once or parks the request in a
 * prompt. Its reply pairs an item path with a prompt path, and one of the two is always noPath().
 */
#include "CollectionMethods.h"

#include "Arguments.h"
#include "Errors.h"
#include "Interfaces.h"
#include "SecretTransfer.h"
#include "Wire.h"

namespace KhSecretService {

Methods CollectionMethods::methods()
{
    // The lambdas hold this, so the object must outlive the table it hands out.
    return {
        {"Delete", "", [this](const Call &call) { return remove(call); }},
        {"SearchItems", "a{ss}", [this](const Call &call) { return searchItems(call); }},
        {"CreateItem", "a{sv}(oayays)b", [this](const Call &call) { return createItem(call); }},
    };
}

Outcome CollectionMethods::remove(const Call &)
{
    return Outcome::error(ErrorName::NotSupported,
                          QStringLiteral("The collection is Keyhold's password file: it is deleted only in Keyhold"));
}

Outcome CollectionMethods::searchItems(const Call &call)
{
    Outcome error;
    const auto attributes = attributesArgument(call.argument(0), state_.options.limits, error);
    if (!attributes)
        return error;
    std::vector<std::string> paths;
    for (const auto &id : state_.backend.search(*attributes))
        paths.push_back(state_.pathOfItem(id));
    return Outcome::reply({QVariant::fromValue(toPathList(paths))});
}

// The equality test narrows the search's hits to items with exactly these attributes, so an item
// that carries one more does not call for a prompt. Where the backend does not ask before access,
// the result is empty without a search.
std::vector<std::string> CollectionMethods::closedReplacements(const std::string &client, const Attributes &attributes) const
{
    std::vector<std::string> closed;
    if (!state_.backend.asksBeforeAccess())
        return closed;
    for (const auto &id : state_.backend.search(attributes)) {
        const auto item = state_.backend.item(id);
        if (item && item->attributes == attributes && !state_.itemOpen(client, id))
            closed.push_back(id);
    }
    return closed;
}

Outcome CollectionMethods::createItem(const Call &call)
{
    if (state_.backend.state() != StoreState::Unlocked)
        return Outcome::error(ErrorName::IsLocked, QStringLiteral("The password file is locked: unlock it first"));
    const Limits &limits = state_.options.limits;
    const QVariantMap properties = qdbus_cast<QVariantMap>(call.argument(0));
    PendingCreate pending;
    pending.replace = call.argument(2).toBool();
    Outcome error;
    // Properties are keyed by their full names, here org.freedesktop.Secret.Item.Label and
    // org.freedesktop.Secret.Item.Attributes. A missing one leaves its field at the default, and
    // other keys are ignored.
    const QString prefix = QString::fromLatin1(Interface::Item) + QLatin1Char('.');
    if (const auto label = properties.find(prefix + QStringLiteral("Label")); label != properties.end()) {
        const auto value = labelInVariant(label.value(), limits, error);
        if (!value)
            return error;
        pending.item.label = *value;
    }
    if (const auto found = properties.find(prefix + QStringLiteral("Attributes")); found != properties.end()) {
        auto attributes = attributesInVariant(found.value(), limits, error);
        if (!attributes)
            return error;
        pending.item.attributes = std::move(*attributes);
    }
    Received received = receiveSecret(state_, call.sender, call.argument(1));
    if (received.error.failed())
        return received.error;
    pending.item.secret = std::move(received.value);

    // Replacing would overwrite items this client has not been allowed, so the whole request,
    // secret included, moves into a prompt record and the caller gets the prompt's path. Nothing
    // is created on this branch. The closed ids must be worked out before pending is moved from.
    if (pending.replace) {
        auto closed = closedReplacements(call.sender, pending.item.attributes);
        if (!closed.empty()) {
            PromptRecord record;
            record.owner = call.sender;
            record.action = PromptAction::Create;
            record.itemIds = std::move(closed);
            record.create = std::move(pending);
            const Added added = state_.prompts.add(std::move(record), limits);
            if (added.status != AddStatus::Added)
                return tooMany("prompts");
            return Outcome::reply({noPath(), pathValue(promptPath(added.number))});
        }
    }
    const CreateOutcome created = state_.createFor(call.sender, pending.item, pending.replace);
    if (created.status != Status::Done)
        return errorOf(created.status);
    return Outcome::reply({pathValue(state_.pathOfItem(created.id)), noPath()});
}

}  // namespace KhSecretService
