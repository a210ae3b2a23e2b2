#pragma once

#include <kh_otp/OtpAuth.h>
#include <kh_otp_qr/QrPicture.h>
#include <qx_kh/Extras.h>

#include <QFutureWatcher>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <string>

class QLabel;
class QScrollArea;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace Keyhold {

class AccountEditor;
class EditorHost;

// The editor's Extras tab, the same for every kind: the account's custom fields, its
// two-factor secret with the current code, and its attachments. Every change is checked as
// the store checks it (checkExtras) before it reaches the editor (setExtras), so that Save
// stores it and the window shows that it holds changes; a refused one says why and leaves
// the extras as they were.
class ExtrasPage final : public QWidget {
    Q_OBJECT
public:
    ExtrasPage(AccountEditor &editor, EditorHost &host, QTabWidget &tabs);
    ~ExtrasPage() override;

    // Shows the editor's extras afresh (after it was filled with an account).
    void showExtras();

    void addField();
    void renameField();
    void editFieldValue(int row);
    void setProtected(int row, bool protect);
    void removeField();
    // Shows the selected protected value unmasked, or masks it again.
    void revealField();
    void copyField();

    void enterTwoFactor();
    // Reads a QR code from a picture file off the interface thread; scanFinished follows.
    void scanPicture();
    void removeTwoFactor();
    void copyCode();
    // The current code and its seconds left, at the platform's time.
    void refreshCode();

    void addAttachment();
    void saveAttachment();
    void removeAttachment();

    bool scanning() const;
    // The code's tick runs while the page shows a code.
    bool isTicking() const { return m_tick.isActive(); }
    QTableWidget *fieldTable() const { return m_fields; }
    QTableWidget *attachmentTable() const { return m_attachments; }
    QLabel *codeLabel() const { return m_code; }
    QLabel *secondsLabel() const { return m_secondsLeft; }
    QLabel *twoFactorLabel() const { return m_twoFactorName; }

signals:
    // A picture was read, whatever it held.
    void scanFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildFields(QWidget &content);
    void buildTwoFactor(QWidget &content);
    void buildAttachments(QWidget &content);
    QPushButton *addButton(QWidget &parent, const char *name, int text, void (ExtrasPage::*command)());
    // Checks the extras as the store will; hands them to the editor, or says why not.
    bool apply(QX_KH::AccountExtras extras);
    void warn(int text);
    void warn(const QString &message);
    void showFields();
    // The value column: protected values masked, but the one the user asked to see.
    void showValues();
    void showTwoFactor();
    void showAttachments();
    void updateButtons();
    void growToShowAll();
    void followTick();
    void takeTwoFactor(const std::string &text);
    void scanDone();
    int selectedRow(const QTableWidget &table) const;
    QString accountName() const;
    QString mask() const;
    QString translate(int index) const;

    AccountEditor &m_editor;
    EditorHost &m_host;
    // The name of the protected field shown unmasked, while it is.
    std::optional<std::string> m_revealed;
    // The parameters of the two-factor address the extras hold; none when they hold none
    // or one that does not read.
    std::optional<KhOtp::TotpParameters> m_twoFactor;
    QTimer m_tick;
    QFutureWatcher<KhOtp::QrReading> m_scan;
    // A reading that comes back after the editor was filled with another account is dropped.
    int m_generation = 0;
    int m_scanGeneration = 0;
    bool m_filling = false;
    bool m_scanning = false;
    // The height of the page's parts that the window last grew for.
    int m_grownFor = 0;

    QScrollArea *m_scroll = nullptr;
    QTableWidget *m_fields = nullptr;
    QPushButton *m_renameField = nullptr;
    QPushButton *m_removeField = nullptr;
    QPushButton *m_showField = nullptr;
    QPushButton *m_copyField = nullptr;
    QLabel *m_twoFactorName = nullptr;
    QLabel *m_code = nullptr;
    QLabel *m_secondsLeft = nullptr;
    QPushButton *m_copyCode = nullptr;
    QPushButton *m_enterSecret = nullptr;
    QPushButton *m_scanButton = nullptr;
    QPushButton *m_removeTwoFactor = nullptr;
    QTableWidget *m_attachments = nullptr;
    QPushButton *m_saveAttachment = nullptr;
    QPushButton *m_removeAttachment = nullptr;
};

} // namespace Keyhold
