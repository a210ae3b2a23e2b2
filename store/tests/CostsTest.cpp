// The key derivation's costs as a file asks for them: a file cheaper than the defaults
// opens, says so and is re-keyed at its next save; one far costlier is not derived unless
// the caller allows it; costs out of bounds are refused before any derivation. And the
// key prepared by another thread is the one the load takes.
#include "TestSupport.h"

#include "FileFormat.h"
#include "Trailer.h"
#include "crypto/CipherEngine.h"

#include <botan/hash.h>
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using namespace khtest;
using QX_KH::Account;
using QX_KH::Accounts;
using QX_KH::KH;
using QX_KH::KHTestAccess;
using QX_KH::LoadResult;
using QX_KH::crypto::Argon2Params;
using QX_KH::crypto::CipherEngine;
namespace detail = QX_KH::detail;

namespace {

Argon2Params costsOf(const std::string& path)
{
    detail::Image image;
    EXPECT_TRUE(detail::readImage(readBytes(path), image));
    EXPECT_TRUE(image.salted);
    return image.trailer.params;
}

// Over four times the default memory, with the default passes; and the cheapest costly
// file, with a single pass (below the defaults as well).
constexpr Argon2Params Costly{4 * 64 * 1024 + 1024, 3, 1};
constexpr Argon2Params CostlyOnePass{4 * 64 * 1024 + 1024, 1, 1};

}  // namespace

TEST(Costs, AreClassedAgainstTheDefaults)
{
    const struct {
        Argon2Params params;
        bool below;
        bool costly;
    } cases[] = {
        {{64 * 1024, 3, 1}, false, false},       {{64 * 1024 - 1, 3, 1}, true, false},
        {{1024 * 1024, 3, 1}, false, true},      {{64 * 1024, 2, 1}, true, false},
        {{4 * 64 * 1024, 3, 1}, false, false},   {{4 * 64 * 1024 + 1, 3, 1}, false, true},
        {{1024 * 1024, 2, 1}, true, true},
        {{64 * 1024, 12, 1}, false, false},      {{64 * 1024, 13, 1}, false, true},
        {{128 * 1024, 7, 1}, false, true},       {{8, 1, 1}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.params.memoryKiB) + " KiB, " + std::to_string(c.params.passes) + " passes");
        EXPECT_EQ(c.params.belowDefaults(), c.below);
        EXPECT_EQ(c.params.costly(), c.costly);
    }
}

TEST(Costs, ACheapFileOpensSaysSoAndIsRekeyedAtItsSave)
{
    TempDir dir;
    const std::string path = dir.file("cheap.kh");
    writeFileAtCosts(path, Password, {1024, 1, 1});
    const auto oldSalt = [&] {
        detail::Image image;
        detail::readImage(readBytes(path), image);
        return image.trailer.salt;
    }();

    KH kh;
    ASSERT_TRUE(kh.load_KHFile(path, Password));
    EXPECT_TRUE(kh.get_CostsBelowDefaults());
    ASSERT_TRUE(kh.save_KHFile());
    EXPECT_EQ(costsOf(path), Argon2Params{}) << "the save writes the default costs";
    detail::Image saved;
    ASSERT_TRUE(detail::readImage(readBytes(path), saved));
    EXPECT_NE(saved.trailer.salt, oldSalt) << "under a fresh salt";
    EXPECT_FALSE(kh.get_CostsBelowDefaults());

    KH reader;
    ASSERT_TRUE(reader.load_KHFile(path, Password));
    EXPECT_EQ(reader.get_Account_ByID(1, Accounts::WebSite).Common.Credentials.SecretCode, "pw-alice");
    EXPECT_FALSE(reader.get_CostsBelowDefaults());
}

TEST(Costs, ACostlyFileIsDerivedOnlyWhenAllowed)
{
    TempDir dir;
    const std::string path = dir.file("costly.kh");
    writeFileAtCosts(path, Password, Costly);

    KH kh;
    auto derivations = CipherEngine::slowDerivations();
    EXPECT_FALSE(kh.load_KHFile(path, Password));
    EXPECT_EQ(kh.get_LastLoadResult(), LoadResult::Costly);
    EXPECT_EQ(KH::prepare_Key(path, Password), LoadResult::Costly);
    EXPECT_EQ(CipherEngine::slowDerivations(), derivations) << "refused before any derivation";

    ASSERT_TRUE(kh.load_KHFile(path, Password, true));
    EXPECT_EQ(CipherEngine::slowDerivations(), derivations + 1);
    EXPECT_FALSE(kh.get_CostsBelowDefaults());
    // Opened with leave, it is saved as it asks, and the save's reload and a re-read of the
    // open file use the key at hand; any other password is not derived unasked.
    ASSERT_TRUE(kh.save_KHFile());
    EXPECT_EQ(costsOf(path), Costly);
    EXPECT_EQ(kh.reload_KHFile(), LoadResult::Opened);
    QX_KH::StoredCopy copy;
    EXPECT_EQ(kh.read_Copy(path, copy), LoadResult::Opened);
    const std::string other = WrongPassword;
    EXPECT_EQ(kh.reload_KHFile(&other), LoadResult::Costly);
    EXPECT_EQ(kh.read_Copy(path, copy, &other), LoadResult::Costly);
    EXPECT_EQ(CipherEngine::slowDerivations(), derivations + 1);
    EXPECT_TRUE(kh.isLoaded());
    EXPECT_EQ(kh.get_Account_ByID(1, Accounts::WebSite).Common.Credentials.SecretCode, "pw-alice");
}

TEST(Costs, OutOfBoundsAreRefusedBeforeAnyDerivation)
{
    TempDir dir;
    const std::string path = dir.file("bounds.kh");
    writeFileAtCosts(path, Password, {64 * 1024, 3, 1});
    const std::string good = readBytes(path);
    const size_t trailer = good.rfind("KHSEAL\r\n");
    ASSERT_NE(trailer, std::string::npos);
    const Argon2Params cases[] = {
        {4, 1, 1}, {1024 * 1024 + 1, 1, 1}, {64 * 1024, 0, 1}, {64 * 1024, 17, 1}, {1024 * 1024, 4, 1}, {64 * 1024, 3, 2},
    };
    KH kh;
    for (const auto& params : cases) {
        SCOPED_TRACE(std::to_string(params.memoryKiB) + " KiB, " + std::to_string(params.passes) + " passes, " +
                     std::to_string(params.lanes) + " lanes");
        // The costs with a header check that matches them: only the bounds refuse them.
        std::string bytes = good;
        for (const auto& [offset, value] : {std::pair{12, params.memoryKiB}, {16, params.passes}, {20, params.lanes}})
            std::memcpy(bytes.data() + trailer + offset, &value, 4);
        const auto check = Botan::HashFunction::create_or_throw("SHA-256")->process(
            reinterpret_cast<const uint8_t*>(bytes.data() + trailer), 56);
        std::memcpy(bytes.data() + trailer + 56, check.data(), 8);
        writeBytes(path, bytes);
        const auto derivations = CipherEngine::slowDerivations();
        EXPECT_FALSE(kh.load_KHFile(path, Password, true));
        EXPECT_EQ(kh.get_LastLoadResult(), LoadResult::Damaged);
        EXPECT_EQ(KH::prepare_Key(path, Password, true), LoadResult::Damaged);
        EXPECT_EQ(CipherEngine::slowDerivations(), derivations);
    }
}

TEST(Costs, AKeyPreparedOnAnotherThreadIsTheOneTheLoadTakes)
{
    TempDir dir;
    const std::string path = dir.file("prepared.kh");
    writeFileAtCosts(path, Password, CostlyOnePass);
    const auto derivations = CipherEngine::slowDerivations();
    LoadResult prepared = LoadResult::Unreadable;
    std::thread([&] { prepared = KH::prepare_Key(path, Password, true); }).join();
    EXPECT_EQ(prepared, LoadResult::Opened);
    EXPECT_EQ(CipherEngine::cachedKeys(), 0u) << "a prepared key is not a kept one";

    KH kh;
    ASSERT_TRUE(kh.load_KHFile(path, Password)) << "a prepared key needs no leave";
    EXPECT_EQ(CipherEngine::slowDerivations(), derivations + 1);

    // A wrong password's prepared key is taken by the load and not kept; the create
    // takes a fresh key prepared for it, and a close forgets any not taken.
    std::thread([&] { KH::prepare_Key(path, WrongPassword, true); }).join();
    const size_t kept = CipherEngine::cachedKeys();
    KH wrong;
    EXPECT_FALSE(wrong.load_KHFile(path, WrongPassword));
    EXPECT_EQ(wrong.get_LastLoadResult(), LoadResult::WrongPassword);
    EXPECT_EQ(CipherEngine::slowDerivations(), derivations + 2);
    EXPECT_EQ(CipherEngine::cachedKeys(), kept);

    std::thread([] { KH::prepare_NewKey("new password"); }).join();
    KH created;
    ASSERT_TRUE(created.create_KHFile(dir.file("new.kh"), "new password"));
    EXPECT_EQ(CipherEngine::slowDerivations(), derivations + 3);

    std::thread([&] { KH::prepare_Key(path, "never used", true); }).join();
    created.close_KHFile();
    EXPECT_FALSE(wrong.load_KHFile(path, "never used"));
    EXPECT_EQ(wrong.get_LastLoadResult(), LoadResult::Costly) << "forgotten: it would be derived again";
    EXPECT_EQ(CipherEngine::slowDerivations(), derivations + 4);
}

// A reload, a conflict copy and a save that merges read a file with the kept password;
// when another computer wrote it under a fresh salt, its key is derived by work that the
// caller runs on another thread, and the read derives nothing.
TEST(Costs, TheKeyOfAFileRekeyedElsewhereIsWorkForAnotherThread)
{
    TempDir dir;
    const std::string path = dir.file("vault.kh");
    KH kh;
    ASSERT_TRUE(kh.create_KHFile(path, Password));
    EXPECT_FALSE(kh.keyWork_For(path)) << "the open file's own key is at hand";
    EXPECT_FALSE(kh.keyWork_For(dir.file("missing.kh")));

    KH other;
    ASSERT_TRUE(other.load_KHFile(path, Password));
    ASSERT_TRUE(other.change_MasterPassword(Password));  // the same password under a fresh salt
    other.close_KHFile();  // its key leaves this process, as if it were another computer's
    const std::function<void()> work = kh.keyWork_For(path);
    ASSERT_TRUE(work);
    const auto derivations = CipherEngine::slowDerivations();
    std::thread(work).join();
    EXPECT_EQ(CipherEngine::slowDerivations(), derivations + 1);
    EXPECT_EQ(kh.reload_KHFile(), LoadResult::Opened);
    EXPECT_EQ(CipherEngine::slowDerivations(), derivations + 1) << "the reload took the key the work prepared";
    EXPECT_FALSE(kh.keyWork_For(path));

    // A costly file is never derived unasked, so there is no work for it either.
    writeFileAtCosts(dir.file("costly.kh"), Password, CostlyOnePass);
    EXPECT_FALSE(kh.keyWork_For(dir.file("costly.kh")));
}
