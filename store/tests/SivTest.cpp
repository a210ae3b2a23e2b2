// The crypto component against Botan's own modes and published vectors.
#include "crypto/CipherEngine.h"
#include "crypto/HashEngine.h"
#include "crypto/Siv.h"
#include "crypto/TextCodec.h"

#include <botan/aead.h>
#include <botan/base64.h>
#include <botan/hex.h>
#include <botan/system_rng.h>

#include <gtest/gtest.h>

#include <random>

using QX_KH::crypto::CipherEngine;
using QX_KH::crypto::Siv;
using QX_KH::crypto::TextCodec;

namespace {

using Bytes = std::vector<uint8_t>;

// The content comes from the system generator and differs on each run, so a failing round cannot
// be replayed byte for byte; only what the tests draw from their seeded mt19937 repeats.
Bytes randomBytes(Botan::RandomNumberGenerator& rng, size_t length)
{
    Bytes bytes(length);
    rng.randomize(bytes.data(), bytes.size());
    return bytes;
}

Bytes hex(std::string_view text)
{
    return Botan::hex_decode(std::string(text));
}

// Seals with the store's Siv. The output is TagSize longer than the text, so 14 bytes of plain
// text give 30. The views only borrow the bytes of parts, which must stay alive and unchanged
// until encrypt returns.
Bytes ours(Siv& siv, const Bytes& plain, const std::vector<Bytes>& parts)
{
    std::vector<std::span<const uint8_t>> views(parts.begin(), parts.end());
    Bytes out(plain.size() + Siv::TagSize);
    siv.encrypt(plain.data(), plain.size(), out.data(), views);
    return out;
}

// Botan's SIV: associated data numbered from 0, the last part given as the nonce.
Bytes botans(std::string_view mode, const Bytes& key, const Bytes& plain, const std::vector<Bytes>& parts,
             bool lastIsNonce)
{
    auto enc = Botan::AEAD_Mode::create_or_throw(std::string(mode), Botan::ENCRYPTION);
    enc->set_key(key);
    // With lastIsNonce the list must hold at least one part: the count is unsigned, and 0 - 1
    // would wrap to a huge number. For three parts, numbers 0 and 1 become associated data and the
    // third goes to start.
    const size_t adCount = lastIsNonce ? parts.size() - 1 : parts.size();
    for (size_t i = 0; i < adCount; ++i)
        enc->set_associated_data_n(i, parts[i].data(), parts[i].size());
    if (lastIsNonce)
        enc->start(parts.back());
    else
        enc->start();
    // finish works in place: the buffer goes in as plain text and comes out longer, with the tag
    // in front of the ciphertext. That is the layout the store's Siv has to match.
    Botan::secure_vector<uint8_t> buffer(plain.begin(), plain.end());
    enc->finish(buffer);
    return Bytes(buffer.begin(), buffer.end());
}

// One known answer, all of it in hex. The store's Siv takes a nonce as simply the last part, while
// Botan wants it given to start, so lastIsNonce matters only to the Botan side of the comparison.
struct Rfc5297Vector {
    const char* name;
    const char* key;
    std::vector<const char*> parts;  // associated data, then the nonce when there is one
    bool lastIsNonce;
    const char* plain;
    const char* output;
};

// Each key is 32 bytes because SIV splits it into two AES-128 keys, one for the tag and one for
// the counter mode. The output is the tag followed by the ciphertext, so the 47 bytes of text in
// the second vector give 63.
const Rfc5297Vector Rfc5297Vectors[] = {
    {"A.1 deterministic", "fffefdfcfbfaf9f8f7f6f5f4f3f2f1f0f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff",
     {"101112131415161718191a1b1c1d1e1f2021222324252627"}, false, "112233445566778899aabbccddee",
     "85632d07c6e8f37f950acd320a2ecc9340c02b9690c4dc04daef7f6afe5c"},
    {"A.2 nonce-based", "7f7e7d7c7b7a79787776757473727170404142434445464748494a4b4c4d4e4f",
     {"00112233445566778899aabbccddeeffdeaddadadeaddadaffeeddccbbaa99887766554433221100",
      "102030405060708090a0", "09f911029d74e35bd84156c5635688c0"},
     true,
     "7468697320697320736f6d6520706c61696e7465787420746f20656e6372797074207573696e67205349562d414553",
     "7bdb6e3b432667eb06f4d14bff2fbd0fcb900f2fddbe404326601965c889bf17dba77ceb094fa663b7a3f748ba8af829ea64ad544a"
     "272e9c485b62a3fd5c0d"},
};

}  // namespace

// Each vector is checked three ways: against the published output, against Botan, and by opening
// it again. Agreement with Botan here also shows that the helper botans passes parts and nonce
// correctly, which the random tests below rely on.
TEST(Siv, MatchesTheRfc5297VectorsAndBotan)
{
    for (const auto& v : Rfc5297Vectors) {
        SCOPED_TRACE(v.name);
        const Bytes key = hex(v.key);
        std::vector<Bytes> parts;
        for (const char* part : v.parts)
            parts.push_back(hex(part));
        Siv siv("AES-128");
        siv.setKey(key.data(), key.size());

        const Bytes sealed = ours(siv, hex(v.plain), parts);
        // The false asks for lower-case hex, as the table is written; upper case would fail the
        // comparison although the bytes agree.
        EXPECT_EQ(Botan::hex_encode(sealed, false), v.output);
        EXPECT_EQ(sealed, botans("AES-128/SIV", key, hex(v.plain), parts, v.lastIsNonce));

        std::vector<std::span<const uint8_t>> views(parts.begin(), parts.end());
        Bytes opened(sealed.size() - Siv::TagSize);
        ASSERT_TRUE(siv.decrypt(sealed.data(), sealed.size(), opened.data(), views));
        EXPECT_EQ(opened, hex(v.plain));
    }
}

TEST(Siv, MatchesBotanAes256SivOnRandomInputs)
{
    std::mt19937 random(20261216);
    Botan::System_RNG rng;
    // One object takes 400 keys in turn, so anything setKey left over from the previous key would
    // show up as a mismatch with Botan.
    Siv siv("AES-256");
    for (int round = 0; round < 400; ++round) {
        const Bytes key = randomBytes(rng, 64);
        siv.setKey(key.data(), key.size());
        // Lengths around the block edges matter most; the counter spans several chunks at the top.
        const size_t length = round < 300 ? static_cast<size_t>(round % 70) : random() % 1200;
        const Bytes plain = randomBytes(rng, length);
        std::vector<Bytes> parts;
        // Rounds of equal length lie 70 apart, and 70 leaves 1 when divided by 3, so each short
        // length is met both with and without a part. Length 16 comes in round 16 with one part
        // and in rounds 86 and 156 with none. The part itself may be empty, which is not the same
        // input as no part.
        if (round % 3 == 1)
            parts.push_back(randomBytes(rng, random() % 40));

        const Bytes sealed = ours(siv, plain, parts);
        ASSERT_EQ(sealed, botans("AES-256/SIV", key, plain, parts, false)) << "length " << length;

        std::vector<std::span<const uint8_t>> views(parts.begin(), parts.end());
        Bytes opened(length);
        ASSERT_TRUE(siv.decrypt(sealed.data(), sealed.size(), opened.data(), views));
        ASSERT_EQ(opened, plain);
    }
}

// Flips the lowest bit of each sealed byte in turn. The six letters seal to 22 bytes, so indexes 0
// to 15 hit the tag and 16 to 21 the ciphertext; a change in either must be refused.
TEST(Siv, RefusesAlteredInput)
{
    const Bytes key(64, 7);
    Siv siv("AES-256");
    siv.setKey(key.data(), key.size());
    const Bytes plain{'s', 'e', 'c', 'r', 'e', 't'};
    const Bytes sealed = ours(siv, plain, {});
    for (size_t i = 0; i < sealed.size(); ++i) {
        Bytes altered = sealed;
        altered[i] ^= 1;
        // Filled with 0xaa so that the check below can tell an output that decrypt cleared from
        // one it never touched.
        Bytes opened(plain.size(), 0xaa);
        EXPECT_FALSE(siv.decrypt(altered.data(), altered.size(), opened.data())) << "byte " << i;
        EXPECT_EQ(opened, Bytes(plain.size(), 0)) << "a refused text leaves nothing behind";
    }
    // One byte less than a tag cannot hold a sealed text. The output pointer is null, so decrypt
    // has to refuse on the length alone, before it writes anything.
    Bytes shortInput(Siv::TagSize - 1);
    EXPECT_FALSE(siv.decrypt(shortInput.data(), shortInput.size(), nullptr));
    // 48 bytes would be two AES-192 keys; a Siv made for AES-256 needs two of 32 bytes and must
    // throw rather than take part of what it is given.
    EXPECT_THROW(siv.setKey(key.data(), 48), std::exception);
}

TEST(TextCodec, MatchesBotanBase64)
{
    Botan::System_RNG rng;
    const TextCodec codec;
    // Lengths 0 to 99 pass through each remainder by 3 many times, so texts ending in no, one and
    // two padding signs are all covered, and so is the empty text.
    for (size_t length = 0; length < 100; ++length) {
        const auto bytes = randomBytes(rng, length);
        const std::string text = codec.ToText(bytes);
        ASSERT_EQ(text, Botan::base64_encode(bytes.data(), bytes.size()));
        ASSERT_EQ(codec.ToBytes(text), bytes);
    }
}

TEST(TextCodec, RefusesWhatIsNotCanonicalBase64)
{
    const TextCodec codec;
    // Besides wrong lengths, misplaced padding and foreign characters, the list has texts whose
    // unused last bits are not zero. In "QR==" the R is 17, binary 010001: its top two bits finish
    // the byte 'A' and the other four, 0001, should be zero. A lenient decoder would read it as
    // "QQ==", giving two texts for the same bytes. The eight-character entries put the error in
    // the first or second group of four.
    for (const char* bad : {"A", "AB=", "A===", "AB=C", "ab_d", "ab d", "QQ==QQ==", "QR==", "QUF=", "====",
                            "\xff\xff\xff\xff", "QU_BQUFB", "QUFB\x80UFB", "QUFBQUF="}) {
        EXPECT_THROW(codec.ToBytes(bad), std::invalid_argument) << bad;
    }
    EXPECT_EQ(codec.ToBytes("QQ=="), std::vector<uint8_t>{'A'});
    EXPECT_TRUE(codec.ToBytes("").empty());
}

// 3 selects MD5 and 4 must throw. The digests are compared as text, so the lower case of the
// letters is part of what is checked.
TEST(HashEngine, GivesLowerCaseHexMd5)
{
    const QX_KH::crypto::HashEngine md5;
    EXPECT_EQ(md5.Hash(3, ""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5.Hash(3, "abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(md5.Hash(3, "message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
    EXPECT_THROW(md5.Hash(4, "abc"), std::exception);
}

TEST(CipherEngine, IsDeterministicAndRefusesAnotherKey)
{
    CipherEngine engine;
    // Equal inputs give equal text, with nothing random mixed in. That is what lets the inequality
    // below be put down to the key alone.
    const auto a = engine.Encrypt(56, "correct horse", "", "text KH_MP//");
    EXPECT_EQ(a, engine.Encrypt(56, "correct horse", "", "text KH_MP//"));
    EXPECT_NE(a, engine.Encrypt(56, "battery staple", "", "text KH_MP//"));
    EXPECT_EQ(engine.Decrypt(56, "correct horse", "", a), "text KH_MP//");
    // A wrong key must end in an exception, not in garbled text that a caller could take for the
    // real one.
    EXPECT_THROW(engine.Decrypt(56, "battery staple", "", a), std::exception);
    EXPECT_THROW(engine.Encrypt(57, "correct horse", "", "x"), std::exception);
    EXPECT_THROW(engine.Encrypt(56, "correct horse", "extra", "x"), std::exception);

    // A kept key serves every object without a second slow derivation, until it is
    // forgotten.
    engine.setKey("correct horse");
    engine.keepKey();
    // The counter is static, shared by all engines, so only differences from this reading mean
    // anything. It is read after keepKey, so a derivation done by the two calls above is not
    // counted.
    const auto before = CipherEngine::slowDerivations();
    // A separate object on purpose: the key that engine kept must also spare other engines the
    // derivation, not just the one that kept it.
    CipherEngine other;
    EXPECT_EQ(other.Decrypt(56, "correct horse", "", a), "text KH_MP//");
    EXPECT_EQ(CipherEngine::slowDerivations(), before);
    engine.forgetKey();
    // A new engine again, so that no key held in the object itself can hide the derivation that
    // must now happen exactly once more.
    CipherEngine third;
    EXPECT_EQ(third.Decrypt(56, "correct horse", "", a), "text KH_MP//");
    EXPECT_EQ(CipherEngine::slowDerivations(), before + 1);
}

// Both engines get the same number, key and text, and encryption is deterministic, so the outputs
// can differ only through the way the key is derived.
TEST(CipherEngine, HkdfAndArgon2KeysDiffer)
{
    CipherEngine slow(QX_KH::crypto::KeyDerivation::Argon2id);
    CipherEngine fast(QX_KH::crypto::KeyDerivation::Hkdf);
    EXPECT_NE(slow.Encrypt(56, "correct horse", "", "x"), fast.Encrypt(56, "correct horse", "", "x"));
}

TEST(Siv, ManyAtOnceMatchesBotanAndRefusesAlteredTexts)
{
    std::mt19937 random(5297);
    Botan::System_RNG rng;
    Siv siv("AES-256");
    for (int round = 0; round < 60; ++round) {
        const Bytes key = randomBytes(rng, 64);
        siv.setKey(key.data(), key.size());
        const size_t count = 1 + random() % 40;
        std::vector<Bytes> plains;
        std::vector<Bytes> sealed;
        std::vector<bool> altered;
        for (size_t j = 0; j < count; ++j) {
            // Every fifth text may reach 299 bytes while the others stay under 50, so one batch
            // mixes lengths and some texts need far more blocks than their neighbours. Empty texts
            // can occur too.
            plains.push_back(randomBytes(rng, j % 5 == 0 ? random() % 300 : random() % 50));
            sealed.push_back(botans("AES-256/SIV", key, plains.back(), {}, false));
            // About one text in seven gets a single flipped bit, anywhere in tag or ciphertext.
            // Even an empty text seals to a 16-byte tag, so the remainder below never divides by
            // zero.
            altered.push_back(random() % 7 == 0);
            if (altered.back())
                sealed.back()[random() % sealed.back().size()] ^= 0x10;
        }
        std::vector<Bytes> opened(count);
        std::vector<Siv::Job> jobs;
        for (size_t j = 0; j < count; ++j) {
            // The buffer gets its size before the job takes its address, as a job holds raw
            // pointers and a later reallocation would leave them dangling.
            opened[j].assign(plains[j].size(), 0xaa);
            jobs.push_back({sealed[j].data(), sealed[j].size(), opened[j].data(), false});
        }
        siv.decryptMany(jobs.data(), jobs.size());
        for (size_t j = 0; j < count; ++j) {
            // Each job carries its own verdict: a refused text must neither fail the intact ones
            // in its batch nor pass because of them, and its own output must be zeros.
            ASSERT_EQ(jobs[j].ok, !altered[j]) << "round " << round << " text " << j;
            ASSERT_EQ(opened[j], altered[j] ? Bytes(plains[j].size(), 0) : plains[j]) << "round " << round;
        }
    }
}

// The steps of S2V (a prefix of associated data made once, then many texts from it)
// give the bytes of the whole operation, one text at a time or many at once.
TEST(Siv, PrefixedTextsOneOrManyAtOnceMatchBotan)
{
    std::mt19937 random(7816);
    Botan::System_RNG rng;
    Siv siv("AES-256");
    for (int round = 0; round < 40; ++round) {
        const Bytes key = randomBytes(rng, 64);
        siv.setKey(key.data(), key.size());
        const std::vector<Bytes> parts = {randomBytes(rng, 32), randomBytes(rng, 2)};
        // The prefix depends on the key, so it is made after setKey, anew in each round. S2V
        // doubles its running value between parts, so they must be absorbed in the order Botan
        // numbers them.
        Siv::Prefix prefix = siv.start();
        siv.absorb(prefix, parts[0].data(), parts[0].size());
        // The second part goes in as a ready CMAC instead of as bytes. Both ways have to amount to
        // the same step, or the comparison with Botan fails.
        Siv::absorbMac(prefix, siv.cmacOf(parts[1].data(), parts[1].size()));
        const size_t count = 1 + random() % 30;
        std::vector<Bytes> plains;
        std::vector<Bytes> sealed(count);
        std::vector<Siv::Job> jobs;
        for (size_t j = 0; j < count; ++j)
            plains.push_back(randomBytes(rng, j % 4 == 0 ? random() % 200 : random() % 40));
        for (size_t j = 0; j < count; ++j) {
            sealed[j].assign(plains[j].size() + Siv::TagSize, 0);
            // All jobs point to the same prefix, which must outlive them. It is used again by
            // encryptFrom and decryptMany below, so a batch that changed it would break the later
            // comparisons.
            jobs.push_back({plains[j].data(), plains[j].size(), sealed[j].data(), false, &prefix});
        }
        siv.encryptMany(jobs.data(), jobs.size());
        for (size_t j = 0; j < count; ++j) {
            const Bytes expected = botans("AES-256/SIV", key, plains[j], parts, false);
            ASSERT_EQ(sealed[j], expected) << "round " << round << " text " << j;
            Bytes one(expected.size());
            siv.encryptFrom(prefix, plains[j].data(), plains[j].size(), one.data());
            ASSERT_EQ(one, expected);
        }
        std::vector<Bytes> opened(count);
        jobs.clear();
        for (size_t j = 0; j < count; ++j) {
            // The sealed buffers now serve as input, and each output has the length of its plain
            // text, without the tag.
            opened[j].assign(plains[j].size(), 0xaa);
            jobs.push_back({sealed[j].data(), sealed[j].size(), opened[j].data(), false, &prefix});
        }
        siv.decryptMany(jobs.data(), jobs.size());
        for (size_t j = 0; j < count; ++j) {
            ASSERT_TRUE(jobs[j].ok);
            ASSERT_EQ(opened[j], plains[j]);
        }
    }
}
