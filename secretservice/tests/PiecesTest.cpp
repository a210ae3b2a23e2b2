// The service's parts without a bus: the session cipher against a client computed
// independently, the object paths, and the names shown to the user.
#include "ClientName.h"
#include "ObjectPaths.h"
#include "SessionCipher.h"

#include <botan/bigint.h>
#include <botan/cipher_mode.h>
#include <botan/dh.h>
#include <botan/dl_group.h>
#include <botan/mac.h>
#include <botan/pubkey.h>
#include <botan/system_rng.h>

#include <gtest/gtest.h>

namespace KhSecretServiceTest {
namespace {

using namespace KhSecretService;
using Bytes = std::vector<std::uint8_t>;
using SecureBytes = Botan::secure_vector<std::uint8_t>;

// A client of the DH session as the protocol describes it, with HKDF written out
// (RFC 5869: extract with a zero salt, one block of expand with no info).
struct DhClient {
    // The key's initialiser uses both the generator and the group, and members are initialised in
    // the order they are declared, so these two must stay above the key.
    Botan::System_RNG rng;
    Botan::DL_Group group{"modp/ietf/1024"};
    Botan::DH_PrivateKey key{rng, group};

    Bytes publicKey() const
    {
        // BigInt::encode writes the number big-endian without leading zeros, so the result can be
        // shorter than the 128 bytes of the group's prime.
        const auto y = Botan::BigInt::encode(key.get_y());
        return Bytes(y.begin(), y.end());
    }

    SecureBytes aesKey(const Bytes &servicePublic)
    {
        // "Raw" applies no key derivation, so the agreed value goes unhashed into the HKDF steps
        // below, which must match what the service does with its own half.
        const Botan::PK_Key_Agreement agreement(key, rng, "Raw");
        const SecureBytes shared = agreement.derive_key(0, servicePublic.data(), servicePublic.size()).bits_of();
        auto hmac = Botan::MessageAuthenticationCode::create_or_throw("HMAC(SHA-256)");
        // The salt has the 32 bytes of a SHA-256 output. The same HMAC object then serves the
        // expand step: process() ends the first message, and set_key() replaces the salt with the
        // extracted key.
        hmac->set_key(Bytes(32, 0));
        const SecureBytes prk = hmac->process(shared);
        hmac->set_key(prk);
        // The first expand block covers the previous block (empty), the info (empty) and the
        // counter 1, which leaves a single byte to hash. Of the 32 bytes that come out, AES-128
        // takes the first 16.
        const std::uint8_t one = 1;
        SecureBytes okm = hmac->process(&one, 1);
        okm.resize(16);
        return okm;
    }
};

// The data is passed by value and worked on in place by finish(), which grows it by the padding or
// strips the padding off. "hunter2" has 7 bytes and comes back as one block of 16. The mode can be
// changed so that a test can encrypt a block with a padding of its own making.
SecureBytes cbc(const SecureBytes &key, const Bytes &iv, SecureBytes data, Botan::Cipher_Dir direction,
                const char *mode = "AES-128/CBC/PKCS7")
{
    auto cipher = Botan::Cipher_Mode::create_or_throw(mode, direction);
    cipher->set_key(key);
    cipher->start(iv);
    cipher->finish(data);
    return data;
}

SecureBytes bytesOf(const std::string &text)
{
    return SecureBytes(text.begin(), text.end());
}

// The public keys cross over: the client's goes into negotiate(), and the service's comes back as
// the output from which the client derives its AES key. The two sides never compare keys; they
// agree if each can read what the other encrypted.
TEST(SessionCipher, AgreesWithAnIndependentClientBothWays)
{
    DhClient client;
    Bytes padded = client.publicKey();
    // Some clients send their key with leading zeros; the number is what counts.
    padded.insert(padded.begin(), 3, 0);
    for (const Bytes &publicKey : {client.publicKey(), padded}) {
        auto negotiated = SessionCipher::negotiate(DhAlgorithm, publicKey);
        ASSERT_EQ(negotiated.status, NegotiateStatus::Ok);
        ASSERT_TRUE(negotiated.cipher->encrypted());
        const SecureBytes key = client.aesKey(negotiated.output);

        const auto first = negotiated.cipher->encode(bytesOf("hunter2"));
        const auto second = negotiated.cipher->encode(bytesOf("hunter2"));
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->parameters.size(), 16u);
        EXPECT_NE(first->parameters, second->parameters) << "each secret gets its own IV";
        EXPECT_EQ(cbc(key, first->parameters, first->value, Botan::DECRYPTION), bytesOf("hunter2"));

        const Bytes iv(16, 7);
        // The client picks an IV of its own here, so decode() has to work from the parameters it
        // is given and not from an IV that encode() made.
        const SecureBytes sent = cbc(key, iv, bytesOf("from the client"), Botan::ENCRYPTION);
        EXPECT_EQ(negotiated.cipher->decode(iv, sent), bytesOf("from the client"));
    }
}

TEST(SessionCipher, RefusesBadPublicKeysAndUnknownAlgorithms)
{
    // The numbers 1 and p - 1 have powers that are again only 1 or p - 1, so the shared secret
    // would be known beforehand. The last key has 257 non-zero bytes against the 128 of the prime.
    const Botan::DL_Group group("modp/ietf/1024");
    const auto encoded = [](const Botan::BigInt &number) {
        const auto bytes = Botan::BigInt::encode(number);
        return Bytes(bytes.begin(), bytes.end());
    };
    const std::vector<std::pair<const char *, Bytes>> keys = {
        {"empty", {}},
        {"zero", {0}},
        {"one", {1}},
        {"p - 1", encoded(group.get_p() - 1)},
        {"p", encoded(group.get_p())},
        {"too long", Bytes(257, 0x42)},
    };
    for (const auto &[name, key] : keys) {
        SCOPED_TRACE(name);
        EXPECT_EQ(SessionCipher::negotiate(DhAlgorithm, key).status, NegotiateStatus::BadPublicKey);
    }
    EXPECT_EQ(SessionCipher::negotiate("dh-ietf1024-sha256-aes256-cbc", Bytes{2}).status, NegotiateStatus::UnknownAlgorithm);
    // The empty key is itself refused in the table above, yet the status here is about the
    // algorithm: the name is judged before the key.
    EXPECT_EQ(SessionCipher::negotiate("", {}).status, NegotiateStatus::UnknownAlgorithm);
}

TEST(SessionCipher, RefusesMalformedSecrets)
{
    DhClient client;
    auto negotiated = SessionCipher::negotiate(DhAlgorithm, client.publicKey());
    ASSERT_EQ(negotiated.status, NegotiateStatus::Ok);
    const SecureBytes key = client.aesKey(negotiated.output);
    const Bytes iv(16, 1);
    // "secret" has 6 bytes and gets 10 of padding, so the value is exactly one block. Cutting off
    // one byte leaves 15, and an all-zero block ends in 0 where PKCS#7 needs 1 to 16.
    const SecureBytes good = cbc(key, iv, bytesOf("secret"), Botan::ENCRYPTION);
    // A block whose last byte is no PKCS#7 padding.
    const SecureBytes badPadding = cbc(key, iv, SecureBytes(16, 0), Botan::ENCRYPTION, "AES-128/CBC/NoPadding");

    struct Case {
        const char *name;
        Bytes parameters;
        SecureBytes value;
    };
    const std::vector<Case> cases = {
        {"short IV", Bytes(15, 1), good},
        {"no IV", {}, good},
        {"no value", iv, {}},
        {"partial block", iv, SecureBytes(good.begin(), good.end() - 1)},
        {"bad padding", iv, badPadding},
    };
    // A malformed secret has to come back as an empty result; an exception out of decode() would
    // fail the test.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(negotiated.cipher->decode(c.parameters, c.value));
    }
    // The unaltered pair still decodes after all the refusals, so each case failed by its own
    // defect and the cipher stays usable.
    EXPECT_TRUE(negotiated.cipher->decode(iv, good));

    auto plain = SessionCipher::negotiate(PlainAlgorithm, {});
    ASSERT_EQ(plain.status, NegotiateStatus::Ok);
    EXPECT_FALSE(plain.cipher->encrypted());
    EXPECT_EQ(plain.cipher->decode({}, bytesOf("as is")), bytesOf("as is"));
    EXPECT_FALSE(plain.cipher->decode(iv, bytesOf("as is"))) << "plain has no parameters";
}

TEST(ObjectPaths, ParsesOnlyThePathsOfTheService)
{
    struct Case {
        const char *path;
        PathKind kind;
        const char *name;
        const char *itemId;
        std::uint64_t number;
    };
    // An item id of letters and digits stands as it is; others are written as an underscore and
    // the hex of each byte, so "a-b" becomes _612d62. Numbers of sessions and prompts start at 1,
    // have no leading zero and must fit 64 bits, which the one with twenty nines does not.
    const std::vector<Case> cases = {
        {"/org/freedesktop/secrets", PathKind::Service, "", "", 0},
        {"/org/freedesktop/secrets/collection", PathKind::CollectionNode, "", "", 0},
        {"/org/freedesktop/secrets/collection/keyhold", PathKind::Collection, "keyhold", "", 0},
        {"/org/freedesktop/secrets/collection/keyhold/0123abcd", PathKind::Item, "keyhold", "0123abcd", 0},
        {"/org/freedesktop/secrets/collection/keyhold/_612d62", PathKind::Item, "keyhold", "a-b", 0},
        {"/org/freedesktop/secrets/collection/keyhold/_6162", PathKind::Unknown, "", "", 0},  // "ab" has a shorter form
        {"/org/freedesktop/secrets/collection/keyhold/_6", PathKind::Unknown, "", "", 0},
        {"/org/freedesktop/secrets/collection/keyhold/_zz", PathKind::Unknown, "", "", 0},
        {"/org/freedesktop/secrets/collection/keyhold/a_b", PathKind::Unknown, "", "", 0},
        {"/org/freedesktop/secrets/collection/keyhold/x/y", PathKind::Unknown, "", "", 0},
        {"/org/freedesktop/secrets/aliases/default", PathKind::Alias, "default", "", 0},
        {"/org/freedesktop/secrets/session/12", PathKind::Session, "", "", 12},
        {"/org/freedesktop/secrets/session/012", PathKind::Unknown, "", "", 0},
        {"/org/freedesktop/secrets/session/0", PathKind::Unknown, "", "", 0},
        {"/org/freedesktop/secrets/session/99999999999999999999", PathKind::Unknown, "", "", 0},
        {"/org/freedesktop/secrets/prompt/3", PathKind::Prompt, "", "", 3},
        {"/org/freedesktop/secrets/", PathKind::Unknown, "", "", 0},
        {"/org/freedesktop/secretsx", PathKind::Unknown, "", "", 0},
        {"/org/freedesktop/secrets//session", PathKind::Unknown, "", "", 0},
        {"/org/freedesktop/secrets/other/1", PathKind::Unknown, "", "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const ParsedPath parsed = parsePath(c.path);
        EXPECT_EQ(parsed.kind, c.kind);
        // The other fields are compared only when the kind is right and known. They mean nothing
        // for Unknown, and a wrong kind is reported once instead of four times.
        if (parsed.kind == c.kind && c.kind != PathKind::Unknown) {
            EXPECT_EQ(parsed.name, c.name);
            EXPECT_EQ(parsed.itemId, c.itemId);
            EXPECT_EQ(parsed.number, c.number);
        }
    }
}

// Going from id to path and back shows that two of these ids cannot share a path. The empty id
// matters most: its path must still parse as an item, not as the collection that holds it.
TEST(ObjectPaths, EveryItemIdHasOnePathThatLeadsBackToIt)
{
    for (const std::string &id : std::vector<std::string>{"0123456789abcdef0123456789abcdef", "a-b", "_", "", "with space", "ü", std::string(255, 'x')}) {
        SCOPED_TRACE(id);
        const std::string path = itemPath("keyhold", id);
        const ParsedPath parsed = parsePath(path);
        ASSERT_EQ(parsed.kind, PathKind::Item);
        EXPECT_EQ(parsed.itemId, id);
        EXPECT_EQ(itemPath("keyhold", parsed.itemId), path);
    }
}

TEST(ClientName, ShowsOnlySafeBoundedText)
{
    // Each refused byte becomes one question mark, so a three-byte character gives three. The last
    // name has 61 letters and two characters of 2 bytes, 65 bytes in all; 63 are kept, because the
    // second é is dropped whole and not split.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"secret-tool", "secret-tool"},
        {"two\nlines", "two?lines"},
        {"bell\x07", "bell?"},
        {"bad\xff", "bad?"},
        {"\xc0\xaf", "??"},              // an overlong '/'
        {"a\u202eb", "a???b"},           // the right-to-left override, byte by byte
        {"\xc2\x85", "??"},              // a C1 control
        {"Ünïcödé", "Ünïcödé"},
        {std::string(41, 'a') + std::string(20, 'b') + "éé", std::string(41, 'a') + std::string(20, 'b') + "é"},
    };
    for (const auto &[raw, shown] : cases) {
        SCOPED_TRACE(raw);
        EXPECT_EQ(displaySafe(raw), shown);
    }
    // Process id 0 names no program that could be shown, and the answer is an empty string, not a
    // failure.
    EXPECT_EQ(programOfProcess(0), "");
}

}  // namespace
}  // namespace KhSecretServiceTest
