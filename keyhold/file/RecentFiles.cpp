/*
 * Keeps a list of paths in memory and mirrors it in settings keys numbered from 1. Loading appends
 * stored paths and adding puts a path in front, but neither writes to the settings; saving and a
 * successful removal do.
 */
#include "file/RecentFiles.h"

#include <QFileInfo>
#include <QSettings>

namespace Keyhold {

void RecentFiles::load_History()
{
    QSettings settings(QStringLiteral("Keyhold"), QStringLiteral("Keyhold"));
    settings.beginGroup(QStringLiteral("History"));
    for (int n = 1; n <= 10; ++n) {
        const QString path = settings.value(QString::number(n)).toString();
        if (path.trimmed().isEmpty())
            break;
        // A skipped entry doesn't end the loop: if key 2 names a deleted file, keys 1 and 3 are
        // still listed.
        if (contains(path) || !QFileInfo(path).isFile())
            continue;
        entries_.append(path);
    }
}

void RecentFiles::save_History() const
{
    QSettings settings(QStringLiteral("Keyhold"), QStringLiteral("Keyhold"));
    settings.beginGroup(QStringLiteral("History"));
    for (qsizetype i = 0; i < entries_.size(); ++i)
        settings.setValue(QString::number(i + 1), entries_[i]);
}

void RecentFiles::add(const QString &filePath)
{
    if (!contains(filePath))
        entries_.prepend(filePath);
}

void RecentFiles::remove(const QString &filePath)
{
    const qsizetype before = entries_.size();
    entries_.removeIf([&](const QString &entry) { return entry.compare(filePath, Qt::CaseInsensitive) == 0; });
    // When nothing matched, the stored history stays untouched.
    if (entries_.size() == before)
        return;
    save_History();
    // The entries moved up: the keys that held the last ones would repeat them.
    QSettings settings(QStringLiteral("Keyhold"), QStringLiteral("Keyhold"));
    settings.beginGroup(QStringLiteral("History"));
    // With five entries before and four left, save_History has rewritten keys 1 to 4 and this loop
    // removes key 5.
    for (qsizetype key = entries_.size() + 1; key <= before; ++key)
        settings.remove(QString::number(key));
}

bool RecentFiles::contains(const QString &filePath) const
{
    return entries_.contains(filePath, Qt::CaseInsensitive);
}

} // namespace Keyhold
