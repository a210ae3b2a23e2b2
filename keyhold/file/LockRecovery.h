#pragma once

#include <QString>

namespace QX_KH {
class KH;
}

namespace Keyhold {

// Where the automatic lock keeps the changes of a file whose save failed: a copy of the
// image under the file's own key and identifier, in the user's data folder, until the next
// open of that file merges it back or the user declines it.
namespace LockRecovery {

// The folder of the recovery files (the data folder's "recovery"); empty when the system
// names no data folder.
QString folder();
// The recovery file of a password file: its name and a short hash of its full path, so that
// files of one name in two folders have one each. Empty when there is no folder.
QString fileFor(const QString &passwordFile);
// Writes the store's image to the recovery file (the folder readable by its owner only, the
// file too); false when nothing could be written.
[[nodiscard]] bool write(QX_KH::KH &store, const QString &recovery);

} // namespace LockRecovery
} // namespace Keyhold
