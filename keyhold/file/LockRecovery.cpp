#include "file/LockRecovery.h"

#include <qx_kh/KH.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace Keyhold::LockRecovery {
namespace {

// Hex digits of the path's hash in the name: enough that two files never meet by chance.
constexpr int HashDigits = 12;

} // namespace

QString folder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return data.isEmpty() ? QString() : data + QStringLiteral("/recovery");
}

QString fileFor(const QString &passwordFile)
{
    const QString where = folder();
    if (where.isEmpty() || passwordFile.isEmpty())
        return {};
    // The path as the session names the file, also when the file itself is gone.
    const QFileInfo file(passwordFile);
    const QByteArray hash =
        QCryptographicHash::hash(QDir::cleanPath(file.absoluteFilePath()).toUtf8(), QCryptographicHash::Sha256).toHex();
    return where + u'/' + file.completeBaseName() + u'-' + QString::fromLatin1(hash.left(HashDigits)) +
           QStringLiteral(".kh");
}

bool write(QX_KH::KH &store, const QString &recovery)
{
    if (recovery.isEmpty())
        return false;
    const QString where = QFileInfo(recovery).absolutePath();
    if (!QDir().mkpath(where) ||
        !QFile::setPermissions(where, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return false;
    return store.write_Copy(recovery.toStdString());
}

} // namespace Keyhold::LockRecovery
