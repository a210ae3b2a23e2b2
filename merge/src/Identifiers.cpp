/*
 * Draws an identifier by hashing a fixed label, the account's identifier and two dates in two
 * rounds of 16 hex digits. The label, the starts and the order of the input must stay as they are,
 * or new copies would no longer match those already stored.
 */
#include "Identifiers.h"

#include <cstdint>
#include <cstring>

namespace KhMerge {

namespace {

// FNV-1a over 64 bits: identifiers need no secrecy, only to be spread.
class Fnv {
public:
    explicit Fnv(uint64_t start) : hash_(start) {}
    void add(std::string_view bytes)
    {
        for (const char c : bytes) {
            // Plain char may be signed; without the cast, a byte above 0x7f could also flip the
            // upper bits.
            hash_ ^= static_cast<unsigned char>(c);
            hash_ *= 0x100000001b3ULL;
        }
    }
    void add(double date)
    {
        char bytes[sizeof date];
        std::memcpy(bytes, &date, sizeof date);
        add(std::string_view(bytes, sizeof bytes));
    }
    uint64_t value() const { return hash_; }

private:
    uint64_t hash_;
};

void appendHex(std::string& to, uint64_t value)
{
    static constexpr char Digits[] = "0123456789abcdef";
    // Keeps leading zeros, so the length is always 16: 0x1f gives fourteen zeros, then 1f.
    for (int shift = 60; shift >= 0; shift -= 4)
        to += Digits[(value >> shift) & 0xf];
}

}  // namespace

std::string conflictCopyUid(std::string_view uid, double placeDate, double copyDate)
{
    if (uid.empty())
        return {};
    std::string id;
    for (const uint64_t start : {0xcbf29ce484222325ULL, 0x84222325cbf29ce4ULL}) {
        Fnv hash(start);
        hash.add("Keyhold conflict copy");
        hash.add(uid);
        hash.add(placeDate);
        hash.add(copyDate);
        hash.add(id);  // the second half depends on the first
        appendHex(id, hash.value());
    }
    return id;
}

}  // namespace KhMerge
