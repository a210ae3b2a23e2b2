/*
 * Keeps a set of allowed item ids for each client and combines it with the backend's state to
 * decide access. A client whose set has become empty is treated like one with no entry.
 */
#include "Grants.h"

namespace KhSecretService {

void Grants::revoke(const std::string &client, const std::string &itemId)
{
    const auto found = grants_.find(client);
    if (found != grants_.end())
        found->second.erase(itemId);
}

bool Grants::allowed(const std::string &client, const std::string &itemId) const
{
    const auto found = grants_.find(client);
    return found != grants_.end() && found->second.count(itemId) != 0;
}

void Grants::dropItem(const std::string &itemId)
{
    for (auto &[client, items] : grants_)
        items.erase(itemId);
}

bool itemOpenTo(const Backend &backend, const Grants &grants, const std::string &client, const std::string &itemId)
{
    // A locked store shuts out even clients with a grant, but the grant itself stays.
    if (backend.state() != StoreState::Unlocked)
        return false;
    return !backend.asksBeforeAccess() || grants.allowed(client, itemId);
}

}  // namespace KhSecretService
