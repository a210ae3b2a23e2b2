#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace Keyhold {

class EditorHost;

// The about box: product, version and the publisher's addresses, which open on a click.
class Form_about : public QWidget {
    Q_OBJECT
public:
    Form_about(EditorHost &host, QWidget *owner);

    QLabel *versionLabel() const { return m_version; }
    QLabel *webLabel() const { return m_web; }
    QLabel *mailLabel() const { return m_mail; }
    QPushButton *okButton() const { return m_ok; }

protected:
    // Escape closes the window, as in any dialog.
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    EditorHost &m_host;
    QLabel *m_version = nullptr;
    QLabel *m_web = nullptr;
    QLabel *m_mail = nullptr;
    QPushButton *m_ok = nullptr;
};

} // namespace Keyhold
