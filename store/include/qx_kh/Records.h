// The account model of the password store: the kinds, the account records and the
// images of a password file. Texts are UTF-8, dates are days since 1899-12-30 in
// local time (see Dates.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace QX_KH {

enum class Accounts : int32_t {
    WebSite = 0,
    DialUp = 1,
    File = 2,
    ComputerLogOn = 3,
    MailBox = 4,
    Pin = 5,
    Serial = 6,
    Messenger = 7,
    Service = 8,
    Misc = 9,
    Bank = 10,
    CreditCard = 11,
    Forum = 12,
    nd = 99,
};

struct WebSite {
    std::string WebSiteName;
    std::string WebSiteUrl;
};

struct DialUp {
    std::string ProviderName;
    std::string PhoneNumber;
    std::string ConnectionType;
    std::string ConnectionParameters_DNSPrimary;
    std::string ConnectionParameters_DNSSecondary;
    std::string ConnectionParameters_Parameters;
    std::string ConnectionParameters_Pop3;
    std::string ConnectionParameters_Smtp;
    std::string ConnectionParameters_News;
    std::string ConnectionParameters_Proxy;
    std::string ConnectionParameters_Port;
    std::string ConnectionParameters_IPConfiguration;
};

struct File {
    std::string FileName;
    std::string FullFileName;
};

struct ComputersLogOn {
    std::string ComputerName;
    std::string ComputerIP;
    std::string ComputerPath;
    std::string ComputerDomain;
};

struct MailBox {
    std::string Name;
    std::string WebEmail;
    std::string Pop3;
    std::string Smtp;
    std::string OutgoingUserName;
    std::string OutgoingPassword;
};

struct Pin {
    std::string What;
};

struct Serial {
    std::string SoftwareName;
    std::string SoftwareVersion;
};

struct Messenger {
    std::string MessengerType;
    std::string MessengerServer;
    std::string AccountAlias;
};

struct Service {
    std::string What;
};

struct Misc {
    std::string What;
};

struct Bank {
    std::string BankName;
    std::string BankWebSite;
    std::string BankLocation;
    std::string BankIdentificationCodes;
    std::string AccountNumber;
};

struct CreditCard {
    std::string BankName;
    std::string BankWebSite;
    std::string BankLocation;
    std::string BankIdentificationCodes;
    std::string AccountNumber;
    std::string CC_CompanyOwner;
    std::string CC_Number;
    std::string CC_Expiration;
    std::string CC_Owner;
    std::string Pin;
};

struct Forum {
    std::string WebSiteName;
    std::string WebSiteUrl;
};

struct UserCredentials {
    std::string AccountName;
    std::string SecretCode;
    double SecretCodeExpiration = 0;
    std::string RemindPhrase;
    std::string RemindAnswer;
    std::string Email;
    std::string PrivateKey;
    std::string PublicKey;
    std::string KeyNotes;
    std::string OwnerFirstName;
    std::string OwnerLastName;
    std::string OwnerEmail;
};

// A field of the user's own beside an account's fixed ones: a PIN, a recovery code, the
// answer to a security question. A protected field is hidden and guarded like a secret code.
struct CustomField {
    std::string Name;
    std::string Value;
    bool Protected = false;
};

// A file kept with an account, such as a recovery sheet or a key file.
struct Attachment {
    std::string Name;
    std::string Data;  // its bytes
};

// What an account holds beyond the fields of the password file's layout, kept enciphered in
// the file's sealed trailer. Custom field names, and attachment names, are unique within an
// account; the store refuses an account whose extras break that or exceed their bounds.
inline constexpr size_t MaxCustomFields = 200;
inline constexpr size_t MaxCustomFieldName = 256;      // bytes
inline constexpr size_t MaxCustomFieldValue = 65535;   // bytes, as a text of the layout
inline constexpr size_t MaxAttachments = 100;
inline constexpr size_t MaxAttachmentBytes = 4u << 20;  // one attachment's data
inline constexpr size_t MaxExtrasBytes = 8u << 20;      // all of an account's extras together

struct AccountExtras {
    std::vector<CustomField> Fields;  // in the user's order
    std::string TwoFactor;            // an otpauth://totp/ address; empty when the account has none
    std::vector<Attachment> Attachments;
    std::string AutoType;             // the account's own auto-type sequence; empty for the default
    bool SecretService = false;       // shown to other programs as an item of the Secret Service

    bool empty() const
    {
        return Fields.empty() && TwoFactor.empty() && Attachments.empty() && AutoType.empty() && !SecretService;
    }
};

struct Commons {
    int32_t ID = 0;
    std::string Description;
    UserCredentials Credentials;
    std::string Notes;
    double AccountDate = 0;
    double Modified = 0;
    bool ThisIsMyAccount = false;
};

// One account as clients see it. Every account carries all thirteen kind records;
// only the one named by Type belongs to it.
// A deciphered account. Its texts are wiped when it dies, so that a secret does not
// outlive the record in freed memory (a wiping string type would change the type of
// every text for every client).
struct Account {
    Account() = default;
    Account(const Account&) = default;
    Account(Account&&) noexcept = default;
    Account& operator=(const Account&) = default;
    Account& operator=(Account&&) noexcept = default;
    ~Account();

    Accounts Type = Accounts::WebSite;
    QX_KH::WebSite WebSite;
    QX_KH::DialUp DialUp;
    QX_KH::File File;
    QX_KH::ComputersLogOn ComputerLogOn;
    QX_KH::MailBox MailBox;
    QX_KH::Pin Pin;
    QX_KH::Serial Serial;
    QX_KH::Messenger Messenger;
    QX_KH::Service Service;
    QX_KH::Misc Misc;
    QX_KH::Bank Bank;
    QX_KH::CreditCard CreditCard;
    QX_KH::Forum Forum;
    QX_KH::Commons Common;
    QX_KH::AccountExtras Extras;
};

// An account in the form a password file holds it: the kind in 16 bits.
struct AccountPrivate {
    int16_t Type = 0;
    QX_KH::WebSite WebSite;
    QX_KH::DialUp DialUp;
    QX_KH::File File;
    QX_KH::ComputersLogOn ComputerLogOn;
    QX_KH::MailBox MailBox;
    QX_KH::Pin Pin;
    QX_KH::Serial Serial;
    QX_KH::Messenger Messenger;
    QX_KH::Service Service;
    QX_KH::Misc Misc;
    QX_KH::Bank Bank;
    QX_KH::CreditCard CreditCard;
    QX_KH::Forum Forum;
    QX_KH::Commons Common;
};

// The master-password verifier of a password file.
struct Test {
    std::string Test;
    double LastTest = 0;
};

// The image of one password file with its account texts enciphered.
struct DBDump {
    std::vector<Account> Accounts;
    QX_KH::Test Tests;
    std::string version;
    std::string FileName;
};

// The on-disk form of DBDump.
struct DBDumpBinary {
    std::vector<AccountPrivate> Accounts;
    QX_KH::Test Tests;
    std::string version;
    std::string FileName;
};

// Publishes the record types; it has no operations.
class Tipi {
public:
    Account account;
    AccountPrivate accountPrivate;
    DBDump dump;
    DBDumpBinary dumpBinary;
};

}  // namespace QX_KH
