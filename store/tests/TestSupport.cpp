/*
 * Builds, edits and reseals password files for the tests, and reaches into the private state of
 * KH. The resealing functions parse a file into an Image, change it or its bytes, and append a new
 * trailer made with the key the given KH already holds, so that KH must have the key of the same
 * file. Below them, small encoders and decoders handle single values of the file format, and other
 * helpers flatten accounts into lists of strings that a test can compare. ASSERT macros return
 * only from the helper they stand in: the caller runs on, and the output file has then not been
 * written.
 */
#include "TestSupport.h"

#include "FileFormat.h"
#include "State.h"
#include "Trailer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <fstream>
#include <random>
#include <sstream>

namespace QX_KH {

// Hands out the live image, not a copy: what a test changes here is changed in kh itself.
detail::Image& KHTestAccess::image(KH& kh)
{
    return kh.d_->image;
}

void KHTestAccess::writeResealed(KH& kh, const std::string& path, const std::string& bytes,
                                 const std::function<void(std::string&)>& edit, uint16_t trailerVersion)
{
    detail::Image image;
    ASSERT_TRUE(detail::readImage(bytes, image));
    // The new trailer is made with the key kh has derived, and that key belongs to one salt. With
    // another salt in the file, the password would lead a reader to a different key and the file
    // could not be opened.
    ASSERT_EQ(image.trailer.salt, kh.d_->image.trailer.salt) << "resealed under the open file's key";
    // Declared out here because the accounts' fileTexts are views into it: it has to live until
    // writeImage has copied them out.
    std::string texts;
    if (trailerVersion < detail::SeededVersion && image.seeded()) {
        // The texts in the earlier form: deciphered under the file's key, enciphered under
        // the key itself.
        detail::TextKey& from = detail::keyTexts(kh.d_->masterTexts, kh.d_->master, image);
        detail::TextKey to;
        to.legacy = &kh.d_->master;
        // Three parallel lists: entry i of each belongs to account i, and recipherTexts reports in
        // ends[i] where the texts of that account stop.
        std::vector<const detail::StoredAccount*> sources;
        std::vector<detail::Uid> uids;
        std::vector<detail::Nonce> nonces;
        for (const auto& account : image.accounts) {
            sources.push_back(&account);
            uids.push_back(account.uid);
            nonces.push_back(account.nonce);
        }
        std::vector<size_t> ends;
        ASSERT_TRUE(detail::recipherTexts(*kh.d_, from, to, sources.data(), uids.data(), nonces.data(),
                                          sources.size(), texts, ends));
        // Cuts the joined texts back into accounts. With ends of 120 and 300, the first account
        // gets bytes 0 to 119 and the second the 180 bytes from 120 on.
        size_t begin = 0;
        for (size_t i = 0; i < image.accounts.size(); ++i) {
            image.accounts[i].fileTexts = std::string_view(texts).substr(begin, ends[i] - begin);
            image.accounts[i].fileCommonAt = 0;
            begin = ends[i];
        }
        // The test text is replaced as well, so that it does not stay behind in the newer form
        // while the accounts are in the earlier one.
        image.test = kh.encrypt_Field("KHtest");
    }
    image.trailer.version = trailerVersion;
    // The edit comes before appendTrailer, so the new trailer is made from the edited sections,
    // and a reader meets them in a properly sealed file.
    edit(image.trailer.sections);
    std::string out;
    ASSERT_TRUE(detail::writeImage(image, out));
    detail::appendTrailer(out, image.trailer, kh.d_->master.derivedKey());
    khtest::writeBytes(path, out);
}

// The plain text is always sealed as the secret code item, whatever it holds, so it stands for
// that one text of an account and not for another.
std::string KHTestAccess::encrypt_Text(KH& kh, std::string_view plain)
{
    detail::TextKey& key = kh.key_Texts(kh.d_->master, kh.d_->image);
    std::string stored;
    detail::sealText(*kh.d_, key, detail::accountPrefix(key, {}, {}), detail::itemOf(detail::SecretCodeText), plain,
                     stored);
    return stored;
}

// Unlike writeResealed, this keeps everything before the trailer byte for byte and never goes
// through writeImage, which would lay the file out afresh and could undo the change a test made.
// The bytes must still be readable by readImage.
void KHTestAccess::reseal(KH& kh, const std::string& path, const std::string& bytes)
{
    detail::Image image;
    ASSERT_TRUE(detail::readImage(bytes, image));
    ASSERT_EQ(image.trailer.salt, kh.d_->image.trailer.salt) << "resealed under the open file's key";
    // readTrailer sets this to the offset where the old trailer begins; cutting there keeps the
    // file from ending up with two trailers.
    size_t start = 0;
    detail::Trailer trailer;
    ASSERT_EQ(detail::readTrailer(bytes, trailer, start), detail::TrailerRead::Found);
    std::string out = bytes.substr(0, start);
    detail::appendTrailer(out, image.trailer, kh.d_->master.derivedKey());
    khtest::writeBytes(path, out);
}

const QX_KH::crypto::SecureBytes& KHTestAccess::masterKey(KH& kh)
{
    return kh.d_->master.derivedKey();
}

// Takes effect on the live object: file work that kh does through these operations from now on
// uses the given ones, which lets a test put its own in place.
void KHTestAccess::setFileOps(KH& kh, std::shared_ptr<detail::FileOps> ops)
{
    kh.d_->files = std::move(ops);
}

}  // namespace QX_KH

namespace khtest {


TempDir::TempDir()
{
    std::random_device random;
    // The random number keeps test programs that run at the same time out of each other's folders.
    dir_ = std::filesystem::temp_directory_path() / ("qx_kh_test_" + std::to_string(random()));
    std::filesystem::create_directories(dir_);
}

TempDir::~TempDir()
{
    // With an error code remove_all reports failure instead of throwing; an exception leaving a
    // destructor would end the whole test program.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

// Counts only what lies directly in the folder; a subfolder is one entry, whatever it contains.
size_t TempDir::entries() const
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_))
        ++count;
    return count;
}

// A file that cannot be opened gives an empty string, just as an empty file does, so a test that
// cares about the difference has to check for existence itself.
std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeBytes(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void putU16(std::string& out, uint16_t value)
{
    out.push_back(static_cast<char>(value & 0xff));
    out.push_back(static_cast<char>(value >> 8));
}

void putI32(std::string& out, int32_t value)
{
    // The sign is dropped first so that the shifts work on plain bits: -2 becomes 0xfffffffe and
    // is written as fe ff ff ff.
    const auto u = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((u >> (8 * i)) & 0xff));
}

void putDouble(std::string& out, double value)
{
    uint64_t bits;
    // memcpy takes the bit pattern as it is, without converting the number. 1.0 has the bits
    // 0x3ff0000000000000, so six zero bytes are written, then f0 and 3f.
    std::memcpy(&bits, &value, 8);
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
}

// The count in front has 16 bits, so the text must not be longer than 65535 bytes.
void putText(std::string& out, std::string_view text)
{
    putU16(out, static_cast<uint16_t>(text.size()));
    out.append(text);
}

uint16_t getU16(std::string_view bytes, size_t at)
{
    // The casts to uint8_t matter where char is signed: a byte 0x80 would otherwise turn negative
    // and set all the higher bits. Reading past the end throws through at.
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes.at(at)) | (static_cast<uint8_t>(bytes.at(at + 1)) << 8));
}

int32_t getI32(std::string_view bytes, size_t at)
{
    uint32_t u = 0;
    // Starts with the last byte, the most significant one, and shifts it up as the others follow,
    // so fe ff ff ff gives -2 again.
    for (int i = 3; i >= 0; --i)
        u = (u << 8) | static_cast<uint8_t>(bytes.at(at + static_cast<size_t>(i)));
    return static_cast<int32_t>(u);
}

double getDouble(std::string_view bytes, size_t at)
{
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | static_cast<uint8_t>(bytes.at(at + static_cast<size_t>(i)));
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

std::vector<std::string> fieldsOf(const QX_KH::StoredCopy& copy)
{
    std::vector<std::string> fields;
    for (size_t i = 0; i < copy.Accounts.size(); ++i) {
        // A copy, because accountTexts gives pointers into an account it can change and the one in
        // copy is const.
        QX_KH::Account account = copy.Accounts[i];
        const auto& common = account.Common;
        std::ostringstream numbers;
        // 17 digits tell any two different doubles apart. With the default of 6, 45000.123456 and
        // 45000.1 would print alike and a changed date would go unnoticed.
        numbers.precision(17);
        numbers << "account " << i << ": kind " << static_cast<int>(account.Type) << " ID " << common.ID << " date "
                << common.AccountDate << " modified " << common.Modified << " expires "
                << common.Credentials.SecretCodeExpiration << " mine " << common.ThisIsMyAccount << " uid "
                << (i < copy.Uids.size() ? copy.Uids[i] : "-");
        fields.push_back(numbers.str());
        for (const std::string* text : QX_KH::accountTexts(account))
            fields.push_back(*text);
    }
    for (const auto& deletion : copy.Deletions) {
        std::ostringstream text;
        text.precision(17);
        text << "deleted " << deletion.Uid << " at " << deletion.When;
        fields.push_back(text.str());
    }
    return fields;
}

// Six bytes of header go before the content, two for the type and four for the count, so 3 bytes
// of content make a section of 9.
std::string section(uint16_t type, std::string_view bytes)
{
    std::string out;
    putU16(out, type);
    putI32(out, static_cast<int32_t>(bytes.size()));
    out.append(bytes);
    return out;
}

QX_KH::detail::StoredAccount plainStored(int32_t type, int32_t id,
                                         std::initializer_list<std::pair<int, std::string>> texts)
{
    QX_KH::detail::StoredAccount stored;
    stored.Type = type;
    stored.ID = id;
    // The texts are sorted into slots first because the pairs may come in any order, while
    // appendText below is called for every index from 0 up. An index out of range throws, and of
    // two pairs with the same index the later one wins.
    std::vector<std::string> all(QX_KH::AccountTextCount);
    for (const auto& [index, text] : texts)
        all.at(static_cast<size_t>(index)) = text;
    for (int i = 0; i < QX_KH::AccountTextCount; ++i)
        QX_KH::detail::appendText(stored.ownTexts, i, all[static_cast<size_t>(i)]);
    return stored;
}

std::vector<std::string> textsOf(const QX_KH::detail::StoredAccount& stored)
{
    std::vector<std::string> texts;
    // The views are copied into strings, so the result stays valid after stored is gone.
    QX_KH::detail::forEachText(stored.texts(), [&](int, std::string_view text) { texts.emplace_back(text); });
    return texts;
}

QX_KH::Account sampleAccount(QX_KH::Accounts kind, const std::string& name, const std::string& secret)
{
    QX_KH::Account account;
    account.Type = kind;
    auto texts = QX_KH::accountTexts(account);
    // For a kind that findKind does not know, the texts of its own stay empty and only the common
    // ones are filled.
    if (const auto* info = QX_KH::findKind(kind)) {
        for (int i = 0; i < info->TextCount; ++i)
            *texts[static_cast<size_t>(info->FirstText + i)] =
                std::string(QX_KH::AccountTextNames[static_cast<size_t>(info->FirstText + i)]) + " of " + name;
    }
    for (int i = QX_KH::KindTextCount; i < QX_KH::AccountTextCount; ++i)
        *texts[static_cast<size_t>(i)] = std::string(QX_KH::AccountTextNames[static_cast<size_t>(i)]) + " of " + name;
    // Set after the loops so that the caller's name and secret stand, whatever was filled in
    // before. The two dates below differ from each other and from zero, so a test can notice one
    // that is lost or swapped.
    account.Common.Credentials.AccountName = name;
    account.Common.Credentials.SecretCode = secret;
    account.Common.Credentials.SecretCodeExpiration = 2.0;
    account.Common.Modified = 3.5;
    account.Common.ThisIsMyAccount = true;
    return account;
}

// A password file with one account, its key derived at these costs: what another writer
// (or an older Keyhold) could have made.
void writeFileAtCosts(const std::string& path, const std::string& password, const QX_KH::crypto::Argon2Params& params)
{
    QX_KH::KH cipher;
    QX_KH::detail::Image& image = QX_KH::KHTestAccess::image(cipher);
    image.salted = true;
    // Texts of the earlier form, so a trailer of version 1: what an older writer left.
    image.trailer.version = 1;
    // Salt and costs go in before set_MasterPassword, so that the key made from the password is
    // the one the trailer describes. The account and the test text can be encrypted only after
    // that.
    image.trailer.salt = QX_KH::detail::freshSalt();
    image.trailer.params = params;
    QX_KH::KHTestAccess::set_MasterPassword(cipher, password);
    QX_KH::Account account = sampleAccount(QX_KH::Accounts::WebSite, "alice", "pw-alice");
    account.Common.ID = 1;
    QX_KH::detail::StoredAccount stored;
    ASSERT_TRUE(QX_KH::KHTestAccess::encrypt_Account(cipher, account, stored));
    image.accounts.push_back(std::move(stored));
    image.test = QX_KH::KHTestAccess::encrypt_Field(cipher, "KHtest");
    image.version = "4.0.118";
    std::string bytes;
    ASSERT_TRUE(QX_KH::detail::writeImage(image, bytes));
    // The trailer comes last: it is appended to the finished image bytes, under the same key that
    // sealed the texts.
    QX_KH::detail::appendTrailer(bytes, image.trailer, QX_KH::KHTestAccess::masterKey(cipher));
    writeBytes(path, bytes);
}

}  // namespace khtest
