// The open sessions, each owned by the bus connection (unique name) that opened it.
// Only the owner can use or close its session; numbers are never reused. No Qt.
#pragma once

#include "SessionCipher.h"

#include <kh_secretservice/Limits.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace KhSecretService {

enum class AddStatus { Added, ClientFull, Full };

struct Added {
    AddStatus status = AddStatus::Full;
    std::uint64_t number = 0;
};

class Sessions {
public:
    [[nodiscard]] Added add(const std::string &owner, std::unique_ptr<SessionCipher> cipher, const Limits &limits);
    // Nothing when there is no such session or another client owns it.
    [[nodiscard]] const SessionCipher *find(std::uint64_t number, const std::string &owner) const;
    [[nodiscard]] bool close(std::uint64_t number, const std::string &owner);
    void dropClient(const std::string &owner);
    void clear() { sessions_.clear(); }
    [[nodiscard]] std::size_t count() const { return sessions_.size(); }

private:
    struct Entry {
        std::string owner;
        std::unique_ptr<SessionCipher> cipher;
    };
    std::map<std::uint64_t, Entry> sessions_;
    std::uint64_t last_ = 0;
};

}  // namespace KhSecretService
