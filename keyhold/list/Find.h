#pragma once

#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;

namespace Keyhold {

struct ProgramObjects;

// The find dialog: asks for a text and hands it, trimmed, to the main window's search.
class Find : public QWidget {
    Q_OBJECT
public:
    Find(const ProgramObjects &objects, std::function<void(const QString &)> findAccount, QWidget *owner);

    QLineEdit *searchBox() const { return m_text; }
    QPushButton *findButton() const { return m_find; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    // Escape closes the window, as in any dialog.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void find();

    std::function<void(const QString &)> m_findAccount;
    QLineEdit *m_text = nullptr;
    QPushButton *m_find = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace Keyhold
