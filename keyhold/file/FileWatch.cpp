#include "file/FileWatch.h"

#include <kh_merge/ConflictCopies.h>
#include <qx_kh/KH.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace Keyhold {

FileWatch::FileWatch(QX_KH::KH &store, QObject *parent) : QObject(parent), store_(store)
{
    // A service writes a file in several steps (a temporary file, a rename, a time stamp):
    // the watch looks once they have settled.
    settle_.setSingleShot(true);
    settle_.setInterval(SettleMs);
    connect(&settle_, &QTimer::timeout, this, &FileWatch::check);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { settle_.start(); });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { settle_.start(); });
}

void FileWatch::follow()
{
    const QString path = store_.isLoaded() ? QString::fromStdString(store_.get_FullFileName()) : QString();
    if (path == path_)
        return;
    if (!watcher_.files().isEmpty())
        watcher_.removePaths(watcher_.files());
    if (!watcher_.directories().isEmpty())
        watcher_.removePaths(watcher_.directories());
    settle_.stop();
    path_ = path;
    reported_.reset();
    offered_.clear();
    if (path_.isEmpty())
        return;
    arm();
    // Copies made while the program was not running are offered once the file is open.
    settle_.start();
}

void FileWatch::arm()
{
    // A rename over the file (how services and saves write it) ends the watch on the old
    // file: it is taken up again on the new one.
    const QFileInfo file(path_);
    if (file.exists() && !watcher_.files().contains(path_))
        watcher_.addPath(path_);
    const QString folder = file.absolutePath();
    if (QFileInfo(folder).isDir() && !watcher_.directories().contains(folder))
        watcher_.addPath(folder);
}

void FileWatch::check()
{
    if (path_.isEmpty() || !store_.isLoaded())
        return;
    if (QApplication::activeModalWidget() != nullptr) {
        settle_.start();
        return;
    }
    arm();
    const QX_KH::DiskStamp now = QX_KH::DiskStamp::of(path_.toStdString());
    if (now != store_.get_LoadedStamp() && now != reported_) {
        reported_ = now;
        emit changedOnDisk();
    }
    QStringList fresh;
    for (const QString &copy : conflictCopies()) {
        if (!offered_.contains(copy))
            fresh << copy;
    }
    if (!fresh.isEmpty()) {
        offered_ << fresh;
        emit conflictCopiesFound(fresh);
    }
}

QStringList FileWatch::conflictCopies() const
{
    QStringList copies;
    if (path_.isEmpty())
        return copies;
    const QFileInfo file(path_);
    const std::string name = file.fileName().toStdString();
    const QDir folder = file.absoluteDir();
    for (const QFileInfo &entry : folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (KhMerge::isConflictCopy(entry.fileName().toStdString(), name))
            copies << entry.absoluteFilePath();
    }
    return copies;
}

} // namespace Keyhold
