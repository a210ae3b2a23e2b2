/*
 * Describes the fields of an account in two constant tables, one shared by all kinds and one for
 * the texts of single kinds, and finds entries by column name, by option name or by kind. The
 * pointers and spans handed out refer to these tables and stay valid for the whole run. A caller
 * first looks up a FieldInfo, then passes it with an account to textOf or dateOf to reach the
 * value itself. What belongs to which kind comes from QX_KH::findKind, whose ranges index straight
 * into the kind table.
 */
#include <kh_csv/Fields.h>

#include <qx_kh/Kinds.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace KhCsv {

using QX_KH::Accounts;

namespace {

// Builds a table row for a text field, so that type and slot cannot disagree. Date and flag rows
// are spelled out instead and carry -1, because they have no text index.
constexpr FieldInfo text(std::string_view column, std::string_view option, std::string_view label, int index,
                         bool secret = false)
{
    return {column, option, label, FieldType::Text, FieldSlot::Text, index, secret};
}

// The shared texts follow the texts of the kinds in the list from accountTexts, so their indexes
// are offsets from here.
constexpr int Common = QX_KH::KindTextCount;

// The order of the rows is what commonFields hands out and is not the text order: the private key
// at Common + 7 stands before the public key at Common + 6, and dates sit between texts. Use a
// row's index, never its position, to reach a text.
constexpr std::array<FieldInfo, 16> CommonFields{{
    text("Common.Description", "description", "Description", Common + 0),
    text("Common.Credentials.AccountName", "name", "Account name", Common + 1),
    text("Common.Credentials.SecretCode", "secret-code", "Secret code", Common + 2, true),
    {"Common.Credentials.SecretCodeExpiration", "expires", "Expiration", FieldType::Date,
     FieldSlot::SecretCodeExpiration, -1, false},
    text("Common.Credentials.RemindPhrase", "remind-phrase", "Remind phrase", Common + 3),
    text("Common.Credentials.RemindAnswer", "remind-answer", "Remind answer", Common + 4, true),
    text("Common.Credentials.Email", "email", "Email", Common + 5),
    // Named as the editor shows them: its "Private key" box edits the PublicKey text and
    // its "Public key" box the PrivateKey text, which is how files hold them.
    text("Common.Credentials.PrivateKey", "private-key", "Private key", Common + 7, true),
    text("Common.Credentials.PublicKey", "public-key", "Public key", Common + 6),
    text("Common.Credentials.KeyNotes", "key-notes", "Key notes", Common + 8),
    text("Common.Credentials.OwnerFirstName", "first-name", "First name", Common + 9),
    text("Common.Credentials.OwnerLastName", "last-name", "Last name", Common + 10),
    text("Common.Credentials.OwnerEmail", "owner-email", "Owner email", Common + 11),
    text("Common.Notes", "notes", "Notes", Common + 12),
    {"Common.Modified", "", "Modified", FieldType::Date, FieldSlot::Modified, -1, false},
    {"Common.ThisIsMyAccount", "mine", "This is my account", FieldType::Flag, FieldSlot::ThisIsMyAccount, -1,
     false},
}};

// In file order, so that a field's position is its text index.
constexpr std::array<FieldInfo, QX_KH::KindTextCount> KindFields{{
    text("WebSite.WebSiteName", "web-site-name", "Website name", 0),
    text("WebSite.WebSiteUrl", "web-site-url", "Website url", 1),
    text("DialUp.ProviderName", "provider-name", "Provider name", 2),
    text("DialUp.PhoneNumber", "phone-number", "Phone number", 3),
    text("DialUp.ConnectionType", "connection-type", "Connection type", 4),
    text("DialUp.ConnectionParameters_DNSPrimary", "dns-primary", "DNS primary", 5),
    text("DialUp.ConnectionParameters_DNSSecondary", "dns-secondary", "DNS secondary", 6),
    text("DialUp.ConnectionParameters_Parameters", "parameters", "Parameters", 7),
    text("DialUp.ConnectionParameters_Pop3", "pop3", "Pop3", 8),
    text("DialUp.ConnectionParameters_Smtp", "smtp", "Smtp", 9),
    text("DialUp.ConnectionParameters_News", "news", "News", 10),
    text("DialUp.ConnectionParameters_Proxy", "proxy", "Proxy", 11),
    text("DialUp.ConnectionParameters_Port", "port", "Port", 12),
    text("DialUp.ConnectionParameters_IPConfiguration", "ip-configuration", "IP configuration", 13),
    text("File.FileName", "file-name", "File name", 14),
    text("File.FullFileName", "full-file-name", "Full file name", 15),
    text("ComputerLogOn.ComputerName", "computer-name", "Computer name", 16),
    text("ComputerLogOn.ComputerIP", "computer-ip", "IP", 17),
    text("ComputerLogOn.ComputerPath", "computer-path", "Computer path", 18),
    text("ComputerLogOn.ComputerDomain", "computer-domain", "Domain", 19),
    text("MailBox.Name", "mailbox-name", "Name", 20),
    text("MailBox.WebEmail", "web-email", "Web email", 21),
    text("MailBox.Pop3", "pop3", "Pop3", 22),
    text("MailBox.Smtp", "smtp", "Smtp", 23),
    text("MailBox.OutgoingUserName", "outgoing-user-name", "Outgoing username", 24),
    text("MailBox.OutgoingPassword", "outgoing-password", "Outgoing password", 25, true),
    text("Pin.What", "what", "What", 26),
    text("Serial.SoftwareName", "software-name", "Software name", 27),
    text("Serial.SoftwareVersion", "software-version", "Version", 28),
    text("Messenger.MessengerType", "messenger-type", "Messenger type", 29),
    text("Messenger.MessengerServer", "messenger-server", "Messenger server", 30),
    text("Messenger.AccountAlias", "account-alias", "Account alias", 31),
    text("Service.What", "what", "What", 32),
    text("Misc.What", "what", "What", 33),
    text("Bank.BankName", "bank-name", "Bank name", 34),
    text("Bank.BankWebSite", "bank-web-site", "Bank web site", 35),
    text("Bank.BankLocation", "bank-location", "Bank location", 36),
    text("Bank.BankIdentificationCodes", "bank-id-code", "Bank id code", 37),
    text("Bank.AccountNumber", "account-number", "Account number", 38),
    text("CreditCard.BankName", "bank-name", "Bank name", 39),
    text("CreditCard.BankWebSite", "bank-web-site", "Bank web site", 40),
    text("CreditCard.BankLocation", "bank-location", "Bank location", 41),
    text("CreditCard.BankIdentificationCodes", "bank-id-code", "Bank id code", 42),
    text("CreditCard.AccountNumber", "account-number", "Account number", 43),
    text("CreditCard.CC_CompanyOwner", "cc-company-owner", "CC company owner", 44),
    text("CreditCard.CC_Number", "cc-number", "CC number", 45),
    text("CreditCard.CC_Expiration", "cc-expiration", "CC expiration", 46),
    text("CreditCard.CC_Owner", "cc-owner", "CC owner", 47),
    text("CreditCard.Pin", "pin", "PIN", 48, true),
    text("Forum.WebSiteName", "web-site-name", "Website name", 49),
    text("Forum.WebSiteUrl", "web-site-url", "Website url", 50),
}};

// The sizes are compared first because std::equal reads as many characters from b as a has. The
// casts are needed since tolower is undefined for negative char values, which bytes above 127 can
// be.
bool equalNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::span<const FieldInfo> commonFields()
{
    return CommonFields;
}

// Cuts a kind's fields out of KindFields by its text range, which works only while each row's
// position equals its text index. A range starting at 20 with 6 texts, for example, covers
// MailBox.Name to MailBox.OutgoingPassword. An unknown kind gets an empty span.
std::span<const FieldInfo> kindFields(Accounts kind)
{
    const QX_KH::KindInfo* info = QX_KH::findKind(kind);
    if (info == nullptr)
        return {};
    return std::span<const FieldInfo>(KindFields).subspan(static_cast<size_t>(info->FirstText),
                                                          static_cast<size_t>(info->TextCount));
}

std::span<const FieldInfo> allKindFields()
{
    return KindFields;
}

// Matches the option name exactly, case included. The shared fields are tried first, so they win
// over a kind's own and are found even for an unknown kind. The kind is needed because names
// repeat: "what" belongs to Pin, Service and Misc, and "pop3" to DialUp and MailBox.
const FieldInfo* fieldForOption(std::string_view option, Accounts kind)
{
    for (const auto& field : CommonFields) {
        if (field.option == option)
            return &field;
    }
    const QX_KH::KindInfo* info = QX_KH::findKind(kind);
    if (info == nullptr)
        return nullptr;
    // An alias for whichever text the kind names as its link: a LinkText of 1 would give
    // WebSite.WebSiteUrl. A negative LinkText means the kind has none, and the search ends here.
    if (option == "url")
        return info->LinkText < 0 ? nullptr : &KindFields[static_cast<size_t>(info->LinkText)];
    for (const auto& field : kindFields(kind)) {
        if (field.option == option)
            return &field;
    }
    return nullptr;
}

// Needs no kind, since column names carry it as a prefix: WebSite.WebSiteName and
// Forum.WebSiteName are different columns. Letter case is ignored, surrounding spaces are not, and
// an unknown name gives null.
const FieldInfo* fieldForColumn(std::string_view name)
{
    for (const auto& field : CommonFields) {
        if (equalNoCase(field.column, name))
            return &field;
    }
    for (const auto& field : KindFields) {
        if (equalNoCase(field.column, name))
            return &field;
    }
    return nullptr;
}

// For text fields only: the -1 of a date or flag row would turn into a huge index. The reference
// leads into the account, so writing through it changes the account, and it must not outlive it.
std::string& textOf(QX_KH::Account& account, const FieldInfo& field)
{
    return *QX_KH::accountTexts(account)[static_cast<size_t>(field.text)];
}

// The same lookup for reading, under the same condition on the field.
const std::string& textOf(const QX_KH::Account& account, const FieldInfo& field)
{
    return *QX_KH::accountTexts(account)[static_cast<size_t>(field.text)];
}

// Every slot other than Modified ends up at the expiration date, even that of a text or flag, so
// the caller must have checked that the type is Date.
double& dateOf(QX_KH::Account& account, const FieldInfo& field)
{
    return field.slot == FieldSlot::Modified ? account.Common.Modified
                                             : account.Common.Credentials.SecretCodeExpiration;
}

double dateOf(const QX_KH::Account& account, const FieldInfo& field)
{
    return field.slot == FieldSlot::Modified ? account.Common.Modified
                                             : account.Common.Credentials.SecretCodeExpiration;
}

// Compares with the plural names, ignoring case. The number that kindName writes for an unknown
// kind is not understood here.
std::optional<Accounts> kindFromName(std::string_view name)
{
    for (const auto& kind : QX_KH::KindTable) {
        if (equalNoCase(kind.PluralName, name))
            return kind.Kind;
    }
    return std::nullopt;
}

// A kind without a table entry is shown as its number, so that callers have something to print for
// it.
std::string kindName(Accounts kind)
{
    const QX_KH::KindInfo* info = QX_KH::findKind(kind);
    return info != nullptr ? std::string(info->PluralName) : std::to_string(static_cast<int32_t>(kind));
}

// Joins the plural names in walk order, with commas between them. Each kind in KindWalkOrder must
// be known to findKind, because the result is used without a null test.
std::string kindNames()
{
    std::string names;
    for (const auto kind : QX_KH::KindWalkOrder) {
        if (!names.empty())
            names += ", ";
        names += QX_KH::findKind(kind)->PluralName;
    }
    return names;
}

}  // namespace KhCsv
