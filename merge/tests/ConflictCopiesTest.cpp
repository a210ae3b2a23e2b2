// Which names in the folder of an open file are conflict copies of it.
#include <kh_merge/ConflictCopies.h>

#include <gtest/gtest.h>

namespace KhMerge {
namespace {

TEST(ConflictCopies, NamesOfTheServicesAndLookAlikes)
{
    struct Case {
        const char *candidate;
        bool copy;
    };
    const Case cases[] = {
        {"vault.sync-conflict-20261216-120000-ABCDEFG.kh", true},
        {"vault (conflicted copy 2026-12-16 120000).kh", true},
        {"vault (Alice's conflicted copy 2026-12-16).kh", true},
        {"vault (Conflicted Copy).kh", true},
        {"vault_conflict-20261216-120000.kh", true},
        {"vault.kh", false},                                     // the file itself
        {"vault2.sync-conflict-20261216-120000-ABCDEFG.kh", false},  // another file's copy
        {"vault.sync-conflict-20261216-120000-ABCDEFG.txt", false},  // another extension
        {"vault.sync-conflict-2026-12-16-ABCDEFG.kh", false},     // not the service's time
        {"vault (1).kh", false},                                  // a plain duplicate
        {"vault (copy).kh", false},
        {"vault_conflict-later.kh", false},
        {"Vault (conflicted copy).kh", false},                   // names are case-sensitive here
    };
    for (const auto &c : cases)
        EXPECT_EQ(isConflictCopy(c.candidate, "vault.kh"), c.copy) << c.candidate;
}

TEST(ConflictCopies, FileWithoutExtensionOrWithDots)
{
    EXPECT_TRUE(isConflictCopy("vault.sync-conflict-20261216-120000-ABCDEFG", "vault"));
    EXPECT_TRUE(isConflictCopy("my.vault.sync-conflict-20261216-120000-XYZ1234.kh", "my.vault.kh"));
    EXPECT_FALSE(isConflictCopy("my.sync-conflict-20261216-120000-XYZ1234.vault.kh", "my.vault.kh"));
}

} // namespace
} // namespace KhMerge
