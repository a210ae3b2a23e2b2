// The bounds that every D-Bus caller is held to. A caller is untrusted: whatever it
// sends past these is refused with org.freedesktop.DBus.Error.LimitsExceeded.
#pragma once

#include <cstddef>

namespace KhSecretService {

struct Limits {
    std::size_t secretBytes = 64 * 1024;     // a secret, deciphered
    std::size_t labelBytes = 4096;
    std::size_t attributeCount = 64;
    std::size_t attributeNameBytes = 256;
    std::size_t attributeValueBytes = 4096;
    std::size_t contentTypeBytes = 256;
    std::size_t objectsPerCall = 4096;       // paths in Unlock, Lock, GetSecrets
    std::size_t sessionsPerClient = 16;
    std::size_t sessions = 1024;             // all clients together
    std::size_t promptsPerClient = 16;       // not yet completed
    std::size_t prompts = 256;
    std::size_t windowIdBytes = 256;
};

}  // namespace KhSecretService
