#pragma once

#include "file/InputPassword.h"

#include <kh_secretservice/Backend.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace QX_KH {
struct Account;
}

namespace Keyhold {

class AccessQuestions;
class Main;

// The open password file behind the Secret Service: its items are the accounts the user
// shows to other programs (Extras.SecretService), by their identifiers; what clients
// create, change or delete is stored in the image and saved at once through the file's
// own save (which merges a change made elsewhere). The file is locked while none is open
// (or after the automatic lock): Unlock brings up the master password dialog of the file
// opened last. The labels and attributes of the file opened last stay listed while it is
// locked, never its secrets. Lives on the window's thread.
class StoreBackend final : public QObject, public KhSecretService::Backend {
    Q_OBJECT
public:
    explicit StoreBackend(Main &main, QObject *parent = nullptr);
    ~StoreBackend() override;

    // The accounts may have changed, whoever changed them: they are read again on the next
    // turn (once for many changes) and the service told of every difference.
    void storeChanged();
    // Reads them now.
    void refresh();
    void setAsksBeforeAccess(bool asks) { asks_ = asks; }
    AccessQuestions &accessQuestions() const { return *questions_; }

    void setListener(KhSecretService::BackendListener *listener) override { listener_ = listener; }
    [[nodiscard]] KhSecretService::StoreState state() const override;
    [[nodiscard]] KhSecretService::CollectionInfo collection() const override;
    [[nodiscard]] std::vector<KhSecretService::ItemInfo> items() const override;
    [[nodiscard]] std::optional<KhSecretService::ItemInfo> item(const std::string &id) const override;
    [[nodiscard]] std::vector<std::string> search(const KhSecretService::Attributes &attributes) const override;
    [[nodiscard]] KhSecretService::SecretRead secret(const std::string &id) override;
    [[nodiscard]] KhSecretService::CreateOutcome createItem(const KhSecretService::NewItem &item, bool replace) override;
    [[nodiscard]] KhSecretService::Status setLabel(const std::string &id, const std::string &label) override;
    [[nodiscard]] KhSecretService::Status setAttributes(const std::string &id,
                                                        const KhSecretService::Attributes &attributes) override;
    [[nodiscard]] KhSecretService::Status setSecret(const std::string &id,
                                                    const KhSecretService::SecretValue &secret) override;
    [[nodiscard]] KhSecretService::Status deleteItem(const std::string &id) override;
    void requestUnlock(const KhSecretService::UnlockRequest &request,
                       std::function<void(KhSecretService::UnlockAnswer)> answer) override;
    [[nodiscard]] KhSecretService::Status lock() override;
    [[nodiscard]] bool asksBeforeAccess() const override { return asks_; }
    void confirmAccess(const KhSecretService::AccessRequest &request,
                       std::function<void(KhSecretService::AccessAnswer)> answer) override;
    void withdrawRequest(std::uint64_t requestId) override;

private:
    struct Entry {
        std::int32_t id = 0;  // the account's ID in the image; renumbered by saves
        KhSecretService::ItemInfo info;
    };
    // The file Unlock opens: the one open, else the one opened last, else none.
    [[nodiscard]] QString unlockFile() const;
    // The item of an exposed account, its date of creation kept from the entry it had.
    [[nodiscard]] Entry entryOf(const QX_KH::Account &account, const std::string &uid, double storedDate);
    // The exposed account of an item, checked against the image (a save renumbers, the user
    // may have taken the mark off); refreshed once when the entries were out of date.
    [[nodiscard]] std::optional<QX_KH::Account> exposedAccount(const std::string &id);
    [[nodiscard]] KhSecretService::Status change(const std::string &id, const std::function<void(QX_KH::Account &)> &edit);
    // Stores a client's account and takes it into the entries; false when the store refused.
    [[nodiscard]] bool store(QX_KH::Account &account);
    // After a client's change: the window shows it, and the file is saved on the next turn.
    void clientChanged();
    void saveNow();
    void finishUnlock(KhSecretService::UnlockAnswer answer);

    Main &main_;
    KhSecretService::BackendListener *listener_ = nullptr;
    std::map<std::string, Entry> entries_;
    QString entriesFile_;
    KhSecretService::StoreState toldState_ = KhSecretService::StoreState::Closed;
    std::string toldLabel_;
    bool asks_ = false;
    bool refreshing_ = false;
    bool saving_ = false;
    QTimer refreshTimer_;
    QTimer saveTimer_;

    struct PendingUnlock {
        std::uint64_t id = 0;
        std::function<void(KhSecretService::UnlockAnswer)> answer;
        QPointer<InputPassword> dialog;
        bool dialogIsOurs = false;
    };
    std::optional<PendingUnlock> unlock_;
    AccessQuestions *questions_ = nullptr;
};

} // namespace Keyhold
