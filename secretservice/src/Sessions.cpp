/*
 * Keeps the session ciphers in one map by number. Lookup and closing compare the owner's name as
 * well, so a number alone opens nothing.
 */
#include "Sessions.h"

#include <algorithm>

namespace KhSecretService {

Added Sessions::add(const std::string &owner, std::unique_ptr<SessionCipher> cipher, const Limits &limits)
{
    Added added;
    if (sessions_.size() >= limits.sessions)
        return added;
    const auto owned = std::count_if(sessions_.begin(), sessions_.end(),
                                     [&](const auto &entry) { return entry.second.owner == owner; });
    // With a limit of 2, an owner of two sessions gets ClientFull; a full map has already returned
    // Full above.
    if (static_cast<std::size_t>(owned) >= limits.sessionsPerClient) {
        added.status = AddStatus::ClientFull;
        return added;
    }
    added.status = AddStatus::Added;
    // Counting up first makes the first number 1, so 0 is left to failed results.
    added.number = ++last_;
    sessions_.emplace(added.number, Entry{owner, std::move(cipher)});
    return added;
}

const SessionCipher *Sessions::find(std::uint64_t number, const std::string &owner) const
{
    const auto found = sessions_.find(number);
    if (found == sessions_.end() || found->second.owner != owner)
        return nullptr;
    // The map keeps ownership: the pointer dies with the session.
    return found->second.cipher.get();
}

bool Sessions::close(std::uint64_t number, const std::string &owner)
{
    if (!find(number, owner))
        return false;
    sessions_.erase(number);
    return true;
}

void Sessions::dropClient(const std::string &owner)
{
    std::erase_if(sessions_, [&](const auto &entry) { return entry.second.owner == owner; });
}

}  // namespace KhSecretService
