#include "accounts/AccountCommands.h"

#include "accounts/AccountClipboard.h"
#include "app/ProgramObjects.h"
#include "app/Texts.h"
#include "app/WaitCursor.h"
#include "list/AccountList.h"
#include "list/ListViewHandling.h"

#include <editors/AccountEditors.h>
#include <editors/TwoFactorEntry.h>
#include <kh_common/Platform.h>
#include <kh_common/SharedForm.h>
#include <qx_kh/KH.h>

#include <QProgressDialog>

#include <cmath>

namespace Keyhold {

using Texts::fromStd;
using Texts::toKind;

namespace {

// A train is made in pieces, so that the window keeps drawing and the user can stop it.
constexpr int TrainPiece = 2000;
// Beyond this many characters a train is refused rather than risk the memory of the program.
constexpr double TrainMaxCharacters = 50'000'000.0;

bool isKind(int kind)
{
    return kind >= 0 && kind <= 12;
}

// The whole number an input box answer stands for; 0 for a cancel or a text that is no number.
double answerNumber(const std::optional<QString> &answer)
{
    if (!answer)
        return 0;
    const double value = std::round(ListViewHandling::leading_Number(answer->trimmed()));
    return std::isfinite(value) ? value : 0;
}

} // namespace

AccountCommands::AccountCommands(ProgramObjects &objects, AccountList &list, EditorHost &host, QWidget &window)
    : QObject(&window), objects_(objects), list_(list), host_(host), window_(window),
      clipboardWatch_([this] { return objects_.platform.now(); }, [this] { return translate(582); },
                      [this](const QString &text) { return fromStd(objects_.store.get_MD5(text.toStdString())); })
{
    connect(&clipboardWatch_, &ClipboardWatch::replaced, this,
            [this] { objects_.showPopUpMessage(translate(800), PopUpSecs, PopUpWarning); });
}

AccountCommands::~AccountCommands() = default;

QString AccountCommands::translate(int index) const
{
    return objects_.translate(index);
}

AccountEditors &AccountCommands::editors()
{
    if (!editors_)
        editors_ = new AccountEditors(host_, this);
    return *editors_;
}

bool AccountCommands::begin_NewAccount()
{
    if (pendingNew_) {
        objects_.showPopUpMessage(translate(3), PopUpSecs, PopUpInformation);
        if (!objects_.platform.askYesNo(&window_, translate(813), translate(814)) || !objects_.store.isLoaded())
            return false;
    }
    pendingNew_ = true;
    return true;
}

void AccountCommands::new_Account()
{
    // A kind that has no editor opens nothing, and so leaves no new account pending.
    if (!isKind(list_.CurrentKind()))
        return;
    if (!begin_NewAccount())
        return;
    editors().showNew(list_.CurrentKind());
}

void AccountCommands::new_AccountOfKind(int kind)
{
    list_.setCurrentKind(kind);
    new_Account();
}

void AccountCommands::show_Account(int AccountID, int Kind, bool IgnoreID)
{
    if (AccountID == 0) {
        objects_.showPopUpMessage(translate(822), PopUpSecs, PopUpWarning);
        return;
    }
    editors().showAccount(Kind, AccountID, IgnoreID);
    // Saving the typing of the account shown before refilled the list: it selects the
    // account the user asked for again, the one the editor now shows.
    list_.select_Account(AccountID, Kind);
}

void AccountCommands::edit_Account()
{
    show_Account(list_.get_SelectedID(), list_.get_SelectedKind(), false);
}

void AccountCommands::duplicate_Account()
{
    const int id = list_.get_SelectedID();
    if (id <= 0) {
        objects_.showPopUpMessage(translate(822), PopUpSecs, PopUpWarning);
        return;
    }
    show_Account(id, list_.get_SelectedKind(), true);
}

void AccountCommands::delete_Accounts()
{
    const int n = list_.count_Selected();
    if (n == 0) {
        objects_.showPopUpMessage(translate(822), PopUpSecs, PopUpWarning);
        return;
    }
    if (n == 1) {
        const int id = list_.get_SelectedID();
        const int kind = list_.get_SelectedKind();
        if (id == 0)
            return;
        const QX_KH::Account account = objects_.store.get_Account_ByID(id, toKind(kind));
        const QString what = fromStd(account.Common.Description) + u'/' + fromStd(account.Common.Credentials.AccountName);
        // An automatic lock may have closed the file while the question was up.
        if (!objects_.platform.askYesNo(&window_, translate(816) + what + u'?', translate(817)) || !objects_.store.isLoaded())
            return;
        objects_.store.delete_Account(id, toKind(kind), true);
        objects_.showPopUpMessage(translate(4) + what + translate(5), PopUpSecs, PopUpInformation);
    } else {
        // The keys are taken before the question: what the user saw selected is what goes.
        const QStringList keys = list_.selected_Keys();
        if (!objects_.platform.askYesNo(&window_, translate(818) + QString::number(n) + translate(819), translate(817))
            || !objects_.store.isLoaded())
            return;
        for (const QString &key : keys)
            objects_.store.delete_Account(list_.get_SelectedID(key), toKind(list_.get_SelectedKind(key)), false);
        objects_.showPopUpMessage(translate(6), PopUpSecs, PopUpInformation);
    }
    list_.UpdateBar();
    // The list shows what it showed, less what went: a kind, every account or a search.
    list_.refill_List();
    emit accountsChanged();
}

void AccountCommands::copy_AccountName()
{
    copy_Selected(false);
}

void AccountCommands::copy_Password()
{
    copy_Selected(true);
}

void AccountCommands::copy_Selected(bool secretCode)
{
    if (list_.count_Selected() == 0) {
        list_.select_FirstItem();
        // A selection made here only shows the user what the command would copy.
        if (list_.count_Selected() > 0)
            return;
        objects_.showPopUpMessage(translate(822), PopUpSecs, PopUpWarning);
        return;
    }
    const int id = list_.get_SelectedID();
    const QX_KH::Account account = objects_.store.get_Account_ByID(id, toKind(list_.get_SelectedKind()));
    // An identifier that no longer names an account (the list is stale) is a failure.
    if (id <= 0 || account.Common.ID != id) {
        objects_.showPopUpMessage(translate(secretCode ? 584 : 24), PopUpSecs, PopUpWarning);
        return;
    }
    const QString name = fromStd(account.Common.Credentials.AccountName);
    if (!secretCode) {
        clipboardWatch_.put(name, false);
        objects_.showPopUpMessage(translate(22) + name + translate(23), PopUpSecs, PopUpInformation);
        return;
    }
    copy_Secret(fromStd(account.Common.Credentials.SecretCode), name);
}

void AccountCommands::copy_Secret(const QString &secret, const QString &accountName)
{
    clipboardWatch_.put(secret, true);
    objects_.showPopUpMessage(translate(25) + accountName + translate(26), PopUpSecs, PopUpInformation);
}

void AccountCommands::copy_TwoFactorCode()
{
    const int id = list_.get_SelectedID();
    if (id <= 0) {
        objects_.showPopUpMessage(translate(822), PopUpSecs, PopUpWarning);
        return;
    }
    const QX_KH::Account account = objects_.store.get_Account_ByID(id, toKind(list_.get_SelectedKind()));
    const KhOtp::ParseResult parsed = KhOtp::parseOtpAuth(account.Extras.TwoFactor);
    CurrentCode current;
    if (account.Common.ID == id && parsed.ok())
        current = currentCode(parsed.parameters, objects_.platform.now().toSecsSinceEpoch());
    if (current.code.empty()) {
        objects_.showPopUpMessage(translate(Texts::TextNoTwoFactorSecret), PopUpSecs, PopUpWarning);
        return;
    }
    copy_Code(fromStd(current.code), fromStd(account.Common.Credentials.AccountName));
}

void AccountCommands::copy_Code(const QString &code, const QString &accountName)
{
    clipboardWatch_.put(code, true);
    objects_.showPopUpMessage(translate(Texts::TextTwoFactorCopied).arg(accountName), PopUpSecs, PopUpInformation);
}

void AccountCommands::autoType_Selected()
{
    const int id = list_.get_SelectedID();
    if (list_.count_Selected() == 0 || id <= 0) {
        objects_.showPopUpMessage(translate(822), PopUpSecs, PopUpWarning);
        return;
    }
    emit autoTypeRequested(id, list_.get_SelectedKind());
}

void AccountCommands::export_Accounts()
{
    if (list_.count_Selected() == 0) {
        objects_.showPopUpMessage(translate(822), PopUpSecs, PopUpWarning);
        return;
    }
    WaitCursor wait;
    QString lines;
    for (const QString &key : list_.selected_Keys())
        lines += export_Line(objects_.store.get_Account_ByID(list_.get_SelectedID(key), toKind(list_.get_SelectedKind(key))));
    clipboardWatch_.put(lines, true);
    objects_.showPopUpMessage(translate(2), PopUpSecs, PopUpInformation);
}

void AccountCommands::generate_Password()
{
    const std::string password = objects_.store.get_RandomPassword(10);
    if (password.empty()) {
        objects_.showPopUpMessage(translate(585), PopUpSecs, PopUpWarning);
        return;
    }
    clipboardWatch_.put(fromStd(password), true);
}

void AccountCommands::generate_Train()
{
    objects_.showPopUpMessage(translate(586), PopUpSecs, PopUpInformation);
    const double many = answerNumber(objects_.platform.inputBox(&window_, translate(587), translate(588), QStringLiteral("100")));
    if (many <= 0)
        return;
    const double length = answerNumber(objects_.platform.inputBox(&window_, translate(589), translate(590), QStringLiteral("10")));
    if (length <= 0)
        return;
    if (many * (length + 2) > TrainMaxCharacters)
        return;

    const int count = static_cast<int>(many);
    WaitCursor wait;
    QProgressDialog progress(&window_);
    progress.setObjectName(QStringLiteral("TrainProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setRange(0, count);
    progress.setMinimumDuration(500);
    progress.setLabelText(translate(586));
    QString train;
    for (int made = 0; made < count; made += TrainPiece) {
        std::vector<std::string> piece;
        objects_.store.get_TrainPasswords(std::min(TrainPiece, count - made), static_cast<int>(length), piece);
        train += join_Train(piece);
        progress.setValue(made);
        if (progress.wasCanceled())
            return;
    }
    progress.setValue(count);
    objects_.showPopUpMessage(translate(591), PopUpSecs, PopUpInformation);
    clipboardWatch_.put(train, true);
}

void AccountCommands::close_Editors(bool unattended)
{
    if (!editors_)
        return;
    if (unattended)
        editors_->closeAllUnattended();
    else
        editors_->closeAll();
}

void AccountCommands::follow_Renumbering()
{
    if (editors_)
        editors_->follow_Renumbering([this](int32_t id) { return objects_.store.get_RenumberedID(id); });
}

void AccountCommands::refresh_Untouched()
{
    if (editors_)
        editors_->refresh_Untouched();
}

void AccountCommands::take_SecretOffClipboard(bool force)
{
    // The watch says text 800 itself when a due secret goes (it also ticks on its own).
    if (force)
        clipboardWatch_.takeOff();
    else
        clipboardWatch_.poll();
}

void AccountCommands::watch_Shown(const QString &secretCode)
{
    clipboardWatch_.watchShown(secretCode);
}

} // namespace Keyhold
