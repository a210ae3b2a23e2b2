/*
 * Ties the D-Bus method names and input signatures of sessions and prompts to their handlers. The
 * handlers capture this, so the object must outlive the table it returns.
 */
#include "SessionMethods.h"

#include "Errors.h"

namespace KhSecretService {

Methods SessionMethods::methods()
{
    return {
        {"Close", "",
         [this](const Call &call) {
             (void)state_.sessions.close(call.target.number, call.sender);
             // A number that is unknown or another client's gets the same empty reply, since the
             // result of close is dropped.
             return Outcome::reply();
         }},
    };
}

Methods PromptMethods::methods()
{
    return {
        {"Prompt", "s", [this](const Call &call) { return prompt(call); }},
        {"Dismiss", "",
         [this](const Call &call) {
             flow_.dismiss(call.target.number);
             return Outcome::reply();
         }},
    };
}

Outcome PromptMethods::prompt(const Call &call)
{
    // The window id is only a hint for placing a dialog; it is not passed on.
    if (static_cast<std::size_t>(call.argument(0).toString().toUtf8().size()) > state_.options.limits.windowIdBytes)
        return Outcome::error(ErrorName::LimitsExceeded, QStringLiteral("The window id is too long"));
    flow_.start(call.target.number, state_.clientName(call.sender));
    return Outcome::reply();
}

}  // namespace KhSecretService
