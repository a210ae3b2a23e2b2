// What a caller may send as a label, attributes, a content type or a secret: the
// bounds of Limits and the rules of the protocol. No Qt.
#pragma once

#include <kh_secretservice/Backend.h>
#include <kh_secretservice/Limits.h>

#include <string>

namespace KhSecretService {

enum class Check {
    Ok,
    TooLarge,  // past a bound
    Invalid,   // not allowed at any size (an empty attribute name)
};

[[nodiscard]] Check checkLabel(const std::string &label, const Limits &limits);
[[nodiscard]] Check checkAttributes(const Attributes &attributes, const Limits &limits);
[[nodiscard]] Check checkContentType(const std::string &contentType, const Limits &limits);
[[nodiscard]] Check checkSecretSize(std::size_t bytes, const Limits &limits);

}  // namespace KhSecretService
