// The table of account kinds and the walk over an account's texts in file order.
#pragma once

#include <qx_kh/Records.h>

#include <array>
#include <string>
#include <string_view>

namespace QX_KH {

// Texts of an account in the order of a password file: the 51 texts of the thirteen
// kind records, then the 13 common texts (Description, the credentials' texts, Notes).
inline constexpr int KindTextCount = 51;
inline constexpr int CommonTextCount = 13;
inline constexpr int AccountTextCount = KindTextCount + CommonTextCount;

struct KindInfo {
    Accounts Kind;
    std::string_view DisplayName;
    std::string_view PluralName;
    std::string_view LinkField;  // empty when the kind has no link
    int FirstText;               // position of the kind record's first text in accountTexts
    int TextCount;
    int LinkText;  // position of the link in accountTexts, -1 when none
};

// Indexed by kind value 0 to 12.
inline constexpr std::array<KindInfo, 13> KindTable{{
    {Accounts::WebSite, "Web site", "WebSites", "WebSiteUrl", 0, 2, 1},
    {Accounts::DialUp, "Dial up", "DialUp", "", 2, 12, -1},
    {Accounts::File, "File", "Files", "", 14, 2, -1},
    {Accounts::ComputerLogOn, "Computer logon", "ComputersLogOn", "ComputerPath", 16, 4, 18},
    {Accounts::MailBox, "Mail box", "MailBoxes", "WebEmail", 20, 6, 21},
    {Accounts::Pin, "Pin", "Pins", "What", 26, 1, 26},
    {Accounts::Serial, "Serial", "Serials", "", 27, 2, -1},
    {Accounts::Messenger, "Messenger", "Messengers", "MessengerServer", 29, 3, 30},
    {Accounts::Service, "Service", "Services", "What", 32, 1, 32},
    {Accounts::Misc, "Misc", "Misc", "What", 33, 1, 33},
    {Accounts::Bank, "Bank", "Banks", "BankWebSite", 34, 5, 35},
    {Accounts::CreditCard, "Credit card", "CreditCards", "BankWebSite", 39, 10, 40},
    {Accounts::Forum, "Forum", "Forums", "WebSiteUrl", 49, 2, 50},
}};

// Every walk over all kinds goes in the alphabetical order of the display names.
inline constexpr std::array<Accounts, 13> KindWalkOrder{
    Accounts::Bank,    Accounts::ComputerLogOn, Accounts::CreditCard, Accounts::DialUp,
    Accounts::File,    Accounts::Forum,         Accounts::MailBox,    Accounts::Messenger,
    Accounts::Misc,    Accounts::Pin,           Accounts::Serial,     Accounts::Service,
    Accounts::WebSite,
};

// The kind's row of KindTable; nullptr for nd and any other value that is no kind.
const KindInfo* findKind(Accounts kind) noexcept;

// Field paths of the texts, in the order of accountTexts ("WebSite.WebSiteName",
// "Common.Credentials.AccountName", ...).
extern const std::array<std::string_view, AccountTextCount> AccountTextNames;

std::array<std::string*, AccountTextCount> accountTexts(Account& account) noexcept;
std::array<const std::string*, AccountTextCount> accountTexts(const Account& account) noexcept;

}  // namespace QX_KH
