/*
 * Answers the calls on the service object, working on the ServiceState shared with the other
 * parts. methods() pairs each call with its handler, and the router runs it once name and
 * signature match. A client opens a session first, as getSecrets() needs one to encode with;
 * search and unlock sort paths into open and closed for that client, and unlock gathers the closed
 * ones into a prompt record. There is one collection at most, the open password file, so the calls
 * on collections and aliases answer for it or refuse.
 */
#include "ServiceMethods.h"

#include "Arguments.h"
#include "Errors.h"
#include "SecretTransfer.h"
#include "Wire.h"

#include <QtDBus/QDBusVariant>

#include <span>

namespace KhSecretService {

Methods ServiceMethods::methods()
{
    // The handlers index their arguments without counting them, relying on these signatures: "aoo"
    // is an array of object paths followed by one path, "ao" the array alone. Change a signature
    // and its handler together.
    return {
        {"OpenSession", "sv", [this](const Call &call) { return openSession(call); }},
        {"CreateCollection", "a{sv}s", [this](const Call &call) { return createCollection(call); }},
        {"SearchItems", "a{ss}", [this](const Call &call) { return searchItems(call); }},
        {"Unlock", "ao", [this](const Call &call) { return unlock(call); }},
        {"Lock", "ao", [this](const Call &call) { return lock(call); }},
        {"GetSecrets", "aoo", [this](const Call &call) { return getSecrets(call); }},
        {"ReadAlias", "s", [this](const Call &call) { return readAlias(call); }},
        {"SetAlias", "so", [this](const Call &call) { return setAlias(call); }},
    };
}

Outcome ServiceMethods::openSession(const Call &call)
{
    const std::string algorithm = call.argument(0).toString().toStdString();
    const QVariant input = qvariant_cast<QDBusVariant>(call.argument(1)).variant();
    QByteArray publicKey;
    // Other algorithms leave the key empty, so a plain session's input is ignored whatever its
    // type.
    if (algorithm == DhAlgorithm) {
        if (input.metaType() != QMetaType::fromType<QByteArray>())
            return Outcome::error(ErrorName::InvalidArgs, QStringLiteral("The input of this algorithm is the client's public key (ay)"));
        publicKey = input.toByteArray();
    }
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(publicKey.constData());
    auto negotiated = SessionCipher::negotiate(algorithm, std::span(bytes, static_cast<std::size_t>(publicKey.size())));
    switch (negotiated.status) {
    case NegotiateStatus::Ok:
        break;
    case NegotiateStatus::UnknownAlgorithm:
        return Outcome::error(ErrorName::NotSupported,
                              QStringLiteral("Keyhold offers the algorithms plain and dh-ietf1024-sha256-aes128-cbc-pkcs7"));
    case NegotiateStatus::BadPublicKey:
        return Outcome::error(ErrorName::InvalidArgs, QStringLiteral("The public key is not a valid one of the group"));
    case NegotiateStatus::Failed:
        return Outcome::error(ErrorName::Failed, QStringLiteral("The key exchange failed"));
    }
    // Read before the cipher is moved into the session table, after which negotiated.cipher is
    // empty.
    const bool encrypted = negotiated.cipher->encrypted();
    const Added added = state_.sessions.add(call.sender, std::move(negotiated.cipher), state_.options.limits);
    if (added.status != AddStatus::Added)
        return tooMany("sessions");
    // A variant on the bus has to hold some value, so a plain session answers with an empty
    // string.
    const QVariant output = encrypted ? QVariant(QByteArray(reinterpret_cast<const char *>(negotiated.output.data()),
                                                            static_cast<qsizetype>(negotiated.output.size())))
                                      : QVariant(QString());
    return Outcome::reply({QVariant::fromValue(QDBusVariant(output)), pathValue(sessionPath(added.number))});
}

Outcome ServiceMethods::createCollection(const Call &call)
{
    const QString alias = call.argument(1).toString();
    // A client that wants the default collection created gets the one that exists.
    if (state_.collectionExists() && alias == QLatin1String(DefaultAlias.data()))
        return Outcome::reply({pathValue(state_.ownCollectionPath()), noPath()});
    if (!state_.collectionExists())
        return Outcome::error(ErrorName::NotSupported,
                              QStringLiteral("Keyhold has no password file open: open one in Keyhold to store secrets"));
    return Outcome::error(ErrorName::NotSupported,
                          QStringLiteral("Keyhold serves one collection, the open password file, as the default alias; "
                                         "it creates no others"));
}

Outcome ServiceMethods::searchItems(const Call &call)
{
    Outcome error;
    const auto attributes = attributesArgument(call.argument(0), state_.options.limits, error);
    if (!attributes)
        return error;
    std::vector<std::string> unlocked;
    std::vector<std::string> locked;
    // With no file open both lists go back empty, which is no error.
    if (state_.collectionExists()) {
        for (const auto &id : state_.backend.search(*attributes))
            (state_.itemOpen(call.sender, id) ? unlocked : locked).push_back(state_.pathOfItem(id));
    }
    return Outcome::reply({QVariant::fromValue(toPathList(unlocked)), QVariant::fromValue(toPathList(locked))});
}

// Open objects are returned at once and closed ones wait on one prompt. Given an open item, a
// closed item and an unknown path, the first goes to unlocked, the second to record.objects with
// its id in record.itemIds, and the third is dropped; the reply then has one path and a prompt.
Outcome ServiceMethods::unlock(const Call &call)
{
    Outcome error;
    const auto paths = pathsArgument(call.argument(0), state_.options.limits, error);
    if (!paths)
        return error;
    std::vector<std::string> unlocked;
    PromptRecord record;
    record.owner = call.sender;
    record.action = PromptAction::Unlock;
    for (const auto &path : *paths) {
        const ParsedPath parsed = parsePath(path);
        const std::optional<bool> open = state_.openTo(call.sender, parsed);
        // Unknown objects are left out, as the other services do.
        if (!open)
            continue;
        // itemIds holds items only; a closed collection is in objects alone.
        if (!*open && parsed.kind == PathKind::Item)
            record.itemIds.push_back(parsed.itemId);
        (*open ? unlocked : record.objects).push_back(path);
    }
    // With nothing closed no prompt is stored, so none counts towards the client's bound.
    if (record.objects.empty())
        return Outcome::reply({QVariant::fromValue(toPathList(unlocked)), noPath()});
    // Past the bound the whole call fails, even for the objects already open.
    const Added added = state_.prompts.add(std::move(record), state_.options.limits);
    if (added.status != AddStatus::Added)
        return tooMany("prompts");
    return Outcome::reply({QVariant::fromValue(toPathList(unlocked)), pathValue(promptPath(added.number))});
}

Outcome ServiceMethods::lock(const Call &call)
{
    Outcome error;
    const auto paths = pathsArgument(call.argument(0), state_.options.limits, error);
    if (!paths)
        return error;
    std::vector<std::string> locked;
    for (const auto &path : *paths) {
        const ParsedPath parsed = parsePath(path);
        if (state_.isOurCollection(parsed)) {
            // A file already locked counts as done without asking the backend to lock it again; a
            // lock that fails just leaves the path out.
            if (state_.backend.state() == StoreState::Locked || state_.backend.lock() == Status::Done)
                locked.push_back(path);
        } else if (state_.itemAt(parsed)) {
            // An item alone locks only for this client: it has to be allowed again.
            state_.grants.revoke(call.sender, parsed.itemId);
            // Asked afresh after the revoke: only an item that is now closed to this client is
            // reported as locked.
            if (!state_.itemOpen(call.sender, parsed.itemId))
                locked.push_back(path);
        }
    }
    return Outcome::reply({QVariant::fromValue(toPathList(locked)), noPath()});
}

Outcome ServiceMethods::getSecrets(const Call &call)
{
    Outcome error;
    const auto paths = pathsArgument(call.argument(0), state_.options.limits, error);
    if (!paths)
        return error;
    std::uint64_t number = 0;
    const SessionCipher *cipher =
        sessionOf(state_, call.sender, qdbus_cast<QDBusObjectPath>(call.argument(1)).path(), &number);
    if (!cipher)
        return noSession();
    SecretMap secrets;
    for (const auto &path : *paths) {
        const ParsedPath parsed = parsePath(path);
        // Closed, unknown or unreadable items are left out of the map without an error or a
        // prompt, so the reply may hold fewer secrets than paths asked for.
        if (!state_.itemAt(parsed) || !state_.itemOpen(call.sender, parsed.itemId))
            continue;
        SecretRead read = state_.backend.secret(parsed.itemId);
        if (read.status != Status::Done)
            continue;
        if (auto wire = encodeSecret(*cipher, number, read.value))
            secrets.insert(QDBusObjectPath(qt(path)), std::move(*wire));
    }
    return Outcome::reply({QVariant::fromValue(secrets)});
}

Outcome ServiceMethods::readAlias(const Call &call)
{
    if (state_.collectionExists() && call.argument(0).toString() == QLatin1String(DefaultAlias.data()))
        return Outcome::reply({pathValue(state_.ownCollectionPath())});
    // An unknown alias is not an error: it answers with no path.
    return Outcome::reply({noPath()});
}

Outcome ServiceMethods::setAlias(const Call &call)
{
    const QString alias = call.argument(0).toString();
    const std::string target = qdbus_cast<QDBusObjectPath>(call.argument(1)).path().toStdString();
    // Setting what already holds succeeds and changes nothing; the target may be the collection's
    // own path or its alias path.
    if (alias == QLatin1String(DefaultAlias.data()) && state_.isOurCollection(target))
        return Outcome::reply();
    return Outcome::error(ErrorName::NotSupported,
                          QStringLiteral("Keyhold keeps one alias, default, always for its one collection"));
}

}  // namespace KhSecretService
