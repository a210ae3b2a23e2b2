#include <kh_import/KnownAccounts.h>

#include <kh_csv/ExtrasCheck.h>

#include <qx_kh/Dates.h>
#include <qx_kh/KH.h>
#include <qx_kh/Kinds.h>

#include <botan/mac.h>
#include <botan/system_rng.h>

#include <cstdint>
#include <cstring>

namespace KhImport {

struct KnownAccounts::Mac {
    std::unique_ptr<Botan::MessageAuthenticationCode> code;

    void number(uint64_t value) const
    {
        uint8_t bytes[8];
        for (int i = 0; i < 8; ++i)
            bytes[i] = static_cast<uint8_t>(value >> (8 * i));
        code->update(bytes, sizeof bytes);
    }
    // Length first, so that no two different lists of texts give the same bytes.
    void text(const std::string& value) const
    {
        number(value.size());
        code->update(reinterpret_cast<const uint8_t*>(value.data()), value.size());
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

std::string KnownAccounts::digest(const QX_KH::Account& account) const
{
    const Mac& mac = *mac_;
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
    const Botan::secure_vector<uint8_t> result = mac.code->final();
    return std::string(result.begin(), result.end());
}

void KnownAccounts::addFile(QX_KH::KH& store)
{
    std::vector<QX_KH::Account> accounts;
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
