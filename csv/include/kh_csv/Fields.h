// The fields of an account as the command line names them: option names, CSV column
// names, the labels that `show` prints, and which fields hold secrets.
#pragma once

#include <qx_kh/Records.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace KhCsv {

enum class FieldType { Text, Date, Flag };

// Where a field that is not one of the 64 texts lives in an account.
enum class FieldSlot { Text, SecretCodeExpiration, Modified, ThisIsMyAccount };

struct FieldInfo {
    // CSV header: the field's path in the account record, except that the two key fields
    // carry each other's names, as the editor captions them.
    std::string_view column;
    std::string_view option;  // command-line option without "--"; empty when there is none
    std::string_view label;   // what `show` prints before the value
    FieldType type;
    FieldSlot slot;
    int text;     // position in QX_KH::accountTexts for a text, -1 otherwise
    bool secret;  // never taken from the command line, shown only on request
};

// The fields every account has, in the order `show` and `export` use.
std::span<const FieldInfo> commonFields();
// The fields of one kind's own record; empty for a value that is no kind.
std::span<const FieldInfo> kindFields(QX_KH::Accounts kind);
// Every text field of all thirteen kind records, in file order.
std::span<const FieldInfo> allKindFields();

// The field that an option names for an account of the kind ("url" names the kind's
// link field); nullptr when the option names none.
const FieldInfo* fieldForOption(std::string_view option, QX_KH::Accounts kind);
// The field whose CSV column is the name, in any letter case; nullptr when there is none.
const FieldInfo* fieldForColumn(std::string_view name);

std::string& textOf(QX_KH::Account& account, const FieldInfo& field);
const std::string& textOf(const QX_KH::Account& account, const FieldInfo& field);
double& dateOf(QX_KH::Account& account, const FieldInfo& field);
double dateOf(const QX_KH::Account& account, const FieldInfo& field);

// Kinds are named by their plural names, in any letter case.
std::optional<QX_KH::Accounts> kindFromName(std::string_view name);
// The plural name, or the number for a value that is no kind.
std::string kindName(QX_KH::Accounts kind);
// The plural names joined by ", ", for error messages.
std::string kindNames();

// A secret code expiration on or before this date (1900-01-01) means "no date".
inline constexpr double NoExpiration = 2.0;

}  // namespace KhCsv
