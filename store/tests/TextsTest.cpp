// Reuse of secret codes, counts, kind names and links.
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace khtest;
using QX_KH::Account;
using QX_KH::Accounts;
using QX_KH::KH;
using QX_KH::KHTestAccess;

namespace {

// Each test gets its own folder and an empty vault. Identifiers are handed out from 1 in the order
// of the add() calls, and the tests rely on that where they write 3 for the third account.
class Texts : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(kh.create_KHFile(dir.file("vault.kh"), Password)); }

    // set_Account() puts the new identifier into the account passed to it, here a local copy, so
    // the caller's account stays as it was. EXPECT is used because an ASSERT cannot stand in a
    // function that returns a value.
    int32_t add(Account account)
    {
        EXPECT_TRUE(kh.set_Account(account));
        return account.Common.ID;
    }

    // Declared before kh and so destroyed after it: the store is gone before its folder is
    // removed.
    TempDir dir;
    KH kh;
};

}  // namespace

TEST_F(Texts, ReusedSecretCodes)
{
    const int32_t first = add(sampleAccount(Accounts::WebSite, "alice", "shared"));
    const int32_t second = add(sampleAccount(Accounts::Bank, "bob", "shared"));
    add(sampleAccount(Accounts::Bank, "carol", "Shared"));

    int32_t found = 0;
    // The last argument names the account to leave out, as when its own secret code is being
    // edited. With alice left out, the search goes on to bob.
    EXPECT_TRUE(kh.exists_Password("shared", found, first));
    EXPECT_EQ(found, second);
    found = 0;
    EXPECT_TRUE(kh.exists_Password("shared", found, 42)) << "an unknown account still meets the first user";
    EXPECT_EQ(found, first);

    // The comparison is exact, so a trailing space or another case is no match, and an empty code
    // or the identifier 0 finds nothing either. "Shared" is held by carol alone, and she, as
    // account 3, is the one left out.
    const struct {
        const char* password;
        int32_t notCheckIn;
    } noMatch[] = {{"shared", 0}, {"", first}, {"shared ", first}, {"SHARED", first}, {"Shared", 3}};
    for (const auto& c : noMatch) {
        // A value that is no identifier, so that a write to found without a match would show.
        found = -1;
        EXPECT_FALSE(kh.exists_Password(c.password, found, c.notCheckIn)) << c.password << "/" << c.notCheckIn;
        EXPECT_EQ(found, -1) << "left unchanged without a match";
    }
}

TEST_F(Texts, CountsPerKind)
{
    add(sampleAccount(Accounts::Pin, "a", "1"));
    add(sampleAccount(Accounts::Pin, "b", "2"));
    add(sampleAccount(Accounts::Forum, "c", "3"));
    // A record of no kind, as a file written elsewhere may hold one.
    QX_KH::detail::StoredAccount stored;
    // Enciphered as a valid Pin first; kind and identifier are changed afterwards and the record
    // goes straight into the image. The image then holds four records, of which three have a known
    // kind.
    ASSERT_TRUE(KHTestAccess::encrypt_Account(kh, sampleAccount(Accounts::Pin, "d", "4"), stored));
    stored.Type = 99;
    stored.ID = 4;
    KHTestAccess::image(kh).accounts.push_back(std::move(stored));
    EXPECT_EQ(kh.get_PasswordsCount(), 3) << "an account of no kind is not counted";
    EXPECT_EQ(kh.get_PasswordsCountSingle(Accounts::Pin), 2);
    EXPECT_EQ(kh.get_PasswordsCountSingle(Accounts::Forum), 1);
    EXPECT_EQ(kh.get_PasswordsCountSingle(Accounts::Bank), 0);
}

TEST(KindTexts, NamesOfTheKinds)
{
    // No file is opened: the names do not depend on a vault.
    const KH kh;
    const struct {
        int kind;
        const char* display;
        const char* plural;
    } cases[] = {
        {0, "Web site", "WebSites"},          {1, "Dial up", "DialUp"},         {2, "File", "Files"},
        {3, "Computer logon", "ComputersLogOn"}, {4, "Mail box", "MailBoxes"}, {5, "Pin", "Pins"},
        {6, "Serial", "Serials"},             {7, "Messenger", "Messengers"}, {8, "Service", "Services"},
        {9, "Misc", "Misc"},                  {10, "Bank", "Banks"},          {11, "Credit card", "CreditCards"},
        {12, "Forum", "Forums"},              {99, "Misc", ""},               {-1, "Misc", ""},
        {13, "Misc", ""},
    };
    for (const auto& c : cases) {
        const auto kind = static_cast<Accounts>(c.kind);
        EXPECT_EQ(kh.get_Description(kind), c.display) << c.kind;
        EXPECT_EQ(kh.get_AccountString(kind), c.plural) << c.kind;
        // Only the known kinds survive the way back. Kind 99 is shown as "Misc", and that name
        // leads to kind 9, not to 99.
        if (c.kind >= 0 && c.kind <= 12) {
            EXPECT_EQ(kh.get_DescriptionR(c.display), kind) << c.display;
        }
    }
    // The lookup is exact in case and spacing, and whatever it does not find becomes Misc.
    EXPECT_EQ(kh.get_DescriptionR("web site"), Accounts::Misc);
    EXPECT_EQ(kh.get_DescriptionR("Credit card "), Accounts::Misc);
    EXPECT_EQ(kh.get_DescriptionR(""), Accounts::Misc);
}

TEST_F(Texts, LinksThatLookLikeAddresses)
{
    Account site = sampleAccount(Accounts::WebSite, "alice", "pw");
    site.WebSite.WebSiteUrl = "WWW.EXAMPLE.COM/Login";
    const int32_t siteId = add(site);
    Account plain = sampleAccount(Accounts::Forum, "bob", "pw");
    plain.Forum.WebSiteUrl = "example.org";
    const int32_t plainId = add(plain);
    Account bank = sampleAccount(Accounts::CreditCard, "carol", "pw");
    bank.CreditCard.BankWebSite = "Https://bank.example";
    const int32_t bankId = add(bank);
    Account dial = sampleAccount(Accounts::DialUp, "dave", "pw");
    dial.DialUp.ProviderName = "http://provider.example";
    const int32_t dialId = add(dial);

    // A text counts as a link when it begins like a web address, in any mix of cases, and it is
    // returned unaltered; "example.org" has no such beginning. The provider name of a dial-up
    // account is not a link field even when it looks like one. The kind must be that of the
    // account as well: the credit card asked for as a Bank gives nothing, just like the unknown
    // identifier 42.
    const struct {
        int32_t id;
        Accounts kind;
        const char* link;
    } cases[] = {
        {siteId, Accounts::WebSite, "WWW.EXAMPLE.COM/Login"},
        {plainId, Accounts::Forum, ""},
        {bankId, Accounts::CreditCard, "Https://bank.example"},
        {bankId, Accounts::Bank, ""},
        {dialId, Accounts::DialUp, ""},
        {siteId, Accounts::Forum, ""},
        {42, Accounts::WebSite, ""},
        {siteId, static_cast<Accounts>(99), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kh.get_URL_ByID(c.id, c.kind), c.link) << c.id << "/" << static_cast<int>(c.kind);
}
