// A secret in and out of a session: the Secret struct a client sends, checked against
// its sessions and the bounds and deciphered; and a secret enciphered for a session.
#pragma once

#include "Call.h"
#include "ServiceState.h"
#include "Wire.h"

#include <QtCore/QVariant>

#include <optional>
#include <string>

namespace KhSecretService {

struct Received {
    Outcome error;  // failed() when the secret cannot be taken
    SecretValue value;
};

// The argument is a Secret struct, as the call's signature already said.
[[nodiscard]] Received receiveSecret(const ServiceState &state, const std::string &sender, const QVariant &argument);

// The caller's session at a path, or nothing (another client's counts as none).
[[nodiscard]] const SessionCipher *sessionOf(const ServiceState &state, const std::string &sender, const QString &path,
                                             std::uint64_t *number = nullptr);

[[nodiscard]] std::optional<WireSecret> encodeSecret(const SessionCipher &cipher, std::uint64_t session, const SecretValue &secret);

[[nodiscard]] Outcome noSession();
// A caller past its bound of sessions or prompts ("sessions", "prompts").
[[nodiscard]] Outcome tooMany(const char *what);
// The error for a backend status that is not Done.
[[nodiscard]] Outcome errorOf(Status status);

}  // namespace KhSecretService
