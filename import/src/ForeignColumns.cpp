/*
 * Holds one table of known columns for each foreign format and looks header names up in it.
 * foreignColumn picks the table by format, then compares names without regard to letter case. The
 * pointer it returns leads into a constant table that lasts as long as the program, so callers may
 * keep it and tell by comparing pointers whether two header columns mean the same entry. Two names
 * with the same role, such as "note" and "notes", are still different entries.
 */
#include "ForeignColumns.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <span>

namespace KhImport::detail {

namespace {

// KeePassXC 2.7: Group, Title, Username, Password, URL, Notes, TOTP, Icon, Last Modified, Created.
constexpr std::array<ColumnInfo, 10> KeePassXC{{
    {"group", Role::Group, "Group"},
    {"title", Role::Title},
    {"username", Role::UserName},
    {"password", Role::Password},
    {"url", Role::Url, "URL"},
    {"notes", Role::Notes},
    {"totp", Role::TwoFactor, "TOTP"},
    {"icon", Role::Field, "Icon", "0"},
    {"last modified", Role::Modified},
    {"created", Role::Created, "Created"},
}};

// Bitwarden: folder (collections in an organisation's export), favorite, type, name, notes,
// fields, reprompt, login_uri, login_username, login_password, login_totp.
constexpr std::array<ColumnInfo, 12> Bitwarden{{
    {"folder", Role::Folder, "Folder"},
    {"collections", Role::Folder, "Collections"},
    {"favorite", Role::Flag, "Favorite"},
    {"type", Role::Type},
    {"name", Role::Title},
    {"notes", Role::Notes},
    {"fields", Role::BitwardenFields},
    {"reprompt", Role::Flag, "Master password re-prompt"},
    {"login_uri", Role::Url, "URL"},
    {"login_username", Role::UserName},
    {"login_password", Role::Password},
    {"login_totp", Role::TwoFactor, "TOTP"},
}};

// Chrome, Edge, Brave: name, url, username, password, note. Firefox: url, username, password,
// httpRealm, formActionOrigin, guid, timeCreated, timeLastUsed, timePasswordChanged.
constexpr std::array<ColumnInfo, 12> Browser{{
    {"name", Role::Title},
    {"url", Role::Url, "URL"},
    {"username", Role::UserName},
    {"password", Role::Password},
    {"note", Role::Notes},
    {"notes", Role::Notes},
    {"httprealm", Role::Field, "HTTP realm"},
    {"formactionorigin", Role::FormAction, "Form address"},
    {"guid", Role::Dropped},
    {"timecreated", Role::CreatedMillis, "Created"},
    {"timelastused", Role::Dropped},
    {"timepasswordchanged", Role::ModifiedMillis},
}};

bool equalNoCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal, given no end for b, would read past a
    // shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values, which a plain char above 127 may
               // have; hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::span<const ColumnInfo> tableOf(Format format)
{
    switch (format) {
    case Format::KeePassXC: return KeePassXC;
    case Format::Bitwarden: return Bitwarden;
    case Format::Browser: return Browser;
    case Format::Keyhold: break;
    }
    // Keyhold's own format has no table here, so every lookup for it finds nothing.
    return {};
}

}  // namespace

const ColumnInfo* foreignColumn(Format format, std::string_view name)
{
    for (const auto& column : tableOf(format)) {
        if (equalNoCase(column.column, name))
            return &column;
    }
    return nullptr;
}

}  // namespace KhImport::detail
