/*
 * Enciphers and deciphers the texts of stored accounts in two forms and wipes the plain text left
 * behind. In the earlier form a text gets the marker appended and goes through the CipherEngine;
 * under a seeded TextKey it is padded instead and tied to its account and item by a prefix.
 * keyTexts has to set up a TextKey before texts are sealed or opened with it. The calls work in
 * buffers of the shared State and overwrite each other's leftovers, so one State serves one call
 * at a time, and wipeScratch empties it. recipherTexts joins both directions to move accounts to
 * another key.
 */
#include "State.h"

#include "FileFormat.h"

#include <botan/kdf.h>
#include <botan/mem_ops.h>
#include "crypto/SecureMemory.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace QX_KH::detail {

// The length stays as it was and only the content goes, so a caller that wants an empty string has
// to clear it afterwards.
void scrub(std::string& text)
{
    // A reused buffer may hold the tail of a longer text beyond its size: growing to
    // the capacity (which never reallocates) fills that with zeros first.
    const size_t size = text.size();
    text.resize(text.capacity());
    crypto::wipe(text.data(), text.size());
    text.resize(size);
}

// The Protected flag makes no difference: each custom field is wiped, its name included.
void scrub(Account& account)
{
    for (std::string* text : accountTexts(account))
        scrub(*text);
    auto& extras = account.Extras;
    for (auto& field : extras.Fields) {
        scrub(field.Name);
        scrub(field.Value);
    }
    for (auto& attachment : extras.Attachments) {
        scrub(attachment.Name);
        scrub(attachment.Data);
    }
    scrub(extras.TwoFactor);
    scrub(extras.AutoType);
}

void wipeScratch(State& state)
{
#if defined(KEYHOLD_TEST_NO_WIPES)
    (void)state;
    return;
#endif
    // The secret pool wipes what it gets back; the strings are wiped to their capacity.
    state.plainBuffer = {};
    state.cipherBuffer = {};
    for (std::string* text : {&state.stripped, &state.lowerField, &state.emptySealed}) {
        scrub(*text);
        text->clear();
        text->shrink_to_fit();
    }
    // This goes with the cleared emptySealed: with the old number left in place, sealedEmpty would
    // hand out the empty string as the sealed text.
    state.emptySealedKey = 0;
    // The strings must be scrubbed while they still own their memory; the assignments below give
    // it back.
    for (auto* texts : {&state.strippedMany, &state.textBatch.plain})
        for (std::string& text : *texts)
            scrub(text);
    state.strippedMany = {};
    state.textBatch = {};
    // The jobs hold pointers into the two buffers released above, so they must not outlive them.
    state.jobs = {};
    state.jobTargets = {};
    state.openTexts = {};
    state.prefixes = {};
    state.masterTexts.clear();
    state.keyedTexts.clear();
}

}  // namespace QX_KH::detail

namespace QX_KH {

// The body runs before the members are destroyed, so the strings are wiped while they still own
// their memory. Each copy of an account wipes its own.
Account::~Account()
{
    detail::scrub(*this);
}

}  // namespace QX_KH

namespace QX_KH::detail {

namespace {

// A stored text in its usual shape: the text form (which has no '_', while the
// marker has one) followed by the marker once.
bool endsInTheOnlyMarker(std::string_view text)
{
    return text.size() >= Marker.size() && text.ends_with(Marker) &&
           text.substr(0, text.size() - Marker.size()).find('_') == std::string_view::npos;
}

}  // namespace

// Closes the gaps in place, in one pass. With M for the marker, "aMbMc" first has b moved to index
// 1, then the tail c to index 2, and is cut to "abc".
void removeMarkers(std::string& text)
{
    size_t found = text.find(Marker);
    if (found == std::string::npos)
        return;
    char* data = text.data();
    size_t out = found;
    size_t in = found + Marker.size();
    while ((found = text.find(Marker, in)) != std::string::npos) {
        // out lags behind in by at least one marker, so a move overwrites only characters already
        // passed and the next search still reads the original text. The ranges may overlap, hence
        // memmove.
        std::memmove(data + out, data + in, found - in);
        out += found - in;
        in = found + Marker.size();
    }
    const size_t tail = text.size() - in;
    std::memmove(data + out, data + in, tail);
    // The text is cut only now, because the searches above need its full length.
    text.resize(out + tail);
}

// The marker goes in twice: enciphered behind the plain text, and openly behind the encoded text.
// openField takes both off again. No path here returns false; the result serves sealText, which
// can fail.
bool sealField(State& state, crypto::CipherEngine& engine, std::string_view plain, std::string& stored)
{
    auto& in = state.plainBuffer;
    in.resize(plain.size() + Marker.size());
    std::copy(plain.begin(), plain.end(), in.begin());
    std::copy(Marker.begin(), Marker.end(), in.begin() + static_cast<ptrdiff_t>(plain.size()));
    auto& out = state.cipherBuffer;
    // The cipher's output is longer than its input by Overhead, and encodedLength below counts
    // from that longer size.
    out.resize(in.size() + crypto::CipherEngine::Overhead);
    engine.encrypt(in.data(), in.size(), out.data());
    stored.clear();
    stored.reserve(crypto::TextCodec::encodedLength(out.size()) + Marker.size());
    crypto::TextCodec::encode(out.data(), out.size(), stored);
    stored.append(Marker);
    return true;
}

// stored must not view the string passed as plain, which is cleared before stored is read.
bool openField(State& state, crypto::CipherEngine& engine, std::string_view stored, std::string& plain)
{
    plain.clear();
    // Stored texts end in the marker and hold it nowhere else; anything else takes the
    // general path.
    std::string_view text = stored;
    if (endsInTheOnlyMarker(text)) {
        text.remove_suffix(Marker.size());
    } else {
        state.stripped.assign(stored);
        removeMarkers(state.stripped);
        text = state.stripped;
    }

    const ptrdiff_t length = crypto::TextCodec::decodedLength(text);
    // The comparison is signed, so a negative length counts as too short instead of turning into a
    // huge unsigned one.
    if (length < static_cast<ptrdiff_t>(crypto::CipherEngine::Overhead))
        return false;
    auto& bytes = state.cipherBuffer;
    bytes.resize(static_cast<size_t>(length));
    if (!crypto::TextCodec::decode(text, bytes.data()))
        return false;
    // The string gets its size first because the engine writes straight into its memory. The
    // enciphered marker is still included here and comes off below.
    plain.resize(bytes.size() - crypto::CipherEngine::Overhead);
    if (!engine.decrypt(bytes.data(), bytes.size(), reinterpret_cast<uint8_t*>(plain.data()))) {
        plain.clear();
        return false;
    }
    if (plain.size() >= Marker.size() && plain.find(Marker) == plain.size() - Marker.size())
        plain.resize(plain.size() - Marker.size());
    else
        removeMarkers(plain);
    return true;
}

// The returned view leads into state and holds until the key changes or wipeScratch runs. Sealing
// uses plainBuffer and cipherBuffer, so this has to be called before a batch fills them.
std::string_view sealedEmpty(State& state, crypto::CipherEngine& engine)
{
    if (state.emptySealedKey != engine.keyGeneration()) {
        sealField(state, engine, {}, state.emptySealed);
        state.emptySealedKey = engine.keyGeneration();
    }
    return state.emptySealed;
}

// The result is always larger than length, which leaves room for the 0x80 byte. If PadBlock were
// 32, a length of 31 would give 32, and 32 would give 64.
size_t paddedLength(size_t length)
{
    return (length / PadBlock + 1) * PadBlock;
}

// Finds the 0x80 byte behind the text and returns its index, which is the text's length. If
// PadBlock were 32 and 64 bytes had 0x80 at index 40 and zeros after it, end would stop at 41 and
// the result be 40.
size_t unpaddedLength(const uint8_t* padded, size_t size)
{
    if (size % PadBlock != 0 || size == 0)
        return SIZE_MAX;
    const size_t floor = size - PadBlock;
    size_t end = size;
    // Padding is 1 to PadBlock bytes long, so the 0x80 byte must lie in the last block and the
    // search need not go below floor.
    while (end > floor && padded[end - 1] == 0)
        --end;
    // The test against floor has to come first: for a single block of zeros end is 0, and
    // padded[end - 1] would lie before the buffer.
    if (end == floor || padded[end - 1] != 0x80)
        return SIZE_MAX;
    return end - 1;
}

namespace {

constexpr char TextKeyLabel[] = "Keyhold text key";

void removeTrailingMarker(std::string& plain)
{
    // The first marker found being the one at the end means that it is the only one, and a plain
    // cut is enough.
    if (plain.size() >= Marker.size() && plain.find(Marker) == plain.size() - Marker.size())
        plain.resize(plain.size() - Marker.size());
    else
        removeMarkers(plain);
}

// Takes the padding off; false when the text does not end in one.
bool unpad(std::string& plain)
{
    const size_t length = unpaddedLength(reinterpret_cast<const uint8_t*>(plain.data()), plain.size());
    if (length == SIZE_MAX)
        return false;
    plain.resize(length);
    return true;
}

// Where a stored text's text form lies: the stored text itself without its marker, or
// (in an unusual shape) a copy without any marker in spare.
std::string_view textForm(std::string_view stored, std::string& spare)
{
    // The result views either stored or spare, so both must stay unchanged while it is in use.
    if (endsInTheOnlyMarker(stored))
        return stored.substr(0, stored.size() - Marker.size());
    spare.assign(stored);
    removeMarkers(spare);
    return spare;
}

// The batched deciphering of openFields and openTexts: first the text forms and their
// byte counts, so that all bytes go into one buffer, then the deciphering of everything
// at once. fields is null for texts of the earlier form.
template <typename DecryptMany>
size_t openBatch(State& state, DecryptMany&& decryptMany, std::string_view empty, const Prefix* fields,
                 const std::string_view* stored, std::string* const* plain, size_t count)
{
    auto& jobs = state.jobs;
    auto& targets = state.jobTargets;
    jobs.clear();
    targets.clear();
    // The strings are added before the loop, because texts keeps views into them and growing the
    // vector later could move them.
    if (state.strippedMany.size() < count)
        state.strippedMany.resize(count);
    auto& texts = state.openTexts;
    texts.clear();
    size_t total = 0;
    size_t failed = 0;
    for (size_t i = 0; i < count; ++i) {
        plain[i]->clear();
        // A skipped text leaves its target empty and is not counted as failed.
        if (stored[i].empty() || (!empty.empty() && stored[i] == empty))
            continue;
        const std::string_view text = textForm(stored[i], state.strippedMany[i]);
        const ptrdiff_t length = crypto::TextCodec::decodedLength(text);
        if (length < static_cast<ptrdiff_t>(crypto::CipherEngine::Overhead)) {
            ++failed;
            continue;
        }
        texts.push_back(text);
        // The byte pointers stay null for now: the shared buffer gets its size only when the total
        // is known, and resizing it later could move it.
        jobs.push_back({nullptr, static_cast<size_t>(length), nullptr, false, fields != nullptr ? &fields[i] : nullptr});
        targets.push_back(plain[i]);
        total += static_cast<size_t>(length);
    }

    auto& bytes = state.cipherBuffer;
    bytes.resize(total);
    size_t offset = 0;
    size_t kept = 0;
    // A text that does not decode is dropped and later jobs move down. Of three jobs with a bad
    // second one, the third goes into slot 1 and two are deciphered. kept never passes j, so no
    // job is overwritten before it is read.
    for (size_t j = 0; j < jobs.size(); ++j) {
        const std::string_view text = texts[j];
        uint8_t* in = bytes.data() + offset;
        offset += jobs[j].length;
        if (!crypto::TextCodec::decode(text, in)) {
            ++failed;
            continue;
        }
        targets[j]->resize(jobs[j].length - crypto::CipherEngine::Overhead);
        // The job writes into the target's own memory, so each text needs a target string of its
        // own, and none may be resized before decryptMany is done.
        jobs[kept] = {in, jobs[j].length, reinterpret_cast<uint8_t*>(targets[j]->data()), false, jobs[j].prefix};
        targets[kept] = targets[j];
        ++kept;
    }
    jobs.resize(kept);
    targets.resize(kept);
    if (kept > 0)
        decryptMany(jobs.data(), kept);
    for (size_t j = 0; j < kept; ++j) {
        bool ok = jobs[j].ok;
        if (ok && fields == nullptr)
            removeTrailingMarker(*targets[j]);
        else if (ok)
            ok = unpad(*targets[j]);
        if (!ok) {
            // Deciphering may have written to the target before it failed, and a text with bad
            // padding is there in full, so the bytes are wiped before the string is emptied.
            scrub(*targets[j]);
            targets[j]->clear();
            ++failed;
        }
    }
    return failed;
}

}  // namespace

size_t openFields(State& state, crypto::CipherEngine& engine, const std::string_view* stored, std::string* const* plain,
                  size_t count)
{
    // The cipher is deterministic: every empty text under this key is stored as the
    // same text, and most fields of most accounts are empty.
    const std::string_view empty = sealedEmpty(state, engine);
    return openBatch(
        state, [&](crypto::Siv::Job* jobs, size_t n) { engine.decryptMany(jobs, n); }, empty, nullptr, stored, plain,
        count);
}

// Leaves the key in neither form: sealText and openText then return false, and openTexts throws,
// until keyTexts is called again.
void TextKey::clear()
{
    legacy = nullptr;
    siv.clear();
    seeded = false;
    generation = 0;
    id = 0;
    seed = {};
    Botan::secure_scrub_memory(itemMacs.data(), sizeof itemMacs);
}

// The seed is the salt of the derivation, so one master key gives another text key for each seed.
// The label goes in without its closing zero byte, hence the minus 1.
void keyTexts(TextKey& key, std::span<const uint8_t> masterKey, const std::array<uint8_t, SeedSize>& seed)
{
    const auto kdf = Botan::KDF::create_or_throw("HKDF(SHA-256)");
    const auto textKey = kdf->derive_key(crypto::CipherEngine::KeyLength, masterKey.data(), masterKey.size(),
                                         seed.data(), seed.size(), reinterpret_cast<const uint8_t*>(TextKeyLabel),
                                         sizeof TextKeyLabel - 1);
    key.legacy = nullptr;
    key.siv.setKey(textKey.data(), textKey.size());
    // The item numbers are the same few for every account: their CMACs are made once.
    for (int item = 0; item <= LastItem; ++item) {
        // The number goes in low byte first, item 1 as 01 00. Texts already stored depend on this
        // order.
        const uint8_t number[2] = {static_cast<uint8_t>(item & 0xff), static_cast<uint8_t>(item >> 8)};
        key.itemMacs[static_cast<size_t>(item)] = key.siv.cmacOf(number, sizeof number);
    }
    key.seed = seed;
    key.seeded = true;
    // The master key alone has no generation; the overload taking an engine fills it in
    // afterwards.
    key.generation = 0;
    static std::atomic<uint64_t> keys{0};
    // Each keying gets a new id, starting at 1, even when the key itself is the same. Prefixes
    // kept in accounts under an earlier id are thereby known to be stale.
    key.id = ++keys;
}

// For an image without a seed the key merely points to the engine, which must then outlive its
// use.
TextKey& keyTexts(TextKey& key, crypto::CipherEngine& engine, const Image& image)
{
    if (!engine.hasKey())
        throw std::logic_error("no key for the texts");
    if (!image.seeded()) {
        if (key.seeded)
            key.clear();
        key.legacy = &engine;
        key.generation = engine.keyGeneration();
        return key;
    }
    // Reusing the key saves the derivation and also keeps its id, so the prefixes already kept in
    // the accounts stay valid.
    if (key.seeded && key.generation == engine.keyGeneration() && key.seed == image.trailer.seed)
        return key;
    keyTexts(key, engine.derivedKey(), image.trailer.seed);
    key.generation = engine.keyGeneration();
    return key;
}

// The UID and nonce go into the prefix, so equal texts in two accounts are stored differently, and
// a text copied into another account does not open there. Without a seed the prefix is unused and
// left at its default.
Prefix accountPrefix(TextKey& key, const Uid& uid, const Nonce& nonce)
{
    if (!key.seeded)
        return {};
    uint8_t joined[sizeof(Uid) + sizeof(Nonce)];
    std::memcpy(joined, uid.data(), sizeof(Uid));
    std::memcpy(joined + sizeof(Uid), nonce.data(), sizeof(Nonce));
    Prefix prefix = key.siv.start();
    key.siv.absorb(prefix, joined, sizeof joined);
    // Doubled once here for the item number's component, not once per field.
    crypto::Siv::absorbMac(prefix, Prefix{});
    return prefix;
}

// The prefix is kept in the account although that is const, so two threads must not ask for the
// same account at once. prefixKey tells only of the key: code that changes uid or nonce has to
// reset it as well.
Prefix accountPrefix(TextKey& key, const StoredAccount& account)
{
    if (!key.seeded)
        return {};
    if (account.prefixKey != key.id) {
        account.prefix = accountPrefix(key, account.uid, account.nonce);
        account.prefixKey = key.id;
    }
    return account.prefix;
}

// A default UID and nonce make this prefix depend on the key alone and on no account.
Prefix verifierPrefix(TextKey& key)
{
    return accountPrefix(key, Uid{}, Nonce{});
}

// This XOR completes the step that accountPrefix prepared with its doubling, so account must come
// from there. item has to lie between 0 and LastItem; it is not checked.
Prefix fieldPrefix(const TextKey& key, const Prefix& account, int item)
{
    Prefix prefix;
    const Prefix& mac = key.itemMacs[static_cast<size_t>(item)];
    for (size_t i = 0; i < prefix.size(); ++i)
        prefix[i] = static_cast<uint8_t>(account[i] ^ mac[i]);
    return prefix;
}

bool sealText(State& state, TextKey& key, const Prefix& account, int item, std::string_view plain,
              std::string& stored)
{
    // Without a seed, account and item play no part in the sealed text. A key that was never set
    // up gives false here.
    if (!key.seeded)
        return key.legacy != nullptr && sealField(state, *key.legacy, plain, stored);
    auto& in = state.plainBuffer;
    in.assign(paddedLength(plain.size()), 0);
    std::copy(plain.begin(), plain.end(), in.begin());
    // paddedLength is always greater than the text's length, so this index lies inside the buffer;
    // the bytes after it are already zero.
    in[plain.size()] = 0x80;
    auto& out = state.cipherBuffer;
    out.resize(in.size() + crypto::CipherEngine::Overhead);
    key.siv.encryptFrom(fieldPrefix(key, account, item), in.data(), in.size(), out.data());
    stored.clear();
    stored.reserve(crypto::TextCodec::encodedLength(out.size()) + Marker.size());
    crypto::TextCodec::encode(out.data(), out.size(), stored);
    stored.append(Marker);
    return true;
}

// An empty stored text opens as an empty one in either form. False means no key, or a text that
// did not decode, decipher or unpad; plain is then empty.
bool openText(State& state, TextKey& key, const Prefix& account, int item, std::string_view stored,
              std::string& plain)
{
    if (!key.seeded) {
        plain.clear();
        return key.legacy != nullptr && (stored.empty() || openField(state, *key.legacy, stored, plain));
    }
    const Prefix field = fieldPrefix(key, account, item);
    std::string* target = &plain;
    return openTexts(state, key, &stored, &field, &target, 1) == 0;
}

// Returns how many texts failed; their targets are left empty and the others are still opened.
// fields is read only under a seeded key, but a missing key throws here, whereas openText returns
// false.
size_t openTexts(State& state, TextKey& key, const std::string_view* stored, const Prefix* fields,
                 std::string* const* plain, size_t count)
{
    if (!key.seeded) {
        if (key.legacy == nullptr)
            throw std::logic_error("no key for the texts");
        return openFields(state, *key.legacy, stored, plain, count);
    }
    // No sealed empty text is passed for comparison: the prefix differs by account and item, so
    // empty texts do not share one stored form.
    return openBatch(
        state, [&](crypto::Siv::Job* jobs, size_t n) { key.siv.decryptMany(jobs, n); }, {}, fields, stored, plain,
        count);
}

// Appends to out and puts into ends the offset in out where each account ends. uids and nonces are
// those for the new key, one per account. After false, out and ends may hold part of the accounts
// and must be thrown away.
bool recipherTexts(State& state, TextKey& from, TextKey& to, const StoredAccount* const* accounts, const Uid* uids,
                   const Nonce* nonces, size_t count, std::string& out, std::vector<size_t>& ends, bool wholeRecords,
                   uint64_t* empties)
{
    // The texts of a few hundred accounts are deciphered together, then enciphered one
    // by one under the new key.
    constexpr size_t BatchAccounts = 256;
    auto& batch = state.textBatch;
    std::string sealed;
    // The strings keep their place in the batch, so the next round can reuse their memory.
    const auto wipe = [&] {
        for (auto& plain : batch.plain)
            scrub(plain);
    };
    ends.clear();
    ends.reserve(count);
    for (size_t first = 0; first < count; first += BatchAccounts) {
        const size_t last = std::min(count, first + BatchAccounts);
        batch.sealed.clear();
        state.prefixes.clear();
        for (size_t a = first; a < last; ++a) {
            const StoredAccount& account = *accounts[a];
            const KindInfo* kind = findKind(static_cast<Accounts>(account.Type));
            const Prefix prefix = accountPrefix(from, account);
            // The passes below visit accounts and texts in this same order and with the same test.
            // That is what lets a running number find each text's plain form, prefix and job.
            forEachText(account.texts(), [&](int i, std::string_view text) {
                if (isEnciphered(i, kind)) {
                    // A text known to be empty needs no deciphering.
                    batch.sealed.push_back(account.knownEmpty(i) ? std::string_view() : text);
                    // When the old key has no seed this entry goes unread; it still keeps the
                    // indexes in step.
                    state.prefixes.push_back(fieldPrefix(from, prefix, itemOf(i)));
                }
            });
        }
        const size_t texts = batch.sealed.size();
        if (batch.plain.size() < texts)
            batch.plain.resize(texts);
        batch.targets.resize(texts);
        // The addresses are taken after the vector has grown, since growing may move the strings.
        for (size_t j = 0; j < texts; ++j)
            batch.targets[j] = &batch.plain[j];
        if (openTexts(state, from, batch.sealed.data(), state.prefixes.data(), batch.targets.data(), texts) != 0) {
            wipe();
            return false;
        }
        // Under a key of version 2 the texts of the batch are enciphered together too:
        // padded into one buffer, each with its field's prefix.
        const bool together = to.seeded;
        // The old prefixes are no longer needed after the deciphering, so the new ones overwrite
        // them one for one.
        if (together) {
            auto& prefixes = state.prefixes;
            size_t j = 0;
            for (size_t a = first; a < last; ++a) {
                const StoredAccount& account = *accounts[a];
                const KindInfo* kind = findKind(static_cast<Accounts>(account.Type));
                const Prefix prefix = accountPrefix(to, uids[a], nonces[a]);
                forEachText(account.texts(), [&](int i, std::string_view) {
                    if (isEnciphered(i, kind))
                        prefixes[j++] = fieldPrefix(to, prefix, itemOf(i));
                });
            }
            size_t total = 0;
            for (size_t t = 0; t < texts; ++t)
                total += paddedLength(batch.plain[t].size());
            auto& pads = state.plainBuffer;
            auto& sealedBytes = state.cipherBuffer;
            // Both buffers get their full size before the jobs take pointers into them.
            pads.assign(total, 0);
            sealedBytes.resize(total + texts * crypto::CipherEngine::Overhead);
            auto& jobs = state.jobs;
            jobs.clear();
            size_t at = 0;
            size_t outAt = 0;
            for (size_t t = 0; t < texts; ++t) {
                const std::string& plain = batch.plain[t];
                const size_t padded = paddedLength(plain.size());
                std::copy(plain.begin(), plain.end(), pads.begin() + static_cast<ptrdiff_t>(at));
                pads[at + plain.size()] = 0x80;
                // If PadBlock were 32 and Overhead 16, texts of 5 and 40 bytes would be read at 0
                // and 32 and written at 0 and 48, filling 96 bytes of input and 128 of output.
                jobs.push_back({pads.data() + at, padded, sealedBytes.data() + outAt, false, &prefixes[t]});
                at += padded;
                outAt += padded + crypto::CipherEngine::Overhead;
            }
            to.siv.encryptMany(jobs.data(), jobs.size());
            Botan::secure_scrub_memory(pads.data(), pads.size());
        }
        size_t next = 0;
        bool fits = true;
        for (size_t a = first; a < last; ++a) {
            const StoredAccount& account = *accounts[a];
            const KindInfo* kind = findKind(static_cast<Accounts>(account.Type));
            const Prefix prefix = together ? Prefix{} : accountPrefix(to, uids[a], nonces[a]);
            if (wholeRecords) {
                // A value that does not fit is only noted. Returning at once would leave the
                // batch's plain texts unwiped.
                fits = fits && account.Type >= INT16_MIN && account.Type <= INT16_MAX;
                appendRaw<int16_t>(out, static_cast<int16_t>(account.Type));
            }
            uint64_t empty = 0;
            forEachText(account.texts(), [&](int i, std::string_view text) {
                if (isEnciphered(i, kind)) {
                    const std::string& plain = batch.plain[next];
                    // Bit i stands for text i: if texts 0 and 3 are empty, the mask is 9. Texts
                    // that are not enciphered are not marked.
                    if (plain.empty())
                        empty |= uint64_t{1} << i;
                    if (together) {
                        // The sealed bytes still lie in cipherBuffer, so nothing that writes
                        // there, such as sealText, may run before the last of them is encoded.
                        const auto& job = state.jobs[next];
                        sealed.clear();
                        crypto::TextCodec::encode(job.out, job.length + crypto::CipherEngine::Overhead, sealed);
                        sealed.append(Marker);
                    } else {
                        sealText(state, to, prefix, itemOf(i), plain, sealed);
                    }
                    ++next;
                    text = sealed;
                }
                // The count is written in 16 bits, where 70000 would turn into 4464, so an
                // overlong text has to make the whole call fail.
                fits = fits && text.size() <= MaxTextLength;
                appendRaw<uint16_t>(out, static_cast<uint16_t>(text.size()));
                out.append(text);
                // Without whole records, zeros hold the place of the values between the texts.
                // Otherwise the ID and the expiration date go there, and their positions belong to
                // the record's layout.
                if (!wholeRecords)
                    out.append(bytesAfterText(i), '\0');
                else if (i == KindTextCount - 1)
                    appendRaw<int32_t>(out, account.ID);
                else if (i == KindTextCount + 2)
                    appendRaw<double>(out, account.SecretCodeExpiration);
            });
            if (wholeRecords) {
                appendRaw<double>(out, account.AccountDate);
                appendRaw<double>(out, account.Modified);
                appendRaw<uint16_t>(out, account.ThisIsMyAccount ? 0xffff : 0);
            }
            // Account a lies between the end before it and this one; the first begins at the size
            // out had on entry.
            ends.push_back(out.size());
            if (empties != nullptr)
                empties[a] = empty;
        }
        wipe();
        // This comes after the wipe, and out may by now hold counts that were cut short.
        if (!fits)
            return false;
    }
    return true;
}

}  // namespace QX_KH::detail
