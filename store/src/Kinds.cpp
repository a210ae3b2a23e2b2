/*
 * Maps the kinds of account to their table entries, and the text fields of an account to fixed
 * positions. The names and the field pointers are two parallel lists: position i of one belongs to
 * position i of the other, so code can walk all texts of an account without knowing its structure.
 * Both overloads of accountTexts go through one template, which keeps the order the same for
 * constant and changeable accounts.
 */
#include <qx_kh/Kinds.h>

namespace QX_KH {

// The numeric value of a kind is its index, so KindTable must keep the order of the enumeration.
// The result points into the table and is null for a value outside it, which can happen when a
// number was cast to the enumeration.
const KindInfo* findKind(Accounts kind) noexcept
{
    const auto value = static_cast<int32_t>(kind);
    // Negative values are refused before the cast to size_t, which would turn them into huge
    // indexes.
    if (value < 0 || value >= static_cast<int32_t>(KindTable.size()))
        return nullptr;
    return &KindTable[static_cast<size_t>(value)];
}

// The order here must match textsOf entry for entry: File.FileName, for example, is at position 14
// in both. Moving an entry in one list alone would put a name to another field's text, and the
// compiler would not notice, since all entries have the same type. A missing entry at the end
// compiles too, and leaves an empty name here or a null pointer there.
const std::array<std::string_view, AccountTextCount> AccountTextNames{
    "WebSite.WebSiteName",
    "WebSite.WebSiteUrl",
    "DialUp.ProviderName",
    "DialUp.PhoneNumber",
    "DialUp.ConnectionType",
    "DialUp.ConnectionParameters_DNSPrimary",
    "DialUp.ConnectionParameters_DNSSecondary",
    "DialUp.ConnectionParameters_Parameters",
    "DialUp.ConnectionParameters_Pop3",
    "DialUp.ConnectionParameters_Smtp",
    "DialUp.ConnectionParameters_News",
    "DialUp.ConnectionParameters_Proxy",
    "DialUp.ConnectionParameters_Port",
    "DialUp.ConnectionParameters_IPConfiguration",
    "File.FileName",
    "File.FullFileName",
    "ComputerLogOn.ComputerName",
    "ComputerLogOn.ComputerIP",
    "ComputerLogOn.ComputerPath",
    "ComputerLogOn.ComputerDomain",
    "MailBox.Name",
    "MailBox.WebEmail",
    "MailBox.Pop3",
    "MailBox.Smtp",
    "MailBox.OutgoingUserName",
    "MailBox.OutgoingPassword",
    "Pin.What",
    "Serial.SoftwareName",
    "Serial.SoftwareVersion",
    "Messenger.MessengerType",
    "Messenger.MessengerServer",
    "Messenger.AccountAlias",
    "Service.What",
    "Misc.What",
    "Bank.BankName",
    "Bank.BankWebSite",
    "Bank.BankLocation",
    "Bank.BankIdentificationCodes",
    "Bank.AccountNumber",
    "CreditCard.BankName",
    "CreditCard.BankWebSite",
    "CreditCard.BankLocation",
    "CreditCard.BankIdentificationCodes",
    "CreditCard.AccountNumber",
    "CreditCard.CC_CompanyOwner",
    "CreditCard.CC_Number",
    "CreditCard.CC_Expiration",
    "CreditCard.CC_Owner",
    "CreditCard.Pin",
    "Forum.WebSiteName",
    "Forum.WebSiteUrl",
    "Common.Description",
    "Common.Credentials.AccountName",
    "Common.Credentials.SecretCode",
    "Common.Credentials.RemindPhrase",
    "Common.Credentials.RemindAnswer",
    "Common.Credentials.Email",
    "Common.Credentials.PrivateKey",
    "Common.Credentials.PublicKey",
    "Common.Credentials.KeyNotes",
    "Common.Credentials.OwnerFirstName",
    "Common.Credentials.OwnerLastName",
    "Common.Credentials.OwnerEmail",
    "Common.Notes",
};

namespace {

// A is the account type and S the string type, both const or both not, so one list serves the two
// overloads. The array holds addresses inside the account and copies no text.
template <typename A, typename S>
std::array<S*, AccountTextCount> textsOf(A& a) noexcept
{
    // Credentials is taken by reference, because the addresses below must be those of the
    // account's own fields.
    auto& c = a.Common.Credentials;
    return {
        &a.WebSite.WebSiteName,
        &a.WebSite.WebSiteUrl,
        &a.DialUp.ProviderName,
        &a.DialUp.PhoneNumber,
        &a.DialUp.ConnectionType,
        &a.DialUp.ConnectionParameters_DNSPrimary,
        &a.DialUp.ConnectionParameters_DNSSecondary,
        &a.DialUp.ConnectionParameters_Parameters,
        &a.DialUp.ConnectionParameters_Pop3,
        &a.DialUp.ConnectionParameters_Smtp,
        &a.DialUp.ConnectionParameters_News,
        &a.DialUp.ConnectionParameters_Proxy,
        &a.DialUp.ConnectionParameters_Port,
        &a.DialUp.ConnectionParameters_IPConfiguration,
        &a.File.FileName,
        &a.File.FullFileName,
        &a.ComputerLogOn.ComputerName,
        &a.ComputerLogOn.ComputerIP,
        &a.ComputerLogOn.ComputerPath,
        &a.ComputerLogOn.ComputerDomain,
        &a.MailBox.Name,
        &a.MailBox.WebEmail,
        &a.MailBox.Pop3,
        &a.MailBox.Smtp,
        &a.MailBox.OutgoingUserName,
        &a.MailBox.OutgoingPassword,
        &a.Pin.What,
        &a.Serial.SoftwareName,
        &a.Serial.SoftwareVersion,
        &a.Messenger.MessengerType,
        &a.Messenger.MessengerServer,
        &a.Messenger.AccountAlias,
        &a.Service.What,
        &a.Misc.What,
        &a.Bank.BankName,
        &a.Bank.BankWebSite,
        &a.Bank.BankLocation,
        &a.Bank.BankIdentificationCodes,
        &a.Bank.AccountNumber,
        &a.CreditCard.BankName,
        &a.CreditCard.BankWebSite,
        &a.CreditCard.BankLocation,
        &a.CreditCard.BankIdentificationCodes,
        &a.CreditCard.AccountNumber,
        &a.CreditCard.CC_CompanyOwner,
        &a.CreditCard.CC_Number,
        &a.CreditCard.CC_Expiration,
        &a.CreditCard.CC_Owner,
        &a.CreditCard.Pin,
        &a.Forum.WebSiteName,
        &a.Forum.WebSiteUrl,
        &a.Common.Description,
        &c.AccountName,
        &c.SecretCode,
        &c.RemindPhrase,
        &c.RemindAnswer,
        &c.Email,
        &c.PrivateKey,
        &c.PublicKey,
        &c.KeyNotes,
        &c.OwnerFirstName,
        &c.OwnerLastName,
        &c.OwnerEmail,
        &a.Common.Notes,
    };
}

}  // namespace

// Writing through these pointers changes the account itself. They hold only as long as the account
// lives and stays where it is; a vector of accounts that reallocates leaves them dangling.
std::array<std::string*, AccountTextCount> accountTexts(Account& account) noexcept
{
    return textsOf<Account, std::string>(account);
}

std::array<const std::string*, AccountTextCount> accountTexts(const Account& account) noexcept
{
    return textsOf<const Account, const std::string>(account);
}

}  // namespace QX_KH
