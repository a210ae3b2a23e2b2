/*
 * Describes the thirteen account editors as constant tables: for each kind the window name,
 * captions, message indices, label indices and the boxes of its own tab. Each box row joins its
 * indices and grid cell with an accessor that reaches one field of an account, so the same row
 * serves for filling a box and for storing it. The layouts array refers to those box tables by
 * span, and kindLayout finds a kind by using its value as the index.
 */
#include "KindLayout.h"

#include <array>

namespace Keyhold {
namespace {

using QX_KH::Account;
using QX_KH::Accounts;

// The values follow the member order of CommonLabelIndices, so 19 is the description's label and
// 15 the ID's. They must not meet a label index of the boxes used with them: the bank's boxes, the
// highest under this set, end at 18, just below 19 and 20.
constexpr CommonLabelIndices standardLabels{19, 0, 11, 20, 2, 3, 15};
// Dial up's own boxes take labels up to 25, so its remind phrase and ID use 26 and 27. Credit card
// boxes end at 23, and their set uses 24 and 25 in the same way.
constexpr CommonLabelIndices dialUpLabels{3, 2, 11, 0, 26, 15, 27};
constexpr CommonLabelIndices mailBoxLabels{2, 0, 11, 20, 15, 3, 21};
constexpr CommonLabelIndices creditCardLabels{3, 2, 11, 0, 24, 15, 25};

constexpr auto Left = Column::Left;
constexpr auto Right = Column::Right;
constexpr auto Whole = Column::Whole;

// A lambda without captures converts to the plain function pointer SpecificBox::field. It returns
// a reference into the account it is given, so the reference is valid only as long as that
// account.
#define KH_FIELD(path) [](Account &a) -> std::string & { return a.path; }

const SpecificBox webSiteBoxes[] = {
    {14, 13, "Website name", KH_FIELD(WebSite.WebSiteName), {0, Whole, 1}},
    {15, 14, "Website url", KH_FIELD(WebSite.WebSiteUrl), {1, Whole, 1}},
};

// Row order is the tab order the tests expect, whatever the text indices: Tab goes from the
// provider name (14) to the connection type (17) and then to DNS primary (16).
const SpecificBox dialUpBoxes[] = {
    {14, 13, "Provider name", KH_FIELD(DialUp.ProviderName), {0, Whole, 1}},
    {17, 17, "Connection type", KH_FIELD(DialUp.ConnectionType), {1, Left, 1}},
    {16, 16, "DNS primary", KH_FIELD(DialUp.ConnectionParameters_DNSPrimary), {1, Right, 1}},
    {18, 18, "Parameters", KH_FIELD(DialUp.ConnectionParameters_Parameters), {2, Whole, 3}},
    {19, 19, "DNS secondary", KH_FIELD(DialUp.ConnectionParameters_DNSSecondary), {3, Left, 1}},
    {15, 14, "Phone number", KH_FIELD(DialUp.PhoneNumber), {3, Right, 1}},
    {21, 21, "Pop3", KH_FIELD(DialUp.ConnectionParameters_Pop3), {4, Left, 1}},
    {20, 20, "Smtp", KH_FIELD(DialUp.ConnectionParameters_Smtp), {4, Right, 1}},
    {23, 23, "News", KH_FIELD(DialUp.ConnectionParameters_News), {5, Left, 1}},
    {22, 22, "Proxy", KH_FIELD(DialUp.ConnectionParameters_Proxy), {5, Right, 1}},
    {25, 25, "Port", KH_FIELD(DialUp.ConnectionParameters_Port), {6, Left, 1}},
    {24, 24, "IP configuration", KH_FIELD(DialUp.ConnectionParameters_IPConfiguration), {6, Right, 1}},
};

// The box with text index 14 stands in for a blank account name, though it is the second row here;
// the tests type report.txt into it and find that as the stored name.
const SpecificBox fileBoxes[] = {
    {15, 14, "Full file name", KH_FIELD(File.FullFileName), {0, Whole, 6}},
    {14, 13, "File name", KH_FIELD(File.FileName), {1, Whole, 6}},
};

const SpecificBox computerLogOnBoxes[] = {
    {14, 13, "Computer name", KH_FIELD(ComputerLogOn.ComputerName), {0, Whole, 3}},
    {15, 14, "IP", KH_FIELD(ComputerLogOn.ComputerIP), {1, Whole, 3}},
    {17, 17, "Computer path", KH_FIELD(ComputerLogOn.ComputerPath), {2, Whole, 3}},
    {16, 16, "Domain", KH_FIELD(ComputerLogOn.ComputerDomain), {3, Whole, 3}},
};

const SpecificBox mailBoxBoxes[] = {
    {14, 13, "Name", KH_FIELD(MailBox.Name), {0, Left, 1}},
    {15, 14, "Web email", KH_FIELD(MailBox.WebEmail), {0, Right, 1}},
    {17, 17, "Pop3", KH_FIELD(MailBox.Pop3), {1, Left, 1}},
    {16, 16, "Smtp", KH_FIELD(MailBox.Smtp), {1, Right, 1}},
    {18, 18, "Outgoing Username", KH_FIELD(MailBox.OutgoingUserName), {2, Left, 1}},
    {19, 19, "Outgoing password", KH_FIELD(MailBox.OutgoingPassword), {2, Right, 1}},
};

const SpecificBox pinBoxes[] = {
    {14, 13, "What", KH_FIELD(Pin.What), {0, Whole, 12}},
};

const SpecificBox serialBoxes[] = {
    {14, 13, "Software name", KH_FIELD(Serial.SoftwareName), {0, Whole, 3}},
    {15, 14, "Version", KH_FIELD(Serial.SoftwareVersion), {1, Whole, 1}},
};

// The alias has text index 16 but label index 17, so one index of a row cannot be worked out from
// the other.
const SpecificBox messengerBoxes[] = {
    {14, 13, "Messenger type", KH_FIELD(Messenger.MessengerType), {0, Whole, 1}},
    {15, 14, "Messenger server", KH_FIELD(Messenger.MessengerServer), {1, Whole, 1}},
    {16, 17, "Account alias", KH_FIELD(Messenger.AccountAlias), {2, Whole, 1}},
};

const SpecificBox serviceBoxes[] = {
    {14, 13, "What", KH_FIELD(Service.What), {0, Whole, 12}},
};

const SpecificBox miscBoxes[] = {
    {14, 13, "What", KH_FIELD(Misc.What), {0, Whole, 12}},
};

const SpecificBox bankBoxes[] = {
    {14, 13, "Bank name", KH_FIELD(Bank.BankName), {0, Whole, 4}},
    {15, 14, "Bank web site", KH_FIELD(Bank.BankWebSite), {1, Whole, 1}},
    {18, 18, "Account number", KH_FIELD(Bank.AccountNumber), {2, Left, 1}},
    {16, 16, "Bank id code", KH_FIELD(Bank.BankIdentificationCodes), {2, Right, 1}},
    {17, 17, "Bank location", KH_FIELD(Bank.BankLocation), {3, Whole, 4}},
};

const SpecificBox creditCardBoxes[] = {
    {14, 13, "Bank name", KH_FIELD(CreditCard.BankName), {0, Left, 1}},
    {15, 14, "Bank web site", KH_FIELD(CreditCard.BankWebSite), {0, Right, 1}},
    {17, 17, "Bank location", KH_FIELD(CreditCard.BankLocation), {1, Left, 1}},
    {16, 16, "Bank id code", KH_FIELD(CreditCard.BankIdentificationCodes), {1, Right, 1}},
    {18, 18, "Account number", KH_FIELD(CreditCard.AccountNumber), {2, Left, 1}},
    {19, 19, "PIN", KH_FIELD(CreditCard.Pin), {2, Right, 1}},
    {21, 21, "CC Company Owner", KH_FIELD(CreditCard.CC_CompanyOwner), {3, Whole, 1}},
    {22, 22, "CC Number", KH_FIELD(CreditCard.CC_Number), {4, Left, 1}},
    {20, 20, "CC Expiration", KH_FIELD(CreditCard.CC_Expiration), {4, Right, 1}},
    {23, 23, "CC Owner", KH_FIELD(CreditCard.CC_Owner), {5, Whole, 4}},
};

const SpecificBox forumBoxes[] = {
    {14, 13, "Website name", KH_FIELD(Forum.WebSiteName), {0, Whole, 6}},
    {15, 14, "Website url", KH_FIELD(Forum.WebSiteUrl), {1, Whole, 6}},
};

#undef KH_FIELD

constexpr auto Req = NameRule::Required;
constexpr auto StandIn = NameRule::FirstSpecificStandsIn;

// kindLayout indexes this array by kind value, so a row in the wrong place would give a kind
// another kind's window. The three numbers are the texts for a missing name, a successful save and
// a refused one: a file without any name shows 59, a saved one 60.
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
    // Negative values have to be caught before the cast, since -1 as std::size_t would be a huge
    // index. Kind 12 is the last one accepted; 13 yields nullptr.
    if (kind < 0 || kind >= static_cast<int>(layouts.size()))
        return nullptr;
    return &layouts[static_cast<std::size_t>(kind)];
}

} // namespace Keyhold
