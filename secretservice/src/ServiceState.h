// What every part of the service shares: the backend, the options, the sessions,
// prompts and grants, and the connection it serves on.
#pragma once

#include "Grants.h"
#include "ObjectPaths.h"
#include "Prompts.h"
#include "Sessions.h"

#include <kh_secretservice/SecretService.h>

#include <QtDBus/QDBusConnection>

#include <optional>
#include <string>

namespace KhSecretService {

struct ServiceState {
    ServiceState(Backend &backend_, Options options_) : backend(backend_), options(std::move(options_)) {}

    Backend &backend;
    const Options options;
    Sessions sessions;
    Prompts prompts;
    Grants grants;
    QDBusConnection connection{QString()};
    std::uint64_t lastRequestId = 0;

    [[nodiscard]] bool collectionExists() const { return backend.state() != StoreState::Closed; }
    [[nodiscard]] std::string ownCollectionPath() const { return collectionPath(options.collectionName); }
    // The collection's own path or the default alias, while a file is open.
    [[nodiscard]] bool isOurCollection(const ParsedPath &path) const;
    [[nodiscard]] bool isOurCollection(const std::string &path) const { return isOurCollection(parsePath(path)); }
    // The item at an item path of our collection, when it exists.
    [[nodiscard]] std::optional<ItemInfo> itemAt(const ParsedPath &path) const;
    [[nodiscard]] std::string pathOfItem(const std::string &id) const { return itemPath(options.collectionName, id); }
    [[nodiscard]] bool itemOpen(const std::string &client, const std::string &id) const
    {
        return itemOpenTo(backend, grants, client, id);
    }
    // Whether the collection or the item at the path is open to the client now; nothing
    // when the path names neither.
    [[nodiscard]] std::optional<bool> openTo(const std::string &client, const ParsedPath &path) const;
    // The client's program, for the user's questions (asks the bus for its process id).
    [[nodiscard]] std::string clientName(const std::string &sender) const;
    // Creates (or replaces) an item for the client, who may then read it.
    [[nodiscard]] CreateOutcome createFor(const std::string &client, const NewItem &item, bool replace);
};

}  // namespace KhSecretService
