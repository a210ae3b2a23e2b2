#include "windows/MasterPasswordChangeSteps.h"

#include <qx_kh/KH.h>
#include <qx_kh/MasterPasswordRule.h>

#include <algorithm>

namespace Keyhold {

MasterPasswordChangeSteps storeMasterPasswordChangeSteps(QX_KH::KH &store)
{
    MasterPasswordChangeSteps change;
    // A second store object checks the password against the file on disk, so that the
    // open file's kept master password is never handed out.
    change.isCurrent = [&store](const std::string &password) {
        // The open file was opened with leave, whatever its costs.
        QX_KH::KH probe;
        const bool opens =
            probe.load_KHFile(store.get_FullFileName(), std::string(QX_KH::trimMasterPassword(password)), true);
        probe.close_KHFile();
        return opens;
    };
    change.prepareCurrent = [](const std::string &file, const std::string &password) {
        QX_KH::KH::prepare_Key(file, std::string(QX_KH::trimMasterPassword(password)), true);
    };
    change.prepareNew = [](const std::string &password) { QX_KH::KH::prepare_NewKey(password); };
    // The one rule for master passwords, as the master password dialog applies it.
    change.ruleBroken = [](const QString &password) {
        std::string typed = password.toStdString();
        const QX_KH::MasterPasswordVerdict verdict = QX_KH::checkMasterPassword(typed).verdict;
        std::fill(typed.begin(), typed.end(), '\0');
        switch (verdict) {
        case QX_KH::MasterPasswordVerdict::Acceptable: return 0;
        case QX_KH::MasterPasswordVerdict::Empty: return 809;
        case QX_KH::MasterPasswordVerdict::TooShort:
        case QX_KH::MasterPasswordVerdict::NotText: return 80;
        case QX_KH::MasterPasswordVerdict::TooLong: return 950;
        }
        return 80;
    };
    // The store re-enciphers every account and replaces the file all or nothing.
    change.change = [&store](const std::string &password) { return store.change_MasterPassword(password); };
    return change;
}

} // namespace Keyhold
