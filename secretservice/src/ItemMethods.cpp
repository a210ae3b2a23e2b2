/*
 * Answers an item's calls. Each handler takes the item id from the object path the call was sent
 * to, and asks itemOpen whether this sender may touch it before the backend reads, changes or
 * deletes anything. GetSecret enciphers its answer with the cipher of the session the caller
 * names, while SetSecret stores the value that receiveSecret hands back.
 */
#include "ItemMethods.h"

#include "Errors.h"
#include "SecretTransfer.h"
#include "Wire.h"

namespace KhSecretService {

Outcome itemLocked()
{
    return Outcome::error(ErrorName::IsLocked, QStringLiteral("The item is locked: unlock it first"));
}

Methods ItemMethods::methods()
{
    return {
        {"Delete", "", [this](const Call &call) { return remove(call); }},
        {"GetSecret", "o", [this](const Call &call) { return getSecret(call); }},
        {"SetSecret", "(oayays)", [this](const Call &call) { return setSecret(call); }},
    };
}

Outcome ItemMethods::remove(const Call &call)
{
    const std::string &id = call.target.itemId;
    if (!state_.itemOpen(call.sender, id))
        return itemLocked();
    const Status status = state_.backend.deleteItem(id);
    if (status != Status::Done)
        return errorOf(status);
    // The path in the reply stands for a prompt; the item is already deleted, so there is none to
    // give.
    return Outcome::reply({noPath()});
}

Outcome ItemMethods::getSecret(const Call &call)
{
    std::uint64_t number = 0;
    // The session is settled before the item, so a call with both a bad session and a locked item
    // gets the session's error. The number filled in here goes into the encoded secret.
    const SessionCipher *cipher =
        sessionOf(state_, call.sender, qdbus_cast<QDBusObjectPath>(call.argument(0)).path(), &number);
    if (!cipher)
        return noSession();
    const std::string &id = call.target.itemId;
    if (!state_.itemOpen(call.sender, id))
        return itemLocked();
    const SecretRead read = state_.backend.secret(id);
    if (read.status != Status::Done)
        return errorOf(read.status);
    auto wire = encodeSecret(*cipher, number, read.value);
    if (!wire)
        return Outcome::error(ErrorName::Failed, QStringLiteral("The secret could not be enciphered"));
    return Outcome::reply({QVariant::fromValue(std::move(*wire))});
}

Outcome ItemMethods::setSecret(const Call &call)
{
    const std::string &id = call.target.itemId;
    if (!state_.itemOpen(call.sender, id))
        return itemLocked();
    // Comes after the lock check, so a secret sent to a locked item is not even deciphered.
    const Received received = receiveSecret(state_, call.sender, call.argument(0));
    if (received.error.failed())
        return received.error;
    const Status status = state_.backend.setSecret(id, received.value);
    if (status != Status::Done)
        return errorOf(status);
    return Outcome::reply();
}

}  // namespace KhSecretService
