// Which items each client may read without asking again: those the user allowed it
// (the backend's confirmAccess) and those it created itself. Held for the life of the
// client's bus connection. No Qt.
#pragma once

#include <kh_secretservice/Backend.h>

#include <map>
#include <set>
#include <string>

namespace KhSecretService {

class Grants {
public:
    void allow(const std::string &client, const std::string &itemId) { grants_[client].insert(itemId); }
    void revoke(const std::string &client, const std::string &itemId);
    [[nodiscard]] bool allowed(const std::string &client, const std::string &itemId) const;
    void dropClient(const std::string &client) { grants_.erase(client); }
    void dropItem(const std::string &itemId);
    void clear() { grants_.clear(); }

private:
    std::map<std::string, std::set<std::string>> grants_;
};

// Whether the client may read and change the item now: the store is unlocked and,
// where the store asks before access, the client was allowed it.
[[nodiscard]] bool itemOpenTo(const Backend &backend, const Grants &grants, const std::string &client,
                              const std::string &itemId);

}  // namespace KhSecretService
