/*
 * Moves secrets between the Secret struct on the bus and the backend's plain SecretValue. On the
 * way in, the struct's session path is resolved for the sender first, then size and content type
 * are checked, and only then is the value decoded and measured again. On the way out, the caller
 * has already found the cipher with sessionOf() and passes it along with the session's number. The
 * Outcome helpers turn session, bound and backend failures into D-Bus errors.
 */
#include "SecretTransfer.h"

#include "Checks.h"
#include "Errors.h"

#include <span>

namespace KhSecretService {
namespace {

constexpr std::size_t MaxParameterBytes = 64;
// PKCS7 padding adds 1 to 16 bytes, so a 32-byte secret arrives as 48.
constexpr std::size_t PaddingBytes = 16;

}  // namespace

Outcome noSession()
{
    return Outcome::error(ErrorName::NoSession, QStringLiteral("No such session of this client; open one with OpenSession"));
}

Outcome tooMany(const char *what)
{
    return Outcome::error(ErrorName::LimitsExceeded, QStringLiteral("Too many %1 open").arg(QLatin1String(what)));
}

Outcome errorOf(Status status)
{
    switch (status) {
    case Status::NoSuchItem:
        return Outcome::error(ErrorName::NoSuchObject, QStringLiteral("No such item"));
    case Status::Locked:
        return Outcome::error(ErrorName::IsLocked, QStringLiteral("The password file is locked"));
    case Status::Refused:
        return Outcome::error(ErrorName::AccessDenied, QStringLiteral("Keyhold refused the change"));
    // Done is no error, yet passing it here still gives the general failure, so check for it
    // before calling.
    case Status::Done:
    case Status::Failed:
        break;
    }
    return Outcome::error(ErrorName::Failed, QStringLiteral("Keyhold could not do it"));
}

const SessionCipher *sessionOf(const ServiceState &state, const std::string &sender, const QString &path, std::uint64_t *number)
{
    const ParsedPath parsed = parsePath(path.toStdString());
    if (parsed.kind != PathKind::Session)
        return nullptr;
    // Written before the lookup, so the number may be set even when the result is null; use it
    // only with a session found.
    if (number)
        *number = parsed.number;
    return state.sessions.find(parsed.number, sender);
}

Received receiveSecret(const ServiceState &state, const std::string &sender, const QVariant &argument)
{
    Received received;
    WireSecret wire;
    qvariant_cast<QDBusArgument>(argument) >> wire;
    const SessionCipher *cipher = sessionOf(state, sender, wire.session.path());
    if (!cipher) {
        received.error = noSession();
        return received;
    }
    const Limits &limits = state.options.limits;
    // A first bound before deciphering, loose by one block of padding: with secretBytes at 100,
    // 116 bytes pass here, and the exact check on the decoded bytes below decides.
    if (wire.value.size() > limits.secretBytes + PaddingBytes) {
        received.error = Outcome::error(ErrorName::LimitsExceeded, QStringLiteral("The secret is too large"));
        return received;
    }
    received.value.contentType = wire.contentType.toStdString();
    if (checkContentType(received.value.contentType, limits) != Check::Ok) {
        received.error = Outcome::error(ErrorName::InvalidArgs, QStringLiteral("The content type is too long or not text"));
        return received;
    }
    const auto *parameters = reinterpret_cast<const std::uint8_t *>(wire.parameters.constData());
    // Overlong parameters never reach the cipher and give the same error as a failed decode.
    auto plain = wire.parameters.size() <= static_cast<qsizetype>(MaxParameterBytes)
                     ? cipher->decode(std::span(parameters, static_cast<std::size_t>(wire.parameters.size())), wire.value)
                     : std::nullopt;
    if (!plain) {
        received.error = Outcome::error(ErrorName::InvalidArgs,
                                        QStringLiteral("The secret was not encoded as its session's algorithm says"));
        return received;
    }
    if (checkSecretSize(plain->size(), limits) != Check::Ok) {
        received.error = Outcome::error(ErrorName::LimitsExceeded, QStringLiteral("The secret is too large"));
        return received;
    }
    received.value.bytes = std::move(*plain);
    return received;
}

std::optional<WireSecret> encodeSecret(const SessionCipher &cipher, std::uint64_t session, const SecretValue &secret)
{
    auto encoded = cipher.encode(secret.bytes);
    if (!encoded)
        return std::nullopt;
    WireSecret wire;
    wire.session = QDBusObjectPath(qt(sessionPath(session)));
    wire.parameters = QByteArray(reinterpret_cast<const char *>(encoded->parameters.data()),
                                 static_cast<qsizetype>(encoded->parameters.size()));
    wire.value = std::move(encoded->value);
    wire.contentType = qt(secret.contentType);
    return wire;
}

}  // namespace KhSecretService
