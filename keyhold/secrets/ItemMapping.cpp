/*
 * Translates between accounts of the password file and Secret Service items, in functions that
 * keep no state. attributesOf, labelOf and unixSeconds give an account's side of an item, and
 * matches decides a search. accountFor builds a new account by way of putSecret and putAttributes.
 * None of these writers runs checkSecret or checkAttributes, so their callers must do that first.
 */
#include "secrets/ItemMapping.h"

#include <qx_kh/Dates.h>

#include <utf8proc.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace Keyhold::SecretItems {
namespace {

// The name must be longer than the prefix, or the attribute's own name would be empty:
// "secret-service:user" gives "user", a bare "secret-service:" is an ordinary field.
bool isAttributeField(const QX_KH::CustomField &field)
{
    return field.Name.size() > AttributePrefix.size() && field.Name.starts_with(AttributePrefix);
}

// The attributes by which programs name the user of an account, most telling first.
constexpr std::string_view UserAttributes[] = {"username", "user", "login", "account", "email"};

// Null when the attribute is missing, empty or only spaces. The pointer leads into the map passed
// in, so it must not outlive it.
const std::string *attribute(const Attributes &attributes, std::string_view name)
{
    const auto found = attributes.find(std::string(name));
    return found == attributes.end() || found->second.find_first_not_of(' ') == std::string::npos ? nullptr
                                                                                                   : &found->second;
}

// The first of the texts that is not blank; empty when all are.
std::string firstGiven(std::initializer_list<const std::string *> texts)
{
    // Null entries are skipped, so results of attribute() can be passed in unchecked.
    for (const std::string *text : texts) {
        if (text && text->find_first_not_of(' ') != std::string::npos)
            return *text;
    }
    return {};
}

}  // namespace

Attributes attributesOf(const QX_KH::AccountExtras &extras)
{
    Attributes attributes;
    for (const QX_KH::CustomField &field : extras.Fields) {
        if (isAttributeField(field))
            attributes.emplace(field.Name.substr(AttributePrefix.size()), field.Value);
    }
    return attributes;
}

void putAttributes(QX_KH::AccountExtras &extras, const Attributes &attributes)
{
    // The old attribute fields go first, or repeated calls would pile up duplicates. The new ones
    // land after the user's fields, and an empty map simply removes them all.
    std::erase_if(extras.Fields, isAttributeField);
    for (const auto &[name, value] : attributes)
        extras.Fields.push_back({std::string(AttributePrefix) + name, value, false});
}

std::string labelOf(const QX_KH::Account &account)
{
    const std::string &description = account.Common.Description;
    return description.find_first_not_of(' ') != std::string::npos ? description
                                                                    : account.Common.Credentials.AccountName;
}

bool matches(const Attributes &have, const Attributes &wanted)
{
    // Extra attributes in have do not matter: service=mail with user=ann matches a search for
    // service=mail, but not one for service=mail with user=bob.
    return std::all_of(wanted.begin(), wanted.end(), [&](const auto &pair) {
        const auto found = have.find(pair.first);
        return found != have.end() && found->second == pair.second;
    });
}

std::uint64_t unixSeconds(double date)
{
    // Infinite, NaN or far-off dates are turned away before the conversion to a time point, whose
    // range they could exceed.
    if (!QX_KH::is_ValidDate(date) || !std::isfinite(date) || std::fabs(date) > 2'958'465.0)
        return 0;
    // To the nearest second: a date is a fraction of a day, a hair off a whole second.
    const double seconds = std::chrono::duration<double>(QX_KH::fromDate(date).time_since_epoch()).count();
    // Times before 1970 give 0, the same as no date. Rounding matters where the fraction falls
    // short: 43199.9999 becomes 43200, where a plain cast would give 43199.
    return seconds > 0 ? static_cast<std::uint64_t>(std::llround(seconds)) : 0;
}

ItemCheck checkSecret(const KhSecretService::SecretValue &secret)
{
    const auto *bytes = reinterpret_cast<const utf8proc_uint8_t *>(secret.bytes.data());
    const auto size = static_cast<utf8proc_ssize_t>(secret.bytes.size());
    for (utf8proc_ssize_t at = 0; at < size;) {
        utf8proc_int32_t point = 0;
        // Returns the bytes used by one character, or a negative error for malformed or cut-off
        // UTF-8. The bytes 61 C3 A9 take two rounds, of 1 and 2 bytes. An empty secret never
        // enters the loop and passes.
        const utf8proc_ssize_t length = utf8proc_iterate(bytes + at, size - at, &point);
        if (length <= 0 || point == 0)
            return ItemCheck::SecretNotText;
        at += length;
    }
    return ItemCheck::Fine;
}

ItemCheck checkAttributes(const Attributes &attributes)
{
    for (const auto &[name, value] : attributes) {
        // The prefix takes 15 bytes of the bound, so an attribute's name may have at most
        // MaxCustomFieldName - 15.
        if (AttributePrefix.size() + name.size() > QX_KH::MaxCustomFieldName)
            return ItemCheck::AttributeTooLong;
    }
    return ItemCheck::Fine;
}

QX_KH::Account accountFor(const KhSecretService::NewItem &item, const std::string &fallbackName)
{
    QX_KH::Account account;
    account.Type = QX_KH::Accounts::Service;
    account.Common.Description = item.label;
    const std::string *user = nullptr;
    // The order of UserAttributes decides, not that of the item: with both "email" and "user"
    // given, "user" wins; a blank "username" is passed over.
    for (std::string_view name : UserAttributes) {
        if (!user)
            user = attribute(item.attributes, name);
    }
    const std::string *service = attribute(item.attributes, "service");
    account.Service.What = firstGiven({service, &item.label});
    account.Common.Credentials.AccountName = firstGiven({user, &item.label, service, &fallbackName});
    account.Common.Credentials.SecretCodeExpiration = QX_KH::NoDate;
    putSecret(account, item.secret);
    // The attributes used above for the name and service are stored as fields too, so a search by
    // them still matches after the account name is edited.
    putAttributes(account.Extras, item.attributes);
    account.Extras.SecretService = true;
    return account;
}

void putLabel(QX_KH::Account &account, const std::string &label)
{
    account.Common.Description = label;
}

void putSecret(QX_KH::Account &account, const KhSecretService::SecretValue &secret)
{
    std::string &code = account.Common.Credentials.SecretCode;
    // Zeroed before assign(), which may release the old buffer or, for a shorter secret, overwrite
    // only its start.
    std::fill(code.begin(), code.end(), '\0');
    code.assign(secret.bytes.begin(), secret.bytes.end());
}

}  // namespace Keyhold::SecretItems
