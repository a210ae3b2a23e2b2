#pragma once

#include <QString>

#include <functional>
#include <string>

namespace QX_KH {
class KH;
}

namespace Keyhold {

// The steps of a master password change, apart from its window: what the window needs of the store: the check of the current
// password, the one rule for master passwords, and the crash-safe re-keying of the
// open file. storeMasterPasswordChangeSteps() is the store's; tests script their own.
struct MasterPasswordChangeSteps {
    // True when the password opens the open file.
    std::function<bool(const std::string &password)> isCurrent;
    // 0 when the new password keeps the rule, otherwise why not (a numbered text).
    std::function<int(const QString &password)> ruleBroken;
    // Re-enciphers the open file under the new password; false leaves the old one.
    std::function<bool(const std::string &password)> change;
    // The slow parts of isCurrent and change, run on a worker thread while the window
    // shows that it works: the keys they will take, derived ahead. They touch no store
    // object (file is the open file's path). Either may be empty.
    std::function<void(const std::string &file, const std::string &password)> prepareCurrent;
    std::function<void(const std::string &password)> prepareNew;
};

MasterPasswordChangeSteps storeMasterPasswordChangeSteps(QX_KH::KH &store);

} // namespace Keyhold
