// org.freedesktop.Secret.Session and org.freedesktop.Secret.Prompt, at the paths of
// the caller's own sessions and prompts.
#pragma once

#include "Call.h"
#include "PromptFlow.h"
#include "ServiceState.h"

namespace KhSecretService {

class SessionMethods {
public:
    explicit SessionMethods(ServiceState &state) : state_(state) {}
    [[nodiscard]] Methods methods();

private:
    ServiceState &state_;
};

class PromptMethods {
public:
    PromptMethods(ServiceState &state, PromptFlow &flow) : state_(state), flow_(flow) {}
    [[nodiscard]] Methods methods();

private:
    [[nodiscard]] Outcome prompt(const Call &call);

    ServiceState &state_;
    PromptFlow &flow_;
};

}  // namespace KhSecretService
