/*
 * Compares what a caller sent with the bounds of Limits, counting bytes and not characters, and
 * leaves it to the calling code to turn a Check into a D-Bus error. A value exactly at its bound
 * passes.
 */
#include "Checks.h"

namespace KhSecretService {

Check checkLabel(const std::string &label, const Limits &limits)
{
    return label.size() > limits.labelBytes ? Check::TooLarge : Check::Ok;
}

Check checkAttributes(const Attributes &attributes, const Limits &limits)
{
    if (attributes.size() > limits.attributeCount)
        return Check::TooLarge;
    for (const auto &[name, value] : attributes) {
        if (name.empty())
            return Check::Invalid;
        if (name.size() > limits.attributeNameBytes || value.size() > limits.attributeValueBytes)
            return Check::TooLarge;
    }
    return Check::Ok;
}

Check checkContentType(const std::string &contentType, const Limits &limits)
{
    if (contentType.size() > limits.contentTypeBytes)
        return Check::TooLarge;
    // The cast keeps UTF-8 bytes from 0x80 up from being negative where char is signed, which
    // would make them pass for control characters.
    for (const char c : contentType)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return Check::Invalid;
    return Check::Ok;
}

Check checkSecretSize(std::size_t bytes, const Limits &limits)
{
    return bytes > limits.secretBytes ? Check::TooLarge : Check::Ok;
}

}  // namespace KhSecretService
