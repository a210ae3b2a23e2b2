// Each account's stable identifier and the file's remembered deletions: kept with the
// file in two trailer sections, drawn for a file without them, bounded, and sections of
// other writers left as they are.
#include "TestSupport.h"

#include "FileFormat.h"

#include <botan/hex.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using namespace khtest;
using QX_KH::Account;
using QX_KH::AccountDeletion;
using QX_KH::Accounts;
using QX_KH::KH;
using QX_KH::KHTestAccess;
using QX_KH::LoadResult;
using QX_KH::StoredCopy;

namespace {

// The tests build trailer sections from these numbers of their own, so a file whose section types
// were numbered differently would not load as these cases expect.
constexpr uint16_t UidsType = 1;
constexpr uint16_t DeletionsType = 2;
constexpr uint16_t NoncesType = 3;

// Maps by name because a save reloads the file and renumbers the accounts, so IDs cannot be
// compared across it. Uids runs parallel to Accounts: entry i belongs to account i, and at()
// throws if the list is shorter. Two accounts with the same name would fall into one entry, so
// callers need distinct names.
std::map<std::string, std::string> uidsByName(KH& kh)
{
    StoredCopy copy;
    EXPECT_TRUE(kh.get_CurrentCopy(copy));
    std::map<std::string, std::string> uids;
    for (size_t i = 0; i < copy.Accounts.size(); ++i)
        uids[copy.Accounts[i].Common.Credentials.AccountName] = copy.Uids.at(i);
    return uids;
}

// Keeps the order of the accounts, so comparing two results checks which account holds which
// identifier, not just the set of them.
std::vector<std::string> uidsOf(KH& kh)
{
    StoredCopy copy;
    EXPECT_TRUE(kh.get_CurrentCopy(copy));
    return copy.Uids;
}

// An identifier is shown as 32 lower-case hex digits. The set drops duplicates, so its size equals
// the list's only when no two are the same.
void expectWellFormedAndDistinct(const std::vector<std::string>& uids)
{
    for (const auto& uid : uids)
        EXPECT_EQ(uid.find_first_not_of("0123456789abcdef"), std::string::npos) << uid;
    for (const auto& uid : uids)
        EXPECT_EQ(uid.size(), 32u) << uid;
    EXPECT_EQ(std::set<std::string>(uids.begin(), uids.end()).size(), uids.size()) << "distinct";
}

// The content of an identifiers section: 16 raw bytes for each 32-digit text, joined without count
// or separator. Three accounts make 48 bytes, so the number of identifiers follows from the
// section's size alone.
std::string uidBytes(const std::vector<std::string>& uids)
{
    std::string bytes;
    for (const auto& uid : uids) {
        const auto raw = Botan::hex_decode(uid);
        bytes.append(raw.begin(), raw.end());
    }
    return bytes;
}

// One deletion record: the 16 identifier bytes, then the time as putDouble writes it. Cutting off
// its first byte, as a case below does, leaves a content that is no whole number of records.
std::string deletionBytes(const std::string& uid, double when)
{
    std::string bytes = uidBytes({uid});
    putDouble(bytes, when);
    return bytes;
}

// Counts matches that do not overlap, as the search goes on behind each match. The part must not
// be empty: an empty one matches where the search stands and the loop would not end.
size_t occurrences(std::string_view text, std::string_view part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Stores three web site accounts in a fixed order, so that alice, bob and carol have the IDs 1, 2
// and 3 that the tests use as plain numbers. The final save puts the same state in the file.
class Identifiers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kh.create_KHFile(path, Password));
        for (const char* name : {"alice", "bob", "carol"}) {
            Account account = sampleAccount(Accounts::WebSite, name, std::string("pw-") + name);
            ASSERT_TRUE(kh.set_Account(account));
        }
        ASSERT_TRUE(kh.save_KHFile());
    }

    TempDir dir;
    // Must stay below dir: members are initialised in the order of their declaration, and the path
    // is made from the folder.
    const std::string path = dir.file("vault.kh");
    KH kh;  // keeps the file's key cached, so that other objects open it quickly
};

// Through edits, saves, a master password change and in the file.
TEST_F(Identifiers, StayWithTheirAccounts)
{
    const auto first = uidsByName(kh);
    ASSERT_EQ(first.size(), 3u);
    expectWellFormedAndDistinct(uidsOf(kh));

    // The account read back carries its ID, and that makes set_Account replace bob instead of
    // adding a fourth account.
    Account bob = kh.get_Account_ByID(2, Accounts::WebSite);
    bob.Common.Credentials.SecretCode = "pw-new";
    ASSERT_TRUE(kh.set_Account(bob));
    EXPECT_EQ(kh.get_AccountUid(2), first.at("bob")) << "a replaced account keeps its own";
    Account dave = sampleAccount(Accounts::Bank, "dave", "pw-dave");
    ASSERT_TRUE(kh.set_Account(dave));
    kh.delete_Account(1, Accounts::WebSite);
    // The expected state is built from the first one: bob and carol unchanged, alice gone, and
    // dave with the identifier drawn when he was stored. set_Account has written his new ID into
    // the argument, which is why it can be used here.
    auto expected = first;
    expected.erase("alice");
    expected["dave"] = kh.get_AccountUid(dave.Common.ID);
    expectWellFormedAndDistinct(uidsOf(kh));

    ASSERT_TRUE(kh.save_KHFile());
    EXPECT_EQ(uidsByName(kh), expected) << "after the save's reload, which renumbered them";
    // WrongPassword serves here simply as a second password. From this line on it is the right
    // one, and the reader below opens the file with it.
    ASSERT_TRUE(kh.change_MasterPassword(WrongPassword));
    EXPECT_EQ(uidsByName(kh), expected) << "after a master password change";
    KH reader;
    ASSERT_TRUE(reader.load_KHFile(path, WrongPassword));
    EXPECT_EQ(uidsByName(reader), expected) << "in the file";
    ASSERT_EQ(reader.get_Deletions().size(), 1u);
    EXPECT_EQ(reader.get_Deletions()[0].Uid, first.at("alice")) << "the deletion too";
}

// Puts hand-made trailer sections into a saved file and checks how a load takes them. Version 2 is
// strict about identifiers and nonces, while version 1 replaces identifiers that do not fit the
// accounts by fresh ones; a section that is malformed or given twice is damage in either.
TEST_F(Identifiers, TrailerSectionsOfOtherWriters)
{
    const std::vector<std::string> written = uidsOf(kh);
    const std::string saved = readBytes(path);
    // The nonces are taken from the parsed image in the order of the accounts, so the section
    // rebuilt from them matches the texts already in the file.
    QX_KH::detail::Image image;
    ASSERT_TRUE(QX_KH::detail::readImage(saved, image));
    std::string nonces;
    for (const auto& account : image.accounts)
        nonces.append(reinterpret_cast<const char*>(account.nonce.data()), account.nonce.size());
    const std::string unknown = section(0x7abc, "a later version's data");
    const std::string uids = section(UidsType, uidBytes(written));
    const std::string ours = uids + section(DeletionsType, "") + section(NoncesType, nonces);
    // AsWritten opens with the identifiers in the file, Drawn opens with new ones, and Damaged is
    // refused with that load result.
    enum class Expect { AsWritten, Drawn, Damaged };
    const struct {
        const char* name;
        uint16_t version;  // of the trailer: 1 holds texts of the earlier form
        std::string sections;
        Expect expect;
    } cases[] = {
        {"as our writer writes them", 2, ours, Expect::AsWritten},
        {"an unknown section beside them", 2, unknown + ours + unknown, Expect::AsWritten},
        // The texts of version 2 cannot be read without their identifiers and nonces.
        {"none", 2, "", Expect::Damaged},
        {"no nonces", 2, uids, Expect::Damaged},
        {"one nonce short", 2, uids + section(NoncesType, nonces.substr(16)), Expect::Damaged},
        {"the nonces twice", 2, ours + section(NoncesType, nonces), Expect::Damaged},
        {"one identifier short", 2, section(UidsType, uidBytes({written[0], written[1]})) + section(NoncesType, nonces),
         Expect::Damaged},
        {"one identifier twice", 2,
         section(UidsType, uidBytes({written[0], written[1], written[0]})) + section(NoncesType, nonces),
         Expect::Damaged},
        {"version 1 as its writer wrote them", 1, uids + section(DeletionsType, ""), Expect::AsWritten},
        {"version 1, nonces mean nothing there", 1, ours, Expect::AsWritten},
        {"version 1 without identifiers (an older writer)", 1, "", Expect::Drawn},
        {"version 1, one identifier short", 1, section(UidsType, uidBytes({written[0], written[1]})), Expect::Drawn},
        {"version 1, one identifier too many", 1,
         section(UidsType, uidBytes({written[0], written[1], written[2], written[0]})), Expect::Drawn},
        {"version 1, one identifier twice", 1, section(UidsType, uidBytes({written[0], written[1], written[0]})),
         Expect::Drawn},
        {"identifiers not a whole number", 1, section(UidsType, uidBytes(written) + "x"), Expect::Damaged},
        {"a deletion cut short", 1, section(DeletionsType, deletionBytes(written[0], 45000).substr(1)),
         Expect::Damaged},
        {"the identifiers twice", 1, uids + uids, Expect::Damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from the saved bytes, not from the file the case before left
        // behind, so the changes do not add up.
        KHTestAccess::writeResealed(
            kh, path, saved, [&](std::string& sections) { sections = c.sections; }, c.version);
        KH reader;
        const bool opened = reader.load_KHFile(path, Password);
        if (c.expect == Expect::Damaged) {
            EXPECT_FALSE(opened);
            EXPECT_EQ(reader.get_LastLoadResult(), LoadResult::Damaged);
            continue;
        }
        ASSERT_TRUE(opened);
        const auto loaded = uidsOf(reader);
        ASSERT_EQ(loaded.size(), 3u);
        expectWellFormedAndDistinct(loaded);
        if (c.expect == Expect::AsWritten) {
            EXPECT_EQ(loaded, written);
        } else {
            // Fresh means all of them: with one identifier short, the two that are well formed are
            // not kept either, since the section as a whole no longer fits the three accounts.
            for (const auto& uid : loaded)
                EXPECT_EQ(std::count(written.begin(), written.end(), uid), 0) << "fresh ones are drawn";
        }
        // The next save writes the identifiers in use and keeps what it does not know.
        ASSERT_TRUE(reader.save_KHFile());
        // The save reloads the file, so this compares what was read back, and drawn identifiers
        // must have become lasting ones by now.
        EXPECT_EQ(uidsOf(reader), loaded);
        KH again;
        ASSERT_TRUE(again.load_KHFile(path, Password));
        EXPECT_EQ(uidsOf(again), loaded);
        // Compares with the case's own sections: two copies of the unknown section must remain
        // where it stood on both sides, and none may appear in the other cases.
        EXPECT_EQ(occurrences(readBytes(path), unknown), occurrences(c.sections, unknown));
    }

    // A master password change writes the file anew, and keeps the unknown section too.
    KHTestAccess::writeResealed(kh, path, saved, [&](std::string& sections) { sections = unknown + ours; });
    // The file was rewritten behind the object's back, so it has to be loaded first. Otherwise the
    // password change would write the image held since SetUp, which has no unknown section.
    ASSERT_TRUE(kh.load_KHFile(path, Password));
    ASSERT_TRUE(kh.change_MasterPassword(WrongPassword));
    EXPECT_EQ(occurrences(readBytes(path), unknown), 1u);
}

// Checks that the list holds one entry for each identifier, with the latest time, whether a
// deletion comes from delete_Account or from add_Deletions.
TEST_F(Identifiers, DeletionsAreRememberedOnceEachWithTheLatestTime)
{
    const std::string bob = kh.get_AccountUid(2);
    const double before = QX_KH::nowDate();
    kh.delete_Account(2, Accounts::WebSite);
    kh.delete_Account(2, Accounts::WebSite);  // no such account any more: nothing more
    auto deletions = kh.get_Deletions();
    ASSERT_EQ(deletions.size(), 1u);
    EXPECT_EQ(deletions[0].Uid, bob);
    EXPECT_GE(deletions[0].When, before);
    EXPECT_LE(deletions[0].When, QX_KH::nowDate());

    const double now = QX_KH::nowDate();
    const std::string other(32, 'a');
    // Of these five only one adds an entry. The one for bob is ten days older than his deletion
    // and changes nothing; the 32 letters A and a are one identifier in two cases, so the later
    // time, now - 1, stays; the last two are no identifiers and are dropped.
    kh.add_Deletions({{bob, now - 10}, {std::string(32, 'A'), now - 3}, {other, now - 1}, {"not an identifier", now},
                      {std::string(31, 'a'), now}});
    std::map<std::string, double> expected = {{bob, deletions[0].When}, {other, now - 1}};
    // emplace reports false for a key already present, so a repeated identifier fails the test
    // instead of vanishing in the map.
    const auto asMap = [](const std::vector<AccountDeletion>& list) {
        std::map<std::string, double> map;
        for (const auto& d : list)
            EXPECT_TRUE(map.emplace(d.Uid, d.When).second) << d.Uid << " twice";
        return map;
    };
    EXPECT_EQ(asMap(kh.get_Deletions()), expected);

    // An account given a deleted identifier (a merge brings it back), deleted again.
    ASSERT_TRUE(kh.set_AccountUid(1, other));
    kh.delete_Account(1, Accounts::WebSite);
    // The exact time of this deletion is not known beforehand. It is checked against a lower bound
    // and then taken over into the expected map, so that the comparison still covers the other
    // entries.
    auto again = asMap(kh.get_Deletions());
    EXPECT_GE(again[other], now) << "the later time";
    expected[other] = again[other];
    EXPECT_EQ(again, expected) << "each still once";

    ASSERT_TRUE(kh.save_KHFile());
    KH reader;
    ASSERT_TRUE(reader.load_KHFile(path, Password));
    // The times are compared as exact doubles, so the file must give them back without rounding.
    EXPECT_EQ(asMap(reader.get_Deletions()), expected);
}

TEST_F(Identifiers, DeletionsAreBoundedInAgeAndNumber)
{
    const double now = QX_KH::nowDate();
    // Pads the number with zeros to 32 hex digits, so uid(100) ends in 64. The buffer has one more
    // byte for the terminating zero.
    const auto uid = [](size_t n) {
        char text[33];
        std::snprintf(text, sizeof text, "%032zx", n);
        return std::string(text);
    };
    // Times count in days. One day on either side of the limit of 400 leaves room for the time the
    // test itself takes.
    kh.add_Deletions({{uid(1), now - 401}, {uid(2), now - 399}});
    ASSERT_EQ(kh.get_Deletions().size(), 1u);
    EXPECT_EQ(kh.get_Deletions()[0].Uid, uid(2)) << "older than 400 days: forgotten";

    // Entry 0 is the newest and each further one is 0.001 days older, so the last is about ten
    // days old and age plays no part. With uid(2) from above there are 10,051 entries; the 50 last
    // ones and uid(2) must go.
    std::vector<AccountDeletion> many;
    for (size_t i = 0; i < 10050; ++i)
        many.push_back({uid(100 + i), now - 0.001 * static_cast<double>(i)});
    kh.add_Deletions(many);
    ASSERT_TRUE(kh.save_KHFile());
    KH reader;
    ASSERT_TRUE(reader.load_KHFile(path, Password));
    std::set<std::string> kept;
    for (const auto& d : reader.get_Deletions())
        kept.insert(d.Uid);
    std::set<std::string> newest;
    for (size_t i = 0; i < 10000; ++i)
        newest.insert(uid(100 + i));
    EXPECT_EQ(kept, newest) << "the 10,000 newest";

    // One more deletion of an account pushes out the oldest.
    const std::string alice = reader.get_AccountUid(1);
    // The list is full at 10,000, so the count stays the same although alice is added.
    reader.delete_Account(1, Accounts::WebSite);
    const auto after = reader.get_Deletions();
    EXPECT_EQ(after.size(), 10000u);
    EXPECT_TRUE(std::any_of(after.begin(), after.end(), [&](const AccountDeletion& d) { return d.Uid == alice; }));
}

// Checks which identifiers an account may be given. The cases share one object and run in order,
// and the checks after the loop build on what the accepted ones left.
TEST_F(Identifiers, SetAccountUid)
{
    const std::string alice = kh.get_AccountUid(1);
    const std::string bob = kh.get_AccountUid(2);
    const std::string fresh = "0123456789abcdef0123456789abcdef";
    const struct {
        const char* name;
        int32_t id;
        std::string uid;
        bool accepted;
    } cases[] = {
        {"another account's", 1, bob, false},
        {"31 digits", 1, fresh.substr(1), false},
        {"33 digits", 1, fresh + "0", false},
        {"not hex", 1, "0123456789abcdef0123456789abcdeg", false},
        {"an empty text", 1, "", false},
        {"no account with the ID", 99, fresh, false},
        {"its own", 2, bob, true},
        {"a new one", 1, fresh, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kh.set_AccountUid(c.id, c.uid), c.accepted);
    }
    // Account 1 holds what the last case gave it and account 2 is as before, so the refused calls
    // left no trace.
    EXPECT_EQ(kh.get_AccountUid(1), fresh);
    EXPECT_EQ(kh.get_AccountUid(2), bob);
    EXPECT_EQ(kh.get_AccountUid(99), "");
    EXPECT_TRUE(kh.set_AccountUid(2, "ABCDEF0123456789ABCDEF0123456789"));
    EXPECT_EQ(kh.get_AccountUid(2), "abcdef0123456789abcdef0123456789") << "shown in lower case";
    // The identifier alice had at first was given up when account 1 took the fresh one, so it no
    // longer counts as another account's.
    EXPECT_TRUE(kh.set_AccountUid(3, alice)) << "free again";

    ASSERT_TRUE(kh.save_KHFile());
    EXPECT_EQ(uidsOf(kh), (std::vector<std::string>{fresh, "abcdef0123456789abcdef0123456789", alice}));
}

}  // namespace
