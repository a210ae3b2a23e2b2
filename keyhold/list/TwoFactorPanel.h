#pragma once

#include <kh_otp/OtpAuth.h>

#include <QObject>
#include <QTimer>

#include <optional>

class QLabel;
class QWidget;

namespace Keyhold {

class AccountList;
struct ProgramObjects;

// The selected account's current two-factor code and the seconds it stays, in a status bar
// panel of its own. Shown in full, as authenticator apps show it: it is good for one period.
// The panel shows only while an account with a two-factor secret is selected, and ticks
// once a second only then; the secret is read once per selection, not at every tick.
class TwoFactorPanel final : public QObject {
    Q_OBJECT
public:
    TwoFactorPanel(ProgramObjects &objects, AccountList &list, QWidget &window);
    ~TwoFactorPanel() override;

    QLabel &panel() const { return *panel_; }
    // Reads the selected account's two-factor secret (none: the panel hides).
    void follow();
    // The code at the platform's time; the panel hides when the account it shows is no
    // longer selected or its file closed.
    void refresh();
    bool hasCode() const { return parameters_.has_value(); }
    bool isTicking() const { return tick_.isActive(); }

signals:
    // Whether the selected account has a two-factor code changed.
    void availabilityChanged(bool hasCode);

private:
    void forget();
    void arm();

    ProgramObjects &objects_;
    AccountList &list_;
    QLabel *panel_ = nullptr;
    QTimer tick_;
    int id_ = 0;
    int kind_ = 0;
    std::optional<KhOtp::TotpParameters> parameters_;
};

} // namespace Keyhold
