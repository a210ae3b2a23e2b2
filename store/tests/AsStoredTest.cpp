// The accounts as stored: every kind in stored order, each with the date it was last
// stored, which survives a save and a load.
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace khtest;
using QX_KH::Account;
using QX_KH::Accounts;
using QX_KH::KH;
using QX_KH::KHTestAccess;

TEST(AsStored, StoredOrderWithTheDatesOfTheLastStore)
{
    TempDir dir;
    KH kh;
    ASSERT_TRUE(kh.create_KHFile(dir.file("vault.kh"), Password));
    for (const auto& [kind, name] : {std::pair{Accounts::WebSite, "web"}, {Accounts::Bank, "bank"},
                                     {static_cast<Accounts>(42), "no kind"}}) {
        Account account = sampleAccount(kind, name, "pw");
        ASSERT_TRUE(kh.set_Account(account));
    }
    // Stored on three different days.
    auto& stored = KHTestAccess::image(kh).accounts;
    for (size_t i = 0; i < stored.size(); ++i)
        stored[i].AccountDate = 40000.25 + static_cast<double>(i);
    ASSERT_TRUE(kh.save_KHFile());

    KH reader;
    ASSERT_TRUE(reader.load_KHFile(dir.file("vault.kh"), Password));
    std::vector<Account> accounts;
    ASSERT_EQ(reader.get_AccountsAsStored(accounts), 3);
    const char* names[] = {"web", "bank", "no kind"};
    for (size_t i = 0; i < accounts.size(); ++i) {
        EXPECT_EQ(accounts[i].Common.Credentials.AccountName, names[i]);
        EXPECT_EQ(accounts[i].Common.ID, static_cast<int32_t>(i) + 1);
        EXPECT_EQ(accounts[i].Common.AccountDate, 40000.25 + static_cast<double>(i));
        EXPECT_EQ(accounts[i].Common.Credentials.SecretCode, "pw");
    }
}
