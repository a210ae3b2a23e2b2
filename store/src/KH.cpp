#include <qx_kh/KH.h>

#include <qx_kh/Extras.h>

#include "AccountBytes.h"
#include "FileFormat.h"
#include "Reseal.h"
#include "Sealed.h"
#include "Sections.h"
#include "State.h"
#include "Trailer.h"
#include "crypto/HashEngine.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include <botan/mem_ops.h>
#include <botan/system_rng.h>

namespace QX_KH {

using detail::Image;
using detail::ScrubOnExit;
using detail::StoredAccount;

namespace {

constexpr std::string_view StoreVersion = "4.0.118";
constexpr std::string_view Credits = "QX_KH password store: AES-256/SIV and Argon2id by Botan";
// The verifier's known text; a load never compares against it, only that it deciphers.
constexpr std::string_view VerifierText = "KHtest";

// Trims spaces only; tabs and line breaks stay. The result is a view into text, whose characters
// must outlive it. For "  ab " first is 2 and the last match is 3, so two characters, "ab", are
// returned.
std::string_view trimSpaces(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The span points into the image's trailer, so the image must stay in place while the span is
// used. An empty span stands for a file of the earlier form.
std::span<const uint8_t> saltOf(const Image& image)
{
    return image.salted ? std::span<const uint8_t>(image.trailer.salt) : std::span<const uint8_t>();
}

// The salt of a key prepared for this password (KH::prepare_NewKey), else a fresh one.
std::array<uint8_t, detail::SaltSize> freshSaltFor(const std::string& password)
{
    std::array<uint8_t, detail::SaltSize> salt;
    if (!crypto::CipherEngine::takeFreshSalt(password, salt))
        salt = detail::freshSalt();
    return salt;
}

}  // namespace

KH::KH() : d_(std::make_unique<detail::State>())
{
    // The kept master password is enciphered under a random key that exists only in
    // this object; it is random already, so HKDF stands in for the slow derivation.
    Botan::System_RNG rng;
    const auto internalKey = rng.random_vec(32);
    // The length is passed along because random bytes may include zeros, which would end a plain C
    // string early.
    d_->internal.setKey(std::string_view(reinterpret_cast<const char*>(internalKey.data()), internalKey.size()));
}

KH::~KH()
{
    // The file's key leaves the process's cache with the object; keys prepared for
    // another object's load stay for it.
    try {
        forget_File();
        const crypto::StackWipeOnExit wipe;
    } catch (...) {
    }
}

// With no master key set yet, the key of an empty password is used, so fields can be enciphered
// before a file is open. An empty result means failure. get_AccountExist compares the result byte
// for byte with stored texts, so equal plain texts must give equal results under one key.
std::string KH::encrypt_Field(std::string_view plain)
{
    std::string stored;
    try {
        if (!d_->master.hasKey())
            d_->master.setKey({});
        detail::sealField(*d_, d_->master, plain, stored);
    } catch (...) {
        stored.clear();
    }
    return stored;
}

std::string KH::decrypt_Field(std::string_view stored)
{
    std::string plain;
    try {
        if (!d_->master.hasKey())
            d_->master.setKey({});
        detail::openField(*d_, d_->master, stored, plain);
    } catch (...) {
        plain.clear();
    }
    return plain;
}

// Uses the keyed engine, so the open file's master key is left alone. The given key stays in that
// engine until another replaces it or it is dropped.
std::string KH::decrypt_Field(std::string_view stored, std::string_view key)
{
    std::string plain;
    try {
        d_->keyed.setKey(key);
        detail::openField(*d_, d_->keyed, stored, plain);
    } catch (...) {
        plain.clear();
    }
    return plain;
}

// Keeps the password, enciphered, for later saves and keys the master engine with it. Salt and
// parameters come from the current image, so open_File must install the new image before calling
// this; otherwise the key would belong to the previous salt.
void KH::set_MasterPassword(const std::string& password)
{
    try {
        detail::sealField(*d_, d_->internal, password, d_->keptMasterPassword);
        const auto salt = saltOf(d_->image);
        const auto& params = d_->image.trailer.params;
        // The key of another file or password leaves the cache with it.
        if (d_->master.hasKey() && !d_->master.isKey(password, salt, params))
            d_->master.forgetKey();
        d_->master.setKey(password, salt, params);
    } catch (...) {
        d_->keptMasterPassword.clear();
    }
}

// The password is returned in plain text, and wiping it is up to the caller, as the save methods
// do with ScrubOnExit. It is empty when none is kept or it cannot be opened.
std::string KH::get_MasterPassword()
{
    std::string plain;
    try {
        detail::openField(*d_, d_->internal, d_->keptMasterPassword, plain);
    } catch (...) {
        plain.clear();
    }
    return plain;
}

void KH::renew_Test(Image& image)
{
    if (image.seeded()) {
        try {
            detail::TextKey& key = key_Texts(d_->master, image);
            detail::sealText(*d_, key, detail::verifierPrefix(key), detail::VerifierItem, VerifierText, image.test);
        } catch (...) {
            image.test.clear();
        }
    } else {
        image.test = encrypt_Field(VerifierText);
    }
    image.lastTest = nowDate();
}

detail::TextKey& KH::key_Texts(crypto::CipherEngine& engine, const Image& image)
{
    return detail::keyTexts(&engine == &d_->master ? d_->masterTexts : d_->keyedTexts, engine, image);
}

detail::TextKey& KH::key_Items(crypto::CipherEngine& engine, const Image& image)
{
    const bool master = &engine == &d_->master;
    return detail::keyItems(master ? d_->masterItems : d_->keyedItems, master ? d_->masterTexts : d_->keyedTexts,
                            engine, image);
}

void KH::drop_Keyed()
{
    d_->keyed.dropKey();
    d_->keyedTexts.clear();
    d_->keyedItems.clear();
}

std::string KH::open_Text(const StoredAccount& stored, int index)
{
    std::string plain;
    try {
        if (!key_FieldCipher())
            return plain;
        detail::TextKey& key = key_Texts(d_->master, d_->image);
        detail::openText(*d_, key, detail::accountPrefix(key, stored), detail::itemOf(index),
                         stored.text(index), plain);
    } catch (...) {
        plain.clear();
    }
    return plain;
}

// A reload after a plain save has the same password, salt and parameters, so the master engine
// serves again without a new derivation. Any other combination goes into the keyed engine, which
// leaves the master key untouched while the password is unproved.
crypto::CipherEngine& KH::key_For(const std::string& password, const Image& image)
{
    const auto salt = saltOf(image);
    const auto& params = image.trailer.params;
    if (d_->master.isKey(password, salt, params))
        return d_->master;
    d_->keyed.setKey(password, salt, params);
    return d_->keyed;
}

bool KH::check_Password(const std::string& password, const Image& image)
{
    std::string verifier;
    const ScrubOnExit scrub{verifier};
    try {
        detail::TextKey& key = key_Texts(key_For(password, image), image);
        detail::openText(*d_, key, detail::verifierPrefix(key), detail::VerifierItem, image.test, verifier);
    } catch (...) {
        return false;
    }
    return !trimSpaces(verifier).empty();
}

bool KH::encrypt_Account(const Account& account, StoredAccount& stored)
{
    try {
        if (!d_->master.hasKey())
            d_->master.setKey({});
        stored.Type = static_cast<int32_t>(account.Type);
        stored.ID = account.Common.ID;
        stored.SecretCodeExpiration = account.Common.Credentials.SecretCodeExpiration;
        stored.AccountDate = nowDate();
        stored.Modified = account.Common.Modified;
        stored.ThisIsMyAccount = account.Common.ThisIsMyAccount;

        if (checkExtras(account.Extras) != ExtrasCheck::Fine)
            return false;
        const KindInfo* kind = findKind(account.Type);
        const auto texts = accountTexts(account);
        std::string sealed;
        stored.fileTexts = {};
        stored.fileCommonAt = 0;
        stored.ownTexts.clear();
        stored.nonce = detail::freshNonce();
        detail::TextKey& key = key_Texts(d_->master, d_->image);
        const detail::Prefix prefix = detail::accountPrefix(key, stored.uid, stored.nonce);
        static const std::string none;
        uint64_t empties = 0;
        for (int i = 0; i < AccountTextCount; ++i) {
            const std::string* text = texts[static_cast<size_t>(i)];
            // The other kinds' texts would lie in the file unenciphered: they are dropped.
            if (detail::isEnciphered(i, kind)) {
                if (text->empty())
                    empties |= uint64_t{1} << i;
                if (!detail::sealText(*d_, key, prefix, detail::itemOf(i), *text, sealed))
                    return false;
                text = &sealed;
            } else {
                text = &none;
            }
            if (text->size() > detail::MaxTextLength)
                return false;
            detail::appendText(stored.ownTexts, i, *text);
        }
        stored.empties = empties;
        stored.emptiesKnown = true;
        stored.extras = {};
        if (!account.Extras.empty()) {
            crypto::SecureBytes bytes;
            detail::appendExtras(account.Extras, bytes);
            detail::seal(key_Items(d_->master, d_->image), stored.uid, detail::ExtrasItem, bytes, stored.extras);
        }
        return true;
    } catch (...) {
        return false;
    }
}

Account KH::decrypt_Account(const StoredAccount& stored, double now)
{
    Account account;
    decrypt_Account(stored, now, account);
    return account;
}

bool KH::key_FieldCipher()
{
    try {
        if (!d_->master.hasKey())
            d_->master.setKey({});
        return true;
    } catch (...) {
        return false;
    }
}

void KH::decrypt_Summaries(const StoredAccount* const* stored, AccountSummary* into, size_t count)
{
    auto& batch = d_->textBatch;
    batch.sealed.clear();
    batch.targets.clear();
    for (size_t i = 0; i < count; ++i) {
        into[i].Type = static_cast<Accounts>(stored[i]->Type);
        into[i].ID = stored[i]->ID;
        into[i].AccountName.clear();
        into[i].Description.clear();
        for (const int text : {detail::AccountNameText, detail::DescriptionText})
            batch.sealed.push_back(stored[i]->knownEmpty(text) ? std::string_view() : stored[i]->text(text));
        batch.targets.push_back(&into[i].AccountName);
        batch.targets.push_back(&into[i].Description);
    }
    if (!key_FieldCipher())
        return;
    try {
        detail::TextKey& key = key_Texts(d_->master, d_->image);
        auto& prefixes = d_->prefixes;
        prefixes.clear();
        for (size_t i = 0; i < count; ++i) {
            const detail::Prefix account = detail::accountPrefix(key, *stored[i]);
            prefixes.push_back(detail::fieldPrefix(key, account, detail::itemOf(detail::AccountNameText)));
            prefixes.push_back(detail::fieldPrefix(key, account, detail::itemOf(detail::DescriptionText)));
        }
        detail::openTexts(*d_, key, batch.sealed.data(), prefixes.data(), batch.targets.data(), batch.sealed.size());
    } catch (...) {
        for (std::string* target : batch.targets)
            target->clear();
    }
}

void KH::decrypt_Account(const StoredAccount& stored, double now, Account& into)
{
    detail::TextKey* key = nullptr;
    detail::TextKey* items = nullptr;
    try {
        if (key_FieldCipher()) {
            key = &key_Texts(d_->master, d_->image);
            if (!stored.extras.empty())
                items = &key_Items(d_->master, d_->image);
        }
    } catch (...) {
        key = nullptr;
        items = nullptr;
    }
    static detail::TextKey none;
    decrypt_Account(stored, now, into, key != nullptr ? *key : none, items);
}

void KH::decrypt_Account(const StoredAccount& stored, double now, Account& into, detail::TextKey& key,
                         detail::TextKey* items)
{
    into.Type = static_cast<Accounts>(stored.Type);
    into.Common.ID = stored.ID;
    into.Common.Credentials.SecretCodeExpiration = stored.SecretCodeExpiration;
    into.Common.AccountDate = now;
    into.Common.Modified = stored.Modified;
    into.Common.ThisIsMyAccount = stored.ThisIsMyAccount;
    const auto texts = accountTexts(into);
    const bool keyed = key.seeded || key.legacy != nullptr;
    const KindInfo* kind = findKind(into.Type);
    std::string_view sealed[AccountTextCount];
    std::string* targets[AccountTextCount];
    detail::Prefix fields[AccountTextCount];
    int indexes[AccountTextCount];
    const detail::Prefix prefix = detail::accountPrefix(key, stored);
    size_t count = 0;
    detail::forEachText(stored.texts(), [&](int i, std::string_view text) {
        std::string& target = *texts[static_cast<size_t>(i)];
        if (!detail::isEnciphered(i, kind)) {
            if (text.empty())
                target.clear();
            else
                target.assign(text);
        } else if (keyed && !stored.knownEmpty(i)) {
            sealed[count] = text;
            indexes[count] = i;
            if (key.seeded)
                fields[count] = detail::fieldPrefix(key, prefix, detail::itemOf(i));
            targets[count++] = &target;
        } else {
            target.clear();
        }
    });
    try {
        if (count > 0 && detail::openTexts(*d_, key, sealed, fields, targets, count) == 0 && !stored.emptiesKnown &&
            &key == &d_->masterTexts) {
            uint64_t empties = 0;
            for (size_t j = 0; j < count; ++j)
                empties |= targets[j]->empty() ? uint64_t{1} << indexes[j] : 0;
            stored.empties = empties;
            stored.emptiesKnown = true;
        }
    } catch (...) {
        for (size_t i = 0; i < count; ++i)
            targets[i]->clear();
    }
    if (!into.Extras.empty()) {
        Account emptied;
        std::swap(emptied.Extras, into.Extras);
    }
    if (!stored.extras.empty() && items != nullptr) {
        try {
            crypto::SecureBytes plain;
            if (detail::open(*items, stored.uid, detail::ExtrasItem, stored.extras, plain))
                detail::readExtras(plain, into.Extras);
        } catch (...) {
            into.Extras = AccountExtras{};
        }
    }
}

// IDs are positions, 1 to n, and change when an earlier account is gone; uid is what identifies an
// account across loads.
void KH::renumber_Accounts(Image& image)
{
    int32_t id = 1;
    for (auto& account : image.accounts)
        account.ID = id++;
}

bool KH::load_KHFile(const std::string& KHFileName, const std::string& Password, bool AllowCostly)
{
    const crypto::StackWipeOnExit wipe;
    d_->renumbered.clear();
    lastLoad_ = open_File(KHFileName, Password, AllowCostly);
    // Not close_KHFile: a key prepared for the next try (the password as typed) stays.
    if (lastLoad_ != LoadResult::Opened)
        forget_File();
    return lastLoad_ == LoadResult::Opened;
}

LoadResult KH::open_File(const std::string& fileName, const std::string& password, bool allowCostly)
{
    // The memory of the file read last takes this one when it fits. The keys stay
    // until the new file has proved its password: a save's reload needs no new key.
    Image image;
    image.file = std::move(d_->image.file);
    d_->image = Image{};
    try {
        crypto::CipherEngine* engine = nullptr;
        const LoadResult result = read_File(fileName, password, image, engine, allowCostly);
        if (result != LoadResult::Opened)
            return result;
        renumber_Accounts(image);
        detail::settleLoaded(image, nowDate());
        image.fileName = fileName;
        if (!image.seeded())
            image.itemSeed = detail::freshSeed();
        engine->keepKey();
        drop_Keyed();
        d_->image = std::move(image);
        set_MasterPassword(password);
        renew_Test(d_->image);
        return LoadResult::Opened;
    } catch (...) {
        drop_Keyed();
        return LoadResult::Unreadable;
    }
}

LoadResult KH::read_File(const std::string& fileName, const std::string& password, Image& image,
                         crypto::CipherEngine*& engine, bool allowCostly)
{
    if (fileName.empty())
        return LoadResult::Unreadable;
    detail::FileContent content = std::move(image.file);
    // Taken before the read, so that any change after it shows as another stamp.
    const DiskStamp stamp = DiskStamp::of(fileName);
    if (!d_->files->readAll(fileName, content))
        return LoadResult::Unreadable;
    if (!detail::readImage(std::move(content), image))
        return LoadResult::Damaged;
    image.stamp = stamp;
    // A file asking for an unusually slow derivation is not derived unasked; a key at
    // hand (the open file's own, or one the caller prepared) costs nothing.
    const auto salt = saltOf(image);
    const auto& params = image.trailer.params;
    if (image.salted && params.costly() && !allowCostly && !d_->master.isKey(password, salt, params) &&
        !crypto::CipherEngine::isKeyReady(password, salt, params))
        return LoadResult::Costly;
    // The seal is checked before anything of the file is used; when it does not
    // match, the verifier tells a wrong password from a changed file.
    crypto::CipherEngine& keyed = key_For(password, image);
    // A save's read back of the bytes it has just sealed need not seal them again, nor
    // decipher the items it has just enciphered to see that they open.
    const bool justWritten = !d_->written.empty() && image.file.view() == d_->written;
    const bool sealed =
        !image.salted || justWritten || detail::sealMatches(image.file.view(), image.trailer, keyed.derivedKey());
    if (!check_Password(password, image)) {
        drop_Keyed();
        return LoadResult::WrongPassword;
    }
    // The file's identifier is enciphered like its texts: one that does not decipher under
    // a key that opens the file is no file of ours.
    if (!sealed || !settle_FileUid(image, keyed) ||
        (image.seeded() && ((!justWritten && !detail::itemsOpen(key_Texts(keyed, image), image)) ||
                            !detail::openEmpties(key_Texts(keyed, image), image)))) {
        drop_Keyed();
        return LoadResult::Damaged;
    }
    engine = &keyed;
    return LoadResult::Opened;
}

LoadResult KH::get_LastLoadResult() const
{
    return lastLoad_;
}

bool KH::get_CostsBelowDefaults() const
{
    return isLoaded() && d_->image.salted && d_->image.trailer.params.belowDefaults();
}

LoadResult KH::prepare_Key(const std::string& FileName, const std::string& Password, bool AllowCostly)
{
    try {
        detail::FileContent content;
        if (FileName.empty() || !detail::systemFileOps()->readAll(FileName, content))
            return LoadResult::Unreadable;
        Image image;
        if (!detail::readImage(std::move(content), image))
            return LoadResult::Damaged;
        const auto salt = saltOf(image);
        if (image.salted && image.trailer.params.costly() && !AllowCostly)
            return LoadResult::Costly;
        return crypto::CipherEngine::prepareKey(Password, salt, image.trailer.params) ? LoadResult::Opened
                                                                                       : LoadResult::Unreadable;
    } catch (...) {
        return LoadResult::Unreadable;
    }
}

bool KH::prepare_NewKey(const std::string& Password)
{
    return crypto::CipherEngine::prepareFreshKey(Password, detail::SaltSize);
}

void KH::forget_PreparedKeys()
{
    crypto::CipherEngine::forgetPreparedKeys();
}

bool KH::save_KHFile()
{
    const crypto::StackWipeOnExit wipe;
    if (!isLoaded())
        return false;
    std::string password = get_MasterPassword();
    const ScrubOnExit scrub{password};
    // Every save enciphers every text anew under a fresh seed. A file of the earlier form
    // also gets a salt of its own, and so a new key, now; so does one whose costs are below
    // the defaults, which a save would otherwise keep. Any other keeps its salt.
    return rekey_File(password, d_->image.fileName,
                      d_->image.salted && !d_->image.trailer.params.belowDefaults());
}

bool KH::change_MasterPassword(const std::string& NewPassword)
{
    const crypto::StackWipeOnExit wipe;
    return isLoaded() && rekey_File(NewPassword, d_->image.fileName, false);
}

bool KH::save_KHFileAs(const std::string& FileName)
{
    const crypto::StackWipeOnExit wipe;
    if (!isLoaded() || FileName.empty())
        return false;
    std::string password = get_MasterPassword();
    const ScrubOnExit scrub{password};
    // The copy shares nothing with the old file but the master key: its seed, and so its
    // text and seal keys, are its own. Keeping the salt derives nothing slow here, on the
    // program's interface thread.
    return rekey_File(password, FileName, d_->image.salted && !d_->image.trailer.params.belowDefaults());
}

bool KH::rekey_File(const std::string& password, const std::string& fileName, bool keepSalt)
{
    return write_File(password, fileName, keepSalt, true);
}

bool KH::write_Copy(const std::string& FileName)
{
    const crypto::StackWipeOnExit wipe;
    if (!isLoaded() || FileName.empty())
        return false;
    std::string password = get_MasterPassword();
    const ScrubOnExit scrub{password};
    return write_File(password, FileName, d_->image.salted, false);
}

bool KH::write_File(const std::string& password, const std::string& fileName, bool keepSalt, bool reopen)
{
    // Everything is built beside the image, so that a failure leaves it, the master
    // password and the file as they were.
    crypto::CipherEngine engine;
    detail::TextKey to;
    std::string bytes;
    try {
        if (!key_FieldCipher())
            return false;
        const Image& image = d_->image;
        detail::TextKey& from = key_Texts(d_->master, image);
        Image fresh;
        fresh.salted = true;
        fresh.trailer.version = detail::SeededVersion;
        fresh.trailer.seed = detail::freshSeed();
        fresh.trailer.sections = image.trailer.sections;
        if (keepSalt) {
            fresh.trailer.salt = image.trailer.salt;
            fresh.trailer.params = image.trailer.params;
        } else {
            fresh.trailer.salt = freshSaltFor(password);
            engine.setKey(password, fresh.trailer.salt, fresh.trailer.params);
        }
        // An ordinary save derives nothing slow: the key is the one the file has.
        crypto::CipherEngine& newKey = keepSalt ? d_->master : engine;
        detail::keyTexts(to, newKey.derivedKey(), fresh.trailer.seed);
        fresh.deletions = image.deletions;
        detail::boundDeletions(fresh.deletions, nowDate());
        fresh.version = version();
        fresh.fileName = fileName;

        // The file is written straight from the image, each account's record with its
        // texts under the new key and a fresh nonce: no copy of the whole in between.
        const size_t count = image.accounts.size();
        std::vector<const StoredAccount*> sources(count);
        std::vector<detail::Uid> uids(count);
        for (size_t i = 0; i < count; ++i) {
            sources[i] = &image.accounts[i];
            uids[i] = image.accounts[i].uid;
        }
        // Identifiers are distinct in a file of version 2 (a reader refuses it otherwise):
        // one that an account shares with an earlier one is drawn anew, now that its texts
        // are enciphered again anyway.
        std::vector<detail::Uid> sorted = uids;
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
            sorted.clear();
            for (auto& uid : uids) {
                const auto at = std::lower_bound(sorted.begin(), sorted.end(), uid);
                if (at != sorted.end() && *at == uid)
                    uid = detail::freshUid();
                sorted.insert(std::lower_bound(sorted.begin(), sorted.end(), uid), uid);
            }
        }
        const std::vector<detail::Nonce> nonces = detail::freshNonces(count);
        fresh.accounts.resize(count);
        for (size_t i = 0; i < count; ++i) {
            fresh.accounts[i].uid = uids[i];
            fresh.accounts[i].nonce = nonces[i];
        }
        if (!detail::resealItems(key_Items(d_->master, image), to, image, uids, fresh))
            return false;
        detail::sealText(*d_, to, detail::verifierPrefix(to), detail::VerifierItem, VerifierText, fresh.test);
        fresh.lastTest = nowDate();

        // As big as the file read, with room for each enciphered text (at most 23 in a
        // record) to grow by a step, and the new trailer: no copy as it grows.
        bytes.reserve(image.file.view().size() + count * (23 * 24 + 16 + 8) + image.trailer.sections.size() +
                      fresh.test.size() + fresh.version.size() + fresh.fileName.size() + 4096);
        if (count == 0) {
            detail::appendRaw<uint16_t>(bytes, 0);
        } else {
            if (count > UINT32_MAX)
                return false;
            detail::appendRaw<uint16_t>(bytes, 1);
            detail::appendRaw<uint32_t>(bytes, static_cast<uint32_t>(count));
            detail::appendRaw<int32_t>(bytes, 0);
        }
        std::vector<size_t> ends;
        std::vector<uint64_t> empties(count);
        if (!detail::recipherTexts(*d_, from, to, sources.data(), uids.data(), nonces.data(), count, bytes, ends,
                                   true, empties.data()))
            return false;
        detail::sealEmpties(to, empties, fresh.emptiesSealed);
        fresh.trailer.sections = detail::writeSections(fresh);
        if (!detail::writeTail(fresh, bytes))
            return false;
        detail::appendTrailer(bytes, fresh.trailer, newKey.derivedKey());
        if (!detail::saveFile(*d_->files, fresh.fileName, bytes))
            return false;
    } catch (...) {
        return false;
    }
    to.clear();
    if (!reopen)
        return true;
    // The reload finds the new key in the cache instead of deriving it again, and the seal
    // it made when it finds the bytes it wrote.
    if (!keepSalt)
        engine.keepKey();
    d_->written = bytes;
    const bool reloaded = reload_Renumbered(password, fileName);
    d_->written = {};
    return reloaded;
}

// Pairs each current ID with the one the reload will give. Stored IDs 1, 3, 7 become the pairs
// (1,1), (3,2), (7,3). This relies on the file keeping the order of the image's accounts.
bool KH::reload_Renumbered(const std::string& password, const std::string& fileName)
{
    // The reload numbers the accounts 1 to n in stored order; the caller's IDs follow.
    std::vector<std::pair<int32_t, int32_t>> renumbered;
    renumbered.reserve(d_->image.accounts.size());
    for (const auto& account : d_->image.accounts)
        renumbered.emplace_back(account.ID, static_cast<int32_t>(renumbered.size() + 1));
    // Sorted by old ID for the binary search in get_RenumberedID; a replaced order in the list
    // would otherwise break it.
    std::sort(renumbered.begin(), renumbered.end());
    // A copy: loading forgets the image, whose name the caller may have passed.
    const std::string name = fileName;
    if (!load_KHFile(name, password))
        return false;
    // Set only now, because load_KHFile clears the mapping when it starts.
    d_->renumbered = std::move(renumbered);
    return true;
}

int32_t KH::get_RenumberedID(int32_t OldID) const
{
    const auto& pairs = d_->renumbered;
    // Pairs compare by old ID first, and the smallest possible second value puts the search at the
    // first pair with that ID. With the pairs (1,1), (3,2), (7,3), asking for 7 gives 3, while 2
    // lands on (3,2) and gives 0, which is never a new ID.
    const auto found = std::lower_bound(pairs.begin(), pairs.end(), std::make_pair(OldID, INT32_MIN));
    return found != pairs.end() && found->first == OldID ? found->second : 0;
}

bool KH::create_KHFile(const std::string& FileName, const std::string& Password)
{
    const crypto::StackWipeOnExit wipe;
    if (FileName.empty())
        return false;
    // The new file starts empty, and the verifier is made under the new password
    // directly: when the write fails, the object keeps its file, its accounts and the
    // master password that deciphers them.
    crypto::CipherEngine engine;
    try {
        Image image;
        image.version = version();
        image.fileName = FileName;
        image.salted = true;
        image.trailer.salt = freshSaltFor(Password);
        image.trailer.seed = detail::freshSeed();
        engine.setKey(Password, image.trailer.salt, image.trailer.params);
        detail::TextKey key;
        detail::keyTexts(key, engine.derivedKey(), image.trailer.seed);
        detail::sealText(*d_, key, detail::verifierPrefix(key), detail::VerifierItem, VerifierText, image.test);
        const detail::Uid fileUid = detail::freshUid();
        detail::seal(key, detail::Uid{}, detail::FileUidItem, fileUid, image.fileUidSealed);
        key.clear();
        image.trailer.sections = detail::writeSections(image);
        image.lastTest = nowDate();
        std::string bytes;
        if (!detail::writeImage(image, bytes))
            return false;
        detail::appendTrailer(bytes, image.trailer, engine.derivedKey());
        if (!detail::saveFile(*d_->files, FileName, bytes))
            return false;
    } catch (...) {
        return false;
    }
    engine.keepKey();
    return load_KHFile(FileName, Password);
}

void KH::close_KHFile()
{
    // The forgetting runs in a frame of its own, so that the wipe afterwards starts as
    // high on the stack as this call does and reaches what earlier calls left there.
    forget_File();
    // Closing (and so the automatic lock) leaves no derived key behind.
    crypto::CipherEngine::forgetPreparedKeys();
    const crypto::StackWipeOnExit wipe;
}

void KH::forget_File()
{
    d_->image = Image{};
    d_->renumbered.clear();
    d_->master.forgetKey();
    d_->masterItems.clear();
    drop_Keyed();
    detail::scrub(d_->keptMasterPassword);
    d_->keptMasterPassword.clear();
    detail::wipeScratch(*d_);
}

// Failure is not reported, and the open image is untouched even when its own file is named.
void KH::deleteKHFile(const std::string& KHFileName)
{
    try {
        if (!KHFileName.empty())
            d_->files->remove(KHFileName);
    } catch (...) {
    }
}

// The file name doubles as the open flag: open_File sets it only after the password is proved, and
// an empty name is refused.
bool KH::isLoaded() const
{
    return !d_->image.fileName.empty();
}

std::string KH::get_FullFileName() const
{
    return d_->image.fileName;
}

std::string KH::get_FileName() const
{
    const std::string& path = d_->image.fileName;
    // Either slash counts, whichever comes last: "dir\sub/my.kh " gives "my.kh" after trimming. A
    // path ending in a separator gives an empty name.
    const auto separator = path.find_last_of("\\/");
    const std::string_view last =
        separator == std::string::npos ? std::string_view(path) : std::string_view(path).substr(separator + 1);
    return std::string(trimSpaces(last));
}

std::string KH::version() const
{
    return std::string(StoreVersion);
}

std::string KH::credits() const
{
    return std::string(Credits);
}

// An empty input gives an empty result rather than the digest of no bytes, and so does a failure.
std::string KH::get_MD5(const std::string& StringToHash) const
{
    if (StringToHash.empty())
        return {};
    try {
        const crypto::HashEngine engine;
        return engine.Hash(crypto::HashEngine::Md5, StringToHash);
    } catch (...) {
        return {};
    }
}

}  // namespace QX_KH
