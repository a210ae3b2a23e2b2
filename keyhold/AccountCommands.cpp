/*
 * Carries out the main window's account commands: editing, deleting, searching, copying, exporting
 * and generating passwords, and opening or closing the windows that go with them. Commands on a
 * selection turn it into an id and a kind and look the account up in store_. Text for the
 * clipboard goes through clipboardWatch_, with a flag that marks secrets. Questions to the user
 * can outlast the open file, so a command that changes accounts checks store_.isLoaded() again
 * after the answer. Editors, find dialog and about box are created on first use and then kept.
 */
#include "Main.h"

#include "AccountClipboard.h"
#include "Find.h"
#include "Form_about.h"
#include "Funzioni.h"
#include "Identity.h"
#include "ListViewHandling.h"

#include <editors/AccountEditors.h>
#include <kh_common/Platform.h>
#include <kh_common/SharedForm.h>
#include <qx_kh/KH.h>

#include <QAction>
#include <QApplication>
#include <QProgressDialog>

#include <cmath>

namespace Keyhold {
namespace {

// Stands in for a kind where the whole file is meant. It lies outside the 0 to 12 that isKind
// accepts, so it can't select an editor.
constexpr int AllKinds = 99;

// A train is made in pieces, so that the window keeps drawing and the user can stop it.
constexpr int TrainPiece = 2000;
// Beyond this many characters a train is refused rather than risk the memory of the program.
constexpr double TrainMaxCharacters = 50'000'000.0;

// A plain cast without a range check, so that AllKinds passes through as well as the real kinds.
QX_KH::Accounts toKind(int kind)
{
    return static_cast<QX_KH::Accounts>(kind);
}

QString fromStd(const std::string &text)
{
    return QString::fromStdString(text);
}

// Both ends count: 0 and 12 are kinds, 13 and AllKinds are not.
bool isKind(int kind)
{
    return kind >= 0 && kind <= 12;
}

// The hourglass for the length of a command.
class WaitCursor {
public:
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. The destructor
    // gives it on early returns too.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time for a single set.
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// The whole number an input box answer stands for; 0 for a cancel or a text that is no number.
double answerNumber(const std::optional<QString> &answer)
{
    if (!answer)
        return 0;
    // Halves round away from zero: 2.5 becomes 3, while 0.4 becomes 0 and so counts as a cancel
    // for the caller.
    const double value = std::round(ListViewHandling::leading_Number(answer->trimmed()));
    // Infinity and NaN also end as 0, which keeps them out of the casts to int in generate_Train.
    return std::isfinite(value) ? value : 0;
}

} // namespace

// close_AccountWindows tests editors_ itself instead of calling this, so closing never creates the
// editors.
AccountEditors &Main::editors()
{
    if (!editors_)
        editors_ = new AccountEditors(*this, this);
    return *editors_;
}

// True means the caller may open an editor, with pendingNew_ set. A new account already pending
// needs a Yes first; after a No the mark stays, since the earlier one is still pending.
bool Main::begin_NewAccount()
{
    if (pendingNew_) {
        showPopUpMessage(translate(3), PopUpSecs, PopUpInformation);
        // The question is evaluated first, so isLoaded() reports the state after the answer: the
        // automatic lock may have closed the file meanwhile.
        if (!platform_.askYesNo(this, translate(813), translate(814)) || !store_.isLoaded())
            return false;
    }
    pendingNew_ = true;
    return true;
}

void Main::new_Account()
{
    // A kind that has no editor opens nothing, and so leaves no new account pending.
    if (!isKind(currentKind_))
        return;
    if (!begin_NewAccount())
        return;
    editors().showNew(currentKind_);
}

// The chosen kind stays current even when new_Account then opens nothing.
void Main::new_AccountOfKind(int kind)
{
    currentKind_ = kind;
    new_Account();
}

// Serves both editing and duplicating: edit_Account passes IgnoreID as false, duplicate_Account as
// true. An id of 0 means that nothing usable is selected.
void Main::show_Account(int AccountID, int Kind, bool IgnoreID)
{
    if (AccountID == 0) {
        showPopUpMessage(translate(822), PopUpSecs, PopUpWarning);
        return;
    }
    editors().showAccount(Kind, AccountID, IgnoreID);
}

void Main::edit_Account()
{
    show_Account(get_SelectedID(), get_SelectedKind(), false);
}

void Main::duplicate_Account()
{
    const int id = get_SelectedID();
    if (id <= 0) {
        showPopUpMessage(translate(822), PopUpSecs, PopUpWarning);
        return;
    }
    show_Account(id, get_SelectedKind(), true);
}

// A single account is named in the question and in the closing message; several are only counted.
// No account is deleted before a Yes.
void Main::delete_Accounts()
{
    const int n = count_Selected();
    if (n == 0) {
        showPopUpMessage(translate(822), PopUpSecs, PopUpWarning);
        return;
    }
    if (n == 1) {
        const int id = get_SelectedID();
        const int kind = get_SelectedKind();
        if (id == 0)
            return;
        const QX_KH::Account account = store_.get_Account_ByID(id, toKind(kind));
        // Built before the deletion because the message afterwards still needs the name.
        const QString what = fromStd(account.Common.Description) + u'/' + fromStd(account.Common.Credentials.AccountName);
        // An automatic lock may have closed the file while the question was up.
        if (!platform_.askYesNo(this, translate(816) + what + u'?', translate(817)) || !store_.isLoaded())
            return;
        store_.delete_Account(id, toKind(kind), true);
        showPopUpMessage(translate(4) + what + translate(5), PopUpSecs, PopUpInformation);
    } else {
        // The keys are taken before the question: what the user saw selected is what goes.
        const QStringList keys = selected_Keys();
        if (!platform_.askYesNo(this, translate(818) + QString::number(n) + translate(819), translate(817))
            || !store_.isLoaded())
            return;
        for (const QString &key : keys)
            store_.delete_Account(get_SelectedID(key), toKind(get_SelectedKind(key)), false);
        showPopUpMessage(translate(6), PopUpSecs, PopUpInformation);
    }
    // Reached only after a deletion. The bar and the list still show the old accounts until they
    // are rebuilt, and the modified mark is what makes closing offer a save.
    UpdateBar();
    ListAccounts(Funzioni::get_LastType());
    set_Modified(true);
}

void Main::show_Find()
{
    // The dialog hands its search text back through this callback, so results appear in the main
    // list.
    if (!findDialog_)
        findDialog_ = new Find(*this, [this](const QString &key) { Find_Account(key); }, this);
    findDialog_->show();
    findDialog_->raise();
    findDialog_->activateWindow();
}

void Main::Find_Account(const QString &KeyToSearch)
{
    WaitCursor wait;
    // Trimming serves this test only: a key with outer spaces, such as " bank ", is searched for
    // with them.
    if (KeyToSearch.trimmed().isEmpty()) {
        RefreshInfo();
        return;
    }
    listed_ = {ListedView::Found, AllKinds, KeyToSearch};
    std::vector<QX_KH::AccountSummary> found;
    store_.find_AccountSummaries(KeyToSearch.toStdString(), found);
    // An empty list still says what it shows: 0 of the file's accounts.
    Populate_ListView(*listView_, found);
    if (found.empty())
        showPopUpMessage(translate(1), PopUpSecs, PopUpInformation);
}

void Main::show_All()
{
    WaitCursor wait;
    listed_ = {ListedView::All, AllKinds, {}};
    std::vector<QX_KH::AccountSummary> accounts;
    store_.get_AccountSummaries(accounts, toKind(AllKinds));
    Populate_ListView(*listView_, accounts);
    if (accounts.empty())
        showPopUpMessage(translate(27), PopUpSecs, PopUpInformation);
}

void Main::copy_AccountName()
{
    copy_Selected(false);
}

void Main::copy_Password()
{
    copy_Selected(true);
}

// Shared by both copy commands; secretCode picks the field, the messages and whether the clipboard
// text counts as secret.
void Main::copy_Selected(bool secretCode)
{
    if (count_Selected() == 0) {
        select_FirstItem();
        // A selection made here only shows the user what the command would copy.
        if (count_Selected() > 0)
            return;
        showPopUpMessage(translate(822), PopUpSecs, PopUpWarning);
        return;
    }
    const int id = get_SelectedID();
    // The result is used only once the check below has confirmed that its ID is the one asked for.
    const QX_KH::Account account = store_.get_Account_ByID(id, toKind(get_SelectedKind()));
    // An identifier that no longer names an account (the list is stale) is a failure.
    if (id <= 0 || account.Common.ID != id) {
        showPopUpMessage(translate(secretCode ? 584 : 24), PopUpSecs, PopUpWarning);
        return;
    }
    const QString name = fromStd(account.Common.Credentials.AccountName);
    if (!secretCode) {
        clipboardWatch_.put(name, false);
        showPopUpMessage(translate(22) + name + translate(23), PopUpSecs, PopUpInformation);
        return;
    }
    // The message that follows names the account and never shows the code itself.
    clipboardWatch_.put(fromStd(account.Common.Credentials.SecretCode), true);
    showPopUpMessage(translate(25) + name + translate(26), PopUpSecs, PopUpInformation);
}

void Main::export_Accounts()
{
    if (count_Selected() == 0) {
        showPopUpMessage(translate(822), PopUpSecs, PopUpWarning);
        return;
    }
    WaitCursor wait;
    QString lines;
    for (const QString &key : selected_Keys())
        lines += export_Line(store_.get_Account_ByID(get_SelectedID(key), toKind(get_SelectedKind(key))));
    // Put as a secret because every line contains a secret code.
    clipboardWatch_.put(lines, true);
    showPopUpMessage(translate(2), PopUpSecs, PopUpInformation);
}

void Main::generate_Password()
{
    const std::string password = store_.get_RandomPassword(10);
    // An empty password means that none could be made; the clipboard then keeps what it held.
    if (password.empty()) {
        showPopUpMessage(translate(585), PopUpSecs, PopUpWarning);
        return;
    }
    clipboardWatch_.put(fromStd(password), true);
}

void Main::generate_Train()
{
    showPopUpMessage(translate(586), PopUpSecs, PopUpInformation);
    const double many = answerNumber(platform_.inputBox(this, translate(587), translate(588), QStringLiteral("100")));
    if (many <= 0)
        return;
    const double length = answerNumber(platform_.inputBox(this, translate(589), translate(590), QStringLiteral("10")));
    if (length <= 0)
        return;
    // The 2 is the CR LF that join_Train adds to each password: 100 of length 10 make 100 * 12 =
    // 1200 characters. At length 10 the limit allows 4,166,666 passwords. Calculating in double
    // avoids overflow, and since both numbers are at least 1 here, passing this test also makes
    // both fit an int.
    if (many * (length + 2) > TrainMaxCharacters)
        return;

    const int count = static_cast<int>(many);
    WaitCursor wait;
    QProgressDialog progress(this);
    progress.setObjectName(QStringLiteral("TrainProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setRange(0, count);
    progress.setMinimumDuration(500);
    progress.setLabelText(translate(586));
    QString train;
    // A count of 4500 is made as 2000, 2000 and 500.
    for (int made = 0; made < count; made += TrainPiece) {
        std::vector<std::string> piece;
        store_.get_TrainPasswords(std::min(TrainPiece, count - made), static_cast<int>(length), piece);
        train += join_Train(piece);
        // For a window-modal dialog setValue also processes events; that is how a click on Cancel
        // gets through to the test below.
        progress.setValue(made);
        // The unfinished train is dropped and the clipboard stays untouched.
        if (progress.wasCanceled())
            return;
    }
    // Reaching the maximum resets and hides the dialog.
    progress.setValue(count);
    showPopUpMessage(translate(591), PopUpSecs, PopUpInformation);
    clipboardWatch_.put(train, true);
}

void Main::jump_ToWebSite()
{
    if (QAction *jump = action("menu_visit_website_main"))
        Funzioni::open_Address(platform_, jump->data().toString());
}

void Main::stay_OnTop()
{
    // The entry is checkable: its mark has already switched over when this runs.
    if (QAction *entry = action("menu_stay_on_top"))
        Funzioni::set_StayOnTop(this, entry->isChecked());
}

void Main::open_HomePage()
{
    Funzioni::open_Address(platform_, QStringLiteral("http://") + QString::fromLatin1(Identity::HomePage));
}

void Main::open_Support()
{
    Funzioni::open_Address(platform_, QStringLiteral("http://") + QString::fromLatin1(Identity::SupportForum));
}

void Main::show_About()
{
    if (!aboutBox_)
        aboutBox_ = new Form_about(*this, this);
    aboutBox_->show();
    aboutBox_->raise();
}

// Windows that were never created are skipped. lock_File passes true for unattended, so the
// editors close without questions; otherwise they may ask about unsaved typing.
void Main::close_AccountWindows(bool unattended)
{
    if (findDialog_)
        findDialog_->close();
    if (aboutBox_)
        aboutBox_->close();
    if (editors_) {
        if (unattended)
            editors_->closeAllUnattended();
        else
            editors_->closeAll();
    }
}

} // namespace Keyhold
