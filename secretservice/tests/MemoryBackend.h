// The tests' store behind the service: items in memory, a state the test sets, and the
// user's answers to unlock and access questions scripted ahead (answered on the next
// turn of the event loop) or held until the test answers.
#pragma once

#include <kh_secretservice/Backend.h>

#include <QtCore/QObject>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace KhSecretServiceTest {

using namespace KhSecretService;

class MemoryBackend : public Backend {
public:
    struct Entry {
        ItemInfo info;
        SecretValue secret;
    };

    // Set up and checked by the tests.
    std::map<std::string, Entry> entries;
    std::deque<UnlockAnswer> unlockAnswers;
    std::deque<AccessAnswer> accessAnswers;
    bool asks = false;
    std::vector<UnlockRequest> unlockRequests;
    std::vector<AccessRequest> accessRequests;
    std::vector<std::uint64_t> withdrawn;
    std::function<void(UnlockAnswer)> heldUnlock;
    std::function<void(AccessAnswer)> heldAccess;

    std::string add(const std::string &label, const Attributes &attributes, const std::string &secret);
    void setState(StoreState state);
    // The held unlock answered as the user would: the store unlocks, then the answer.
    void answerHeldUnlock(UnlockAnswer answer);
    [[nodiscard]] std::string secretOf(const std::string &id) const;
    [[nodiscard]] std::optional<std::string> findByLabel(const std::string &label) const;

    void setListener(BackendListener *listener) override { listener_ = listener; }
    [[nodiscard]] StoreState state() const override { return state_; }
    [[nodiscard]] CollectionInfo collection() const override { return {"Test passwords", 1000, 2000}; }
    [[nodiscard]] std::vector<ItemInfo> items() const override;
    [[nodiscard]] std::optional<ItemInfo> item(const std::string &id) const override;
    [[nodiscard]] std::vector<std::string> search(const Attributes &attributes) const override;
    [[nodiscard]] SecretRead secret(const std::string &id) override;
    [[nodiscard]] CreateOutcome createItem(const NewItem &item, bool replace) override;
    [[nodiscard]] Status setLabel(const std::string &id, const std::string &label) override;
    [[nodiscard]] Status setAttributes(const std::string &id, const Attributes &attributes) override;
    [[nodiscard]] Status setSecret(const std::string &id, const SecretValue &secret) override;
    [[nodiscard]] Status deleteItem(const std::string &id) override;
    void requestUnlock(const UnlockRequest &request, std::function<void(UnlockAnswer)> answer) override;
    [[nodiscard]] Status lock() override;
    [[nodiscard]] bool asksBeforeAccess() const override { return asks; }
    void confirmAccess(const AccessRequest &request, std::function<void(AccessAnswer)> answer) override;
    void withdrawRequest(std::uint64_t requestId) override { withdrawn.push_back(requestId); }

private:
    [[nodiscard]] Status changeable(const std::string &id) const;
    void changed(const std::string &id);
    std::string insert(const std::string &label, const Attributes &attributes, SecretValue secret);

    StoreState state_ = StoreState::Unlocked;
    BackendListener *listener_ = nullptr;
    std::uint64_t clock_ = 1'700'000'000;
    int lastId_ = 0;
    QObject context_;  // the scripted answers go with the backend
};

}  // namespace KhSecretServiceTest
