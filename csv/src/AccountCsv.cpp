/*
 * Turns accounts into CSV records and back, driven by the field tables of Fields.h instead of code
 * for each field. For writing, header and toRow walk the same tables in the same order, which
 * keeps names and values aligned. For reading, readHeader resolves the column names once into
 * columns_, and readRow then uses that list to place each value; it must follow a successful
 * readHeader. Failures return false with a reason and throw nothing of their own.
 */
#include <kh_csv/AccountCsv.h>

#include <kh_csv/DateText.h>
#include <kh_csv/Fields.h>

#include <qx_kh/Kinds.h>

#include <algorithm>

namespace KhCsv {

namespace {

constexpr std::string_view TypeColumn = "Type";

// The flag case ignores which field was passed and reads ThisIsMyAccount, the one flag that
// FieldSlot knows. A second flag would need its own case here and in readRow.
std::string fieldText(const QX_KH::Account& account, const FieldInfo& field)
{
    switch (field.type) {
    case FieldType::Text:
        return textOf(account, field);
    case FieldType::Date:
        return formatDate(dateOf(account, field));
    case FieldType::Flag:
        return account.Common.ThisIsMyAccount ? "yes" : "no";
    }
    return {};
}

// Only the thirteen kinds, by their names: the store keeps no other kind, and an
// account of another kind could never be listed.
bool readKind(const std::string& text, QX_KH::Accounts& kind)
{
    // On an unknown name kind keeps its old value.
    const auto named = kindFromName(text);
    if (named)
        kind = *named;
    return named.has_value();
}

// Whether the kind's own record holds the field (the common fields belong to all).
bool belongsTo(const FieldInfo& field, QX_KH::Accounts kind)
{
    // Texts at positions below KindTextCount lie in the kind records; those from there on, like
    // dates and flags, are common to all accounts.
    if (field.type != FieldType::Text || field.text >= QX_KH::KindTextCount)
        return true;
    const auto own = kindFields(kind);
    // Fields are compared by address, not by content. This relies on kindFields and fieldForColumn
    // handing out the same table entries; a copied FieldInfo would never match.
    return std::any_of(own.begin(), own.end(), [&](const FieldInfo& ownField) { return &ownField == &field; });
}

// The casts are needed because std::tolower is undefined for negative values, which bytes of UTF-8
// text can be where char is signed.
bool equalNoCase(std::string_view a, std::string_view b)
{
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
    // The order must stay that of toRow: Type, the common fields, then those of all kinds.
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
    // The columns of all kinds are written, whatever the account's own kind, so every record has
    // as many fields as the header.
    for (const auto& field : allKindFields())
        row.push_back(textOf(account, field));
    return row;
}

bool AccountCsv::readHeader(const Csv::Row& names, std::string& error)
{
    // Starting afresh lets one object read several texts in turn. After a failure columns_ holds
    // just the columns before the bad one, so readRow must not be called then.
    columns_.clear();
    bool hasType = false;
    for (const auto& name : names) {
        if (equalNoCase(name, TypeColumn)) {
            if (hasType) {
                error = "the column Type appears twice";
                return false;
            }
            hasType = true;
            columns_.push_back(nullptr);
            continue;
        }
        const FieldInfo* field = fieldForColumn(name);
        if (field == nullptr) {
            error = "unknown column '" + name + "'";
            return false;
        }
        // Comparing pointers is enough, since names that differ only in letter case lead to the
        // same entry. The nullptr that marks Type never equals a found field.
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
    if (row.size() != columns_.size()) {
        error = std::to_string(row.size()) + " fields where the header has " + std::to_string(columns_.size());
        return false;
    }
    // The caller's account is overwritten even when the record is refused later, so its content
    // counts only after true. Fields whose column is missing keep the defaults set here.
    account = QX_KH::Account{};
    // Stands when the column is missing. An empty value in a present column reads as 0 instead,
    // which is also before 1900-01-01 and so means no date as well.
    account.Common.Credentials.SecretCodeExpiration = NoExpiration;
    for (size_t i = 0; i < row.size(); ++i) {
        const FieldInfo* field = columns_[i];
        const std::string& value = row[i];
        if (field == nullptr) {
            if (!readKind(value, account.Type)) {
                error = "unknown kind '" + value + "' in the column Type; the kinds are " + kindNames();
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
                // An empty flag counts as no, but other spellings such as "true" or "1" are
                // refused.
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
    // The texts of another kind's record would be stored but never shown, nor enciphered.
    for (size_t i = 0; i < row.size(); ++i) {
        // This needs a second pass because Type may stand in any column: with Type last, the kind
        // is unknown while the earlier texts are read. Empty texts pass, so a record under the
        // full header is accepted although it has columns of all kinds.
        const FieldInfo* field = columns_[i];
        if (field != nullptr && !row[i].empty() && !belongsTo(*field, account.Type)) {
            error = "the column " + std::string(field->column) + " is no field of " + kindName(account.Type) +
                    " accounts";
            return false;
        }
    }
    const std::string& name = account.Common.Credentials.AccountName;
    // npos comes back for an empty name as well as for one made of spaces alone; a tab would count
    // as text.
    if (name.find_first_not_of(' ') == std::string::npos) {
        error = "the account name is blank";
        return false;
    }
    return true;
}

}  // namespace KhCsv
