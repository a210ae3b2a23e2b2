// How an account of the password file shows as an item of the Secret Service, and how an
// item that a client creates or changes becomes an account. No Qt: tested as tables.
#pragma once

#include <kh_secretservice/Backend.h>
#include <qx_kh/Records.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace Keyhold::SecretItems {

using KhSecretService::Attributes;

// An item's lookup attributes are custom fields of its account, each named AttributePrefix
// and the attribute's name, with the attribute's value: apart from the user's own fields,
// and shown and edited in the editor's extras like any of them. A field of another name
// is no attribute; one of this name is, whoever made it.
inline constexpr std::string_view AttributePrefix = "secret-service:";

[[nodiscard]] Attributes attributesOf(const QX_KH::AccountExtras &extras);
// The attribute fields replaced by these, the user's own fields kept where they are.
void putAttributes(QX_KH::AccountExtras &extras, const Attributes &attributes);

// The item's label: the account's description, else its account name.
[[nodiscard]] std::string labelOf(const QX_KH::Account &account);
// Every wanted attribute with exactly the wanted value (every item for none).
[[nodiscard]] bool matches(const Attributes &have, const Attributes &wanted);

// A date of the store (local days since 1899-12-30) as seconds since 1970 UTC; 0 for no date.
[[nodiscard]] std::uint64_t unixSeconds(double date);

// What keeps a client's item out of the file before the store is asked.
enum class ItemCheck {
    Fine,
    SecretNotText,      // not UTF-8, or with a zero byte: a secret code is text
    AttributeTooLong,   // its field's name would pass the store's bound on field names
};
[[nodiscard]] ItemCheck checkSecret(const KhSecretService::SecretValue &secret);
[[nodiscard]] ItemCheck checkAttributes(const Attributes &attributes);

// The account of an item a client creates: of the Services kind, shown to other programs,
// its description the label, its "What" the attribute "service" or else the label, its
// account name the first of the attributes that name a user (or else the label, the
// service, fallbackName), its secret code the secret.
[[nodiscard]] QX_KH::Account accountFor(const KhSecretService::NewItem &item, const std::string &fallbackName);
// A client's new label: the description (an empty one shows the account name).
void putLabel(QX_KH::Account &account, const std::string &label);
void putSecret(QX_KH::Account &account, const KhSecretService::SecretValue &secret);

}  // namespace Keyhold::SecretItems
