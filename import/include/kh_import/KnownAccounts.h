// The accounts that an import must not add again: those of the open file and those the
// import took so far. An account is identical to another when its kind, every text, the
// secret code's expiration, the "this is my account" flag and the extras (custom fields in
// their order, the two-factor address, attachments, auto-type, the Secret Service flag) are
// equal; its dates (AccountDate, Modified) and ID are not compared.
#pragma once

#include <qx_kh/Records.h>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_set>

namespace QX_KH {
class KH;
}

namespace KhImport {

// Holds a keyed hash of each account under a key drawn for this object only, never a text,
// so that what it keeps could not be tried against a guess later.
class KnownAccounts {
public:
    KnownAccounts();
    ~KnownAccounts();
    // False when the system's random generator gave no key: nothing can be compared then.
    bool ready() const;
    KnownAccounts(const KnownAccounts&) = delete;
    KnownAccounts& operator=(const KnownAccounts&) = delete;

    // Every account of the open file, one kind deciphered at a time.
    void addFile(QX_KH::KH& store);
    // True, remembering it, for an account identical to none known; false for a duplicate.
    [[nodiscard]] bool insert(const QX_KH::Account& account);

private:
    // The first 128 bits of the keyed hash: a chance collision among a million accounts is
    // one in 10^26. The bits are random already, so the first word is the set's hash.
    using Digest = std::array<uint64_t, 2>;
    struct DigestHash {
        size_t operator()(const Digest& digest) const { return static_cast<size_t>(digest[0]); }
    };
    Digest digest(const QX_KH::Account& account) const;

    struct Mac;
    std::unique_ptr<Mac> mac_;
    std::unordered_set<Digest, DigestHash> digests_;
};

}  // namespace KhImport
