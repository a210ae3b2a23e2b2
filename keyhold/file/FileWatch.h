#pragma once

#include <qx_kh/DiskStamp.h>

#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <optional>

namespace QX_KH {
class KH;
}

namespace Keyhold {

// Watches the open password file and its folder for what other programs do there: a
// synchronisation service or kh-cli replacing the file, a conflict copy appearing beside
// it. A change counts when the file's stamp differs from the one the store took when it
// last read the file, so the program's own saves (which the store reads back) never do.
class FileWatch : public QObject {
    Q_OBJECT
public:
    explicit FileWatch(QX_KH::KH &store, QObject *parent = nullptr);

    // Moves the watch to the store's open file, or stops it when none is open.
    void follow();
    // Looks now rather than when the watcher next reports (file systems where watching
    // does not work are looked at before every save anyway).
    void check();
    // The conflict copies of the open file that lie beside it now.
    QStringList conflictCopies() const;
    // While a modal box is up, what the watch saw waits until it has gone.
    static constexpr int SettleMs = 400;

signals:
    // Once for each new version of the file on disk (or its disappearance).
    void changedOnDisk();
    // Conflict copies not reported before.
    void conflictCopiesFound(const QStringList &paths);

private:
    void arm();

    QX_KH::KH &store_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
    QString path_;
    // The version of the file last reported, a missing file included.
    std::optional<QX_KH::DiskStamp> reported_;
    QStringList offered_;
};

} // namespace Keyhold
