/*
 * Turns one row of a foreign export into an account, in two passes over the columns. The
 * constructor resolves the header to column entries, and checkHeader tells whether they can be
 * used. For each row map runs readCore first, which collects title, user name, addresses, notes
 * and kind hints in a Core, and then readFields, whose custom fields and two-factor label depend
 * on those values wherever their columns stand. map then names the account, chooses its kind and
 * fills the kind's own texts. What the FieldGatherer cannot hold as a field ends up in the notes.
 */
#include "ForeignMapper.h"

#include "KindChoice.h"

#include <kh_import/Addresses.h>
#include <kh_import/ForeignDates.h>
#include <kh_import/TwoFactor.h>

#include <kh_csv/DateText.h>
#include <kh_csv/ExtrasCheck.h>
#include <kh_csv/Fields.h>

#include <qx_kh/Dates.h>
#include <qx_kh/Kinds.h>

#include <algorithm>
#include <cctype>

namespace KhImport::detail {

using QX_KH::Account;

namespace {

// An object with a lasting address, so that references to an absent value or link stay valid after
// the expression that picks them.
const std::string Empty;

bool isBlank(std::string_view text)
{
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

std::string lower(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

// KeePassXC writes every group path from the root group, which holds every entry.
std::string withoutRootGroup(const std::string& path)
{
    // "Root/Web/Mail" gives "Web/Mail", and "Root" alone gives an empty text, so such an entry
    // gets no group field.
    const size_t slash = path.find('/');
    return slash == std::string::npos ? std::string() : path.substr(slash + 1);
}

bool flagSet(std::string_view value)
{
    const std::string text = lower(value);
    return !isBlank(text) && text != "0" && text != "false" && text != "no";
}

// An origin as Firefox writes it, for telling whether the form sends to the site's own.
std::string origin(std::string_view address)
{
    std::string text = lower(address);
    while (text.ends_with('/'))
        text.pop_back();
    return text;
}

void appendNote(std::string& notes, const std::string& text)
{
    if (isBlank(text))
        return;
    if (!notes.empty())
        notes += '\n';
    notes += text;
}

}  // namespace

ForeignMapper::ForeignMapper(Format format, const std::vector<std::string>& header, const ImportTexts& texts)
    : names_(header), texts_(texts)
{
    for (const auto& name : header)
        columns_.push_back(foreignColumn(format, name));
}

bool ForeignMapper::checkHeader(std::string& error) const
{
    bool hasPassword = false;
    for (size_t i = 0; i < columns_.size(); ++i) {
        const ColumnInfo* column = columns_[i];
        if (column == nullptr)
            continue;
        hasPassword = hasPassword || column->role == Role::Password;
        // Notes columns may repeat, since readCore appends them one after another; for other roles
        // a second column could overwrite the first or add the same field again.
        if (column->role == Role::Notes)
            continue;
        // Equal pointers mean the same table entry, so "URL" and "url" count as a repeat.
        const bool repeated = std::any_of(columns_.begin(), columns_.begin() + static_cast<long>(i),
                                          [&](const ColumnInfo* other) { return other == column; });
        if (repeated) {
            error = "the column " + names_[i] + " appears twice";
            return false;
        }
    }
    if (!hasPassword) {
        error = "the header has no password column";
        return false;
    }
    return true;
}

void ForeignMapper::readCore(const std::vector<std::string>& row, Account& account, Core& core) const
{
    for (size_t i = 0; i < columns_.size() && i < row.size(); ++i) {
        if (columns_[i] == nullptr)
            continue;
        const std::string& value = row[i];
        switch (columns_[i]->role) {
        case Role::Title: core.title = value; break;
        case Role::UserName: core.userName = value; break;
        case Role::Password: account.Common.Credentials.SecretCode = value; break;
        case Role::Url: core.addresses = splitAddresses(value); break;
        case Role::Notes: appendNote(core.notes, value); break;
        case Role::Group: core.group = withoutRootGroup(value); break;
        case Role::Folder:
            // The first non-empty folder column wins, so a later one does not replace the kind
            // hint; readField still makes a custom field of each.
            if (core.group.empty())
                core.group = value;
            break;
        case Role::Type: core.type = value; break;
        default: break;
        }
    }
    // A row without a title (Firefox writes none) is named after its site.
    if (isBlank(core.title) && !core.addresses.empty())
        core.title = hostOf(core.addresses.front());
}

void ForeignMapper::readField(const ColumnInfo& column, const std::string& name, const std::string& value,
                              Core& core, Account& account, FieldGatherer& fields) const
{
    // A column without a field name in its table entry uses its header name, which is how unknown
    // columns keep their own.
    const std::string field = column.field.empty() ? name : std::string(column.field);
    // A time that does not read is kept as the other program wrote it.
    const auto keepTime = [&](std::optional<double> date, bool modified) {
        if (isBlank(value))
            return;
        if (!date)
            fields.add(name, value, false);
        else if (modified)
            core.modified = date;
        else
            fields.add(field, KhCsv::formatDate(*date), false);
    };
    switch (column.role) {
    case Role::Url:
        for (size_t n = 1; n < core.addresses.size(); ++n)
            fields.add(field + " " + std::to_string(n + 1), core.addresses[n], false);
        break;
    case Role::Group:
        if (!core.group.empty())
            fields.add(field, core.group, false);
        break;
    case Role::Folder:
    case Role::Field:
        if (!isBlank(value) && value != column.defaultValue)
            fields.add(field, value, false);
        break;
    case Role::Flag:
        if (flagSet(value))
            fields.add(field, "yes", false);
        break;
    case Role::TwoFactor:
        if (isBlank(value))
            break;
        // The title and user name label the address. A value that gives none, or that comes when
        // the account already has a secret, becomes a protected custom field.
        if (auto address = totpAddress(value, core.title, core.userName); address && account.Extras.TwoFactor.empty())
            account.Extras.TwoFactor = std::move(*address);
        else
            fields.add(field, value, true);
        break;
    case Role::BitwardenFields:
        // The export does not say which fields were hidden: all are kept hidden, as a field
        // shown that was hidden would show a secret, and one hidden that was not costs a click.
        for (auto& [fieldName, fieldValue] : bitwardenFields(value)) {
            fields.add(fieldName, std::move(fieldValue), true);
            KhCsv::wipe(fieldName);
        }
        break;
    case Role::Modified: keepTime(isoDate(value), true); break;
    case Role::ModifiedMillis: keepTime(unixMillisecondsDate(value), true); break;
    case Role::Created: keepTime(isoDate(value), false); break;
    case Role::CreatedMillis: keepTime(unixMillisecondsDate(value), false); break;
    case Role::FormAction:
        if (!isBlank(value) && (core.addresses.empty() || origin(value) != origin(core.addresses.front())))
            fields.add(field, value, false);
        break;
    case Role::Title:
    case Role::UserName:
    case Role::Password:
    case Role::Notes:
    case Role::Type:
    case Role::Dropped: break;
    }
}

void ForeignMapper::readFields(const std::vector<std::string>& row, Core& core, Account& account,
                               FieldGatherer& fields) const
{
    static constexpr ColumnInfo Unknown{"", Role::Field};
    for (size_t i = 0; i < columns_.size(); ++i) {
        // A row shorter than the header is read as if its missing fields were empty; readCore
        // stops at the end of the row instead.
        const std::string& value = i < row.size() ? row[i] : Empty;
        readField(columns_[i] != nullptr ? *columns_[i] : Unknown, names_[i], value, core, account, fields);
    }
}

bool ForeignMapper::map(const std::vector<std::string>& row, Account& account, std::string& message) const
{
    // Copied from one empty record: a temporary's destructor would wipe every text again.
    static const Account Blank;
    // This has to come before readCore, which writes the password straight into the account.
    account = Blank;
    account.Common.Credentials.SecretCodeExpiration = KhCsv::NoExpiration;
    Core core;
    readCore(row, account, core);
    FieldGatherer fields(texts_.unnamedField);
    readFields(row, core, account, fields);

    const std::string& name = !isBlank(core.userName) ? core.userName : core.title;
    // readCore has already tried the host as a title, so a row refused here has no name to offer
    // from any of the three. The password is in the account by now, hence the wipe.
    if (isBlank(name)) {
        KhCsv::wipeAccount(account);
        KhCsv::wipe(core.notes);
        message = "it has no title, user name or address";
        return false;
    }
    const std::string& link = core.addresses.empty() ? Empty : core.addresses.front();
    account.Type = chooseKind(core.type, core.group, core.title, !link.empty());
    const KindPlaces& places = placesOf(account.Type);
    // User "jo" with the title "Mail" gives the account name "jo" and the description "Mail";
    // without a user name both are "Mail".
    account.Common.Credentials.AccountName = name;
    account.Common.Description = core.title;
    // The type is set before this call, as the texts and the places are those of the chosen kind;
    // writing through texts changes account itself.
    const auto texts = QX_KH::accountTexts(account);
    *texts[static_cast<size_t>(places.title)] = isBlank(core.title) ? name : core.title;
    if (places.link >= 0)
        *texts[static_cast<size_t>(places.link)] = link;

    account.Common.Notes = std::move(core.notes);
    std::string& lines = fields.noteLines();
    if (!lines.empty()) {
        // Each note line ends in a line feed; the last one is dropped, and a blank line parts the
        // lines from notes already there.
        lines.pop_back();
        account.Common.Notes += (account.Common.Notes.empty() ? "" : "\n\n") + lines;
        KhCsv::wipe(lines);
    }
    account.Extras.Fields = std::move(fields.fields());
    // A row without a readable time of change counts as modified at the moment of import.
    account.Common.Modified = core.modified.value_or(QX_KH::nowDate());
    return true;
}

}  // namespace KhImport::detail
