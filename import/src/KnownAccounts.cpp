#include <kh_import/KnownAccounts.h>

#include <kh_csv/ExtrasCheck.h>

#include <qx_kh/Dates.h>
#include <qx_kh/KH.h>
#include <qx_kh/Kinds.h>

#include <botan/mac.h>
#include <botan/system_rng.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace KhImport {

// The account's fields in one buffer, hashed at once: each number and each text's length as
// a little-endian base-128 number (so no two different lists of texts give the same bytes),
// each text after its length. The buffer is wiped memory: it holds secrets.
struct KnownAccounts::Mac {
    std::unique_ptr<Botan::MessageAuthenticationCode> code;
    mutable Botan::secure_vector<uint8_t> bytes;

    void number(uint64_t value) const
    {
        do {
            const auto low = static_cast<uint8_t>(value & 0x7F);
            value >>= 7;
            bytes.push_back(value != 0 ? static_cast<uint8_t>(low | 0x80) : low);
        } while (value != 0);
    }
    void text(const std::string& value) const
    {
        number(value.size());
        bytes.insert(bytes.end(), value.begin(), value.end());
    }
};

KnownAccounts::KnownAccounts() : mac_(std::make_unique<Mac>())
{
    try {
        auto code = Botan::MessageAuthenticationCode::create_or_throw("HMAC(SHA-256)");
        code->set_key(Botan::system_rng().random_vec(32));
        mac_->code = std::move(code);
    } catch (...) {
        mac_->code.reset();
    }
}

bool KnownAccounts::ready() const
{
    return mac_->code != nullptr;
}

KnownAccounts::~KnownAccounts() = default;

KnownAccounts::Digest KnownAccounts::digest(const QX_KH::Account& account) const
{
    const Mac& mac = *mac_;
    // Cleared by hand: clear() alone would leave the last account's bytes in the buffer.
    std::fill(mac.bytes.begin(), mac.bytes.end(), uint8_t{0});
    mac.bytes.clear();
    mac.number(static_cast<uint64_t>(static_cast<int64_t>(account.Type)));
    for (const std::string* text : QX_KH::accountTexts(account))
        mac.text(*text);
    // Every reading of "no date" is the same expiration.
    const double expiration = account.Common.Credentials.SecretCodeExpiration;
    uint64_t bits = 0;
    if (QX_KH::is_ValidDate(expiration))
        std::memcpy(&bits, &expiration, sizeof bits);
    mac.number(bits);
    mac.number(account.Common.ThisIsMyAccount ? 1 : 0);
    const auto& extras = account.Extras;
    mac.number(extras.Fields.size());
    for (const auto& field : extras.Fields) {
        mac.text(field.Name);
        mac.text(field.Value);
        mac.number(field.Protected ? 1 : 0);
    }
    mac.text(extras.TwoFactor);
    mac.number(extras.Attachments.size());
    for (const auto& attachment : extras.Attachments) {
        mac.text(attachment.Name);
        mac.text(attachment.Data);
    }
    mac.text(extras.AutoType);
    mac.number(extras.SecretService ? 1 : 0);
    mac.code->update(mac.bytes);
    uint8_t result[32];
    mac.code->final(result);
    Digest digest{};
    std::memcpy(digest.data(), result, sizeof digest);
    return digest;
}

void KnownAccounts::addFile(QX_KH::KH& store)
{
    std::vector<QX_KH::Account> accounts;
    digests_.reserve(digests_.size() + static_cast<size_t>(std::max(store.get_PasswordsCount(), 0)));
    for (const auto kind : QX_KH::KindWalkOrder) {
        store.get_Accounts(accounts, kind);
        for (auto& account : accounts) {
            digests_.insert(digest(account));
            KhCsv::wipeAccount(account);
        }
    }
}

bool KnownAccounts::insert(const QX_KH::Account& account)
{
    return digests_.insert(digest(account)).second;
}

}  // namespace KhImport
