// The texts of trailer version 2: a fresh seed per save, a nonce per account, associated
// data binding each text to its account and field, and padding to steps of 16 bytes.
#include "TestSupport.h"

#include "FileFormat.h"
#include "Trailer.h"
#include "State.h"
#include "crypto/TextCodec.h"

#include <gtest/gtest.h>

#include <set>

using namespace khtest;
using QX_KH::Account;
using QX_KH::Accounts;
using QX_KH::KH;
using QX_KH::KHTestAccess;
using QX_KH::LoadResult;
using QX_KH::StoredCopy;
namespace detail = QX_KH::detail;

namespace {

constexpr int NameText = detail::AccountNameText;
constexpr int CodeText = detail::SecretCodeText;

// Every text of the records that is enciphered (in its stored form), and the verifier.
std::set<std::string> cipherTexts(const std::string& bytes)
{
    detail::Image image;
    EXPECT_TRUE(detail::readImage(bytes, image));
    std::set<std::string> texts{image.test};
    for (const auto& account : image.accounts)
        detail::forEachText(account.texts(), [&](int, std::string_view text) {
            if (text.ends_with("KH_MP//"))
                texts.emplace(text);
        });
    return texts;
}

// The file's bytes with the texts of its records edited; the trailer as it was (its seal
// then no longer matches, until a test reseals it).
std::string withTexts(const std::string& bytes, const std::function<void(std::vector<std::vector<std::string>>&)>& edit)
{
    detail::Image image;
    EXPECT_TRUE(detail::readImage(bytes, image));
    std::vector<std::vector<std::string>> texts;
    for (const auto& account : image.accounts)
        texts.push_back(textsOf(account));
    edit(texts);
    for (size_t a = 0; a < texts.size(); ++a) {
        std::string own;
        for (int i = 0; i < QX_KH::AccountTextCount; ++i)
            detail::appendText(own, i, texts[a][static_cast<size_t>(i)]);
        image.accounts[a].ownTexts = std::move(own);
    }
    std::string out;
    EXPECT_TRUE(detail::writeImage(image, out));
    detail::Trailer trailer;
    size_t start = 0;
    EXPECT_EQ(detail::readTrailer(bytes, trailer, start), detail::TrailerRead::Found);
    return out + bytes.substr(start);
}

// The texts of every account of a copy, in stored order: equal for the same accounts.
std::vector<std::string> textsOfAccounts(const StoredCopy& copy)
{
    std::vector<std::string> texts;
    for (const auto& account : copy.Accounts)
        for (const std::string* text : QX_KH::accountTexts(account))
            texts.push_back(*text);
    return texts;
}

class TextForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kh.create_KHFile(path, Password));
        for (const char* name : {"alice", "bob"}) {
            Account account = sampleAccount(Accounts::WebSite, name, "the same secret");
            ASSERT_TRUE(kh.set_Account(account));
        }
        ASSERT_TRUE(kh.save_KHFile());
    }

    TempDir dir;
    const std::string path = dir.file("vault.kh");
    KH kh;
};

}  // namespace

TEST_F(TextForm, EqualTextsAndTwoSavesShareNoCiphertext)
{
    const auto& accounts = KHTestAccess::image(kh).accounts;
    ASSERT_EQ(accounts.size(), 2u);
    EXPECT_EQ(kh.get_Account_ByID(1, Accounts::WebSite).Common.Credentials.SecretCode, "the same secret");
    EXPECT_EQ(kh.get_Account_ByID(2, Accounts::WebSite).Common.Credentials.SecretCode, "the same secret");
    EXPECT_NE(accounts[0].text(CodeText), accounts[1].text(CodeText)) << "two accounts, one secret code";
    Account alice = kh.get_Account_ByID(1, Accounts::WebSite);
    alice.Common.Credentials.Email = alice.Common.Credentials.SecretCode;
    ASSERT_TRUE(kh.set_Account(alice));
    EXPECT_NE(KHTestAccess::image(kh).accounts[0].text(CodeText),
              KHTestAccess::image(kh).accounts[0].text(CodeText + 3))
        << "two fields of one account, one text";

    ASSERT_TRUE(kh.save_KHFile());
    const std::string first = readBytes(path);
    ASSERT_TRUE(kh.save_KHFile());
    const std::string second = readBytes(path);
    const auto before = cipherTexts(first);
    const auto after = cipherTexts(second);
    EXPECT_EQ(before.size(), 1 + 2 * (QX_KH::CommonTextCount + 2)) << "every enciphered text differs from every other";
    for (const auto& text : after)
        EXPECT_EQ(before.count(text), 0u) << "two saves share no ciphertext: " << text;
}

TEST_F(TextForm, LengthsShowOnlyInStepsOfSixteen)
{
    for (size_t length = 0; length <= 40; ++length) {
        SCOPED_TRACE(length);
        Account account = kh.get_Account_ByID(1, Accounts::WebSite);
        account.Common.Credentials.SecretCode = std::string(length, 'x');
        ASSERT_TRUE(kh.set_Account(account));
        const size_t stored = KHTestAccess::image(kh).accounts[0].text(CodeText).size();
        // 16 bytes of tag and the padded text, in Base64, then the marker.
        const size_t padded = (length / 16 + 1) * 16;
        EXPECT_EQ(stored, (padded + 16 + 2) / 3 * 4 + 7);
        EXPECT_EQ(kh.get_Account_ByID(1, Accounts::WebSite).Common.Credentials.SecretCode, std::string(length, 'x'));
    }
}

// A text moved to another field, another account or from another save does not
// authenticate where it lands, even in a file sealed again with the key: it reads as
// empty, never as the other's, and a save refuses to write the file.
TEST_F(TextForm, AMovedCiphertextIsRefused)
{
    const std::string earlier = readBytes(path);
    ASSERT_TRUE(kh.save_KHFile());
    const std::string saved = readBytes(path);
    detail::Image earlierImage;
    ASSERT_TRUE(detail::readImage(earlier, earlierImage));
    const std::string earlierCode(earlierImage.accounts[0].text(CodeText));

    const struct {
        const char* name;
        std::function<void(std::vector<std::vector<std::string>>&)> edit;
        size_t account;
        int text;
    } cases[] = {
        {"another field of the account", [](auto& t) { std::swap(t[0][NameText], t[0][CodeText]); }, 0, CodeText},
        {"the field of another account", [](auto& t) { std::swap(t[0][CodeText], t[1][CodeText]); }, 1, CodeText},
        {"the field from the save before", [&](auto& t) { t[0][CodeText] = earlierCode; }, 0, CodeText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the key the seal breaks: the file is damaged and left as it is.
        writeBytes(path, withTexts(saved, c.edit));
        {
            KH reader;
            EXPECT_FALSE(reader.load_KHFile(path, Password));
            EXPECT_EQ(reader.get_LastLoadResult(), LoadResult::Damaged);
            EXPECT_EQ(readBytes(path), withTexts(saved, c.edit));
        }
        KHTestAccess::reseal(kh, path, withTexts(saved, c.edit));
        const std::string moved = readBytes(path);
        KH reader;
        ASSERT_TRUE(reader.load_KHFile(path, Password)) << "the seal matches: it was made with the key";
        StoredCopy copy;
        ASSERT_TRUE(reader.get_CurrentCopy(copy));
        const Account& landed = copy.Accounts[c.account];
        EXPECT_EQ(*QX_KH::accountTexts(landed)[static_cast<size_t>(c.text)], "");
        EXPECT_FALSE(reader.save_KHFile()) << "a text that does not decipher is never written over";
        EXPECT_EQ(readBytes(path), moved);
    }
}

TEST_F(TextForm, AChangedNonceSeedOrPaddingIsRefused)
{
    const std::string saved = readBytes(path);
    detail::Image image;
    ASSERT_TRUE(detail::readImage(saved, image));
    size_t start = 0;
    detail::Trailer trailer;
    ASSERT_EQ(detail::readTrailer(saved, trailer, start), detail::TrailerRead::Found);
    const size_t seedAt = start + 56;
    ASSERT_EQ(saved.substr(seedAt, 32), std::string(trailer.seed.begin(), trailer.seed.end()));
    const std::string nonce(image.accounts[1].nonce.begin(), image.accounts[1].nonce.end());
    const size_t nonceAt = saved.rfind(nonce);
    ASSERT_NE(nonceAt, std::string::npos);
    const auto flipped = [&](size_t at) {
        std::string bytes = saved;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
        return bytes;
    };

    // Without the key: the seal (or the header check) breaks, and the file is damaged.
    for (const size_t at : {seedAt, nonceAt}) {
        SCOPED_TRACE(at == seedAt ? "seed" : "nonce");
        writeBytes(path, flipped(at));
        KH reader;
        EXPECT_FALSE(reader.load_KHFile(path, Password));
        EXPECT_EQ(reader.get_LastLoadResult(), LoadResult::Damaged);
        EXPECT_EQ(readBytes(path), flipped(at)) << "the file is left as it is";
    }

    // With the key: the seal matches, the texts do not authenticate. A padding of another
    // shape is built under the right key and associated data.
    detail::TextKey key;
    detail::keyTexts(key, KHTestAccess::masterKey(kh), trailer.seed);
    const detail::Prefix prefix = detail::accountPrefix(key, image.accounts[1].uid, image.accounts[1].nonce);
    const auto enciphered = [&](std::string padded) {
        std::vector<uint8_t> out(padded.size() + 16);
        key.siv.encryptFrom(detail::fieldPrefix(key, prefix, detail::itemOf(CodeText)),
                            reinterpret_cast<const uint8_t*>(padded.data()), padded.size(), out.data());
        std::string text;
        QX_KH::crypto::TextCodec::encode(out.data(), out.size(), text);
        return text + "KH_MP//";
    };
    {
        KHTestAccess::reseal(kh, path, withTexts(saved, [&](auto& t) {
                                 t[1][CodeText] = enciphered(std::string("abc\x80") + std::string(12, '\0'));
                             }));
        KH reader;
        ASSERT_TRUE(reader.load_KHFile(path, Password));
        EXPECT_EQ(reader.get_Account_ByID(2, Accounts::WebSite).Common.Credentials.SecretCode, "abc")
            << "the padding as the format has it";
    }
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"nonce", flipped(nonceAt)},
        {"no 0x80", withTexts(saved, [&](auto& t) { t[1][CodeText] = enciphered(std::string("abc") + std::string(13, '\0')); })},
        {"a byte after the 0x80", withTexts(saved, [&](auto& t) {
             t[1][CodeText] = enciphered(std::string("abc\x80") + std::string(11, '\0') + "\x01");
         })},
        {"more than a block of padding", withTexts(saved, [&](auto& t) {
             t[1][CodeText] = enciphered(std::string("abc\x80") + std::string(28, '\0'));
         })},
        {"not a whole block", withTexts(saved, [&](auto& t) { t[1][CodeText] = enciphered(std::string("abc\x80")); })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KHTestAccess::reseal(kh, path, c.bytes);
        const std::string written = readBytes(path);
        KH reader;
        ASSERT_TRUE(reader.load_KHFile(path, Password));
        EXPECT_EQ(reader.get_Account_ByID(2, Accounts::WebSite).Common.Credentials.SecretCode, "");
        EXPECT_EQ(reader.get_Account_ByID(1, Accounts::WebSite).Common.Credentials.SecretCode, "the same secret");
        EXPECT_FALSE(reader.save_KHFile());
        EXPECT_EQ(readBytes(path), written);
    }
}

// Files of the earlier forms open with the same accounts and are written as version 2 at
// their next save: a file of version 1 keeps its salt, one without a trailer gets one.
TEST_F(TextForm, EarlierFormsOpenAndAreRekeyedAtTheirSave)
{
    StoredCopy original;
    ASSERT_TRUE(kh.get_CurrentCopy(original));
    const std::string saved = readBytes(path);

    for (const bool withTrailer : {true, false}) {
        SCOPED_TRACE(withTrailer ? "trailer version 1" : "no trailer");
        if (withTrailer) {
            KHTestAccess::writeResealed(kh, path, saved, [](std::string&) {}, 1);
        } else {
            // Texts of the earlier form under the application's salt, as an old writer made them.
            KH old;
            KHTestAccess::set_MasterPassword(old, Password);
            detail::Image image;
            for (const Account& account : original.Accounts) {
                detail::StoredAccount stored;
                ASSERT_TRUE(KHTestAccess::encrypt_Account(old, account, stored));
                stored.AccountDate = account.Common.AccountDate;
                image.accounts.push_back(std::move(stored));
            }
            image.test = KHTestAccess::encrypt_Field(old, "KHtest");
            image.version = "4.0.1";
            std::string bytes;
            ASSERT_TRUE(detail::writeImage(image, bytes));
            writeBytes(path, bytes);
        }
        detail::Image earlier;
        ASSERT_TRUE(detail::readImage(readBytes(path), earlier));
        ASSERT_EQ(earlier.salted, withTrailer);
        ASSERT_FALSE(earlier.seeded());

        KH reader;
        ASSERT_TRUE(reader.load_KHFile(path, Password));
        StoredCopy opened;
        ASSERT_TRUE(reader.get_CurrentCopy(opened));
        EXPECT_EQ(textsOfAccounts(opened), textsOfAccounts(original));
        ASSERT_TRUE(reader.save_KHFile());

        detail::Image rekeyed;
        ASSERT_TRUE(detail::readImage(readBytes(path), rekeyed));
        EXPECT_TRUE(rekeyed.seeded());
        if (withTrailer) {
            EXPECT_EQ(rekeyed.trailer.salt, earlier.trailer.salt) << "an ordinary save keeps the salt";
        }
        KH again;
        ASSERT_TRUE(again.load_KHFile(path, Password));
        StoredCopy reopened;
        ASSERT_TRUE(again.get_CurrentCopy(reopened));
        EXPECT_EQ(textsOfAccounts(reopened), textsOfAccounts(original));
        EXPECT_EQ(reopened.Uids, opened.Uids);
    }
}
