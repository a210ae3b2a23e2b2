// Adding, replacing, deleting, listing and searching accounts.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace khtest;
using QX_KH::Account;
using QX_KH::Accounts;
using QX_KH::KH;
using QX_KH::KHTestAccess;

namespace {

// Gives each test its own directory with a newly created, empty password file, open in kh. The
// helpers work on that object, either through its public calls or through KHTestAccess straight on
// the image.
class AccountOps : public ::testing::Test {
protected:
    // A fatal failure here makes the framework skip the test body, so no test runs without an open
    // file.
    void SetUp() override { ASSERT_TRUE(kh.create_KHFile(dir.file("vault.kh"), Password)); }

    // set_Account writes the new ID into the local account, which is how the caller learns it. The
    // check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
    int32_t add(Accounts kind, const std::string& name, const std::string& secret = "pw")
    {
        Account account = sampleAccount(kind, name, secret);
        EXPECT_TRUE(kh.set_Account(account));
        return account.Common.ID;
    }

    std::vector<std::string> names(const std::vector<Account>& list)
    {
        std::vector<std::string> result;
        for (const auto& account : list)
            result.push_back(account.Common.Credentials.AccountName);
        return result;
    }

    // A record of no kind, as a file written elsewhere may hold one: set_Account refuses
    // such accounts, so it goes into the image directly.
    void addStoredOfNoKind(int32_t kind, const Account& account)
    {
        // The account is enciphered under its valid kind first and only then given the kind under
        // test. The ID must be set by hand too, since set_Account is bypassed.
        QX_KH::detail::StoredAccount stored;
        ASSERT_TRUE(KHTestAccess::encrypt_Account(kh, account, stored));
        stored.Type = kind;
        stored.ID = kh.get_AccountNewID();
        KHTestAccess::image(kh).accounts.push_back(std::move(stored));
    }

    // Deciphers the image's accounts in stored order with no filter by kind, so a test sees the
    // positions that the listing calls would rearrange.
    std::vector<std::string> allNames()
    {
        std::vector<std::string> result;
        for (const auto& stored : KHTestAccess::image(kh).accounts)
            result.push_back(KHTestAccess::decrypt_Account(kh, stored).Common.Credentials.AccountName);
        return result;
    }

    // Members are destroyed in reverse order, so kh goes before the directory that holds its file.
    TempDir dir;
    KH kh;
};

}  // namespace

TEST_F(AccountOps, NewAccountsGetTheHighestIdPlusOne)
{
    EXPECT_EQ(kh.get_AccountNewID(), 1);
    Account first = sampleAccount(Accounts::WebSite, "alice", "pw");
    ASSERT_TRUE(kh.set_Account(first));
    EXPECT_EQ(first.Common.ID, 1) << "the new identifier is written back";

    add(Accounts::Bank, "bob");
    add(Accounts::Pin, "carol");
    // The three accounts now have the IDs 1, 7 and 3, so neither the count nor the last account's
    // ID leads to the right answer. With the remembered maximum reset, it has to be found again: 7
    // + 1 = 8.
    KHTestAccess::image(kh).accounts[1].ID = 7;
    KHTestAccess::image(kh).accounts[2].ID = 3;
    KHTestAccess::image(kh).highestID = -1;  // as a load leaves it: not known yet
    EXPECT_EQ(add(Accounts::Misc, "dave"), 8) << "fewer than 7 accounts, yet the next is 8";
}

// Covers the three ways an ID is taken: a known one replaces the account at its position, an
// unknown one adds, and one below 1 adds as well.
TEST_F(AccountOps, SetReplacesInPlaceOrAddsAsNew)
{
    add(Accounts::WebSite, "alice", "same");
    const int32_t bob = add(Accounts::WebSite, "bob");
    add(Accounts::WebSite, "carol");

    Account changed = kh.get_Account_ByID(bob, Accounts::WebSite);
    changed.Common.Credentials.AccountName = "bobby";
    ASSERT_TRUE(kh.set_Account(changed));
    EXPECT_EQ(changed.Common.ID, bob);
    EXPECT_EQ(allNames(), (std::vector<std::string>{"alice", "bobby", "carol"}));

    Account stale = sampleAccount(Accounts::WebSite, "dave", "pw");
    // No account has 99, so the account is added and its ID is overwritten with the highest plus
    // one, 3 + 1 = 4.
    stale.Common.ID = 99;
    ASSERT_TRUE(kh.set_Account(stale));
    EXPECT_EQ(stale.Common.ID, 4);

    // An ID below 1 never overwrites, even when name and secret code match.
    Account twin = sampleAccount(Accounts::WebSite, "alice", "same");
    twin.Common.Description = "the twin";
    ASSERT_TRUE(kh.set_Account(twin));
    EXPECT_EQ(twin.Common.ID, 5);
    EXPECT_EQ(allNames(), (std::vector<std::string>{"alice", "bobby", "carol", "dave", "alice"}));
    // Both accounts are called alice, so the description is what shows that the first one was left
    // as it was.
    EXPECT_NE(kh.get_Account_ByID(1, Accounts::WebSite).Common.Description, "the twin");
}

// Each case must fail without a trace: no account added, the stored one unchanged and the caller's
// ID not rewritten.
TEST_F(AccountOps, SetRefusesWhatCannotBeStored)
{
    add(Accounts::WebSite, "alice");
    struct Case {
        const char* name;
        Account account;
    };
    std::vector<Case> cases;
    cases.push_back({"blank account name", sampleAccount(Accounts::WebSite, "   ", "pw")});
    cases.push_back({"empty account name", sampleAccount(Accounts::WebSite, "", "pw")});
    cases.push_back({"notes too long for the file", sampleAccount(Accounts::WebSite, "bob", "pw")});
    cases.back().account.Common.Notes = std::string(50000, 'n');
    cases.push_back({"an own kind text too long", sampleAccount(Accounts::WebSite, "bob", "pw")});
    cases.back().account.WebSite.WebSiteUrl = std::string(65536, 'u');
    // 13 and -1 lie directly outside the valid range; the cast lets a value without a name reach
    // set_Account.
    for (const int kind : {70000, 99, 13, -1})
        cases.push_back({"a kind outside 0 to 12", sampleAccount(static_cast<Accounts>(kind), "bob", "pw")});
    // The one case that carries an existing ID. It would overwrite alice, so it shows that the
    // length is checked before the stored account is touched.
    cases.push_back({"replacing with a too long text", kh.get_Account_ByID(1, Accounts::WebSite)});
    cases.back().account.Common.Credentials.KeyNotes = std::string(60000, 'k');

    // A copy of the stored texts, taken before the attempts. They are compared in their stored
    // form, so even enciphering the same plain texts anew and putting them back could show up as a
    // difference.
    const std::string before(KHTestAccess::image(kh).accounts[0].texts());
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t id = c.account.Common.ID;
        EXPECT_FALSE(kh.set_Account(c.account));
        EXPECT_EQ(c.account.Common.ID, id);
        ASSERT_EQ(KHTestAccess::image(kh).accounts.size(), 1u);
        EXPECT_EQ(KHTestAccess::image(kh).accounts[0].texts(), before);
    }

    // The longest notes that fit are stored and survive a save.
    Account big = sampleAccount(Accounts::WebSite, "bob", "pw");
    // 49000 characters are accepted where 50000 were refused above, so the limit for the notes
    // lies between the two.
    big.Common.Notes = std::string(49000, 'n');
    ASSERT_TRUE(kh.set_Account(big));
    ASSERT_TRUE(kh.save_KHFile());
    EXPECT_EQ(kh.get_Account_ByID(2, Accounts::WebSite).Common.Notes, big.Common.Notes);
}

TEST_F(AccountOps, PositionsAndExistence)
{
    add(Accounts::WebSite, "alice", "a'b");
    add(Accounts::WebSite, "bob", "Secret");
    add(Accounts::WebSite, "carol");
    EXPECT_EQ(kh.get_AccountArrayID(1), 0);
    EXPECT_EQ(kh.get_AccountArrayID(3), 2);
    // An unknown ID gives 0, which is also the position of the first account, so the result alone
    // does not tell the two apart.
    EXPECT_EQ(kh.get_AccountArrayID(42), 0);

    // An account exists when name and secret code both match exactly, with case and trailing
    // blanks counting, or when the ID is taken: nobody with ID 3 exists, with ID 4 not. A blank
    // name gives false even with the taken ID 2.
    const struct {
        const char* name;
        const char* code;
        int32_t id;
        bool exists;
    } cases[] = {
        {"bob", "Secret", 0, true},     {"bob", "secret", 0, false},  {"bob ", "Secret", 0, false},
        {"alice", "a'b", 0, false},     {"nobody", "x", 3, true},     {"nobody", "x", 4, false},
        {"  ", "Secret", 2, false},     {"carol", "pw", -1, true},
    };
    // Every query asks for a bank although all three accounts are web sites, so the kind plays no
    // part in the answer.
    for (const auto& c : cases)
        EXPECT_EQ(kh.get_AccountExist(c.name, c.code, Accounts::Bank, c.id), c.exists) << c.name << "/" << c.code;
}

TEST_F(AccountOps, CopiesAreDecipheredAndCarryTheTimeOfTheRead)
{
    Account account = sampleAccount(Accounts::CreditCard, "alice", "4111");
    // The read must replace this date with its own time, while the expiration of the secret code
    // comes back as stored.
    account.Common.AccountDate = 1.0;
    ASSERT_TRUE(kh.set_Account(account));
    const double before = QX_KH::nowDate();
    // The account is a credit card but is asked for as a web site; the ID alone decides which one
    // is found.
    const Account copy = kh.get_Account_ByID(account.Common.ID, Accounts::WebSite);
    EXPECT_GE(copy.Common.AccountDate, before);
    EXPECT_EQ(copy.CreditCard.CC_Number, "CreditCard.CC_Number of alice");
    EXPECT_EQ(copy.Common.Credentials.SecretCode, "4111");
    EXPECT_EQ(copy.Common.Credentials.SecretCodeExpiration, 2.0);

    // An unknown ID gives a default account, which callers recognize by its ID of 0.
    const Account none = kh.get_Account_ByID(42, Accounts::WebSite);
    EXPECT_EQ(none.Common.ID, 0);
    EXPECT_EQ(none.Common.AccountDate, 0.0);
    EXPECT_EQ(none.Common.Credentials.AccountName, "");
}

TEST_F(AccountOps, ListingWalksTheKindsAlphabetically)
{
    for (int kind = 0; kind <= 12; ++kind)
        add(static_cast<Accounts>(kind), "kind " + std::to_string(kind));
    add(Accounts::Pin, "second pin");
    // The image now holds 15 accounts, but the full listing must return 14, since it goes through
    // the known kinds.
    addStoredOfNoKind(50, sampleAccount(Accounts::WebSite, "no kind", "pw"));

    // The list starts with three entries to show that the call replaces its contents instead of
    // appending to them.
    std::vector<Account> list(3);
    EXPECT_EQ(kh.get_Accounts(list), 14);
    std::vector<int> kinds;
    for (const auto& account : list)
        kinds.push_back(static_cast<int>(account.Type));
    // The kinds follow the order of their names, not of their numbers. The two pins stand
    // together, and within a kind the stored order remains, as the names checked below show.
    EXPECT_EQ(kinds, (std::vector<int>{10, 3, 11, 1, 2, 12, 4, 7, 9, 5, 5, 6, 8, 0}));

    EXPECT_EQ(kh.get_Accounts(list, Accounts::Pin), 2);
    EXPECT_EQ(names(list), (std::vector<std::string>{"kind 5", "second pin"}));
    EXPECT_EQ(kh.get_Accounts(list, static_cast<Accounts>(50)), 0) << "a value that is no kind yields nothing";
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(kh.get_NumberOfAccounts(list), 0);
}

// Takes the full listing as the reference, so a change to the order or filter of one call alone
// makes this test fail.
TEST_F(AccountOps, SummariesListTheSameAccountsAsFullCopies)
{
    for (int kind = 0; kind <= 12; ++kind)
        add(static_cast<Accounts>(kind), "kind " + std::to_string(kind));
    add(Accounts::Pin, "second pin");
    addStoredOfNoKind(50, sampleAccount(Accounts::WebSite, "no kind", "pw"));
    for (const Accounts limit : {Accounts::nd, Accounts::Pin, Accounts::WebSite, static_cast<Accounts>(50)}) {
        SCOPED_TRACE(static_cast<int>(limit));
        std::vector<Account> full;
        // Twenty entries are more than the 14 that any limit here can yield, so entries left over
        // from before would show in the size.
        std::vector<QX_KH::AccountSummary> summaries(20);
        // These two checks are fatal because the loop below indexes both lists by the size of one.
        ASSERT_EQ(kh.get_AccountSummaries(summaries, limit), kh.get_Accounts(full, limit));
        ASSERT_EQ(summaries.size(), full.size());
        for (size_t i = 0; i < full.size(); ++i) {
            EXPECT_EQ(summaries[i].Type, full[i].Type);
            EXPECT_EQ(summaries[i].ID, full[i].Common.ID);
            EXPECT_EQ(summaries[i].AccountName, full[i].Common.Credentials.AccountName);
            EXPECT_EQ(summaries[i].Description, full[i].Common.Description);
            EXPECT_FALSE(summaries[i].Description.empty()) << "the sample accounts have descriptions";
        }
    }
}

// Stores one account that matches in two fields, one with a text of a foreign kind and one of no
// kind, then runs each key through both searches.
TEST_F(AccountOps, SearchIgnoresCaseAndListsEachAccountOnce)
{
    Account mail = sampleAccount(Accounts::MailBox, "alice", "pw");
    mail.Common.Credentials.Email = "Write to alice@example.com today";
    mail.Common.Description = "alice@example.com";
    ASSERT_TRUE(kh.set_Account(mail));
    Account card = sampleAccount(Accounts::CreditCard, "bob", "pw");
    card.CreditCard.CC_Number = "4111 1111";
    // A text of another kind's record must not be found, hence no result for "foreign bank".
    card.Bank.BankName = "Foreign Bank";  // not the account's own kind record
    card.Common.Notes = "Grüße aus der École, ΣΟΦΙΑ";
    ASSERT_TRUE(kh.set_Account(card));
    Account odd = sampleAccount(Accounts::WebSite, "carol", "pw");
    odd.WebSite.WebSiteName = "hidden site";
    // Its common texts are still searched, so "of" finds carol, but its site name belongs to no
    // valid kind and "hidden" finds nothing.
    addStoredOfNoKind(99, odd);

    // Keys are trimmed and lower-cased letter by letter. GRÜSSE becomes grüsse, which is not in
    // the notes, because the simple mapping does not equate ss with ß; grüße is found. Results
    // come in stored order.
    const struct {
        const char* key;
        std::vector<std::string> found;
    } cases[] = {
        {"ALICE@EXAMPLE", {"alice"}},
        {"  alice@example.com  ", {"alice"}},
        {"4111", {"bob"}},
        {"foreign bank", {}},
        {"GRÜSSE", {}},
        {"grüße", {"bob"}},
        {"école", {"bob"}},
        {"σοφια", {"bob"}},
        {"hidden", {}},
        {"of", {"alice", "bob", "carol"}},
        {"nothing like it", {}},
    };
    for (const auto& c : cases) {
        std::vector<Account> list(2);
        EXPECT_EQ(kh.find_Accounts(c.key, list), static_cast<int32_t>(c.found.size())) << c.key;
        EXPECT_EQ(names(list), c.found) << c.key;
        std::vector<QX_KH::AccountSummary> summaries(3);
        EXPECT_EQ(kh.find_AccountSummaries(c.key, summaries), static_cast<int32_t>(c.found.size())) << c.key;
        std::vector<std::string> summaryNames;
        for (const auto& summary : summaries)
            summaryNames.push_back(summary.AccountName);
        EXPECT_EQ(summaryNames, c.found) << c.key << ": the summaries search matches as the full one";
    }

    // Here the return value is the size of the untouched list, 2, and not a number of matches.
    std::vector<Account> kept(2);
    kept[0].Common.Credentials.AccountName = "kept";
    EXPECT_EQ(kh.find_Accounts("   ", kept), 2) << "a blank key leaves the list alone";
    EXPECT_EQ(kept[0].Common.Credentials.AccountName, "kept");
}

// Many accounts read back from the file, many of their texts empty: the search looks
// at them a group at a time, and a match on either side of a group still counts once.
TEST_F(AccountOps, SearchGoesThroughManyAccountsReadFromTheFile)
{
    constexpr int Count = 300;
    for (int i = 0; i < Count; ++i) {
        // Every common text filled in every other account, so that a group holds only
        // some dozens of accounts.
        const Accounts kind = i % 2 == 0 ? Accounts::WebSite : Accounts::Pin;
        // Accounts 0, 1, 4, 5 and so on get the sample texts and the others stay nearly empty, so
        // both kinds occur in a full and in an empty form. The sample name x keeps those texts
        // from matching the keys below.
        Account account = i % 4 < 2 ? sampleAccount(kind, "x", "x") : Account{};
        account.Type = kind;
        account.Common.Credentials.AccountName = "user" + std::to_string(i);
        account.Common.Credentials.SecretCode = "secret";
        account.WebSite.WebSiteName = i % 2 == 0 ? "Site " + std::to_string(i) : "";
        // Set for web sites too, where it is not the account's own text, so "pin of" must find the
        // 150 odd accounts and not all 300.
        account.Pin.What = "pin of user" + std::to_string(i);  // searched only for a pin
        ASSERT_TRUE(kh.set_Account(account));
    }
    ASSERT_TRUE(kh.save_KHFile());

    // "user7" finds user7 and user70 to user79, 11 in all; an odd one matches in its name and its
    // pin text but counts once. "site 1" finds the even numbers that begin with 1: 5 from 10 to 18
    // and 50 from 100 to 198. user0 and user299 are the two ends of the image.
    const struct {
        const char* key;
        size_t count;
        const char* first;
        const char* last;
    } cases[] = {
        {"USER0", 1, "user0", "user0"},
        {"user299", 1, "user299", "user299"},
        {"user7", 11, "user7", "user79"},
        {"site 1", 55, "user10", "user198"},
        {"pin of", 150, "user1", "user299"},
        {"secret", Count, "user0", "user299"},
        {"nobody", 0, "", ""},
    };
    for (const auto& c : cases) {
        std::vector<Account> list;
        EXPECT_EQ(kh.find_Accounts(c.key, list), static_cast<int32_t>(c.count)) << c.key;
        // front and back below need at least one element.
        if (list.empty())
            continue;
        EXPECT_EQ(list.front().Common.Credentials.AccountName, c.first) << c.key;
        EXPECT_EQ(list.back().Common.Credentials.AccountName, c.last) << c.key;
        EXPECT_EQ(list.back().Common.Credentials.SecretCode, "secret") << "a match is a whole copy";
        std::vector<QX_KH::AccountSummary> summaries;
        ASSERT_EQ(kh.find_AccountSummaries(c.key, summaries), static_cast<int32_t>(c.count)) << c.key;
        EXPECT_EQ(summaries.back().ID, list.back().Common.ID) << c.key;
        EXPECT_EQ(summaries.back().Description, list.back().Common.Description) << c.key;
    }
}

TEST_F(AccountOps, DeleteClosesTheGap)
{
    add(Accounts::WebSite, "alice");
    const int32_t bob = add(Accounts::WebSite, "bob");
    add(Accounts::WebSite, "carol");
    kh.delete_Account(42, Accounts::WebSite);
    EXPECT_EQ(allNames(), (std::vector<std::string>{"alice", "bob", "carol"}));
    // bob is a web site and is deleted as a pin, so here too the kind does not keep the ID from
    // being found.
    kh.delete_Account(bob, Accounts::Pin, false);
    EXPECT_EQ(allNames(), (std::vector<std::string>{"alice", "carol"}));
    // The highest ID left is 3, so the next is 4; the 2 that was freed in the middle is not given
    // out again.
    EXPECT_EQ(kh.get_AccountNewID(), 4);
    kh.delete_Account(1, Accounts::WebSite);
    kh.delete_Account(3, Accounts::WebSite);
    EXPECT_TRUE(allNames().empty());
    // With no accounts left the numbering starts over at 1.
    EXPECT_EQ(kh.get_AccountNewID(), 1);
    ASSERT_TRUE(kh.save_KHFile());
    EXPECT_EQ(getU16(readBytes(dir.file("vault.kh")), 0), 0);
}

TEST_F(AccountOps, AccountsSurviveASave)
{
    // set_Account writes into the account it is given, so a copy is stored and the original
    // remains as the expected value.
    const Account alice = sampleAccount(Accounts::ComputerLogOn, "alice", "pw1");
    Account copy = alice;
    ASSERT_TRUE(kh.set_Account(copy));
    ASSERT_TRUE(kh.save_KHFile());
    // A second object shares no memory with the first, so what it returns must have come from the
    // file.
    KH reader;
    ASSERT_TRUE(reader.load_KHFile(dir.file("vault.kh"), Password));
    const Account back = reader.get_Account_ByID(1, Accounts::ComputerLogOn);
    // Both arrays hold pointers into the accounts in the same fixed order, so equal indexes mean
    // the same field, and both accounts must outlive them.
    const auto expected = QX_KH::accountTexts(alice);
    const auto actual = QX_KH::accountTexts(back);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(*actual[i], *expected[i]) << QX_KH::AccountTextNames[i];
    EXPECT_TRUE(back.Common.ThisIsMyAccount);
    EXPECT_EQ(back.Common.Modified, 3.5);
}

// A save renumbers the accounts 1 to n in stored order; the report lets a caller's IDs
// follow: deleted and unknown IDs give 0, and so does every ID once another load came.
TEST_F(AccountOps, SaveReportsHowItRenumbered)
{
    // A to E get the IDs 1 to 5. Once 2 and 4 are deleted, F gets 6, one above the highest, and
    // the save then turns 1, 3, 5, 6 into 1, 2, 3, 4.
    for (const char* name : {"A", "B", "C", "D", "E"})
        add(Accounts::WebSite, name);
    kh.delete_Account(2, Accounts::WebSite);
    kh.delete_Account(4, Accounts::WebSite);
    const int32_t f = add(Accounts::Bank, "F");
    ASSERT_EQ(f, 6);
    EXPECT_EQ(kh.get_RenumberedID(1), 0) << "no save yet";
    ASSERT_TRUE(kh.save_KHFile());

    const struct {
        int32_t before;
        int32_t after;
        const char* name;
    } cases[] = {{1, 1, "A"}, {2, 0, ""}, {3, 2, "C"}, {4, 0, ""}, {5, 3, "E"}, {6, 4, "F"}, {7, 0, ""}, {0, 0, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(kh.get_RenumberedID(c.before), c.after) << c.before;
        if (c.after != 0) {
            // Looks the account up by its new ID, which shows that the reported number really
            // leads to the same account.
            EXPECT_EQ(kh.get_Account_ByID(c.after, Accounts::nd).Common.Credentials.AccountName, c.name);
        }
    }

    // The report covers the last save only. Before this one, old ID 3 meant C and gave 2; now 3 is
    // E's number and maps to itself.
    ASSERT_TRUE(kh.save_KHFile());
    EXPECT_EQ(kh.get_RenumberedID(3), 3) << "a second save keeps the numbers";
    ASSERT_TRUE(kh.load_KHFile(dir.file("vault.kh"), Password));
    EXPECT_EQ(kh.get_RenumberedID(3), 0) << "a plain load reports nothing";
    // Another save fills the report again, so the 0 after closing comes from the close and not
    // from the load above.
    ASSERT_TRUE(kh.save_KHFile());
    kh.close_KHFile();
    EXPECT_EQ(kh.get_RenumberedID(1), 0);
}

// Goes through the calls on an object that never opened a file: lists come back empty, counts and
// IDs have their neutral values and nothing is stored.
TEST(AccountOpsUnloaded, NeutralResultsWithoutAFile)
{
    KH kh;
    std::vector<Account> list(1);
    EXPECT_EQ(kh.get_Accounts(list), 0);
    std::vector<QX_KH::AccountSummary> summaries(1);
    EXPECT_EQ(kh.get_AccountSummaries(summaries), 0);
    EXPECT_TRUE(summaries.empty());
    EXPECT_EQ(kh.find_Accounts("x", list), 0);
    EXPECT_EQ(kh.find_AccountSummaries("x", summaries), 0);
    Account account = sampleAccount(Accounts::WebSite, "nowhere", "pw");
    EXPECT_FALSE(kh.set_Account(account)) << "nothing is stored into no file";
    EXPECT_EQ(kh.get_PasswordsCount(), 0);
    EXPECT_EQ(kh.get_Account_ByID(1, Accounts::WebSite).Common.ID, 0);
    EXPECT_EQ(kh.get_AccountNewID(), 1);
    EXPECT_EQ(kh.get_AccountArrayID(1), 0);
    EXPECT_FALSE(kh.get_AccountExist("a", "b", Accounts::WebSite));
    // A value that no lookup would return, so the check below shows that a failed search leaves
    // the output alone.
    int32_t found = -7;
    EXPECT_FALSE(kh.exists_Password("pw", found, 1));
    EXPECT_EQ(found, -7);
    EXPECT_EQ(kh.get_PasswordsCount(), 0);
    EXPECT_EQ(kh.get_URL_ByID(1, Accounts::WebSite), "");
    // There is nothing to compare afterwards; the call only has to return without a file.
    kh.delete_Account(1, Accounts::WebSite);
}

// The one rule, shared by the editors, the main window and kh-cli, for whether a stored
// date is a date or the "no date" of an empty expiration.
TEST(Dates, ZeroAndAnyTimeOfTheFirstOfJanuary1900AreNoDate)
{
    // Day 2 is the first of January 1900, so everything from 2.0 up to just below 3.0 is no date,
    // whatever its time. nextafter gives the neighbouring double, which tests both borders to the
    // last bit. 0.5 and negative values are dates, while exactly 0, NaN and infinity are not.
    const struct {
        double value;
        bool isDate;
    } cases[] = {
        {0.0, false},
        {2.0, false},
        {2.75, false},
        {std::nextafter(3.0, 0.0), false},
        {std::numeric_limits<double>::quiet_NaN(), false},
        {std::numeric_limits<double>::infinity(), false},
        {0.5, true},
        {1.0, true},
        {std::nextafter(2.0, 0.0), true},
        {3.0, true},
        {-1.5, true},
        {45356.25, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QX_KH::is_ValidDate(c.value), c.isDate) << c.value;
}

TEST_F(AccountOps, OnlyTheOwnKindTextsAreStored)
{
    // Every kind text of every kind filled; each kind keeps its own and drops the rest,
    // in the copy handed back and in the image (where they would lie unenciphered).
    for (int kind = 0; kind <= 12; ++kind) {
        SCOPED_TRACE(kind);
        Account account = sampleAccount(static_cast<Accounts>(kind), "kind " + std::to_string(kind), "pw");
        // The pointers lead into account itself, so the loop below fills its fields directly,
        // whatever their kind.
        const auto texts = QX_KH::accountTexts(account);
        for (int i = 0; i < QX_KH::KindTextCount; ++i)
            *texts[static_cast<size_t>(i)] = "text " + std::to_string(i);
        ASSERT_TRUE(kh.set_Account(account));

        const auto* info = QX_KH::findKind(static_cast<Accounts>(kind));
        // The account was just added, so it is the last one. The reference is taken anew in each
        // round because adding to the vector may move its elements.
        const auto& stored = KHTestAccess::image(kh).accounts.back();
        const Account back = kh.get_Account_ByID(account.Common.ID, account.Type);
        const auto backTexts = QX_KH::accountTexts(back);
        for (int i = 0; i < QX_KH::KindTextCount; ++i) {
            // The kind's own texts are TextCount entries from FirstText on; the end of the range
            // is not included.
            const bool own = i >= info->FirstText && i < info->FirstText + info->TextCount;
            EXPECT_EQ(*backTexts[static_cast<size_t>(i)], own ? "text " + std::to_string(i) : "") << i;
            // A read could hide a leftover text, so the image is checked as well. A foreign text
            // must be truly empty there, not an empty text in enciphered form.
            if (!own) {
                EXPECT_EQ(stored.text(i), "") << i;
            }
        }
        // Dropping the foreign kind texts must leave the common ones alone.
        EXPECT_EQ(back.Common.Credentials.AccountName, account.Common.Credentials.AccountName);
    }
}
