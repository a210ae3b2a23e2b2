#pragma once

#include "KindLayout.h"

#include <qx_kh/Records.h>

#include <QWidget>

#include <cstdint>
#include <map>
#include <optional>

class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace Keyhold {

class EditorHost;
class ExpirationPicker;
class StrengthMeter;

// The editor window of one account kind: the frame that all thirteen kinds share, filled
// with the kind's "Specific" boxes from its layout. It reads and writes accounts through
// the host's store and reports a save or a cancel to the host.
class AccountEditor : public QWidget {
    Q_OBJECT
public:
    AccountEditor(const KindLayout &layout, EditorHost &host, QWidget *owner);

    const KindLayout &layout() const { return m_layout; }

    // Fills every box from the stored account with this ID; with leaveIdEmpty the ID box
    // stays blank, so that Save stores a copy. Neither shows the window nor marks it changed.
    void Populate(int32_t id, bool leaveIdEmpty);

    // Save: stores the account when its name passes the check; true when the store took it.
    // Then the window closes.
    bool save();
    // Cancel: ends the main window's pending new account, then closes (the close question
    // about unsaved typing still comes).
    void cancel();
    // Closes without a question, for a lock that finds nobody to answer it: unsaved typing
    // is stored when the store takes it and given up otherwise.
    void closeUnattended();

    bool IsChanged() const { return m_changed; }
    // Before the window is filled with another account: asks about unsaved changes
    // (question 924), stores them on Yes and lets them go on No. True when the window may
    // be refilled; false when the store did not take the changes, and the window is left
    // as it is.
    bool mayRefill();

    // Whether this window was opened for a new account that is still pending.
    bool holdsNew() const { return m_holdsNew; }
    void setHoldsNew(bool value) { m_holdsNew = value; }

    // The ID of the stored account that Save replaces; 0 while the editor adds a new one.
    int32_t heldID() const;
    // Points the editor at another stored account ID (0: a new one), keeping the typing.
    void setHeldID(int32_t id);

    // The box Texts(index), a line edit or a plain text edit; nullptr when there is none.
    QWidget *textBox(int index) const;
    QString boxText(int index) const;
    // Sets a box's text as the program does (not typing).
    void setBoxText(int index, const QString &text);
    QLabel *label(int index) const;

    QTabWidget *tabs() const { return m_tabs; }
    // The extras of the account as the editor holds them; stored with the account on Save.
    const QX_KH::AccountExtras &extras() const { return m_extras; }
    // Pages of the editor's own (the extras) change them and mark the window changed.
    void setExtras(QX_KH::AccountExtras extras);
    // Marks the window as holding unsaved changes (its caption gains "*").
    void noteChange() { markChanged(); }
    QCheckBox *myAccountBox() const { return m_myAccount; }
    ExpirationPicker *expirationPicker() const { return m_expiration; }
    QToolButton *generateButton() const { return m_generate; }
    StrengthMeter *meter() const { return m_meter; }
    QPushButton *saveButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

signals:
    // The window is closing, whatever closed it.
    void closing(AccountEditor *editor);
    // Populate filled the window with an account: its extras are another account's now.
    void extrasReplaced();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildFrame();
    QWidget *addTextBox(QWidget *page, int index, const GridCell &place);
    QLabel *addLabel(QWidget *page, int index, const QString &caption);
    void placeBox(QGridLayout &grid, QLabel *label, QWidget *box, const GridCell &place);
    void fillGenerateList();
    void applyMask(const QString &maskChar);

    bool storeAccount();
    // Fields of the account to store that the user left as shown take the stored values,
    // which changed meanwhile when the file was read again with changes made elsewhere.
    void keepChangesMadeSince(QX_KH::Account &account);
    void markChanged();
    void rateSecretCode();
    void checkReuse();
    void toggleMask();
    void generate(int length);
    bool isCountedKey(const QKeyEvent &event) const;

    const KindLayout &m_layout;
    EditorHost &m_host;
    bool m_changed = false;
    bool m_closing = false;
    bool m_holdsNew = false;
    // The texts the program put into the one-line boxes.
    std::map<int, QString> m_givenTexts;
    // The expiration as read from the store, until the user changes the date.
    std::optional<double> m_loadedExpiration;
    // The stored account as the boxes were filled with it, while they edit that account.
    std::optional<QX_KH::Account> m_shown;
    // What the boxes do not show of the account, stored back with it: its extras and the
    // date another program gave it (Modified). A copy (Duplicate) takes them too.
    QX_KH::AccountExtras m_extras;
    double m_modified = 0;

    QTabWidget *m_tabs = nullptr;
    std::map<int, QWidget *> m_texts;
    std::map<int, QLabel *> m_labels;
    QCheckBox *m_myAccount = nullptr;
    ExpirationPicker *m_expiration = nullptr;
    QToolButton *m_generate = nullptr;
    StrengthMeter *m_meter = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace Keyhold
