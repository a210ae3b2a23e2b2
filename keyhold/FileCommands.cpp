#include "Main.h"

#include "FileWatch.h"
#include "Funzioni.h"
#include "Identity.h"
#include "IniAccess.h"
#include "InputPassword.h"
#include "KindBar.h"
#include "ListViewHandling.h"
#include "MainShared.h"
#include "cmnDlg.h"

#include <kh_common/Platform.h>
#include <kh_common/SharedForm.h>
#include <qx_kh/KH.h>

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QTreeView>

#include <functional>

namespace Keyhold {

using namespace MainShared;

void Main::update_caption()
{
    QString caption = QStringLiteral("%1 %2 - %3")
                          .arg(QLatin1String(Identity::ProductName), Identity::versionText(),
                               QLatin1String(Identity::WebAddress));
    const QString fileName = fromStd(store_.get_FileName());
    if (!fileName.trimmed().isEmpty())
        caption += QStringLiteral(" - ") + fileName.toLower();
    if (isModified_)
        caption += QStringLiteral(" [modified]");
    setWindowTitle(caption);
}

void Main::UpdateMenus()
{
    const bool loaded = store_.isLoaded();
    action("menu_save")->setEnabled(loaded);
    action("menu_close")->setEnabled(loaded);
    for (const char *name : {"menu_import", "menu_export", "menu_change_password"})
        action(name)->setEnabled(loaded);
    managerMenu_->menuAction()->setEnabled(loaded);
    managerMenu_->setEnabled(loaded);
    hiddenMenu_->setEnabled(loaded);
    // A disabled menu still lets its entries' shortcuts through: each entry goes off too.
    const std::function<void(QMenu *)> setEntries = [&](QMenu *menu) {
        for (QAction *entry : menu->actions()) {
            if (entry->menu())
                setEntries(entry->menu());
            else if (!entry->isSeparator())
                entry->setEnabled(loaded);
        }
    };
    setEntries(managerMenu_);
    setEntries(hiddenMenu_);
    kindBar_->setFileOpen(loaded);
    fileWatch_->follow();
    // The entries that need a selection, and the jump entries, follow the list.
    update_SelectionMenus();
}

QString Main::proposed_FileName(const QDate &date)
{
    return QStringLiteral("pwd_%1%2%3.kh").arg(date.day()).arg(date.month()).arg(date.year(), 4, 10, QLatin1Char('0'));
}

void Main::menu_new_Click()
{
    cmnDlg dialog(platform_);
    dialog.hWndOwner = this;
    dialog.CancelError = false;
    dialog.DialogTitle = translate(TextNewFileTitle);
    dialog.FileName = proposed_FileName(platform_.now().date());
    dialog.InitDir = Funzioni::get_LastFolder();
    dialog.Filter = translate(TextFileFilter) + QStringLiteral("|*.kh");
    try {
        dialog.ShowSave();
    } catch (const cmnDlgError &) {
        return;
    }
    if (dialog.APIReturn != 1)
        return;
    QString file = dialog.FileName;
    // A name typed without an extension gets ours, so that the Open dialog shows the file.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".kh");
    if (QFileInfo::exists(file)) {
        Funzioni::set_LastFolder(file);
        if (!platform_.askYesNo(this, translate(883), translate(884))) {
            showPopUpMessage(translate(TextNewFileAborted), 10, PopUpInformation);
            return;
        }
        // The old file stays until the new one has been written over it: the store writes
        // a temporary file beside it and renames it, so a cancelled or failed create keeps it.
    }
    if (store_.isLoaded() && !close_File())
        return;
    delete inputPassword_;
    inputPassword_ = new InputPassword(*this, translator_, popups_, platform_);
    inputPassword_->set_KHFile(file, true);
    inputPassword_->StartUI();
    inputPassword_->setGeneratorVisible(true);
    inputPassword_->show();
    UpdateMenus();
}

void Main::menu_open_Click()
{
    cmnDlg dialog(platform_);
    dialog.hWndOwner = this;
    dialog.CancelError = false;
    dialog.DialogTitle = translate(TextOpenFileTitle);
    dialog.FileName = QStringLiteral("*.kh");
    dialog.InitDir = Funzioni::get_LastFolder();
    dialog.Filter = translate(TextFileFilter) + QStringLiteral("|*.kh");
    try {
        dialog.ShowOpen();
    } catch (const cmnDlgError &) {
        return;
    }
    const QString file = dialog.FileName;
    if (file == u"*.kh" || !QFileInfo(file).isFile())
        return;
    Funzioni::set_LastFolder(file);
    if (!close_File())
        return;
    ask_MasterPassword(file);
}

void Main::ask_MasterPassword(const QString &FileName)
{
    if (FileName == fromStd(store_.get_FullFileName()))
        return;
    if (FileName.trimmed().isEmpty() || !QFileInfo(FileName).isFile())
        return;
    delete inputPassword_;
    inputPassword_ = new InputPassword(*this, translator_, popups_, platform_);
    inputPassword_->set_KHFile(FileName, false);
    inputPassword_->StartUI();
    inputPassword_->setGeneratorVisible(false);
    inputPassword_->show();
}

void Main::menu_close_Click()
{
    close_File();
}

bool Main::close_File()
{
    // The editors go first: an answer Yes to an editor's question about unsaved typing
    // stores the account while the file is still open, and the file is then offered for
    // saving with it.
    close_AccountWindows();
    // Closing after a failed save would throw away the changes the user wanted kept.
    if (store_.isLoaded() && !save_IfModified(false) && store_.isLoaded())
        return false;
    store_.close_KHFile();
    UpdateBar();
    model_->clear();
    // The next file must not start out marked modified by this one.
    isModified_ = false;
    update_caption();
    show_NoFile();
    UpdateMenus();
    return true;
}

void Main::show_NoFile()
{
    model_->clear();
    listView_->setVisible(true);
    panel1_->setText(translate(887));
    panel2_->clear();
}

bool Main::save_IfModified(bool Silent)
{
    recent_.save_History();
    if (!isModified_)
        return true;
    if (!Silent && !platform_.askYesNo(this, translate(885), translate(886)))
        return true;
    // An automatic lock may have saved and closed the file while the question was up.
    if (!isModified_ || !store_.isLoaded())
        return true;
    return save_File();
}

bool Main::save_File()
{
    bool explained = false;
    if (write_File(false, explained)) {
        set_Modified(false);
        return true;
    }
    // The changes are still unsaved: keep the mark so that closing asks again.
    if (!explained)
        platform_.showError(this, translate(10900), translate(970));
    if (!store_.isLoaded()) {
        UpdateBar();
        model_->clear();
        UpdateMenus();
    }
    update_caption();
    return false;
}

void Main::menu_save_Click()
{
    save_File();
}

void Main::menu_exit_Click()
{
    quit_Program();
}

void Main::build_RecentMenu()
{
    recent_.load_History();
    QAction *first = recentActions_.front();
    first->setText({});
    first->setData(QString());
    first->setVisible(false);
    lastSplit_->setVisible(false);
    while (recentActions_.size() > 1)
        delete recentActions_.takeLast();
    const QStringList &entries = recent_.entries();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QAction *entry = first;
        if (i > 0) {
            entry = new QAction(this);
            entry->setObjectName(QStringLiteral("last_menu"));
            entry->setProperty("index", static_cast<int>(i));
            connect(entry, &QAction::triggered, this, [this, entry] { recent_Click(entry->data().toString()); });
            fileMenu_->insertAction(exitSeparator_, entry);
            recentActions_.append(entry);
        }
        entry->setText(u'&' + QString::number(i + 1) + u' ' + literalCaption(entries[i]));
        entry->setData(entries[i]);
        entry->setVisible(true);
    }
    lastSplit_->setVisible(!entries.isEmpty());
}

void Main::add_LastUsed(const QString &NewItem)
{
    recent_.add(NewItem);
    recent_.save_History();
    build_RecentMenu();
}

void Main::recent_Click(const QString &path)
{
    // Said before anything closes: the open file stays when there is nothing to open.
    if (!QFileInfo(path).isFile()) {
        if (platform_.askYesNo(this, translate(971) + QStringLiteral("\n\n") + path, translate(972))) {
            recent_.remove(path);
            build_RecentMenu();
        }
        return;
    }
    if (!close_File())
        return;
    ask_MasterPassword(path);
}

void Main::closeEvent(QCloseEvent *event)
{
    if (quitting_) {
        event->accept();
        return;
    }
    showPopUpMessage(translate(583), 10, PopUpInformation);
    if (platform_.askYesNo(this, translate(820), translate(821))) {
        event->ignore();
        quit_Program();
    } else {
        event->ignore();
    }
}

void Main::quit_Program()
{
    // The editors ask about their unsaved typing first, so that Yes still reaches the file.
    close_AccountWindows();
    // A save the user asked for failed: the program stays, with the changes, and the error
    // box has said why.
    if (!save_IfModified(false) && store_.isLoaded())
        return;
    // No secret of ours outlives the program on the clipboard.
    take_SecretOffClipboard(true);
    ListViewHandling::save_ListLayout(*listView_, ini_);
    store_.close_KHFile();
    quitting_ = true;
    if (endProgram_)
        endProgram_();
}

} // namespace Keyhold
