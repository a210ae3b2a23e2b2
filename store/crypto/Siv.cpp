/*
 * Turns a text into a 16-byte tag plus ciphertext of the same length, and back, with the tag
 * doubling as the counter-mode IV. setKey must come first: it keys one cipher for the CMACs and
 * one for the keystream, and derives the subkeys and the starting S2V state. A single text goes
 * through s2vFinish and ctr; the batched calls do the same two steps for many jobs in s2vMany and
 * ctrMany. Enciphering takes the tag before the keystream, deciphering the other way round,
 * because the tag covers the plain text. The buffers are members, so one object cannot serve two
 * calls at once.
 */
#include "crypto/Siv.h"

#include <botan/exceptn.h>
#include <botan/mem_ops.h>

#include <algorithm>
#include <cstring>

namespace QX_KH::crypto {

namespace {

constexpr size_t Block = 16;
// ctr makes at most this many keystream blocks (256 bytes) per pass and relies on setKey having
// sized stream_ for them.
constexpr size_t StreamBlocks = 16;

// Doubling in GF(2^128) as RFC 5297 and CMAC define it.
void dbl(uint8_t b[Block])
{
    // The bit shifted out at the top comes back as 0x87 in the last byte: 80 00 .. 00 becomes 00
    // .. 00 87. The loop reads b[i + 1] before overwriting it, so doubling works in place.
    const uint8_t carry = static_cast<uint8_t>(b[0] >> 7);
    for (size_t i = 0; i + 1 < Block; ++i)
        b[i] = static_cast<uint8_t>((b[i] << 1) | (b[i + 1] >> 7));
    b[Block - 1] = static_cast<uint8_t>((b[Block - 1] << 1) ^ (carry * 0x87));
}

bool sameBlock(const uint8_t* a, const uint8_t* b)
{
    // Differences are gathered over the whole block without an early exit, so the time taken does
    // not tell where the first mismatch lies.
    uint8_t difference = 0;
    for (size_t i = 0; i < Block; ++i)
        difference |= static_cast<uint8_t>(a[i] ^ b[i]);
    return difference == 0;
}

void xorInto(uint8_t* out, const uint8_t* in, size_t n)
{
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        // Going through memcpy lets out and in have any alignment. With n = 20, two words are done
        // here and the last four bytes below.
        uint64_t a;
        uint64_t b;
        std::memcpy(&a, out + i, 8);
        std::memcpy(&b, in + i, 8);
        a ^= b;
        std::memcpy(out + i, &a, 8);
    }
    for (; i < n; ++i)
        out[i] ^= in[i];
}

}  // namespace

Siv::Siv(std::string_view cipherName)
    : macCipher_(Botan::BlockCipher::create_or_throw(std::string(cipherName)))
    , ctrCipher_(macCipher_->clone())
{
    // The subkeys, counters and tags are fixed 16-byte arrays, so a cipher with another block size
    // cannot be used.
    if (macCipher_->block_size() != Block)
        throw Botan::Invalid_Argument("SIV needs a 128-bit block cipher");
}

Siv::~Siv()
{
    clear();
}

void Siv::clear()
{
    // The buffers keep their sizes and lose their contents; the next setKey can reuse them.
    macCipher_->clear();
    ctrCipher_->clear();
    Botan::secure_scrub_memory(k1_, sizeof k1_);
    Botan::secure_scrub_memory(k2_, sizeof k2_);
    Botan::secure_scrub_memory(zeroMac_, sizeof zeroMac_);
    Botan::secure_scrub_memory(zeroMac2_, sizeof zeroMac2_);
    // The scratch and keystream buffers hold the last texts and keystream.
    for (auto* buffer : {&scratch_, &stream_, &macLanes_})
        Botan::secure_scrub_memory(buffer->data(), buffer->size());
}

size_t Siv::keyLength() const
{
    // For AES-256 this is 64. setKey also takes shorter keys when half their length suits the
    // cipher.
    return 2 * macCipher_->maximum_keylength();
}

void Siv::setKey(const uint8_t* key, size_t length)
{
    // Oddness is tested by itself because the division would hide it: 65 / 2 is 32, a valid AES
    // length. Both tests run before either cipher is touched, so a refused length leaves the
    // earlier key working.
    if (length % 2 != 0 || !macCipher_->valid_keylength(length / 2))
        throw Botan::Invalid_Key_Length("SIV", length);
    macCipher_->set_key(key, length / 2);
    ctrCipher_->set_key(key + length / 2, length / 2);
    // Taken here, not at construction: secret memory is set up when a key first arrives.
    if (stream_.size() < StreamBlocks * Block)
        stream_.resize(StreamBlocks * Block);

    // The CMAC subkeys come from the enciphered zero block: doubled once for k1_, twice for k2_.
    uint8_t l[Block] = {};
    macCipher_->encrypt(l);
    std::memcpy(k1_, l, Block);
    dbl(k1_);
    std::memcpy(k2_, k1_, Block);
    dbl(k2_);
    Botan::secure_scrub_memory(l, Block);

    // This needs k1_ in place already, since cmac masks a full last block with it.
    const uint8_t zero[Block] = {};
    cmac(zero, Block, zeroMac_);
    std::memcpy(zeroMac2_, zeroMac_, Block);
    dbl(zeroMac2_);
}

void Siv::cmac(const uint8_t* message, size_t length, uint8_t mac[Block])
{
    uint8_t x[Block] = {};
    // Every block but the last goes straight through the chain.
    const size_t fullBlocks = length == 0 ? 0 : (length - 1) / Block;
    for (size_t i = 0; i < fullBlocks; ++i) {
        xorInto(x, message + i * Block, Block);
        macCipher_->encrypt(x);
    }
    // The last block is 0 to Block bytes; the bound in the loop lets the compiler see it.
    const size_t rest = length - fullBlocks * Block;
    // Lengths 0, 16, 32 and 33 leave a last block of 0, 16, 16 and 1 bytes; a text that ends on a
    // block boundary keeps its final block for the masking below.
    const uint8_t* last = message + fullBlocks * Block;
    for (size_t i = 0; i < rest && i < Block; ++i)
        x[i] ^= last[i];
    // A complete block takes k1_, a padded one k2_, so a short text and a full block that equals
    // its padded form get different MACs. In the else branch rest is at most 15, which keeps
    // x[rest] in range; an empty message is marked at x[0].
    if (rest == Block) {
        xorInto(x, k1_, Block);
    } else {
        x[rest] ^= 0x80;
        xorInto(x, k2_, Block);
    }
    macCipher_->encrypt(x);
    std::memcpy(mac, x, Block);
}

void Siv::s2v(const uint8_t* plain, size_t length, Parts associated, uint8_t v[Block])
{
    // The order of the parts counts, and an empty part counts too: it still doubles the state and
    // adds the CMAC of nothing.
    Prefix d = start();
    for (const auto part : associated)
        absorb(d, part.data(), part.size());
    s2vFinish(d.data(), plain, length, v);
}

Siv::Prefix Siv::start() const
{
    Prefix d;
    // The state depends on the key, so a Prefix kept by a caller is of no use after setKey with
    // another key.
    std::memcpy(d.data(), zeroMac_, Block);
    return d;
}

Siv::Prefix Siv::cmacOf(const uint8_t* part, size_t length)
{
    Prefix m;
    // Passing this result to absorbMac has the same effect as absorb on the part itself, so one
    // CMAC can serve several states.
    cmac(part, length, m.data());
    return m;
}

void Siv::absorb(Prefix& state, const uint8_t* part, size_t length)
{
    uint8_t m[Block];
    cmac(part, length, m);
    dbl(state.data());
    xorInto(state.data(), m, Block);
}

void Siv::absorbMac(Prefix& state, const Prefix& mac)
{
    dbl(state.data());
    xorInto(state.data(), mac.data(), Block);
}

void Siv::s2vFinish(const uint8_t* start, const uint8_t* plain, size_t length, uint8_t v[Block])
{
    uint8_t d[Block];
    std::memcpy(d, start, Block);
    if (length >= Block) {
        // The state is XORed into the last 16 bytes, wherever the blocks fall: bytes 4 to 19 of a
        // 20-byte text. That is done on a copy because the caller's text must stay unchanged.
        scratch_.assign(plain, plain + length);
        xorInto(scratch_.data() + length - Block, d, Block);
        cmac(scratch_.data(), length, v);
    } else {
        dbl(d);
        uint8_t t[Block] = {};
        if (length > 0)
            std::memcpy(t, plain, length);
        // length is at most 15 here, so the marker fits; an empty text becomes 80 00 .. 00.
        t[length] = 0x80;
        xorInto(d, t, Block);
        // d is now the single, complete block to authenticate.
        uint8_t x[Block];
        // The CMAC of one full block is a single encryption after masking with k1_, so cmac is not
        // needed.
        std::memcpy(x, d, Block);
        xorInto(x, k1_, Block);
        macCipher_->encrypt(x);
        std::memcpy(v, x, Block);
    }
}

void Siv::ctr(const uint8_t v[Block], const uint8_t* in, size_t length, uint8_t* out)
{
    uint8_t counter[Block];
    std::memcpy(counter, v, Block);
    // These are bits 63 and 31 of the low half. The change is made to a copy; the tag itself goes
    // out with both bits intact.
    counter[8] &= 0x7f;
    counter[12] &= 0x7f;
    // The two cleared bits keep the low 64 bits from carrying for any real length.
    uint64_t low = 0;
    for (size_t i = 8; i < Block; ++i)
        low = (low << 8) | counter[i];

    size_t done = 0;
    while (done < length) {
        const size_t chunk = std::min(length - done, StreamBlocks * Block);
        // A partial block still costs a whole one: 300 bytes take a pass of 256, then one of 44
        // with three blocks, whose last four keystream bytes go unused.
        const size_t blocks = (chunk + Block - 1) / Block;
        for (size_t b = 0; b < blocks; ++b) {
            uint8_t* block = stream_.data() + b * Block;
            std::memcpy(block, counter, 8);
            for (size_t i = 0; i < 8; ++i)
                block[8 + i] = static_cast<uint8_t>(low >> (56 - 8 * i));
            ++low;
        }
        // The counter blocks are enciphered in place and become the keystream.
        ctrCipher_->encrypt_n(stream_.data(), stream_.data(), blocks);
        for (size_t i = 0; i < chunk; ++i)
            out[done + i] = in[done + i] ^ stream_[i];
        done += chunk;
    }
}

void Siv::encrypt(const uint8_t* in, size_t length, uint8_t* out, Parts associated)
{
    uint8_t v[Block];
    // The tag is complete before ctr writes anything, so in may be out + Block, where the
    // ciphertext goes.
    s2v(in, length, associated, v);
    ctr(v, in, length, out + Block);
    std::memcpy(out, v, Block);
}

bool Siv::decrypt(const uint8_t* in, size_t length, uint8_t* out, Parts associated)
{
    Prefix d = start();
    for (const auto part : associated)
        absorb(d, part.data(), part.size());
    return decryptFrom(d, in, length, out);
}

void Siv::encryptFrom(const Prefix& state, const uint8_t* in, size_t length, uint8_t* out)
{
    uint8_t v[Block];
    s2vFinish(state.data(), in, length, v);
    ctr(v, in, length, out + Block);
    std::memcpy(out, v, Block);
}

bool Siv::decryptFrom(const Prefix& state, const uint8_t* in, size_t length, uint8_t* out)
{
    // Without this test the subtraction below would wrap around. A length of exactly 16 is a valid
    // input: an empty text with its tag.
    if (length < Block)
        return false;
    const size_t plainLength = length - Block;
    // The text has to be deciphered before it can be checked, so out holds unproven bytes until
    // the comparison. out must not overlap the first 16 bytes of in, which are compared
    // afterwards.
    ctr(in, in + Block, plainLength, out);
    uint8_t v[Block];
    s2vFinish(state.data(), out, plainLength, v);
    if (!sameBlock(v, in)) {
        Botan::secure_scrub_memory(out, plainLength);
        return false;
    }
    return true;
}

// A job's plain text, its length, the synthetic IV and where the counter mode reads and
// writes: a decrypt job holds the IV and ciphertext in `in`, an encrypt job the plain text.
namespace {

struct JobView {
    const uint8_t* plain;
    size_t length;
    const uint8_t* iv;
    const uint8_t* from;
    uint8_t* to;
};

JobView viewOf(const Siv::Job& job, bool encrypting)
{
    if (encrypting)
        return {job.in, job.length, job.out, job.in, job.out + Siv::TagSize};
    // The length must be at least TagSize, or the subtraction wraps around; the batched calls do
    // not test it.
    return {job.out, job.length - Siv::TagSize, job.in, job.in + Siv::TagSize, job.out};
}

}  // namespace

void Siv::ctrMany(Job* jobs, size_t count, bool encrypting)
{
    // Counter mode for every text in one pass of the cipher.
    size_t streamBlocks = 0;
    // Each text is rounded up separately, so it starts on a block of its own: lengths 5 and 20
    // take 1 + 2 blocks.
    for (size_t j = 0; j < count; ++j)
        streamBlocks += (viewOf(jobs[j], encrypting).length + Block - 1) / Block;
    if (stream_.size() < streamBlocks * Block)
        stream_.resize(streamBlocks * Block);
    uint8_t* block = stream_.data();
    for (size_t j = 0; j < count; ++j) {
        const JobView job = viewOf(jobs[j], encrypting);
        const uint8_t* v = job.iv;
        uint64_t low = 0;
        for (size_t i = 8; i < Block; ++i)
            low = (low << 8) | v[i];
        // The same two bits that ctr clears; both ways must give the same counters for one tag.
        low &= ~(uint64_t{1} << 63) & ~(uint64_t{1} << 31);
        const size_t blocks = (job.length + Block - 1) / Block;
        for (size_t b = 0; b < blocks; ++b, block += Block) {
            std::memcpy(block, v, 8);
            block[8] &= 0x7f;
            for (size_t i = 0; i < 8; ++i)
                block[8 + i] = static_cast<uint8_t>(low >> (56 - 8 * i));
            ++low;
        }
    }
    ctrCipher_->encrypt_n(stream_.data(), stream_.data(), streamBlocks);
    block = stream_.data();
    for (size_t j = 0; j < count; ++j) {
        const JobView job = viewOf(jobs[j], encrypting);
        if (job.length > 0) {
            // memmove allows from and to to overlap; the keystream is then applied to the
            // destination alone.
            std::memmove(job.to, job.from, job.length);
            xorInto(job.to, block, job.length);
        }
        // The step must match the block count used when the counters were laid out, or later jobs
        // would get another job's keystream.
        block += (job.length + Block - 1) / Block * Block;
    }
}

void Siv::s2vMany(const Job* jobs, size_t count, bool encrypting)
{
    // S2V: each text's CMAC input laid out as whole blocks, the last one already
    // padded and masked with its subkey.
    offsets_.resize(count + 1);
    // Job j owns the bytes from offsets_[j] to offsets_[j + 1]. Lengths 5, 16 and 20 give 0, 16,
    // 32, 64; even an empty text takes one block.
    offsets_[0] = 0;
    for (size_t j = 0; j < count; ++j) {
        const size_t length = viewOf(jobs[j], encrypting).length;
        offsets_[j + 1] = offsets_[j] + (length <= Block ? Block : (length + Block - 1) / Block * Block);
    }
    // The zero fill supplies the padding after each text's 0x80 byte.
    scratch_.assign(offsets_[count], 0);
    for (size_t j = 0; j < count; ++j) {
        const JobView job = viewOf(jobs[j], encrypting);
        const size_t length = job.length;
        uint8_t* t = scratch_.data() + offsets_[j];
        const size_t size = offsets_[j + 1] - offsets_[j];
        if (length > 0)
            std::memcpy(t, job.plain, length);
        if (length >= Block) {
            // For 20 bytes the state covers bytes 4 to 19, 0x80 lands on byte 20 and k2_ masks
            // bytes 16 to 31.
            xorInto(t + length - Block, jobs[j].prefix != nullptr ? jobs[j].prefix->data() : zeroMac_, Block);
            if (length % Block != 0)
                t[length] ^= 0x80;
            xorInto(t + size - Block, length % Block == 0 ? k1_ : k2_, Block);
        } else {
            // The padded text mixed with the doubled state counts as a complete block for the
            // CMAC, hence k1_ below and not k2_.
            t[length] ^= 0x80;
            if (jobs[j].prefix != nullptr) {
                uint8_t d[Block];
                std::memcpy(d, jobs[j].prefix->data(), Block);
                dbl(d);
                xorInto(t, d, Block);
            } else {
                xorInto(t, zeroMac2_, Block);
            }
            xorInto(t, k1_, Block);
        }
    }

    // The CMAC chains advance in lock step, longest first, so that the chains still
    // running are always a prefix and go through the cipher together. A counting sort
    // puts them in that order: most texts take one to three blocks.
    size_t longest = 0;
    for (size_t j = 0; j < count; ++j)
        longest = std::max(longest, (offsets_[j + 1] - offsets_[j]) / Block);
    starts_.assign(longest + 2, 0);
    // Counts go one slot past their bucket so that the running sum yields each bucket's first
    // position. Block counts 1, 3, 1 give starts 0, 1, 1, 3, 3 and the order 1, 0, 2.
    for (size_t j = 0; j < count; ++j)
        ++starts_[longest - (offsets_[j + 1] - offsets_[j]) / Block + 1];
    for (size_t b = 1; b < starts_.size(); ++b)
        starts_[b] += starts_[b - 1];
    order_.resize(count);
    for (size_t j = 0; j < count; ++j)
        order_[starts_[longest - (offsets_[j + 1] - offsets_[j]) / Block]++] = static_cast<uint32_t>(j);
    if (macLanes_.size() < count * Block)
        macLanes_.resize(count * Block);
    // The lanes may still hold the tags of an earlier batch, and each chain must start from zero.
    std::fill(macLanes_.begin(), macLanes_.begin() + static_cast<ptrdiff_t>(count * Block), 0);
    size_t active = count;
    for (size_t round = 0; active > 0; ++round) {
        // Finished chains sit at the end and drop out, their tags staying in their lanes. With 3,
        // 1 and 1 blocks, the rounds run 3, 1 and 1 lanes.
        while (active > 0 && (offsets_[order_[active - 1] + 1] - offsets_[order_[active - 1]]) / Block <= round)
            --active;
        if (active == 0)
            break;
        for (size_t lane = 0; lane < active; ++lane)
            xorInto(macLanes_.data() + lane * Block, scratch_.data() + offsets_[order_[lane]] + round * Block, Block);
        macCipher_->encrypt_n(macLanes_.data(), macLanes_.data(), active);
    }
}

void Siv::decryptMany(Job* jobs, size_t count)
{
    // Must come before s2vMany, which reads the plain texts from each job's out.
    ctrMany(jobs, count, false);
    s2vMany(jobs, count, false);
    for (size_t lane = 0; lane < count; ++lane) {
        Job& job = jobs[order_[lane]];
        // Each job is judged alone: a failed one has its own output wiped and the others keep
        // theirs. The tag at the start of in must still be intact here.
        job.ok = sameBlock(macLanes_.data() + lane * Block, job.in);
        if (!job.ok)
            Botan::secure_scrub_memory(job.out, job.length - Block);
    }
}

void Siv::encryptMany(Job* jobs, size_t count)
{
    s2vMany(jobs, count, true);
    for (size_t lane = 0; lane < count; ++lane) {
        Job& job = jobs[order_[lane]];
        // ctrMany takes its IV from the start of out, so the tags must be written before it runs.
        // A job's plain text must therefore not overlap those 16 bytes.
        std::memcpy(job.out, macLanes_.data() + lane * Block, Block);
        job.ok = true;
    }
    ctrMany(jobs, count, true);
}

}  // namespace QX_KH::crypto
