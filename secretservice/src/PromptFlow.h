// Drives the prompts once their client calls Prompt(): asks the backend to unlock (once
// at a time, for every waiting prompt), then to allow access to items where it asks,
// then completes the prompt with the Completed signal. A prompt whose client dismissed
// it or left the bus is forgotten whole: its questions are withdrawn and a late answer
// changes nothing.
#pragma once

#include "Signals.h"
#include "ServiceState.h"

#include <QtCore/QObject>

#include <cstdint>
#include <string>

namespace KhSecretService {

class PromptFlow {
public:
    PromptFlow(ServiceState &state, const Signals &emitter) : state_(state), signals_(emitter) {}

    void start(std::uint64_t number, const std::string &clientName);
    void dismiss(std::uint64_t number);
    void clientGone(const std::string &client);
    void storeStateChanged();
    // The service stops: every prompt under way completes as dismissed.
    void stopAll();

private:
    void begin(std::uint64_t number);
    void afterUnlock(std::uint64_t number);
    void finish(std::uint64_t number, bool dismissed);
    void forget(std::uint64_t number);
    void askUnlock(const std::string &clientName);
    void withdrawUnlockIfUnwanted();
    void unlockAnswered(std::uint64_t requestId, UnlockAnswer answer);
    void accessAnswered(std::uint64_t number, std::uint64_t requestId, AccessAnswer answer);
    [[nodiscard]] QDBusVariant resultOf(const PromptRecord &record, bool dismissed);

    ServiceState &state_;
    const Signals &signals_;
    // The context of the queued answers: when the flow goes, so do they.
    QObject context_;
    std::uint64_t unlockRequest_ = 0;  // the backend's unlock question under way, or 0
};

}  // namespace KhSecretService
