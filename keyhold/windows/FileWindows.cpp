/*
 * Runs the commands on the whole open file, each of which does nothing when the store is not
 * loaded. Import reads the CSV twice, for the preview and then to add, and the file can close
 * while the preview waits between them. The windows are held by QPointer, which goes null when one
 * is destroyed, so the refresh and close methods can be called whether or not a window is open.
 * The windows' signals are passed on as this object's own.
 */
#include "windows/FileWindows.h"

#include "app/Funzioni.h"
#include "app/ProgramObjects.h"
#include "app/Texts.h"
#include "windows/DeletedWindow.h"
#include "windows/HealthWindow.h"
#include "windows/ImportPreview.h"
#include "windows/MasterPasswordChangeWindow.h"

#include <kh_csv/AccountCsv.h>
#include <kh_csv/Csv.h>
#include <kh_common/Platform.h>
#include <kh_common/SharedForm.h>
#include <kh_import/CsvImport.h>
#include <qx_kh/KH.h>
#include <qx_kh/Kinds.h>

#include <QApplication>
#include <QFile>
#include <QSaveFile>

#include <fstream>

namespace Keyhold {

namespace {

const QString CsvFilter = QStringLiteral("CSV (*.csv)|*.csv|* (*)|*");

// clear() only sets the length to zero and may keep the buffer, so the characters are overwritten
// with zeros before it.
void wipe(std::string &text)
{
    std::fill(text.begin(), text.end(), '\0');
    text.clear();
}

} // namespace

FileWindows::FileWindows(ProgramObjects &objects, QWidget &window) : QObject(&window), objects_(objects), window_(window)
{
}

void FileWindows::import_File()
{
    if (!objects_.store.isLoaded())
        return;
    const auto chosen = objects_.platform.openFileName(&window_, {objects_.translate(1025), {}, Funzioni::get_LastFolder(), CsvFilter});
    if (!chosen)
        return;
    const std::string path = QFile::encodeName(*chosen).toStdString();
    // Filled once and given to both passes, so that the preview and the import work with the same
    // words.
    KhImport::ImportTexts texts;
    texts.notesAttached = objects_.translate(Texts::TextNotesAttached).toStdString();
    texts.notesFileName = objects_.translate(Texts::TextNotesFileName).toStdString();
    texts.unnamedField = objects_.translate(Texts::TextUnnamedField).toStdString();
    KhImport::ImportPreview preview;
    KhImport::ImportProblem problem;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        std::ifstream csv(path, std::ios::binary);
        const bool opened = csv.is_open();
        const bool read =
            opened && KhImport::CsvImport::preview(csv, std::nullopt, preview, problem, &objects_.store, texts);
        QApplication::restoreOverrideCursor();
        if (!opened)
            problem = {0, "the file cannot be read"};
        if (!read) {
            // The message goes in last: a %1 inside it would be taken for a place marker by a
            // later arg().
            objects_.platform.showError(&window_, objects_.translate(1032).arg(problem.line).arg(QString::fromStdString(problem.message)),
                                objects_.translate(1025));
            return;
        }
    }
    ImportPreview dialog(preview, *chosen, [this](int index) { return objects_.translate(index); }, &window_);
    // Lets close_Windows() reject the dialog while exec() runs. The dialog lives on the stack, so
    // the pointer is cleared as soon as exec() returns.
    preview_ = &dialog;
    const bool accepted = dialog.exec() == QDialog::Accepted;
    preview_ = nullptr;
    // The file may have been locked while the preview was up.
    if (!accepted || !objects_.store.isLoaded())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The first stream ended with its block, so the file is opened and read anew, now in the
    // format the preview settled on. It may have gone meanwhile, hence the second check.
    std::ifstream csv(path, std::ios::binary);
    KhImport::ImportCounts counts;
    if (!csv.is_open())
        problem = {0, "the file cannot be read"};
    const bool done =
        csv.is_open() && KhImport::CsvImport::addAll(csv, preview.format, objects_.store, counts, problem, texts);
    QApplication::restoreOverrideCursor();
    if (!done) {
        // addAll took out what it had added: the file is as it was.
        objects_.platform.showError(&window_, objects_.translate(1032).arg(problem.line).arg(QString::fromStdString(problem.message)),
                            objects_.translate(1025));
        return;
    }
    emit accountsImported();
    // With 10 added and 2 duplicates the message gives both numbers; with no duplicates it gives
    // only the 10.
    const QString imported = counts.duplicates > 0
                                 ? objects_.translate(Texts::TextImportedWithDuplicates).arg(counts.added).arg(counts.duplicates)
                                 : objects_.translate(1033).arg(counts.added);
    objects_.showPopUpMessage(imported, 5, PopUpInformation);
}

void FileWindows::export_File()
{
    if (!objects_.store.isLoaded())
        return;
    if (!objects_.platform.askYesNo(&window_, objects_.translate(1035), objects_.translate(11101)))
        return;
    const auto chosen = objects_.platform.saveFileName(&window_, {objects_.translate(11101), QStringLiteral("accounts.csv"),
                                                      Funzioni::get_LastFolder(), CsvFilter});
    if (!chosen)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Written whole to a temporary file beside the target, readable by the owner only,
    // and put in place at the end: a failed export leaves no half-written file.
    QSaveFile file(*chosen);
    // The permissions can be set only once open() has made the temporary file, and they come
    // before the first byte. If they cannot be set, the export fails with no account written.
    bool written = file.open(QIODevice::WriteOnly) &&
                   file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    std::string line = KhCsv::Csv::formatRow(KhCsv::AccountCsv::header());
    // write() returns the bytes taken, or -1, so a short write counts as a failure too. Once
    // written is false, && skips all later writes.
    written = written && file.write(line.data(), static_cast<qint64>(line.size())) == static_cast<qint64>(line.size());
    size_t count = 0;
    std::vector<QX_KH::Account> accounts;
    for (const auto kind : QX_KH::KindWalkOrder) {
        if (!written)
            break;
        objects_.store.get_Accounts(accounts, kind);
        // A failed write stops the walk at the next kind, not here: the rest of this kind's
        // accounts are not written but still go through wipe().
        for (auto &account : accounts) {
            line = KhCsv::Csv::formatRow(KhCsv::AccountCsv::toRow(account));
            written = written && file.write(line.data(), static_cast<qint64>(line.size())) ==
                                     static_cast<qint64>(line.size());
            wipe(line);
            for (std::string *text : QX_KH::accountTexts(account))
                wipe(*text);
            ++count;
        }
    }
    accounts.clear();
    // commit() puts the new file in place and can itself fail, so its result decides the outcome.
    // After a failure cancelWriting() drops the temporary file, and an existing target keeps its
    // old content.
    written = written && file.commit();
    if (!written)
        file.cancelWriting();
    QApplication::restoreOverrideCursor();
    if (!written) {
        objects_.platform.showError(&window_, objects_.translate(1036), objects_.translate(11101));
        return;
    }
    objects_.showPopUpMessage(objects_.translate(1046).arg(count), 5, PopUpInformation);
}

void FileWindows::change_MasterPassword()
{
    if (MasterPasswordChangeWindow *dialog = change_MasterPassword(storeMasterPasswordChangeSteps(objects_.store)))
        dialog->show();
}

MasterPasswordChangeWindow *FileWindows::change_MasterPassword(MasterPasswordChangeSteps steps)
{
    if (!objects_.store.isLoaded())
        return nullptr;
    // Returned without being shown, unlike the health and deleted accounts' windows; the overload
    // without arguments shows it.
    auto *dialog = new MasterPasswordChangeWindow(objects_, window_, std::move(steps));
    connect(dialog, &MasterPasswordChangeWindow::passwordChanged, this, &FileWindows::passwordChanged);
    connect(dialog, &MasterPasswordChangeWindow::fileClosed, this, &FileWindows::fileClosed);
    return dialog;
}

HealthWindow *FileWindows::show_Health()
{
    if (!objects_.store.isLoaded())
        return nullptr;
    // One report at a time, which follows the accounts while it is open.
    if (health_) {
        health_->refresh();
        health_->show();
        health_->raise();
        health_->activateWindow();
        return health_;
    }
    auto *window = new HealthWindow(objects_, window_);
    connect(window, &HealthWindow::accountChosen, this, &FileWindows::accountChosen);
    health_ = window;
    window->show();
    return window;
}

DeletedWindow *FileWindows::show_Deleted()
{
    if (!objects_.store.isLoaded())
        return nullptr;
    if (!deleted_) {
        deleted_ = new DeletedWindow(objects_, window_);
        // Connected only when the window is made: doing it on each call would repeat every signal.
        connect(deleted_, &DeletedWindow::accountRestored, this, &FileWindows::accountRestored);
        connect(deleted_, &DeletedWindow::deletedChanged, this, &FileWindows::deletedChanged);
    } else {
        // A new window has already filled itself in its constructor; only a reused one must read
        // the store again.
        deleted_->refresh();
    }
    deleted_->show();
    deleted_->raise();
    deleted_->activateWindow();
    return deleted_;
}

void FileWindows::refresh_Deleted()
{
    if (deleted_ && objects_.store.isLoaded())
        deleted_->refresh();
}

void FileWindows::close_Windows()
{
    if (health_)
        health_->close();
    if (deleted_)
        deleted_->close();
    // Ends the exec() in import_File(), which then sees a dialog that was not accepted and returns
    // before addAll.
    if (preview_)
        preview_->reject();
}

void FileWindows::refresh_Health()
{
    if (health_ && objects_.store.isLoaded())
        health_->refresh();
}

} // namespace Keyhold
