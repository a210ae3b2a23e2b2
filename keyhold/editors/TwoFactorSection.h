#pragma once

#include <kh_otp/OtpAuth.h>
#include <kh_otp_qr/QrPicture.h>

#include <QFutureWatcher>
#include <QGroupBox>
#include <QTimer>

#include <optional>
#include <string>

class QLabel;
class QPushButton;

namespace Keyhold {

class ExtrasEditing;

// The two-factor secret of the Extras tab: entered as an otpauth address or a bare Base32
// key, or read from the QR code of a picture off the interface thread; kept as the canonical
// address. While it shows, the current code and its seconds left, refreshed every second.
class TwoFactorSection final : public QGroupBox {
    Q_OBJECT
public:
    TwoFactorSection(ExtrasEditing &editing, QWidget &parent);
    ~TwoFactorSection() override;

    // The secret of the extras afresh; with anotherAccount, a picture still being read for
    // the account shown before is dropped when it comes back.
    void showExtras(bool anotherAccount);

    void enterTwoFactor();
    // Reads a QR code from a picture file off the interface thread; scanFinished follows.
    void scanPicture();
    void removeTwoFactor();
    void copyCode();
    // The current code and its seconds left, at the platform's time.
    void refreshCode();

    bool scanning() const { return m_scanning; }
    // The code's tick runs while the section shows a code.
    bool isTicking() const { return m_tick.isActive(); }
    QLabel *codeLabel() const { return m_code; }
    QLabel *secondsLabel() const { return m_secondsLeft; }
    QLabel *nameLabel() const { return m_name; }

signals:
    // A picture was read, whatever it held.
    void scanFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void take(const std::string &text);
    void scanDone();
    void followTick();
    void updateButtons();
    QString translate(int index) const;

    ExtrasEditing &m_editing;
    // The parameters of the address the extras hold; none when they hold none, or one that
    // does not read.
    std::optional<KhOtp::TotpParameters> m_parameters;
    QTimer m_tick;
    QFutureWatcher<KhOtp::QrReading> m_scan;
    int m_generation = 0;
    int m_scanGeneration = 0;
    bool m_scanning = false;

    QLabel *m_name = nullptr;
    QLabel *m_code = nullptr;
    QLabel *m_secondsLeft = nullptr;
    QPushButton *m_copyCode = nullptr;
    QPushButton *m_enter = nullptr;
    QPushButton *m_scanButton = nullptr;
    QPushButton *m_remove = nullptr;
};

} // namespace Keyhold
