// What the Secret Service asks of the password store behind it: the items it exposes,
// their secrets, changes, and the unlock and access questions that the user answers.
// Keyhold's store implements it for the accounts that the user chose to expose; the
// tests implement it in memory. No Qt: every call comes on the service's thread, and
// an answer callback is called on that thread too, at most once, now or later.
#pragma once

#include <botan/secmem.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace KhSecretService {

// Lookup attributes: names are unique, so a sorted map.
using Attributes = std::map<std::string, std::string>;

struct SecretValue {
    Botan::secure_vector<std::uint8_t> bytes;
    std::string contentType = "text/plain";
};

// Times are seconds since 1970-01-01 UTC, as the protocol carries them.
struct ItemInfo {
    // Stable for the item's life, unique in the collection: for Keyhold, the account's
    // 32-hex-digit identifier. Ids of letters and digits appear as they are in object
    // paths; any other id is written there in hex.
    std::string id;
    std::string label;
    Attributes attributes;
    std::uint64_t created = 0;
    std::uint64_t modified = 0;
};

struct CollectionInfo {
    std::string label;  // for example the password file's name
    std::uint64_t created = 0;
    std::uint64_t modified = 0;
};

enum class StoreState {
    Closed,    // no password file open: the service shows no collection
    Locked,    // a file is open but locked: items may be listed, secrets are not given
    Unlocked,
};

enum class Status {
    Done,
    NoSuchItem,
    Locked,
    Refused,  // the store will not do it (for example an account that is not exposed)
    Failed,   // it tried and failed (for example the save failed)
};

struct NewItem {
    std::string label;
    Attributes attributes;
    SecretValue secret;
};

struct CreateOutcome {
    Status status = Status::Failed;
    std::string id;  // the new or replaced item's, when Done
};

struct SecretRead {
    Status status = Status::Failed;
    SecretValue value;
};

enum class UnlockAnswer { Unlocked, Dismissed };
enum class AccessAnswer { Allowed, Denied };

struct UnlockRequest {
    std::uint64_t id = 0;
    // The program that asked, as its process reports itself: untrusted, already
    // bounded and stripped of control characters, for display only.
    std::string clientName;
};

struct AccessRequest {
    std::uint64_t id = 0;
    std::string clientName;  // untrusted, as in UnlockRequest
    std::vector<std::string> itemIds;
};

// Told of every change to the store, whoever made it (a D-Bus client through the
// service, the user in the main window, a merge): the service sends its signals only
// from here.
class BackendListener {
public:
    virtual ~BackendListener() = default;
    virtual void itemCreated(const std::string &id) = 0;
    virtual void itemChanged(const std::string &id) = 0;
    virtual void itemDeleted(const std::string &id) = 0;
    // Opened, closed, locked or unlocked; the collection's label may have changed too.
    virtual void stateChanged() = 0;
};

class Backend {
public:
    virtual ~Backend() = default;

    // The service registers itself while it exists, and passes nullptr when it goes.
    virtual void setListener(BackendListener *listener) = 0;

    [[nodiscard]] virtual StoreState state() const = 0;
    [[nodiscard]] virtual CollectionInfo collection() const = 0;

    // Labels, attributes and times, never secrets. While locked a store may list what
    // it still knows, or nothing: what it does not list cannot be found until unlocked.
    [[nodiscard]] virtual std::vector<ItemInfo> items() const = 0;
    [[nodiscard]] virtual std::optional<ItemInfo> item(const std::string &id) const = 0;
    // The ids of the items that have every given attribute with exactly the given
    // value (all items for none).
    [[nodiscard]] virtual std::vector<std::string> search(const Attributes &attributes) const = 0;

    [[nodiscard]] virtual SecretRead secret(const std::string &id) = 0;
    // With replace, an item whose attributes are exactly these is replaced (label and
    // secret), and keeps its id.
    [[nodiscard]] virtual CreateOutcome createItem(const NewItem &item, bool replace) = 0;
    [[nodiscard]] virtual Status setLabel(const std::string &id, const std::string &label) = 0;
    [[nodiscard]] virtual Status setAttributes(const std::string &id, const Attributes &attributes) = 0;
    [[nodiscard]] virtual Status setSecret(const std::string &id, const SecretValue &secret) = 0;
    [[nodiscard]] virtual Status deleteItem(const std::string &id) = 0;

    // Asks the user to unlock (the master password dialog). The service asks once at a
    // time, however many clients wait. An unlock the user makes on their own also
    // counts: stateChanged() with the state Unlocked answers every waiting client.
    virtual void requestUnlock(const UnlockRequest &request, std::function<void(UnlockAnswer)> answer) = 0;
    [[nodiscard]] virtual Status lock() = 0;

    // Whether the user is asked before a client's first access to an item's secret.
    // When true, such items look locked to that client until confirmAccess allows them,
    // for the rest of the client's connection.
    [[nodiscard]] virtual bool asksBeforeAccess() const { return false; }
    virtual void confirmAccess(const AccessRequest &request, std::function<void(AccessAnswer)> answer)
    {
        (void)request;
        answer(AccessAnswer::Allowed);
    }

    // Nobody waits for that request's answer any more (the client dismissed it or left
    // the bus, or the service stopped): the dialog may close. A later answer is ignored.
    virtual void withdrawRequest(std::uint64_t requestId) { (void)requestId; }
};

}  // namespace KhSecretService
