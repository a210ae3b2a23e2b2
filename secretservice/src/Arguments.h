// Reading the arguments whose types the call's signature already fixed, with the
// bounds that apply to each.
#pragma once

#include "Call.h"
#include "ServiceState.h"
#include "Wire.h"

#include <QtDBus/QDBusObjectPath>

#include <optional>
#include <vector>

namespace KhSecretService {

// An a{ss} argument, or the error for one past the bounds.
[[nodiscard]] std::optional<Attributes> attributesArgument(const QVariant &argument, const Limits &limits, Outcome &error);
// An a{ss} held in a variant (a property's value, a CreateItem property).
[[nodiscard]] std::optional<Attributes> attributesInVariant(const QVariant &value, const Limits &limits, Outcome &error);
// An ao argument, or the error for too many paths.
[[nodiscard]] std::optional<std::vector<std::string>> pathsArgument(const QVariant &argument, const Limits &limits, Outcome &error);
[[nodiscard]] std::optional<std::string> labelInVariant(const QVariant &value, const Limits &limits, Outcome &error);

}  // namespace KhSecretService
