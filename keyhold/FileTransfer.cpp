// The file commands that move accounts in and out of the open file (import, export)
// and the two windows over the whole file (change master password, password health).
#include "ChangeMasterPassword.h"
#include "Funzioni.h"
#include "HealthWindow.h"
#include "ImportPreview.h"
#include "Main.h"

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

// Pairs of caption and pattern split by vertical bars. The open and the save dialog both use it.
const QString CsvFilter = QStringLiteral("CSV (*.csv)|*.csv|* (*)|*");

void wipe(std::string &text)
{
    // clear() only sets the length to zero, so the characters are overwritten before it runs.
    std::fill(text.begin(), text.end(), '\0');
    text.clear();
}

} // namespace

void Main::import_File()
{
    if (!store_.isLoaded())
        return;
    const auto chosen = platform_.openFileName(this, {translate(1025), {}, Funzioni::get_LastFolder(), CsvFilter});
    if (!chosen)
        return;
    // std::ifstream takes a narrow name, so the chosen one is turned into Qt's file name encoding.
    // Both passes over the file use this same path.
    const std::string path = QFile::encodeName(*chosen).toStdString();
    KhImport::ImportPreview preview;
    KhImport::ImportProblem problem;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        std::ifstream csv(path, std::ios::binary);
        const bool opened = csv.is_open();
        const bool read = opened && KhImport::CsvImport::preview(csv, std::nullopt, preview, problem);
        // Override cursors stack, so every set needs its own restore, and it has to come before
        // the error box or the dialog opens.
        QApplication::restoreOverrideCursor();
        if (!opened)
            problem = {0, "the file cannot be read"};
        if (!read) {
            platform_.showError(this, translate(1032).arg(problem.line).arg(QString::fromStdString(problem.message)),
                                translate(1025));
            return;
        }
    }
    ImportPreview dialog(preview, *chosen, [this](int index) { return translate(index); }, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The second pass needs a stream of its own, as the first one ended with its block. The file
    // may have gone while the dialog was up, so opening is checked again.
    std::ifstream csv(path, std::ios::binary);
    size_t added = 0;
    if (!csv.is_open())
        problem = {0, "the file cannot be read"};
    const bool done = csv.is_open() && KhImport::CsvImport::addAll(csv, preview.format, store_, added, problem);
    QApplication::restoreOverrideCursor();
    if (!done) {
        // addAll took out what it had added: the file is as it was.
        platform_.showError(this, translate(1032).arg(problem.line).arg(QString::fromStdString(problem.message)),
                            translate(1025));
        return;
    }
    // Nothing is written to disk here; the flag tells the later save that there is work. Only the
    // current kind is listed again, so imported accounts of other kinds appear when their kind is
    // chosen.
    set_Modified(true);
    ListAccounts(currentKind_);
    UpdateBar();
    showPopUpMessage(translate(1033).arg(added), 5, PopUpInformation);
}

void Main::export_File()
{
    if (!store_.isLoaded())
        return;
    if (!platform_.askYesNo(this, translate(1035), translate(11101)))
        return;
    const auto chosen = platform_.saveFileName(this, {translate(11101), QStringLiteral("accounts.csv"),
                                                      Funzioni::get_LastFolder(), CsvFilter});
    if (!chosen)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Written whole to a temporary file beside the target, readable by the owner only,
    // and put in place at the end: a failed export leaves no half-written file.
    QSaveFile file(*chosen);
    // The permissions are narrowed before the first row is written, and a failure to set them
    // fails the export.
    bool written = file.open(QIODevice::WriteOnly) &&
                   file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    std::string line = KhCsv::Csv::formatRow(KhCsv::AccountCsv::header());
    // write returns the number of bytes taken, or -1, so anything but the full length is a
    // failure. With written on the left, the first failure sticks and later writes are skipped.
    written = written && file.write(line.data(), static_cast<qint64>(line.size())) == static_cast<qint64>(line.size());
    size_t count = 0;
    std::vector<QX_KH::Account> accounts;
    for (const auto kind : QX_KH::KindWalkOrder) {
        if (!written)
            break;
        store_.get_Accounts(accounts, kind);
        for (auto &account : accounts) {
            line = KhCsv::Csv::formatRow(KhCsv::AccountCsv::toRow(account));
            // After a failed write the rest of this kind is still walked, without writing, so that
            // its texts are wiped too. The check at the top of the outer loop then stops the next
            // kind from being fetched.
            written = written && file.write(line.data(), static_cast<qint64>(line.size())) ==
                                     static_cast<qint64>(line.size());
            wipe(line);
            for (std::string *text : QX_KH::accountTexts(account))
                wipe(*text);
            // Rows skipped after a failure are counted as well, but the number is shown only when
            // all were written.
            ++count;
        }
    }
    accounts.clear();
    written = written && file.commit();
    if (!written)
        file.cancelWriting();
    QApplication::restoreOverrideCursor();
    if (!written) {
        platform_.showError(this, translate(1036), translate(11101));
        return;
    }
    showPopUpMessage(translate(1046).arg(count), 5, PopUpInformation);
}

void Main::change_MasterPassword()
{
    if (!store_.isLoaded())
        return;
    // show() returns at once, so the window lives on the heap and outlasts this call.
    auto *dialog = new ChangeMasterPassword(*this, storeMasterPasswordChange(store_));
    dialog->show();
}

void Main::show_Health()
{
    if (!store_.isLoaded())
        return;
    auto *window = new HealthWindow(*this);
    window->show();
}

} // namespace Keyhold
