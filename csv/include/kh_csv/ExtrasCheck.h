// The bounds that an account's extras must keep (Records.h), checked before an import
// stores anything, so that a file is refused with a reason rather than by the store.
#pragma once

#include <qx_kh/Records.h>

#include <cstddef>
#include <string>

namespace KhCsv {

// Why the extras cannot be kept: the store's own check (QX_KH::checkExtras: a custom field or
// attachment without a name or with one that another holds, too many of them, one too large)
// said in words, with the name of the field or attachment at fault, or a two-factor secret
// that the two-factor library does not read as an otpauth://totp/ address; empty when they
// can. The reason names no value.
std::string extrasProblem(const QX_KH::AccountExtras& extras);

// Overwrites and empties the text, so that a secret does not outlive it in freed memory.
void wipe(std::string& text);
// The same for every text of the account, its extras included.
void wipeAccount(QX_KH::Account& account);

}  // namespace KhCsv
