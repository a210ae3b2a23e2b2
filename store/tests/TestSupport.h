// Shared helpers of the store's tests: a private folder, raw file access, and the
// door into KH's private operations.
#pragma once

#include <qx_kh/KH.h>

#include "FileOps.h"
#include "Image.h"

#include <botan/secmem.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace QX_KH {

struct KHTestAccess {
    static std::string encrypt_Field(KH& kh, std::string_view plain) { return kh.encrypt_Field(plain); }
    static std::string decrypt_Field(KH& kh, std::string_view stored) { return kh.decrypt_Field(stored); }
    static std::string decrypt_Field(KH& kh, std::string_view stored, std::string_view key)
    {
        return kh.decrypt_Field(stored, key);
    }
    // A text as the open file stores them (for an account of identifier and nonce zero).
    static std::string encrypt_Text(KH& kh, std::string_view plain);
    static void set_MasterPassword(KH& kh, const std::string& password) { kh.set_MasterPassword(password); }
    static std::string get_MasterPassword(KH& kh) { return kh.get_MasterPassword(); }
    static detail::Image& image(KH& kh);
    // The 64 bytes derived for the open file (or the key set_MasterPassword gave).
    static const crypto::SecureBytes& masterKey(KH& kh);
    // Writes bytes to path as a password file under kh's open file's key and salt, with the
    // trailer's sections edited: what another writer of the format could have written.
    // With trailerVersion 1 the texts are written in the earlier form (no associated data,
    // under the key itself), as a file of that version holds them.
    static void writeResealed(KH& kh, const std::string& path, const std::string& bytes,
                              const std::function<void(std::string& sections)>& edit, uint16_t trailerVersion = 2);
    // Seals bytes (a password file under kh's open file's key, whose layout or texts a test
    // changed) again, as a writer with the key could.
    static void reseal(KH& kh, const std::string& path, const std::string& bytes);
    static void setFileOps(KH& kh, std::shared_ptr<detail::FileOps> ops);
    static bool encrypt_Account(KH& kh, const Account& account, detail::StoredAccount& stored)
    {
        return kh.encrypt_Account(account, stored);
    }
    static Account decrypt_Account(KH& kh, const detail::StoredAccount& stored)
    {
        return kh.decrypt_Account(stored, nowDate());
    }
};

}  // namespace QX_KH

namespace khtest {

inline constexpr const char* Password = "correct horse";
inline constexpr const char* WrongPassword = "battery staple";

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    std::filesystem::path path(std::string_view name) const { return dir_ / name; }
    std::string file(std::string_view name) const { return path(name).string(); }
    size_t entries() const;

private:
    std::filesystem::path dir_;
};

std::string readBytes(const std::string& path);
void writeBytes(const std::string& path, std::string_view bytes);

// Little-endian encodings as the password file uses them.
void putU16(std::string& out, uint16_t value);
void putI32(std::string& out, int32_t value);
void putDouble(std::string& out, double value);
void putText(std::string& out, std::string_view text);
uint16_t getU16(std::string_view bytes, size_t at);
int32_t getI32(std::string_view bytes, size_t at);
double getDouble(std::string_view bytes, size_t at);

// While an AllocationWatch lives, the largest single request to operator new.
class AllocationWatch {
public:
    AllocationWatch();
    ~AllocationWatch();
    size_t largest() const;
};

// A stored account with every text empty except those given as (index, text).
QX_KH::detail::StoredAccount plainStored(int32_t type, int32_t id,
                                         std::initializer_list<std::pair<int, std::string>> texts = {});

// The 64 texts of a stored account, in file order.
std::vector<std::string> textsOf(const QX_KH::detail::StoredAccount& stored);

// Every field of the accounts of a copy with their identifiers, then the deletions, one
// text per field: two copies are equal when these are.
std::vector<std::string> fieldsOf(const QX_KH::StoredCopy& copy);

// A trailer section: its type, its byte count and the bytes.
std::string section(uint16_t type, std::string_view bytes);

// An account of a kind with its common texts and the texts of its own kind filled.
QX_KH::Account sampleAccount(QX_KH::Accounts kind, const std::string& name, const std::string& secret);

// Writes a password file with one account (alice, secret code "pw-alice") whose key is
// derived at these costs, as another writer could have made it.
void writeFileAtCosts(const std::string& path, const std::string& password, const QX_KH::crypto::Argon2Params& params);

}  // namespace khtest
