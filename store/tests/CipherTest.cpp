// The field cipher as the store uses it: the marker, empty texts, equal secrets and
// wrong keys; the kept master password; which texts of an account are enciphered.
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace khtest;
using QX_KH::KH;
using QX_KH::KHTestAccess;
namespace detail = QX_KH::detail;

namespace {

// Seals texts through KHTestAccess and opens them again, checking the shape of a stored text, what
// unusable ones open to, and how an account passes through the cipher. The fixture sets the master
// password of one KH before each of its tests, and seal and open then work under that kept
// password. Tests that need another key pass it to decrypt_Field or use a KH of their own. The
// digest and date tests at the end share none of this state.
class Cipher : public ::testing::Test {
protected:
    void SetUp() override { KHTestAccess::set_MasterPassword(kh, Password); }
    std::string seal(std::string_view plain) { return KHTestAccess::encrypt_Field(kh, plain); }
    std::string open(std::string_view stored) { return KHTestAccess::decrypt_Field(kh, stored); }
    KH kh;
};

}  // namespace

TEST_F(Cipher, StoredTextsEndInTheMarkerAndComeBack)
{
    for (const std::string& plain : std::vector<std::string>{"", " ", "hunter2", "Grüße, 日本語", std::string(1000, 'x')}) {
        const std::string stored = seal(plain);
        EXPECT_TRUE(stored.ends_with("KH_MP//")) << plain;
        // find returns the first marker, so a position of size - 7 proves that it occurs once, at
        // the very end.
        EXPECT_EQ(stored.find("KH_MP//"), stored.size() - 7) << "the text form never holds the marker";
        EXPECT_GT(stored.size(), 7u) << "even an empty text enciphers to something";
        EXPECT_EQ(open(stored), plain);
    }
    EXPECT_EQ(open(""), "");
}

TEST_F(Cipher, TheMarkerIsRemovedFromPlainTexts)
{
    EXPECT_EQ(open(seal("a KH_MP// b KH_MP//")), "a  b ");
    // The pass cuts the inner marker out of KH_M + KH_MP// + P//, and the halves left join to a
    // new KH_MP//, which is not scanned again.
    EXPECT_EQ(open(seal("KH_MKH_MP//P//")), "KH_MP//") << "one pass from the left, as a replace does";
}

TEST_F(Cipher, EqualTextsGiveEqualStoredTexts)
{
    // This rules out a random part per text: under one password a text has one stored form, so
    // equal secrets can be found without opening them.
    EXPECT_EQ(seal("same secret"), seal("same secret"));
    EXPECT_NE(seal("same secret"), seal("same secret "));
}

TEST_F(Cipher, OtherKeysAndDamagedTextsReadAsEmpty)
{
    const std::string stored = seal("secret");
    EXPECT_EQ(KHTestAccess::decrypt_Field(kh, stored, Password), "secret");
    EXPECT_EQ(KHTestAccess::decrypt_Field(kh, stored, WrongPassword), "");
    EXPECT_EQ(KHTestAccess::decrypt_Field(kh, stored, ""), "") << "an empty key is a key, not the kept one";

    std::string flipped = stored;
    flipped[3] = flipped[3] == 'A' ? 'B' : 'A';
    // The second entry drops the last two characters ahead of the marker, since size - 9 is two
    // short of where it starts, and puts the marker back.
    for (const std::string& damaged : {flipped, stored.substr(0, stored.size() - 9) + "KH_MP//",
                                       std::string("not base64!KH_MP//"), std::string("KH_MP//"),
                                       std::string("KH_MP//") + stored}) {
        // A marker added in front does no harm: it is removed and the rest opens as before. The
        // other entries read as empty.
        EXPECT_EQ(open(damaged), damaged == "KH_MP//" + stored ? "secret" : "") << damaged;
    }
}

TEST_F(Cipher, KeptMasterPasswordIsEncipheredUnderAnInternalKey)
{
    EXPECT_EQ(KHTestAccess::get_MasterPassword(kh), Password);
    KH other;
    KHTestAccess::set_MasterPassword(other, Password);
    // Two objects keep the same password under different internal keys, yet their
    // field cipher is the same.
    EXPECT_EQ(KHTestAccess::encrypt_Field(other, "x"), seal("x"));
    KH fresh;
    EXPECT_EQ(KHTestAccess::get_MasterPassword(fresh), "");
    EXPECT_EQ(KHTestAccess::decrypt_Field(fresh, KHTestAccess::encrypt_Field(fresh, "x")), "x")
        << "before any master password the empty key serves";
}

TEST_F(Cipher, AnAccountEnciphersItsCommonAndOwnKindTexts)
{
    for (const auto kind : {QX_KH::Accounts::WebSite, QX_KH::Accounts::CreditCard, QX_KH::Accounts::nd}) {
        SCOPED_TRACE(static_cast<int>(kind));
        auto account = sampleAccount(kind, "alice", "pw");
        account.Bank.BankName = "foreign text";  // not the account's own kind record
        // Taken before the enciphering, which dates the stored account itself, so that date may
        // not lie earlier.
        const double before = QX_KH::nowDate();
        detail::StoredAccount stored;
        ASSERT_TRUE(KHTestAccess::encrypt_Account(kh, account, stored));
        EXPECT_GE(stored.AccountDate, before);
        EXPECT_EQ(stored.Modified, 3.5);
        EXPECT_EQ(stored.SecretCodeExpiration, 2.0);

        const auto* info = QX_KH::findKind(kind);
        const auto plain = QX_KH::accountTexts(account);
        detail::forEachText(stored.texts(), [&](int i, std::string_view text) {
            // A kind without a record has no info and so no texts of its own. Otherwise its texts
            // run from FirstText up to, not including, FirstText + TextCount.
            const bool own = info && i >= info->FirstText && i < info->FirstText + info->TextCount;
            if (i >= QX_KH::KindTextCount || own)
                EXPECT_EQ(open(text), *plain[static_cast<size_t>(i)]) << QX_KH::AccountTextNames[static_cast<size_t>(i)];
            else
                EXPECT_EQ(text, "") << "the other kinds' texts are dropped: "
                                    << QX_KH::AccountTextNames[static_cast<size_t>(i)];
        });

        const auto back = KHTestAccess::decrypt_Account(kh, stored);
        EXPECT_EQ(QX_KH::accountTexts(back).size(), plain.size());
        for (size_t i = 0; i < plain.size(); ++i) {
            const int text = static_cast<int>(i);
            const bool kept = text >= QX_KH::KindTextCount ||
                              (info && text >= info->FirstText && text < info->FirstText + info->TextCount);
            EXPECT_EQ(*QX_KH::accountTexts(back)[i], kept ? *plain[i] : "") << QX_KH::AccountTextNames[i];
        }
        EXPECT_GE(back.Common.AccountDate, stored.AccountDate) << "a copy carries the time of its read";
        EXPECT_TRUE(back.Common.ThisIsMyAccount);
    }
}

TEST(Md5, DigestsTexts)
{
    KH kh;
    // An empty text gives an empty result here, not the MD5 digest of zero bytes.
    EXPECT_EQ(kh.get_MD5(""), "");
    EXPECT_EQ(kh.get_MD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(kh.get_MD5("Grüße"), kh.get_MD5("Grüße"));
    EXPECT_NE(kh.get_MD5("Grüße"), kh.get_MD5("Grusse"));
    EXPECT_EQ(kh.version(), "4.0.118");
    EXPECT_FALSE(kh.credits().empty());
}

TEST(Dates, RoundTripThroughChrono)
{
    const auto now = std::chrono::system_clock::now();
    const double date = QX_KH::toDate(now);
    // A double holding about 46000 days steps by less than a microsecond, so a millisecond leaves
    // ample room for rounding.
    EXPECT_NEAR(std::chrono::duration<double>(QX_KH::fromDate(date) - now).count(), 0.0, 0.001);
    EXPECT_GT(date, 46000.0) << "a date of this century";
    // 1970-01-01 00:00 UTC, whatever the local offset, is within a day of 25569.
    EXPECT_NEAR(QX_KH::toDate(std::chrono::system_clock::from_time_t(0)), 25569.0, 1.0);
}
