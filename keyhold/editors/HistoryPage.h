#pragma once

#include <qx_kh/Extras.h>
#include <qx_kh/Records.h>

#include <QWidget>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace Keyhold {

class AccountEditor;
class EditorHost;

// The History tab of an account editor, the same for every kind: the account's earlier
// versions, newest first, each with the date it was stored and the fields that the next
// version changed, named as the editor captions them. A selected version shows read-only
// (its secret code masked until Show), its secret code can be copied, and it can be
// restored. Only this account's versions are deciphered, when the tab is shown, and again
// after the editor was filled, stored or restored.
class HistoryPage : public QWidget {
    Q_OBJECT
public:
    HistoryPage(AccountEditor &editor, EditorHost &host, QTabWidget &tabs);

    // The editor's account or its content changed: the page fills again now when it is
    // shown, otherwise when it is next shown.
    void invalidate();

    int versionCount() const { return static_cast<int>(m_versions.size()); }
    // The row of the selected version, -1 for none.
    int selectedVersion() const;
    void selectVersion(int row);
    // Copies the selected version's secret code through the main window's clipboard watch.
    void copySecret();
    // Asks, then makes the selected version the account's content.
    void restoreSelected();

    QTreeWidget *versionList() const { return m_list; }
    QLabel *noneLabel() const { return m_none; }
    QLineEdit *descriptionBox() const { return m_description; }
    QLineEdit *accountNameBox() const { return m_accountName; }
    QLineEdit *secretBox() const { return m_secret; }
    QLineEdit *linkBox() const { return m_link; }
    QLabel *linkLabel() const { return m_linkLabel; }
    QPushButton *showButton() const { return m_show; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *restoreButton() const { return m_restore; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void fill();
    void showVersion(int row);
    void setSecretShown(bool shown);
    // How the versions' list names a changed part: the editor's caption of its box, or a
    // translated text for a part that is no box.
    QString partName(const QX_KH::AccountPart &part, QX_KH::Accounts kind) const;
    QString partsText(const std::vector<QX_KH::AccountPart> &parts, QX_KH::Accounts kind) const;
    // Where the version is in the account's history now (a store of the typing moves the
    // versions along); -1 when it is no longer there.
    int32_t numberNow(int32_t id, const QX_KH::Account &version);

    AccountEditor &m_editor;
    EditorHost &m_host;
    bool m_stale = true;
    std::vector<QX_KH::Account> m_versions;

    QLabel *m_none = nullptr;
    QTreeWidget *m_list = nullptr;
    QWidget *m_details = nullptr;
    QLabel *m_descriptionLabel = nullptr;
    QLabel *m_accountNameLabel = nullptr;
    QLabel *m_secretLabel = nullptr;
    QLabel *m_linkLabel = nullptr;
    QLineEdit *m_description = nullptr;
    QLineEdit *m_accountName = nullptr;
    QLineEdit *m_secret = nullptr;
    QLineEdit *m_link = nullptr;
    QPushButton *m_show = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_restore = nullptr;
};

} // namespace Keyhold
