#pragma once

#include "MasterPasswordChange.h"

#include <QDialog>

class QLineEdit;
class QToolButton;

namespace Keyhold {

class Main;
class StrengthMeter;

// Change master password: the current password, then the new one twice, with the
// strength meter and the generator entries of the master password dialog. Typed texts
// are wiped as soon as they have been used.
class ChangeMasterPassword final : public QDialog {
    Q_OBJECT
public:
    ChangeMasterPassword(Main &main, MasterPasswordChange change);
    ~ChangeMasterPassword() override;

    // Checks and applies what was typed, as the Change button does.
    void confirm();

private:
    void fail(int textIndex, QLineEdit *focus);
    void generate(int length);
    void wipe();

    Main &main_;
    MasterPasswordChange change_;
    QLineEdit *current_ = nullptr;
    QLineEdit *first_ = nullptr;
    QLineEdit *second_ = nullptr;
    StrengthMeter *meter_ = nullptr;
};

} // namespace Keyhold
