/*
 * Turns accounts into CSV rows and rows back into accounts. Writing uses header and toRow, which
 * walk the same field tables in the same order, so names and values line up. Reading starts with
 * readHeader, which resolves the column names into columns_; readRow then uses that list to place
 * each value, so it depends on a successful readHeader. Bad input is reported by returning false
 * with a message in error.
 */
#include "AccountCsv.h"

#include "DateText.h"
#include "Fields.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace KhCli {

namespace {

constexpr std::string_view TypeColumn = "Type";

std::string fieldText(const QX_KH::Account& account, const FieldInfo& field)
{
    switch (field.type) {
    case FieldType::Text:
        return textOf(account, field);
    case FieldType::Date:
        return formatDate(dateOf(account, field));
    case FieldType::Flag:
        // Reads the one flag directly and ignores which field was asked for; a second Flag field
        // would need its own case here and in readRow.
        return account.Common.ThisIsMyAccount ? "yes" : "no";
    }
    return {};
}

// Tries the kind's name first, then a number, so that a kind without a name survives export and
// import. Leaves kind unchanged when it returns false.
bool readKind(const std::string& text, QX_KH::Accounts& kind)
{
    if (const auto named = kindFromName(text)) {
        kind = *named;
        return true;
    }
    // A kind that has no name is written as its number.
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: for "12x" the parsing stops at the x and the row is
    // refused, as are an empty text and 40000, which does not fit 16 bits.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() ||
        value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max())
        return false;
    kind = static_cast<QX_KH::Accounts>(value);
    return true;
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    // Sizes are compared first so that std::equal cannot run past the end of b. The casts are
    // needed because tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

Csv::Row AccountCsv::header()
{
    Csv::Row names{std::string(TypeColumn)};
    for (const auto& field : commonFields())
        names.emplace_back(field.column);
    for (const auto& field : allKindFields())
        names.emplace_back(field.column);
    return names;
}

Csv::Row AccountCsv::toRow(const QX_KH::Account& account)
{
    Csv::Row row{kindName(account.Type)};
    row.reserve(1 + commonFields().size() + allKindFields().size());
    for (const auto& field : commonFields())
        row.push_back(fieldText(account, field));
    // Writes the fields of all kinds, not just those of the account's own, so that each row is as
    // wide as the header.
    for (const auto& field : allKindFields())
        row.push_back(textOf(account, field));
    return row;
}

// Accepts the columns in any order and requires only Type. Each call starts afresh, but after a
// failure columns_ holds just the columns read up to that point.
bool AccountCsv::readHeader(const Csv::Row& names, std::string& error)
{
    columns_.clear();
    bool hasType = false;
    for (const auto& name : names) {
        if (equalNoCase(name, TypeColumn)) {
            if (hasType) {
                error = "the column Type appears twice";
                return false;
            }
            hasType = true;
            // A null entry marks the place of Type, which is no entry of the field tables; readRow
            // tests for it before using the pointer.
            columns_.push_back(nullptr);
            continue;
        }
        const FieldInfo* field = fieldForColumn(name);
        if (field == nullptr) {
            error = "unknown column '" + name + "'";
            return false;
        }
        // Compares the fields found, not the names as written, so two spellings that lead to the
        // same field count as a repeat.
        if (std::find(columns_.begin(), columns_.end(), field) != columns_.end()) {
            error = "the column " + std::string(field->column) + " appears twice";
            return false;
        }
        columns_.push_back(field);
    }
    if (!hasType) {
        error = "the column Type is missing";
        return false;
    }
    return true;
}

bool AccountCsv::readRow(const Csv::Row& row, QX_KH::Account& account, std::string& error) const
{
    // Equal sizes are what allow columns_ to be indexed by the row's positions below.
    if (row.size() != columns_.size()) {
        error = std::to_string(row.size()) + " fields where the header has " + std::to_string(columns_.size());
        return false;
    }
    account = QX_KH::Account{};
    // Covers a file without an expiry column; a column that is present overwrites it.
    account.Common.Credentials.SecretCodeExpiration = NoExpiration;
    for (size_t i = 0; i < row.size(); ++i) {
        const FieldInfo* field = columns_[i];
        const std::string& value = row[i];
        if (field == nullptr) {
            if (!readKind(value, account.Type)) {
                error = "unknown kind '" + value + "'";
                return false;
            }
            continue;
        }
        switch (field->type) {
        case FieldType::Text:
            textOf(account, *field) = value;
            break;
        case FieldType::Date:
            if (const auto date = parseDate(value)) {
                dateOf(account, *field) = *date;
            } else {
                error = "'" + value + "' in " + std::string(field->column) + " is no date (YYYY-MM-DD)";
                return false;
            }
            break;
        case FieldType::Flag:
            if (equalNoCase(value, "yes")) {
                account.Common.ThisIsMyAccount = true;
            } else if (equalNoCase(value, "no") || value.empty()) {
                account.Common.ThisIsMyAccount = false;
            } else {
                error = "'" + value + "' in " + std::string(field->column) + " is neither yes nor no";
                return false;
            }
            break;
        }
    }
    // Checked after the loop because the name may stand in any column. A name of spaces alone
    // counts as blank. As with the other errors, account is left partly filled.
    const std::string& name = account.Common.Credentials.AccountName;
    if (name.find_first_not_of(' ') == std::string::npos) {
        error = "the account name is blank";
        return false;
    }
    return true;
}

}  // namespace KhCli
