// The prompts not yet completed, each owned by the client whose call made it: what it
// will do once the user answers, and how far it got. No Qt.
#pragma once

#include "Sessions.h"

#include <kh_secretservice/Backend.h>
#include <kh_secretservice/Limits.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace KhSecretService {

enum class PromptAction {
    Unlock,  // Service.Unlock: the store, then access to the items
    Create,  // Collection.CreateItem replacing an item the client may not read yet
};

enum class PromptStage {
    Waiting,     // made, Prompt() not called yet
    Starting,    // Prompt() called; the flow begins once the reply went out
    Unlocking,   // waiting for the store to be unlocked
    Confirming,  // waiting for the user to allow access to the items
};

struct PendingCreate {
    NewItem item;
    bool replace = false;
};

struct PromptRecord {
    std::string owner;
    PromptAction action = PromptAction::Unlock;
    std::vector<std::string> objects;  // Unlock: the paths asked for, in the caller's form
    std::vector<std::string> itemIds;  // the items whose access may need allowing
    std::optional<PendingCreate> create;
    PromptStage stage = PromptStage::Waiting;
    std::uint64_t requestId = 0;  // the backend's question under way, while Confirming
    std::string clientName;
};

class Prompts {
public:
    [[nodiscard]] Added add(PromptRecord record, const Limits &limits);
    [[nodiscard]] PromptRecord *find(std::uint64_t number);
    [[nodiscard]] PromptRecord *findOwned(std::uint64_t number, const std::string &owner);
    void remove(std::uint64_t number) { prompts_.erase(number); }
    [[nodiscard]] std::vector<std::uint64_t> numbers() const;
    [[nodiscard]] std::vector<std::uint64_t> numbersOf(const std::string &owner) const;
    [[nodiscard]] std::vector<std::uint64_t> numbersAt(PromptStage stage) const;

private:
    std::map<std::uint64_t, PromptRecord> prompts_;
    std::uint64_t last_ = 0;
};

}  // namespace KhSecretService
