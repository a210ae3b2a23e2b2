// The bounds that an account's extras must keep (Records.h), checked before an import
// stores anything, so that a file is refused with a reason rather than by the store.
#pragma once

#include <qx_kh/Records.h>

#include <cstddef>
#include <string>

namespace KhCsv {

// What the extras count against MaxExtrasBytes: every name, value, address and byte.
size_t extrasBytes(const QX_KH::AccountExtras& extras);

// Why the store could not keep the extras (a custom field or attachment without a name or
// with one that another holds, too many of them, one too large, a two-factor secret that is
// no otpauth://totp/ address); empty when it can. The reason names no value.
std::string extrasProblem(const QX_KH::AccountExtras& extras);

// Overwrites and empties the text, so that a secret does not outlive it in freed memory.
void wipe(std::string& text);
// The same for every text of the account, its extras included.
void wipeAccount(QX_KH::Account& account);

}  // namespace KhCsv
