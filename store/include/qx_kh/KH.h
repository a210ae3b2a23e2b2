// The password store: one password file held in memory with every account text
// enciphered, its file operations, and the master-password check. Used from one
// thread. No operation throws; trouble becomes false, 0 or an empty text.
#pragma once

#include <qx_kh/Dates.h>
#include <qx_kh/Kinds.h>
#include <qx_kh/Records.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace QX_KH {

namespace detail {
struct State;
struct StoredAccount;
struct Image;
}  // namespace detail

class KH {
public:
    KH();
    ~KH();
    KH(const KH&) = delete;
    KH& operator=(const KH&) = delete;

    // Creates a password file at FileName protected by Password and leaves it loaded.
    // Accounts held from an earlier file are not carried into the new one.
    bool create_KHFile(const std::string& FileName, const std::string& Password);
    // Closes the current file, then loads KHFileName when Password opens it.
    bool load_KHFile(const std::string& KHFileName, const std::string& Password);
    // Writes the image to the loaded file's path (all or nothing) and loads it again,
    // which renumbers the identifiers.
    bool save_KHFile();
    void close_KHFile();
    void deleteKHFile(const std::string& KHFileName);
    bool isLoaded() const;
    std::string get_FullFileName() const;
    std::string get_FileName() const;
    std::string version() const;
    std::string credits() const;

    // Lower-case hex MD5 of the text; empty for an empty text.
    std::string get_MD5(const std::string& StringToHash) const;

private:
    friend struct KHTestAccess;

    std::string encrypt_Field(std::string_view plain);
    std::string decrypt_Field(std::string_view stored);
    std::string decrypt_Field(std::string_view stored, std::string_view key);
    void set_MasterPassword(const std::string& password);
    std::string get_MasterPassword();
    void renew_Test(detail::Image& image);
    bool check_Password(const std::string& password, const detail::Image& image);
    bool encrypt_Account(const Account& account, detail::StoredAccount& stored);
    Account decrypt_Account(const detail::StoredAccount& stored, double now);
    static void renumber_Accounts(detail::Image& image);

    std::unique_ptr<detail::State> d_;
};

}  // namespace QX_KH
