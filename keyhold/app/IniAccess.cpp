/*
 * Reads and writes INI keys for callers that use QString, converting to the standard strings of
 * QX_Language. Each call resolves the file name through pathOf and works on the file directly,
 * with no state kept in the object.
 */
#include "app/IniAccess.h"

#include <kh_common/ProgramFiles.h>
#include <qx_language/IniFile.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace Keyhold {
namespace {

// The INI component has no length limit of its own; paths in KH.ini may be long.
constexpr std::size_t ValueBuffer = 65536;

// An empty name becomes the default file here, so all three operations treat it alike.
std::string pathOf(const QString &fileName)
{
    return QFile::encodeName(fileName.isEmpty() ? IniAccess::defaultFile() : fileName).toStdString();
}

} // namespace

QString IniAccess::settingsFolder()
{
    return Keyhold::settingsFolder();
}

QString IniAccess::defaultFile()
{
    return settingsFolder() + QStringLiteral("/IniAccess.ini");
}

QString IniAccess::ReadIni(const QString &fileName, const QString &section, const QString &key) const
{
    return QString::fromStdString(
        QX_Language::IniFile::readValue(pathOf(fileName), section.toStdString(), key.toStdString(), ValueBuffer));
}

void IniAccess::WriteIni(const QString &fileName, const QString &section, const QString &key,
                         const QString &value) const
{
    const std::string path = pathOf(fileName);
    // The folder is taken from the resolved path, so it is also created for the default file.
    QDir().mkpath(QFileInfo(QFile::decodeName(path.c_str())).absolutePath());
    QX_Language::IniFile::writeValue(path, section.toStdString(), key.toStdString(), value.toStdString());
}

bool IniAccess::HasKey(const QString &fileName, const QString &section, const QString &key) const
{
    // Loads the document because its optional result tells a missing key from a blank one, which
    // readValue cannot.
    const auto document = QX_Language::IniDocument::load(pathOf(fileName));
    return document && document->value(section.toStdString(), key.toStdString()).has_value();
}

} // namespace Keyhold
