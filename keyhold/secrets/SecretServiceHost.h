#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QAction;
class QDBusConnection;

namespace KhSecretService {
class Service;
}

namespace Keyhold {

class Main;
class StoreBackend;

// Keyhold as the desktop's Secret Service, beside the main window: the Options menu's two
// settings (serve the passwords the user shows to other programs; ask before a program's
// first read), the service over the open file (StoreBackend) on the session bus while the
// first is on, and what tells the service that the accounts changed. When another program
// owns the name (GNOME Keyring, KWallet) it says which and leaves it to it; the name is
// given up when the setting goes off and when the program ends.
class SecretServiceHost final : public QObject {
    Q_OBJECT
public:
    using BusChooser = std::function<QDBusConnection()>;

    // The bus is the session bus unless a chooser is given (tests give a private one).
    // It must go before the window.
    explicit SecretServiceHost(Main &main, BusChooser bus = {});
    ~SecretServiceHost() override;

    // After the window's start-up steps (whose language it speaks): the entries take the
    // settings, and Keyhold serves when the first says so; a name owned by another program
    // is told in a notice.
    void Form_Load();
    // What the Options entries do: the setting follows and is stored.
    void set_Serving(bool on);
    void set_Asking(bool on);

    bool serving() const;
    StoreBackend &backend() const { return *backend_; }
    QAction *servingEntry() const { return serving_; }
    QAction *askingEntry() const { return asking_; }

private:
    void build_Menu();
    void connect_Parts();
    // Starts the service; false, with a notice of why, when it does not serve.
    bool start();
    void stop();

    Main &main_;
    BusChooser bus_;
    StoreBackend *backend_ = nullptr;
    std::unique_ptr<KhSecretService::Service> service_;
    QAction *serving_ = nullptr;
    QAction *asking_ = nullptr;
};

} // namespace Keyhold
