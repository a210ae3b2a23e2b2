/*
 * Turns an account into one CSV row and reads such a row back. The header and the rows are built
 * by walking the same field tables in the same order, so cell i of a row belongs to name i of the
 * header. Reading goes in two stages: readHeader resolves the column names into columns_, and
 * readRow then uses columns_ by position, so it needs a readHeader that answered true before it.
 * The columns of a file may stand in any order, and only Type must be there. Failures come back as
 * false with a reason in error.
 */
#include <kh_csv/AccountCsv.h>

#include <kh_csv/DateText.h>
#include <kh_csv/ExtrasCheck.h>
#include <kh_csv/ExtrasCsv.h>
#include <kh_csv/Fields.h>

#include <qx_kh/Kinds.h>

#include <algorithm>
#include <array>

namespace KhCsv {

namespace {

constexpr std::string_view TypeColumn = "Type";

// The order of the enumerators is the order of ExtraColumns: readExtra uses the enumerator as an
// index into that array, so a new one must be put at the same place in both.
enum class Extra { CustomFields, TwoFactor, Attachments, AutoType, SecretService };
constexpr std::array<std::pair<Extra, std::string_view>, 5> ExtraColumns{{
    {Extra::CustomFields, "Extras.CustomFields"},
    {Extra::TwoFactor, "Extras.TwoFactor"},
    {Extra::Attachments, "Extras.Attachments"},
    {Extra::AutoType, "Extras.AutoType"},
    {Extra::SecretService, "Extras.SecretService"},
}};

std::string extraText(const QX_KH::AccountExtras& extras, Extra column)
{
    switch (column) {
    case Extra::CustomFields: return formatCustomFields(extras.Fields);
    case Extra::TwoFactor: return extras.TwoFactor;
    case Extra::Attachments: return formatAttachments(extras.Attachments);
    case Extra::AutoType: return extras.AutoType;
    case Extra::SecretService: return extras.SecretService ? "yes" : "no";
    }
    return {};
}

// The cell text of a common field. The Flag case reads ThisIsMyAccount directly without looking at
// the field's slot, so a second flag field would need a case of its own here and in readRow.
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
    // An unknown name leaves kind as it was.
    const auto named = kindFromName(text);
    if (named)
        kind = *named;
    return named.has_value();
}

// Whether the kind's own record holds the field (the common fields belong to all).
bool belongsTo(const FieldInfo& field, QX_KH::Accounts kind)
{
    // Dates, flags and the texts from position KindTextCount on are common fields; the positions
    // below it belong to the kind records.
    if (field.type != FieldType::Text || field.text >= QX_KH::KindTextCount)
        return true;
    const auto own = kindFields(kind);
    // Compared by address, so the field must be the very table entry that kindFields spans, not a
    // copy of it.
    return std::any_of(own.begin(), own.end(), [&](const FieldInfo& ownField) { return &ownField == &field; });
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal takes only the start of b and would read
    // past its end if b were shorter. The casts are needed because std::tolower is undefined for
    // negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// An empty cell counts as no. Any text but yes and no gives false and leaves flag unchanged.
bool readFlag(const std::string& value, bool& flag)
{
    if (equalNoCase(value, "yes")) {
        flag = true;
    } else if (equalNoCase(value, "no") || value.empty()) {
        flag = false;
    } else {
        return false;
    }
    return true;
}

bool readExtra(Extra column, const std::string& value, QX_KH::AccountExtras& extras, std::string& error)
{
    const std::string name(ExtraColumns[static_cast<size_t>(column)].second);
    std::string reason;
    // Passes on the result of a JSON parser and, on failure, puts the column's name before its
    // reason. The parser runs as the argument of the call, so reason is already filled when this
    // body reads it.
    const auto json = [&](bool read) {
        if (!read)
            error = "the column " + name + " does not read: " + reason;
        return read;
    };
    switch (column) {
    case Extra::CustomFields: return json(parseCustomFields(value, extras.Fields, reason));
    case Extra::TwoFactor: extras.TwoFactor = value; return true;
    case Extra::Attachments: return json(parseAttachments(value, extras.Attachments, reason));
    case Extra::AutoType: extras.AutoType = value; return true;
    case Extra::SecretService:
        if (!readFlag(value, extras.SecretService)) {
            error = "'" + value + "' in " + name + " is neither yes nor no";
            return false;
        }
        return true;
    }
    return true;
}

}  // namespace

// Type comes first, then the common fields, the fields of all kinds and the extras. toRow must
// keep the same order.
Csv::Row AccountCsv::header()
{
    Csv::Row names{std::string(TypeColumn)};
    for (const auto& field : commonFields())
        names.emplace_back(field.column);
    for (const auto& field : allKindFields())
        names.emplace_back(field.column);
    for (const auto& [column, name] : ExtraColumns)
        names.emplace_back(name);
    return names;
}

Csv::Row AccountCsv::toRow(const QX_KH::Account& account)
{
    // Each row has a cell for the fields of every kind, not just the account's own, so that all
    // rows are as long as the header.
    Csv::Row row{kindName(account.Type)};
    row.reserve(1 + commonFields().size() + allKindFields().size() + ExtraColumns.size());
    for (const auto& field : commonFields())
        row.push_back(fieldText(account, field));
    for (const auto& field : allKindFields())
        row.push_back(textOf(account, field));
    for (const auto& [column, name] : ExtraColumns)
        row.push_back(extraText(account.Extras, column));
    return row;
}

bool AccountCsv::readHeader(const Csv::Row& names, std::string& error)
{
    // Starts afresh, so one object can read several files in turn. After a false result columns_
    // holds only the columns before the faulty one.
    columns_.clear();
    bool hasType = false;
    for (const auto& name : names) {
        if (equalNoCase(name, TypeColumn)) {
            if (hasType) {
                error = "the column Type appears twice";
                return false;
            }
            hasType = true;
            // The Type column is kept as an entry with neither field nor extra. It has to be
            // pushed, since positions in columns_ must match the cells of a row; readRow knows it
            // by its null field.
            columns_.push_back({});
            continue;
        }
        const auto extra = std::find_if(ExtraColumns.begin(), ExtraColumns.end(),
                                        [&](const auto& column) { return equalNoCase(column.second, name); });
        Column column;
        if (extra != ExtraColumns.end())
            column.extra = static_cast<int>(extra - ExtraColumns.begin());
        else
            column.field = fieldForColumn(name);
        // Past this check an entry has either a field or an extra, so the search for duplicates
        // below can't take it for the Type entry.
        if (column.field == nullptr && column.extra < 0) {
            error = "unknown column '" + name + "'";
            return false;
        }
        // Compares what the names resolved to, not their spelling, so the same name in another
        // letter case is a duplicate too.
        if (std::any_of(columns_.begin(), columns_.end(), [&](const Column& other) {
                return other.field == column.field && other.extra == column.extra;
            })) {
            error = "the column " + (column.field ? std::string(column.field->column) : name) + " appears twice";
            return false;
        }
        columns_.push_back(column);
    }
    if (!hasType) {
        error = "the column Type is missing";
        return false;
    }
    return true;
}

bool AccountCsv::readRow(const Csv::Row& row, QX_KH::Account& account, std::string& error) const
{
    // The loops below index columns_ by cell position, so the counts must agree before them.
    if (row.size() != columns_.size()) {
        error = std::to_string(row.size()) + " fields where the header has " + std::to_string(columns_.size());
        return false;
    }
    // Copied from one empty record: a temporary's destructor would wipe every text again.
    static const QX_KH::Account Blank;
    account = Blank;
    // Stands when the file has no column for this date. If there is one, its cell replaces the
    // value, and an empty cell gives 0, which is also no later than NoExpiration.
    account.Common.Credentials.SecretCodeExpiration = NoExpiration;
    for (size_t i = 0; i < row.size(); ++i) {
        const FieldInfo* field = columns_[i].field;
        const std::string& value = row[i];
        if (columns_[i].extra >= 0) {
            // Extras must be handled before the null test below, because their field is null as
            // well.
            if (!readExtra(ExtraColumns[static_cast<size_t>(columns_[i].extra)].first, value, account.Extras, error))
                return false;
            continue;
        }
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
            // An empty cell reads as 0, the date that formatDate writes as empty text.
            if (const auto date = parseDate(value)) {
                dateOf(account, *field) = *date;
            } else {
                error = "'" + value + "' in " + std::string(field->column) + " is no date (YYYY-MM-DD)";
                return false;
            }
            break;
        case FieldType::Flag:
            if (!readFlag(value, account.Common.ThisIsMyAccount)) {
                error = "'" + value + "' in " + std::string(field->column) + " is neither yes nor no";
                return false;
            }
            break;
        }
    }
    // The texts of another kind's record would be stored but never shown, nor enciphered.
    for (size_t i = 0; i < row.size(); ++i) {
        const FieldInfo* field = columns_[i].field;
        // This needs a second pass because Type may stand after the fields it governs, so the kind
        // is known only when all cells are read. Empty cells of other kinds must pass, as toRow
        // writes them in every row. Type and the extras have a null field and are skipped.
        if (field != nullptr && !row[i].empty() && !belongsTo(*field, account.Type)) {
            error = "the column " + std::string(field->column) + " is no field of " + kindName(account.Type) +
                    " accounts";
            return false;
        }
    }
    const std::string& name = account.Common.Credentials.AccountName;
    // True for an empty name as well as for one made of spaces alone, since the search finds
    // nothing in either.
    if (name.find_first_not_of(' ') == std::string::npos) {
        error = "the account name is blank";
        return false;
    }
    // Runs after all cells are read, because some bounds cover the extras together and not one
    // column.
    if (std::string problem = extrasProblem(account.Extras); !problem.empty()) {
        error = "the account's extras cannot be kept: " + problem;
        return false;
    }
    return true;
}

}  // namespace KhCsv
