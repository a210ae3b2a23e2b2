#include "MasterPasswordChange.h"

#include <qx_kh/KH.h>

namespace Keyhold {

MasterPasswordChange storeMasterPasswordChange(QX_KH::KH &store)
{
    MasterPasswordChange change;
    // A second store object checks the password against the file on disk, so that the
    // open file's kept master password is never handed out.
    change.isCurrent = [&store](const std::string &password) {
        QX_KH::KH probe;
        const bool opens = probe.load_KHFile(store.get_FullFileName(), password);
        probe.close_KHFile();
        return opens;
    };
    // The rule of the master password dialog: blanks at either end do not count, 5 to
    // 128 characters. (Texts 809, 80 and 1049 say what is wrong.)
    change.ruleBroken = [](const QString &password) {
        const QString trimmed = password.trimmed();
        if (trimmed.isEmpty())
            return 809;
        if (trimmed.size() < 5)
            return 80;
        if (trimmed.size() > 128)
            return 1049;
        return 0;
    };
    // Until the store's own re-keying is in place, the change is refused with a clear
    // message rather than done without the crash-safe replacement.
    change.change = [](const std::string &) { return false; };
    return change;
}

} // namespace Keyhold
