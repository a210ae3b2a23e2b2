#pragma once

#include <QString>

namespace Keyhold {

// The INI component: reads and writes single keys of profile files through the
// translation library's INI reader/writer. An empty file name selects the component's
// default file, which holds the account list's column layout.
class IniAccess {
public:
    // The key's value, or blank when the file, the section or the key does not exist.
    QString ReadIni(const QString &fileName, const QString &section, const QString &key) const;
    // Stores the value, creating the file, section and key as needed; failures are ignored.
    void WriteIni(const QString &fileName, const QString &section, const QString &key,
                  const QString &value) const;
    // True when the key is present in the file, even with a blank value.
    bool HasKey(const QString &fileName, const QString &section, const QString &key) const;

    // The folder of the settings: next to the executable when a KH.ini stands there
    // (portable use), otherwise the per-user configuration folder.
    static QString settingsFolder();
    static QString defaultFile();
};

} // namespace Keyhold
