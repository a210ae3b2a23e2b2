#include "KindLayout.h"

#include <array>

namespace Keyhold {
namespace {

using QX_KH::Account;
using QX_KH::Accounts;

constexpr CommonLabelIndices standardLabels{19, 0, 11, 20, 2, 3, 15};
constexpr CommonLabelIndices dialUpLabels{3, 2, 11, 0, 26, 15, 27};
constexpr CommonLabelIndices mailBoxLabels{2, 0, 11, 20, 15, 3, 21};
constexpr CommonLabelIndices creditCardLabels{3, 2, 11, 0, 24, 15, 25};

#define KH_FIELD(path) [](Account &a) -> std::string & { return a.path; }

const SpecificBox webSiteBoxes[] = {
    {14, 13, "Website name", KH_FIELD(WebSite.WebSiteName), {1530, 630, 5235, 285}, false},
    {15, 14, "Website url", KH_FIELD(WebSite.WebSiteUrl), {1530, 990, 5205, 285}, false},
};

const SpecificBox dialUpBoxes[] = {
    {14, 13, "Provider name", KH_FIELD(DialUp.ProviderName), {1560, 630, 5235, 285}, false},
    {17, 17, "Connection type", KH_FIELD(DialUp.ConnectionType), {1560, 990, 1700, 285}, false},
    {16, 16, "DNS primary", KH_FIELD(DialUp.ConnectionParameters_DNSPrimary), {5040, 990, 1755, 285}, false},
    {18, 18, "Parameters", KH_FIELD(DialUp.ConnectionParameters_Parameters), {1560, 1350, 5235, 615}, true},
    {19, 19, "DNS secondary", KH_FIELD(DialUp.ConnectionParameters_DNSSecondary), {1560, 2040, 1700, 285}, false},
    {15, 14, "Phone number", KH_FIELD(DialUp.PhoneNumber), {5040, 2040, 1755, 285}, false},
    {21, 21, "Pop3", KH_FIELD(DialUp.ConnectionParameters_Pop3), {1560, 2400, 1700, 285}, false},
    {20, 20, "Smtp", KH_FIELD(DialUp.ConnectionParameters_Smtp), {5040, 2400, 1755, 285}, false},
    {23, 23, "News", KH_FIELD(DialUp.ConnectionParameters_News), {1560, 2760, 1700, 285}, false},
    {22, 22, "Proxy", KH_FIELD(DialUp.ConnectionParameters_Proxy), {5040, 2760, 1755, 285}, false},
    {25, 25, "Port", KH_FIELD(DialUp.ConnectionParameters_Port), {1560, 3120, 1700, 285}, false},
    {24, 24, "IP configuration", KH_FIELD(DialUp.ConnectionParameters_IPConfiguration), {5040, 3120, 1755, 285}, false},
};

const SpecificBox fileBoxes[] = {
    {15, 14, "Full file name", KH_FIELD(File.FullFileName), {1500, 660, 5295, 1335}, true},
    {14, 13, "File name", KH_FIELD(File.FileName), {1500, 2070, 5295, 1335}, true},
};

const SpecificBox computerLogOnBoxes[] = {
    {14, 13, "Computer name", KH_FIELD(ComputerLogOn.ComputerName), {1560, 630, 5205, 645}, true},
    {15, 14, "IP", KH_FIELD(ComputerLogOn.ComputerIP), {1560, 1350, 5205, 645}, true},
    {17, 17, "Computer path", KH_FIELD(ComputerLogOn.ComputerPath), {1560, 2040, 5205, 645}, true},
    {16, 16, "Domain", KH_FIELD(ComputerLogOn.ComputerDomain), {1560, 2760, 5205, 645}, true},
};

const SpecificBox mailBoxBoxes[] = {
    {14, 13, "Name", KH_FIELD(MailBox.Name), {1560, 660, 1700, 285}, false},
    {15, 14, "Web email", KH_FIELD(MailBox.WebEmail), {5040, 660, 1700, 285}, false},
    {17, 17, "Pop3", KH_FIELD(MailBox.Pop3), {1560, 1020, 1700, 285}, false},
    {16, 16, "Smtp", KH_FIELD(MailBox.Smtp), {5040, 1020, 1700, 285}, false},
    {18, 18, "Outgoing Username", KH_FIELD(MailBox.OutgoingUserName), {1560, 1380, 1700, 285}, false},
    {19, 19, "Outgoing password", KH_FIELD(MailBox.OutgoingPassword), {5040, 1380, 1695, 285}, false},
};

const SpecificBox pinBoxes[] = {
    {14, 13, "What", KH_FIELD(Pin.What), {780, 660, 6015, 2775}, true},
};

const SpecificBox serialBoxes[] = {
    {14, 13, "Software name", KH_FIELD(Serial.SoftwareName), {1530, 660, 5235, 765}, true},
    {15, 14, "Version", KH_FIELD(Serial.SoftwareVersion), {1530, 1500, 5235, 285}, false},
};

const SpecificBox messengerBoxes[] = {
    {14, 13, "Messenger type", KH_FIELD(Messenger.MessengerType), {1710, 630, 5085, 285}, false},
    {15, 14, "Messenger server", KH_FIELD(Messenger.MessengerServer), {1710, 990, 5085, 285}, false},
    {16, 17, "Account alias", KH_FIELD(Messenger.AccountAlias), {1710, 1350, 5085, 285}, false},
};

const SpecificBox serviceBoxes[] = {
    {14, 13, "What", KH_FIELD(Service.What), {780, 660, 6015, 2775}, true},
};

const SpecificBox miscBoxes[] = {
    {14, 13, "What", KH_FIELD(Misc.What), {780, 630, 6015, 2775}, true},
};

const SpecificBox bankBoxes[] = {
    {14, 13, "Bank name", KH_FIELD(Bank.BankName), {1560, 600, 5235, 975}, true},
    {15, 14, "Bank web site", KH_FIELD(Bank.BankWebSite), {1560, 1650, 5235, 285}, false},
    {18, 18, "Account number", KH_FIELD(Bank.AccountNumber), {1560, 2010, 1875, 285}, false},
    {16, 16, "Bank id code", KH_FIELD(Bank.BankIdentificationCodes), {5040, 2010, 1725, 285}, false},
    {17, 17, "Bank location", KH_FIELD(Bank.BankLocation), {1560, 2370, 5235, 1065}, true},
};

const SpecificBox creditCardBoxes[] = {
    {14, 13, "Bank name", KH_FIELD(CreditCard.BankName), {1560, 630, 1700, 285}, false},
    {15, 14, "Bank web site", KH_FIELD(CreditCard.BankWebSite), {5010, 630, 1755, 285}, false},
    {17, 17, "Bank location", KH_FIELD(CreditCard.BankLocation), {1560, 990, 1700, 285}, false},
    {16, 16, "Bank id code", KH_FIELD(CreditCard.BankIdentificationCodes), {5010, 990, 1755, 285}, false},
    {18, 18, "Account number", KH_FIELD(CreditCard.AccountNumber), {1560, 1350, 1700, 285}, false},
    {19, 19, "PIN", KH_FIELD(CreditCard.Pin), {5010, 1350, 1755, 285}, false},
    {21, 21, "CC Company Owner", KH_FIELD(CreditCard.CC_CompanyOwner), {1560, 1710, 5205, 285}, false},
    {22, 22, "CC Number", KH_FIELD(CreditCard.CC_Number), {1560, 2070, 1700, 285}, false},
    {20, 20, "CC Expiration", KH_FIELD(CreditCard.CC_Expiration), {5010, 2070, 1755, 285}, false},
    {23, 23, "CC Owner", KH_FIELD(CreditCard.CC_Owner), {1560, 2430, 5205, 975}, true},
};

const SpecificBox forumBoxes[] = {
    {14, 13, "Website name", KH_FIELD(Forum.WebSiteName), {1470, 660, 5325, 1335}, true},
    {15, 14, "Website url", KH_FIELD(Forum.WebSiteUrl), {1470, 2070, 5325, 1335}, true},
};

#undef KH_FIELD

constexpr auto Req = NameRule::Required;
constexpr auto StandIn = NameRule::FirstSpecificStandsIn;

const std::array<KindLayout, 13> layouts{{
    {Accounts::WebSite, "Form_WebSites", "Web site details", 77, 78, 851, standardLabels, webSiteBoxes, Req, true},
    {Accounts::DialUp, "Form_DialUp", "Dial up details", 52, 53, 836, dialUpLabels, dialUpBoxes, Req, true},
    {Accounts::File, "Form_Files", "File details", 59, 60, 842, standardLabels, fileBoxes, StandIn, true},
    {Accounts::ComputerLogOn, "Form_ComputersLogOn", "Computer log on details", 67, 68, 846, standardLabels,
     computerLogOnBoxes, Req, true},
    {Accounts::MailBox, "Form_MailBoxes", "Mailbox details", 73, 74, 849, mailBoxLabels, mailBoxBoxes, Req, true},
    {Accounts::Pin, "Form_Pins", "Pin details", 69, 70, 847, standardLabels, pinBoxes, Req, true},
    {Accounts::Serial, "Form_Serials", "Serial details", 63, 64, 844, standardLabels, serialBoxes, StandIn, true},
    {Accounts::Messenger, "Form_Messengers", "Messenger details", 61, 62, 843, standardLabels, messengerBoxes, Req,
     true},
    {Accounts::Service, "Form_Services", "Service details", 71, 72, 848, standardLabels, serviceBoxes, Req, true},
    {Accounts::Misc, "Form_Misc", "Misc details", 57, 58, 841, standardLabels, miscBoxes, Req, true},
    {Accounts::Bank, "Form_Banks", "Banks details", 75, 76, 850, standardLabels, bankBoxes, Req, false},
    {Accounts::CreditCard, "Form_CreditCards", "Credit card details", 55, 56, 840, creditCardLabels,
     creditCardBoxes, Req, true},
    {Accounts::Forum, "Form_Forums", "Forum details", 65, 66, 845, standardLabels, forumBoxes, Req, true},
}};

} // namespace

std::span<const KindLayout> kindLayouts()
{
    return layouts;
}

const KindLayout *kindLayout(int kind)
{
    if (kind < 0 || kind >= static_cast<int>(layouts.size()))
        return nullptr;
    return &layouts[static_cast<std::size_t>(kind)];
}

} // namespace Keyhold
