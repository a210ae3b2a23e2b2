// The password file to the byte: what a save writes and what a load accepts.
#include "TestSupport.h"

#include "FileFormat.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace khtest;
using QX_KH::KH;
using QX_KH::KHTestAccess;
namespace detail = QX_KH::detail;

namespace {

// The three items take 2 + 4 + 4 bytes. A file whose dimension count is 0 has neither of the other
// two, and its verifier starts at offset 2 instead.
constexpr size_t RecordStart = 10;  // after the dimension count, the element count and the lower bound

// A loadable file built item by item, its texts enciphered under Password.
struct HandBuiltFile {
    // The whole file up to and including the stored path, with no trailer after it, which is the
    // earlier form of the file.
    std::string bytes;
    // Kept apart from the bytes so that a test can find the verifier's place in them and alter it.
    std::string verifier;

    // Leaves the passed KH holding Password, as it serves only to encipher the texts. The items
    // are appended strictly in file order, since nothing but their order and their length prefixes
    // tells a reader where each one is.
    explicit HandBuiltFile(KH& cipher, const std::string& storedPath = "C:\\old\\place.kh")
    {
        // Must come before the first encrypt_Field, as the verifier and the records' texts are to
        // be enciphered under this password.
        KHTestAccess::set_MasterPassword(cipher, Password);
        verifier = KHTestAccess::encrypt_Field(cipher, "abcdef");
        putU16(bytes, 1);
        // The element count has to match the number of appendRecord calls below; the damage tests
        // patch these four bytes at offset 2.
        putI32(bytes, 2);
        putI32(bytes, 0);
        appendRecord(cipher, 4, 17, "mail user", "hunter2");  // a mail box
        appendRecord(cipher, 99, 3, "odd kind", "s3cret");     // no kind record of its own
        putText(bytes, verifier);
        putDouble(bytes, 45000.5);
        putText(bytes, "4.0.1");
        putText(bytes, storedPath);
    }

    // Appends one record: the type, the kind texts, the identifier, three common texts, the
    // expiration, ten more common texts, two dates and the flag. The kind texts of all kinds are
    // present in each record whatever its type, so a mail box also carries the places of the
    // others, mostly as empty texts of two bytes.
    void appendRecord(KH& cipher, int16_t type, int32_t id, const std::string& name, const std::string& secret)
    {
        putU16(bytes, static_cast<uint16_t>(type));
        for (int i = 0; i < QX_KH::KindTextCount; ++i) {
            if (type == 4 && i == 21)  // MailBox.WebEmail, the kind's own texts are enciphered
                putText(bytes, KHTestAccess::encrypt_Field(cipher, "www.mail.example"));
            else if (type == 4 && i >= 20 && i < 26)
                putText(bytes, KHTestAccess::encrypt_Field(cipher, ""));
            else if (i == 0)
                putText(bytes, "left plain");  // another kind's text stays as it is
            else
                putText(bytes, "");
        }
        putI32(bytes, id);
        putText(bytes, KHTestAccess::encrypt_Field(cipher, "description of " + name));
        putText(bytes, KHTestAccess::encrypt_Field(cipher, name));
        putText(bytes, KHTestAccess::encrypt_Field(cipher, secret));
        putDouble(bytes, 2.0);
        // These are the common texts numbered 54 to 63 when kind and common texts are counted
        // together, so i == 9 is number 63, the notes.
        for (int i = 0; i < 10; ++i)
            putText(bytes, KHTestAccess::encrypt_Field(cipher, i == 9 ? "notes" : ""));
        putDouble(bytes, 40000.25);
        putDouble(bytes, 41000.75);
        // A true flag is stored as 0xffff and a false one as 0.
        putU16(bytes, 0xffff);
    }
};

}  // namespace

// Walks the file item by item, moving the offset past each length prefix and its text, because the
// verifier's length is known only from the file itself.
TEST(FileFormat, CreatedFileWithoutAccounts)
{
    TempDir dir;
    const std::string path = dir.file("new.kh");
    KH kh;
    // The clock is read on both sides of the create, so the stored date can be checked against a
    // range without knowing the exact moment.
    const double before = QX_KH::nowDate();
    ASSERT_TRUE(kh.create_KHFile(path, Password));
    const double after = QX_KH::nowDate();

    const std::string bytes = readBytes(path);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(getU16(bytes, 0), 0) << "no dimension count for a file without accounts";
    size_t at = 2;
    const size_t verifierLength = getU16(bytes, at);
    const std::string verifier = bytes.substr(at + 2, verifierLength);
    EXPECT_TRUE(verifier.ends_with("KH_MP//")) << verifier;
    at += 2 + verifierLength;
    const double lastTest = getDouble(bytes, at);
    EXPECT_GE(lastTest, before);
    EXPECT_LE(lastTest, after);
    at += 8;
    EXPECT_EQ(getU16(bytes, at), 7);
    EXPECT_EQ(bytes.substr(at + 2, 7), "4.0.118");
    at += 9;
    EXPECT_EQ(getU16(bytes, at), path.size());
    EXPECT_EQ(bytes.substr(at + 2, path.size()), path) << "the path is the layout's last item";
    EXPECT_TRUE(bytes.substr(at + 2 + path.size()).starts_with("KHSEAL\r\n")) << "the trailer follows it";
}

// With empty texts each text shrinks to its two-byte length, so the offsets are fixed: 2 for the
// type, 51 * 2 for the kind texts, 4 for the identifier at 104, 3 * 2 up to the expiration at 114,
// 8 + 10 * 2 up to the dates at 142 and 150, and the flag at 158, which makes 160.
TEST(FileFormat, RecordLayoutToTheByte)
{
    detail::Image image;
    auto stored = plainStored(7, 42);
    // The dates differ from one another, so two swapped items would show, and each is an exact
    // binary fraction, so they can be compared with EXPECT_EQ.
    stored.SecretCodeExpiration = 1.5;
    stored.AccountDate = 2.25;
    stored.Modified = 3.125;
    stored.ThisIsMyAccount = true;
    image.accounts.push_back(stored);
    image.test = "T";
    image.lastTest = 4.0;
    image.version = "V";
    image.fileName = "F";

    std::string bytes;
    ASSERT_TRUE(detail::writeImage(image, bytes));
    ASSERT_EQ(bytes.size(), RecordStart + 160 + 3 + 8 + 3 + 3) << "an all-empty record takes 160 bytes";
    EXPECT_EQ(getU16(bytes, 0), 1);
    EXPECT_EQ(getI32(bytes, 2), 1);
    EXPECT_EQ(getI32(bytes, 6), 0);
    const size_t r = RecordStart;
    EXPECT_EQ(getU16(bytes, r), 7);
    for (size_t text = 0; text < 51; ++text)
        EXPECT_EQ(getU16(bytes, r + 2 + 2 * text), 0);
    EXPECT_EQ(getI32(bytes, r + 104), 42);
    EXPECT_EQ(getDouble(bytes, r + 114), 1.5) << "the expiration follows the first three common texts";
    EXPECT_EQ(getDouble(bytes, r + 142), 2.25);
    EXPECT_EQ(getDouble(bytes, r + 150), 3.125);
    EXPECT_EQ(getU16(bytes, r + 158), 0xffff);
    // The lengths are passed because the literals hold zero bytes, at which a plain C string would
    // end. The last literal is split before F, since F is a hex digit and would otherwise be read
    // as part of the \x00 escape. The eight bytes in the middle are 4.0 as a little-endian double.
    EXPECT_EQ(bytes.substr(r + 160), std::string("\x01\x00T", 3) + std::string("\0\0\0\0\0\0\x10\x40", 8) +
                                         std::string("\x01\x00V\x01\x00" "F", 6));
}

// Texts are numbered 0 to 50 for the kinds and 51 to 63 for the common ones, with the identifier
// between 50 and 51 and the expiration between 53 and 54. Filling the texts at these borders shows
// a shift by one place on either side.
TEST(FileFormat, TextsSitInTheirPlaces)
{
    detail::Image image;
    // First and last kind text, the three texts before the expiration, the last common text.
    image.accounts.push_back(plainStored(0, 1, {{0, "first"}, {50, "forum"}, {51, "desc"}, {53, "code"},
                                                {54, "phrase"}, {63, "notes"}}));
    std::string bytes;
    ASSERT_TRUE(detail::writeImage(image, bytes));
    std::string expected;
    putU16(expected, 0);
    putText(expected, "first");
    for (int i = 1; i < 50; ++i)
        putText(expected, "");
    putText(expected, "forum");
    putI32(expected, 1);
    putText(expected, "desc");
    putText(expected, "");
    putText(expected, "code");
    putDouble(expected, 0);
    putText(expected, "phrase");
    // Numbers 55 to 62, between the phrase at 54 and the notes at 63.
    for (int i = 0; i < 8; ++i)
        putText(expected, "");
    putText(expected, "notes");
    putDouble(expected, 0);
    putDouble(expected, 0);
    putU16(expected, 0);
    // Only the record is compared; the verifier, date, version and path that follow it are covered
    // by the layout test above.
    EXPECT_EQ(bytes.substr(RecordStart, expected.size()), expected);

    detail::Image back;
    ASSERT_TRUE(detail::readImage(bytes, back));
    ASSERT_EQ(back.accounts.size(), 1u);
    EXPECT_EQ(textsOf(back.accounts[0]), textsOf(image.accounts[0]));
}

// One KH enciphers the file and another loads it, so the load has nothing to work with but the
// bytes and the password.
TEST(FileFormat, LoadsAFileBuiltByteByByte)
{
    TempDir dir;
    KH cipher;
    HandBuiltFile file(cipher);
    const std::string path = dir.file("built.kh");
    // A file of the earlier form ends at its eighth item; bytes after it that are no
    // trailer are a cut trailer or someone else's.
    writeBytes(path, file.bytes + "whatever follows");
    KH kh;
    EXPECT_FALSE(kh.load_KHFile(path, Password));
    EXPECT_EQ(kh.get_LastLoadResult(), QX_KH::LoadResult::Damaged);
    writeBytes(path, file.bytes);
    ASSERT_TRUE(kh.load_KHFile(path, Password));
    EXPECT_EQ(kh.get_FullFileName(), path) << "the stored path is replaced by the one opened";
    auto& image = KHTestAccess::image(kh);
    ASSERT_EQ(image.accounts.size(), 2u);
    EXPECT_EQ(image.version, "4.0.1");

    const auto mail = KHTestAccess::decrypt_Account(kh, image.accounts[0]);
    EXPECT_EQ(mail.Type, QX_KH::Accounts::MailBox);
    EXPECT_EQ(mail.Common.ID, 1) << "identifiers are renumbered in stored order";
    EXPECT_EQ(mail.Common.Description, "description of mail user");
    EXPECT_EQ(mail.Common.Credentials.AccountName, "mail user");
    EXPECT_EQ(mail.Common.Credentials.SecretCode, "hunter2");
    EXPECT_EQ(mail.Common.Notes, "notes");
    EXPECT_EQ(mail.MailBox.WebEmail, "www.mail.example");
    // For a mail box only its own kind texts are deciphered; a text in another kind's place comes
    // back exactly as stored.
    EXPECT_EQ(mail.WebSite.WebSiteName, "left plain");
    EXPECT_EQ(mail.Common.Credentials.SecretCodeExpiration, 2.0);
    EXPECT_EQ(mail.Common.Modified, 41000.75);
    EXPECT_TRUE(mail.Common.ThisIsMyAccount);

    const auto odd = KHTestAccess::decrypt_Account(kh, image.accounts[1]);
    // An unknown type is carried through as its number, and the record's common texts are still
    // deciphered.
    EXPECT_EQ(static_cast<int>(odd.Type), 99);
    EXPECT_EQ(odd.Common.ID, 2);
    EXPECT_EQ(odd.Common.Credentials.SecretCode, "s3cret");
}

TEST(FileFormat, DamagedFilesAreRefused)
{
    KH cipher;
    const HandBuiltFile file(cipher);
    const std::string& good = file.bytes;
    const size_t firstText = RecordStart + 2;

    // Every proper prefix of a good file ends before its layout does.
    for (size_t length = 0; length < good.size(); ++length) {
        detail::Image image;
        ASSERT_FALSE(detail::readImage(std::string_view(good).substr(0, length), image)) << "cut at " << length;
    }

    // Overwrites bytes in place without changing the length, so the items after the patch keep
    // their offsets and only the patched value is at fault.
    auto patched = [&](size_t at, std::string_view with) {
        std::string bytes = good;
        bytes.replace(at, with.size(), with);
        return bytes;
    };
    auto u32 = [](uint32_t value) {
        std::string out;
        putI32(out, static_cast<int32_t>(value));
        return out;
    };
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty file", ""},
        {"a single byte", "\x01"},
        {"dimension count 2", patched(0, std::string("\x02\x00", 2))},
        {"dimension count 0xffff", patched(0, "\xff\xff")},
        {"lower bound 1", patched(6, u32(1))},
        {"lower bound -1", patched(6, u32(0xffffffff))},
        {"more accounts than records", patched(2, u32(3))},
        {"a count no file can hold", patched(2, u32(0xffffffff))},
        {"a count just above what the bytes hold", patched(2, u32(static_cast<uint32_t>(good.size() / 160 + 1)))},
        {"a text running past the end", patched(firstText, "\xff\xff")},
        {"no accounts announced, records follow", patched(0, std::string("\x00\x00", 2))},
        {"a verifier that is not a stored text", [&] {
             std::string bytes = good;
             const size_t at = bytes.find(file.verifier);
             // Changes the first character whatever it was: an A becomes B, anything else becomes
             // A. The length prefix stays right, so the layout can still be read and it is the
             // text that is refused.
             bytes[at] = bytes[at] == 'A' ? 'B' : 'A';
             return bytes;
         }()},
    };

    TempDir dir;
    const std::string other = dir.file("other.kh");
    KH kh;
    ASSERT_TRUE(kh.create_KHFile(other, Password));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("damaged.kh");
        writeBytes(path, c.bytes);
        // A good file is opened before each case, so the checks below show that a refused load
        // also lets go of the file that was open, rather than that none ever was.
        ASSERT_TRUE(kh.load_KHFile(other, Password));
        EXPECT_FALSE(kh.load_KHFile(path, Password));
        EXPECT_FALSE(kh.isLoaded());
        EXPECT_EQ(kh.get_FullFileName(), "");
        EXPECT_EQ(readBytes(path), c.bytes) << "a load never touches the file";
    }

    EXPECT_FALSE(kh.load_KHFile(dir.file("missing.kh"), Password));
    EXPECT_FALSE(kh.load_KHFile(dir.path("").string(), Password)) << "a folder";
    EXPECT_FALSE(kh.load_KHFile("", Password));
}

// The file holds two records, so 3 is the smallest count that is too large. At 160 bytes for the
// smallest record, 0x00ffffff accounts would ask for over 2.6 GB, so the count must be weighed
// against the bytes at hand before room is made for it.
TEST(FileFormat, HostileCountsAllocateNothingLarge)
{
    KH cipher;
    const HandBuiltFile file(cipher);
    for (const uint32_t count : {0xffffffffu, 0x00ffffffu, 100000u, 3u}) {
        std::string bytes = file.bytes;
        std::string raw;
        putI32(raw, static_cast<int32_t>(count));
        bytes.replace(2, 4, raw);
        detail::Image image;
        // Set up after the patched bytes are built, just ahead of the read it is to measure.
        const AllocationWatch watch;
        EXPECT_FALSE(detail::readImage(bytes, image)) << count;
        EXPECT_LT(watch.largest(), 64u * 1024) << "a count of " << count << " accounts";
    }
}

// Compares the results of two saves in a row, not the hand-built file with a save, because the
// seed, nonces and salt compared below come with the first save.
TEST(FileFormat, SavedFileReadsBackUnchanged)
{
    TempDir dir;
    KH cipher;
    HandBuiltFile file(cipher, dir.file("built.kh"));
    writeBytes(dir.file("built.kh"), file.bytes);
    KH kh;
    ASSERT_TRUE(kh.load_KHFile(dir.file("built.kh"), Password));
    // The first save gives the file of the earlier form its own salt and new texts.
    ASSERT_TRUE(kh.save_KHFile());
    const std::string first = readBytes(dir.file("built.kh"));
    ASSERT_TRUE(kh.save_KHFile());
    const std::string saved = readBytes(dir.file("built.kh"));

    // Every save enciphers every text anew, under a fresh seed: the records keep their
    // plain items and their accounts, and no enciphered text of the save before.
    detail::Image before;
    detail::Image after;
    ASSERT_TRUE(detail::readImage(first, before));
    ASSERT_TRUE(detail::readImage(saved, after));
    ASSERT_EQ(after.accounts.size(), 2u);
    for (size_t a = 0; a < 2; ++a) {
        const auto& was = before.accounts[a];
        const auto& is = after.accounts[a];
        EXPECT_EQ(is.Type, was.Type);
        EXPECT_EQ(is.uid, was.uid);
        EXPECT_NE(is.nonce, was.nonce) << "a fresh nonce at every save";
        detail::forEachText(was.texts(), [&](int i, std::string_view text) {
            const std::string_view now = is.text(i);
            // The ending marks an enciphered text, which must differ after the save. Any other
            // text, such as the mail box's "left plain", must be the same to the byte.
            if (text.ends_with("KH_MP//"))
                EXPECT_NE(now, text) << i;
            else
                EXPECT_EQ(now, text) << i;
        });
    }
    EXPECT_NE(after.trailer.seed, before.trailer.seed);
    // The hand-built records carried 17 and 3.
    EXPECT_EQ(after.accounts[0].ID, 1) << "identifiers are renumbered";
    EXPECT_EQ(after.accounts[1].ID, 2);
    EXPECT_EQ(after.version, "4.0.118");
    EXPECT_EQ(after.fileName, dir.file("built.kh"));
    EXPECT_TRUE(after.salted);
    // This holds for a file that already has its salt at costs not below the defaults; CostsTest
    // shows a cheaper file being given a fresh one at its save.
    EXPECT_EQ(after.trailer.salt, before.trailer.salt) << "a save draws no fresh salt";
}
