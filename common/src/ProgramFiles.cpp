/*
 * Locates the program's files by looking at the disk on each call, so a KH.ini that appears or
 * goes changes later answers.
 */
#include <kh_common/ProgramFiles.h>

#include <qx_language/IniFile.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace Keyhold {

QString settingsFolder()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    // Without the empty check, an unknown program folder would make this look for /KH.ini in the
    // root.
    if (!programFolder.isEmpty() && QFileInfo(programFolder + QStringLiteral("/KH.ini")).isFile())
        return programFolder;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Keyhold");
}

QString languageFile()
{
    const QString folder = QCoreApplication::applicationDirPath();
    const QString beside = folder + QStringLiteral("/Keyhold.lan");
    if (QFileInfo::exists(beside))
        return beside;
    const QString installed = folder + QStringLiteral("/../share/keyhold/Keyhold.lan");
    // canonicalFilePath() resolves the ".." and links, but returns an empty string for a missing
    // file, hence the check first.
    return QFileInfo::exists(installed) ? QFileInfo(installed).canonicalFilePath() : beside;
}

QString languageInSettings()
{
    const std::string path = QFile::encodeName(settingsFolder() + QStringLiteral("/KH.ini")).toStdString();
    return QString::fromStdString(QX_Language::IniFile::readValue(path, "Preferences", "LanguageUsed")).trimmed();
}

} // namespace Keyhold
