#pragma once

#include <kh_autotype/Desktop.h>

#include <QDialog>
#include <QString>

#include <functional>

class QKeySequenceEdit;
class QLabel;

namespace Keyhold {

struct ProgramObjects;

// The setting of auto-type's global shortcut: one key combination recorded as the user
// presses it, Default for Ctrl+Alt+A, or none (cleared). OK tries the combination at
// once: one that needs no Ctrl, Alt or Meta, or that another program holds, is explained
// in the dialog, which stays open.
class ShortcutDialog final : public QDialog {
    Q_OBJECT
public:
    // apply grabs a combination (Qt's portable form) and says how it went; a blank one
    // (none) releases the shortcut and answers Grabbed.
    using Apply = std::function<KhAutoType::GrabStatus(const QString &)>;

    ShortcutDialog(ProgramObjects &objects, const QString &current, Apply apply, QWidget *owner);

    QKeySequenceEdit &edit() const { return *edit_; }
    QLabel &problem() const { return *problem_; }
    // The combination as it stands, in Qt's portable form; blank for none.
    QString combination() const;
    // OK: the combination is applied, and the dialog closes unless that failed.
    void confirm();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ProgramObjects &objects_;
    Apply apply_;
    QKeySequenceEdit *edit_ = nullptr;
    QLabel *problem_ = nullptr;
    QWidget *ok_ = nullptr;
};

} // namespace Keyhold
