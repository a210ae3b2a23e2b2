// The columns of the foreign forms that have a place in an account, and what each becomes.
// A column of none of these tables becomes a custom field under its own name.
#pragma once

#include <kh_import/Formats.h>

#include <string_view>

namespace KhImport::detail {

enum class Role {
    Title,
    UserName,
    Password,
    Url,              // the first address is the kind's link, the others custom fields "URL 2", ...
    Notes,
    Group,            // KeePassXC's group path: a custom field without the root group, a kind hint
    Folder,           // Bitwarden's folder or collections: a custom field, a kind hint
    Type,             // Bitwarden's item type: a kind hint only
    Modified,         // an ISO time with its zone: the account's Modified
    ModifiedMillis,   // Firefox's milliseconds since 1970: the account's Modified
    Created,          // an ISO time: a custom field in local time
    CreatedMillis,    // Firefox's milliseconds: a custom field in local time
    TwoFactor,        // the two-factor secret, or a hidden custom field when it is none
    BitwardenFields,  // "name: value" lines: hidden custom fields
    Flag,             // 0 or 1: a custom field "yes" when set
    Field,            // a custom field, left out at its default value
    FormAction,       // Firefox's form address: a custom field when it is not the site's own
    Dropped,          // bookkeeping of the other program, of no use in Keyhold
};

struct ColumnInfo {
    std::string_view column;  // lower case, as the header names it
    Role role;
    std::string_view field = {};         // the custom field's name, where the column makes one
    std::string_view defaultValue = {};  // a value left out as the other program's default
};

// The column's place in the form, by its name in any letter case; nullptr for none.
const ColumnInfo* foreignColumn(Format format, std::string_view name);

}  // namespace KhImport::detail
