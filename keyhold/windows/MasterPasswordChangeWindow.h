#pragma once

#include "windows/MasterPasswordChangeSteps.h"

#include <QDialog>

class QLineEdit;
class QToolButton;

namespace Keyhold {

struct ProgramObjects;
class StrengthMeter;

// The change master password window: the current password, then the new one twice, with the
// strength meter and the generator entries of the master password dialog. Typed texts
// are wiped as soon as they have been used.
class MasterPasswordChangeWindow final : public QDialog {
    Q_OBJECT
public:
    MasterPasswordChangeWindow(ProgramObjects &objects, QWidget &owner, MasterPasswordChangeSteps steps);
    ~MasterPasswordChangeWindow() override;

    // Checks and applies what was typed, as the Change button does.
    void confirm();

signals:
    // The file was saved under the new password (and its accounts renumbered).
    void passwordChanged();
    // The file was written but could not be read back: it is closed.
    void fileClosed();

private:
    void fail(int textIndex, QLineEdit *focus);
    void generate(int length);
    void wipe();

    ProgramObjects &objects_;
    MasterPasswordChangeSteps change_;
    QLineEdit *current_ = nullptr;
    QLineEdit *first_ = nullptr;
    QLineEdit *second_ = nullptr;
    StrengthMeter *meter_ = nullptr;
};

} // namespace Keyhold
