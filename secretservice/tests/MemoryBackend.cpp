/*
 * Keeps items in a map and plays the user for the service under test. A change passes the state
 * check, edits the entry, advances a counter that serves as clock, and then tells the listener, if
 * one is set. Unlock and access questions are recorded and their callbacks held; a scripted answer
 * is delivered through a timer, so it needs a running event loop.
 */
#include "MemoryBackend.h"

#include <QtCore/QTimer>

#include <cstdio>

namespace KhSecretServiceTest {

// The state is not checked here, so add can fill a locked store; createItem checks before it
// calls.
std::string MemoryBackend::insert(const std::string &label, const Attributes &attributes, SecretValue secret)
{
    char id[33];
    // 32 hex digits and the terminating zero fill the 33 bytes. The tenth item gets 31 zeros and
    // an a; the padding makes the map's order the order of creation.
    std::snprintf(id, sizeof id, "%032x", ++lastId_);
    ++clock_;
    entries[id] = Entry{{id, label, attributes, clock_, clock_}, std::move(secret)};
    if (listener_)
        listener_->itemCreated(id);
    return id;
}

std::string MemoryBackend::add(const std::string &label, const Attributes &attributes, const std::string &secret)
{
    SecretValue value;
    value.bytes.assign(secret.begin(), secret.end());
    return insert(label, attributes, std::move(value));
}

// The listener is called even when the state stays the same.
void MemoryBackend::setState(StoreState state)
{
    state_ = state;
    if (listener_)
        listener_->stateChanged();
}

void MemoryBackend::answerHeldUnlock(UnlockAnswer answer)
{
    // Taken out and cleared before the call, so that a callback which asks again can leave its new
    // callback in the slot.
    auto held = std::move(heldUnlock);
    heldUnlock = nullptr;
    if (answer == UnlockAnswer::Unlocked)
        setState(StoreState::Unlocked);
    // Without a held question the state still changes, but nobody is answered.
    if (held)
        held(answer);
}

std::string MemoryBackend::secretOf(const std::string &id) const
{
    // An unknown id throws std::out_of_range here instead of returning an empty secret.
    const auto &bytes = entries.at(id).secret.bytes;
    return std::string(bytes.begin(), bytes.end());
}

std::optional<std::string> MemoryBackend::findByLabel(const std::string &label) const
{
    // With equal labels the lowest id wins, which is the oldest item.
    for (const auto &[id, entry] : entries)
        if (entry.info.label == label)
            return id;
    return std::nullopt;
}

std::vector<ItemInfo> MemoryBackend::items() const
{
    std::vector<ItemInfo> all;
    for (const auto &[id, entry] : entries)
        all.push_back(entry.info);
    return all;
}

std::optional<ItemInfo> MemoryBackend::item(const std::string &id) const
{
    const auto found = entries.find(id);
    if (found == entries.end())
        return std::nullopt;
    return found->second.info;
}

std::vector<std::string> MemoryBackend::search(const Attributes &attributes) const
{
    std::vector<std::string> found;
    for (const auto &[id, entry] : entries) {
        // Each attribute asked for must be present with the same value, while extra ones on the
        // item do not matter. An empty query matches every item.
        bool all = true;
        for (const auto &[name, value] : attributes) {
            const auto have = entry.info.attributes.find(name);
            all = all && have != entry.info.attributes.end() && have->second == value;
        }
        if (all)
            found.push_back(id);
    }
    return found;
}

Status MemoryBackend::changeable(const std::string &id) const
{
    // The state comes first: unless the store is unlocked, an unknown id also yields Locked, not
    // NoSuchItem.
    if (state_ != StoreState::Unlocked)
        return Status::Locked;
    return entries.count(id) ? Status::Done : Status::NoSuchItem;
}

void MemoryBackend::changed(const std::string &id)
{
    // The index operator would create a missing entry, so callers make sure that the id exists.
    entries[id].info.modified = ++clock_;
    if (listener_)
        listener_->itemChanged(id);
}

SecretRead MemoryBackend::secret(const std::string &id)
{
    SecretRead read;
    read.status = changeable(id);
    if (read.status == Status::Done)
        read.value = entries[id].secret;
    return read;
}

CreateOutcome MemoryBackend::createItem(const NewItem &item, bool replace)
{
    if (state_ != StoreState::Unlocked)
        return {Status::Locked, {}};
    if (replace) {
        for (auto &[id, entry] : entries) {
            // Unlike in search, the sets must be equal: service=mail alone does not replace an
            // item that also has user=anna. Only the first match is replaced.
            if (entry.info.attributes == item.attributes) {
                entry.info.label = item.label;
                entry.secret = item.secret;
                changed(id);
                return {Status::Done, id};
            }
        }
    }
    return {Status::Done, insert(item.label, item.attributes, item.secret)};
}

Status MemoryBackend::setLabel(const std::string &id, const std::string &label)
{
    const Status status = changeable(id);
    if (status == Status::Done) {
        entries[id].info.label = label;
        changed(id);
    }
    return status;
}

Status MemoryBackend::setAttributes(const std::string &id, const Attributes &attributes)
{
    const Status status = changeable(id);
    if (status == Status::Done) {
        entries[id].info.attributes = attributes;
        changed(id);
    }
    return status;
}

Status MemoryBackend::setSecret(const std::string &id, const SecretValue &secret)
{
    const Status status = changeable(id);
    if (status == Status::Done) {
        entries[id].secret = secret;
        changed(id);
    }
    return status;
}

Status MemoryBackend::deleteItem(const std::string &id)
{
    const Status status = changeable(id);
    if (status == Status::Done) {
        // Erased before the listener hears of it, so a lookup from there no longer finds the item.
        entries.erase(id);
        if (listener_)
            listener_->itemDeleted(id);
    }
    return status;
}

void MemoryBackend::requestUnlock(const UnlockRequest &request, std::function<void(UnlockAnswer)> answer)
{
    unlockRequests.push_back(request);
    heldUnlock = std::move(answer);
    // With no script the callback stays in heldUnlock until the test calls answerHeldUnlock.
    if (unlockAnswers.empty())
        return;
    const UnlockAnswer scripted = unlockAnswers.front();
    unlockAnswers.pop_front();
    // The zero timer lets this call return before the answer arrives. With context_ as receiver,
    // the timer is dropped when the backend is destroyed.
    QTimer::singleShot(0, &context_, [this, scripted] { answerHeldUnlock(scripted); });
}

Status MemoryBackend::lock()
{
    setState(StoreState::Locked);
    return Status::Done;
}

void MemoryBackend::confirmAccess(const AccessRequest &request, std::function<void(AccessAnswer)> answer)
{
    accessRequests.push_back(request);
    heldAccess = std::move(answer);
    if (accessAnswers.empty())
        return;
    const AccessAnswer scripted = accessAnswers.front();
    accessAnswers.pop_front();
    // Answered like an unlock, except that the store's state stays as it is.
    QTimer::singleShot(0, &context_, [this, scripted] {
        auto held = std::move(heldAccess);
        heldAccess = nullptr;
        if (held)
            held(scripted);
    });
}

}  // namespace KhSecretServiceTest
