// The accounts that an import must not add again: those of the open file and those the
// import took so far. An account is identical to another when its kind, every text, the
// secret code's expiration, the "this is my account" flag and the extras (custom fields in
// their order, the two-factor address, attachments, auto-type, the Secret Service flag) are
// equal; its dates (AccountDate, Modified) and ID are not compared.
#pragma once

#include <qx_kh/Records.h>

#include <memory>
#include <string>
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
    std::string digest(const QX_KH::Account& account) const;

    struct Mac;
    std::unique_ptr<Mac> mac_;
    std::unordered_set<std::string> digests_;
};

}  // namespace KhImport
