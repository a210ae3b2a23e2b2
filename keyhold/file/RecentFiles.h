#pragma once

#include <QString>
#include <QStringList>

namespace Keyhold {

// The recently used password files, most recent first, kept in the platform settings of
// application "Keyhold", section "History", keys "1", "2", ...
class RecentFiles {
public:
    // Merges the stored entries 1 to 10 into the list: reading stops at the first blank
    // one; entries already listed (letter case ignored) or naming no existing file are skipped.
    void load_History();
    // Writes every entry; keys beyond the list's length are left as they are.
    void save_History() const;
    // A new file goes first; one already listed (letter case ignored) keeps the order.
    void add(const QString &filePath);
    bool contains(const QString &filePath) const;
    // Takes an entry (letter case ignored) off the list and off the stored history.
    void remove(const QString &filePath);

    const QStringList &entries() const { return entries_; }

private:
    QStringList entries_;
};

} // namespace Keyhold
