/*
 * Maps the fields of one record to an Account after readHeader has given each column a role.
 * Keyhold's own form is handed to AccountCsv; the foreign forms go through readForeign, which
 * collects the common fields, picks the kind from words and puts title and address where that kind
 * keeps them. roles_ and names_ run parallel to a foreign header, so readRow must follow a
 * readHeader that returned true. A row that is merely unusable is skipped, while one whose fields
 * cannot be matched to the header refuses the file.
 */
#include <kh_import/RowMapper.h>

#include <kh_csv/AccountCsv.h>
#include <kh_csv/DateText.h>
#include <kh_csv/Fields.h>

#include <qx_kh/Dates.h>
#include <qx_kh/Kinds.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace KhImport {

using QX_KH::Account;
using QX_KH::Accounts;

enum class RowMapper::Role { Title, UserName, Password, Url, Notes, Group, Type, Modified, Extra };

namespace {

// The role text must be one of the names in readHeader's RoleNames, or the column stays an extra.
struct ColumnRole {
    std::string_view column;  // lower case
    std::string_view role;
};

// Each foreign form's columns with a place in an account; any other column is an extra.
constexpr std::array<ColumnRole, 7> KeePassXCColumns{{
    {"group", "group"},
    {"title", "title"},
    {"username", "username"},
    {"password", "password"},
    {"url", "url"},
    {"notes", "notes"},
    {"last modified", "modified"},
}};
constexpr std::array<ColumnRole, 7> BitwardenColumns{{
    {"folder", "group"},
    {"type", "type"},
    {"name", "title"},
    {"notes", "notes"},
    {"login_uri", "url"},
    {"login_username", "username"},
    {"login_password", "password"},
}};
// Both note and notes are taken, and may stand together, since repeated notes columns are joined.
constexpr std::array<ColumnRole, 6> BrowserColumns{{
    {"name", "title"},
    {"url", "url"},
    {"username", "username"},
    {"password", "password"},
    {"note", "notes"},
    {"notes", "notes"},
}};

// A word in an account's folder, group, type or title that says which kind it is:
// a word that starts with it ("banking", "licence"), or is it when whole is set.
struct KindHint {
    // whole keeps short words from catching others: pin does not claim "pinterest", while bank
    // does claim "banking".
    std::string_view word;
    Accounts kind;
    bool whole = false;
};
constexpr std::array<KindHint, 14> KindHints{{
    {"card", Accounts::CreditCard},
    {"bank", Accounts::Bank},
    {"forum", Accounts::Forum},
    {"email", Accounts::MailBox},
    {"mail", Accounts::MailBox},
    {"pin", Accounts::Pin, true},
    {"serial", Accounts::Serial},
    {"licen", Accounts::Serial},
    {"messenger", Accounts::Messenger},
    {"chat", Accounts::Messenger, true},
    {"computer", Accounts::ComputerLogOn},
    {"server", Accounts::ComputerLogOn},
    {"ssh", Accounts::ComputerLogOn, true},
    {"dial", Accounts::DialUp},
}};

// Where a kind keeps the account's title and its address (a text position; -1: none).
struct KindPlaces {
    Accounts kind;
    int title;
    int link;
};
// The positions must keep step with the order of accountTexts, and a kind needs a row here before
// placesOf is asked about it.
constexpr std::array<KindPlaces, 13> Places{{
    {Accounts::WebSite, 0, 1},
    {Accounts::DialUp, 2, -1},
    {Accounts::File, 14, 15},
    {Accounts::ComputerLogOn, 16, 18},
    {Accounts::MailBox, 20, 21},
    {Accounts::Pin, 26, -1},
    {Accounts::Serial, 27, -1},
    {Accounts::Messenger, 29, 30},
    {Accounts::Service, 32, -1},
    {Accounts::Misc, 33, -1},
    {Accounts::Bank, 34, 35},
    {Accounts::CreditCard, 39, 40},
    {Accounts::Forum, 49, 50},
}};

// The kind must be in Places: the search result is dereferenced as it comes.
const KindPlaces& placesOf(Accounts kind)
{
    return *std::find_if(Places.begin(), Places.end(), [&](const KindPlaces& p) { return p.kind == kind; });
}

std::string lower(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

bool isBlank(std::string_view text)
{
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

// Splits the text at everything but ASCII letters and digits and takes the first word that has a
// hint. "My-Bank/Cards" gives Bank: "my" has none, and "bank" comes before "cards".
std::optional<Accounts> hintedKind(std::string_view text)
{
    const std::string words = lower(text);
    size_t at = 0;
    while (at < words.size()) {
        const size_t start = words.find_first_of("abcdefghijklmnopqrstuvwxyz0123456789", at);
        if (start == std::string::npos)
            break;
        size_t end = words.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789", start);
        if (end == std::string::npos)
            end = words.size();
        const std::string_view word = std::string_view(words).substr(start, end - start);
        for (const auto& hint : KindHints) {
            if (hint.whole ? word == hint.word : word.starts_with(hint.word))
                return hint.kind;
        }
        at = end;
    }
    return std::nullopt;
}

// An address's host, for an account that has neither a title nor a user name.
std::string hostOf(std::string_view url)
{
    if (const auto scheme = url.find("://"); scheme != std::string_view::npos)
        url.remove_prefix(scheme + 3);
    return std::string(url.substr(0, url.find_first_of("/?#")));
}

bool textsFit(const Account& account)
{
    const auto texts = QX_KH::accountTexts(account);
    return std::all_of(texts.begin(), texts.end(),
                       [](const std::string* text) { return text->size() <= RowMapper::MaximumTextBytes; });
}

}  // namespace

// Defined here, where AccountCsv is complete: unique_ptr needs that to delete it, and the header
// only declares the class.
RowMapper::RowMapper() = default;
RowMapper::~RowMapper() = default;

bool RowMapper::readHeader(Format format, const std::vector<std::string>& header, std::string& error)
{
    format_ = format;
    roles_.clear();
    // The original spelling is kept for the "Column: value" notes, and the size for the check of
    // each row.
    names_ = header;
    if (format == Format::Keyhold) {
        own_ = std::make_unique<KhCsv::AccountCsv>();
        return own_->readHeader(header, error);
    }
    const std::span<const ColumnRole> table = format == Format::KeePassXC   ? std::span<const ColumnRole>(KeePassXCColumns)
                                              : format == Format::Bitwarden ? std::span<const ColumnRole>(BitwardenColumns)
                                                                            : std::span<const ColumnRole>(BrowserColumns);
    static constexpr std::array<std::pair<std::string_view, Role>, 8> RoleNames{{
        {"title", Role::Title},
        {"username", Role::UserName},
        {"password", Role::Password},
        {"url", Role::Url},
        {"notes", Role::Notes},
        {"group", Role::Group},
        {"type", Role::Type},
        {"modified", Role::Modified},
    }};
    bool hasPassword = false;
    for (const auto& name : header) {
        const std::string key = lower(name);
        Role role = Role::Extra;
        for (const auto& entry : table) {
            if (entry.column == key) {
                for (const auto& [roleName, value] : RoleNames) {
                    if (roleName == entry.role)
                        role = value;
                }
            }
        }
        // A second title or password would overwrite the first, so it refuses the header. Notes
        // and extras are appended, so they may repeat.
        if (role != Role::Extra && role != Role::Notes &&
            std::find(roles_.begin(), roles_.end(), role) != roles_.end()) {
            error = "the column " + name + " appears twice";
            return false;
        }
        hasPassword = hasPassword || role == Role::Password;
        roles_.push_back(role);
    }
    // Matters when the caller names the format, because detectFormat asks for a password column in
    // each foreign form anyway.
    if (!hasPassword) {
        error = "the header has no password column";
        return false;
    }
    return true;
}

RowMapper::Outcome RowMapper::readRow(const std::vector<std::string>& row, Account& account,
                                      std::string& message) const
{
    // An empty line reads as one empty field. It is caught before the count check, which would
    // refuse the file; under a one-column header it falls to the blank check below.
    if (row.size() == 1 && row[0].empty() && names_.size() > 1) {
        message = "the line is empty";
        return Outcome::Skipped;
    }
    // readForeign indexes roles_ and names_ by the row's positions, so a row of another length
    // must not get that far.
    if (row.size() != names_.size()) {
        message = std::to_string(row.size()) + " fields where the header has " + std::to_string(names_.size());
        return Outcome::Error;
    }
    if (std::all_of(row.begin(), row.end(), [](const std::string& field) { return isBlank(field); })) {
        message = "every field is empty";
        return Outcome::Skipped;
    }
    if (format_ == Format::Keyhold) {
        if (!own_->readRow(row, account, message))
            return Outcome::Error;
    } else {
        const Outcome outcome = readForeign(row, account, message);
        if (outcome != Outcome::Account)
            return outcome;
    }
    if (!textsFit(account)) {
        message = "a text is longer than the file can hold";
        return Outcome::Skipped;
    }
    account.Common.ID = 0;
    return Outcome::Account;
}

RowMapper::Outcome RowMapper::readForeign(const std::vector<std::string>& row, Account& account,
                                          std::string& message) const
{
    // The caller reuses the account, so values of the row before must go first.
    account = Account{};
    account.Common.Credentials.SecretCodeExpiration = KhCsv::NoExpiration;
    std::string title, userName, url, group, groupColumn, type, extras;
    std::optional<double> modified;
    auto& credentials = account.Common.Credentials;
    for (size_t i = 0; i < row.size(); ++i) {
        const std::string& value = row[i];
        switch (roles_[i]) {
        case Role::Title: title = value; break;
        case Role::UserName: userName = value; break;
        case Role::Password: credentials.SecretCode = value; break;
        case Role::Group:
            group = value;
            groupColumn = names_[i];
            break;
        case Role::Type: type = value; break;
        case Role::Notes:
            if (!value.empty())
                account.Common.Notes += (account.Common.Notes.empty() ? "" : "\n") + value;
            break;
        case Role::Url:
            // Bitwarden lists several addresses in one field; the first is the site's.
            url = format_ == Format::Bitwarden ? value.substr(0, value.find(',')) : value;
            // The sizes differ only when a comma cut the list. "one,two" gives the address "one"
            // and the note "login_uri: one,two".
            if (url.size() != value.size())
                extras += names_[i] + ": " + value + "\n";
            break;
        // A trailing Z is taken off for parseDate; a date that still does not parse goes to the
        // notes as it was written.
        case Role::Modified: {
            std::string text = value;
            if (text.ends_with('Z'))
                text.pop_back();
            modified = KhCsv::parseDate(text);
            if (!modified && !value.empty())
                extras += names_[i] + ": " + value + "\n";
            break;
        }
        case Role::Extra:
            if (!isBlank(value))
                extras += names_[i] + ": " + value + "\n";
            break;
        }
    }
    // Keyhold has no folders: the group stays in the notes.
    if (!group.empty())
        extras = groupColumn + ": " + group + "\n" + extras;
    // Each entry ends with a line break; the last is removed, and a blank line parts the extras
    // from notes already there.
    if (!extras.empty()) {
        extras.pop_back();
        account.Common.Notes += (account.Common.Notes.empty() ? "" : "\n\n") + extras;
    }

    // The type speaks first, then the group, then the title: with no hint in the type, a group
    // "Bank" and a title "Mail" give Bank.
    std::optional<Accounts> kind = hintedKind(type);
    if (!kind && !group.empty())
        kind = hintedKind(group);
    if (!kind && !title.empty())
        kind = hintedKind(title);
    // Bitwarden's secure notes and logins without an address are kept as miscellaneous accounts.
    if (!url.empty() && (!kind || placesOf(*kind).link < 0))
        kind = Accounts::WebSite;
    // An address has by now overruled a hint whose kind cannot hold one: a group "PIN" gives Pin
    // without an address and WebSite with one.
    account.Type = kind.value_or(Accounts::Misc);
    const KindPlaces& places = placesOf(account.Type);

    const std::string name = !isBlank(userName) ? userName : !isBlank(title) ? title : hostOf(url);
    if (isBlank(name)) {
        message = "it has no title, user name or address";
        return Outcome::Skipped;
    }
    credentials.AccountName = name;
    account.Common.Description = title;
    // These point into account, so the kind's own fields are filled through them. An empty title
    // is replaced by the name here, while Description stays empty.
    const auto texts = QX_KH::accountTexts(account);
    *texts[static_cast<size_t>(places.title)] = title.empty() ? name : title;
    // The -1 must not become an index. No address is lost, since a kind without a place for it is
    // left only when url is empty.
    if (places.link >= 0)
        *texts[static_cast<size_t>(places.link)] = url;
    // A missing or unreadable date becomes the present one.
    account.Common.Modified = modified.value_or(QX_KH::nowDate());
    return Outcome::Account;
}

int addressPlace(Accounts kind)
{
    return placesOf(kind).link;
}

}  // namespace KhImport
