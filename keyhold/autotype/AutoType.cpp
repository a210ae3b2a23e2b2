/*
 * Drives auto-type from the request to the last key. The last active window that is not Keyhold's
 * own is remembered as the target, and a request comes either from a menu, for a given account, or
 * from the global shortcut, which matches accounts against the target's title. With no file open,
 * the shortcut first asks for the master password and goes on once the file has opened. Both ways
 * end in one typing run, which a single-shot timer advances step by step. The desktop and the
 * shortcut must be set before start() for any of this to work.
 */
#include "autotype/AutoType.h"

#include "app/Funzioni.h"
#include "app/ProgramObjects.h"
#include "app/Texts.h"
#include "autotype/AccountTyping.h"
#include "autotype/AutoTypeChooser.h"
#include "autotype/ShortcutDialog.h"
#include "file/FileSession.h"
#include "file/InputPassword.h"

#include <editors/SequenceMessages.h>
#include <kh_autotype/WindowMatch.h>
#include <kh_common/Platform.h>
#include <kh_common/SharedForm.h>
#include <qx_kh/KH.h>

#include <QApplication>
#include <QFileInfo>
#include <QKeySequence>
#include <QSocketNotifier>
#include <QWidget>

namespace Keyhold {

using namespace Texts;
using KhAutoType::DesktopStatus;
using KhAutoType::GrabStatus;
using KhAutoType::TypingOutcome;

namespace {

// Leaving Keyhold, the window manager may name the new active window a moment after Qt
// says the program went inactive: one more look after this long.
constexpr int RecheckMilliseconds = 200;
// A title is the window maker's text: shown whole up to this many characters.
constexpr int ShownTitleCharacters = 120;

// Ready shares the fallback text, so callers ask only after they have found the status to be
// something else.
int statusText(DesktopStatus status)
{
    switch (status) {
    case DesktopStatus::CannotConnect: return TextAutoTypeCannotConnect;
    case DesktopStatus::NoXTest: return TextAutoTypeNoXTest;
    case DesktopStatus::ConnectionLost: return TextAutoTypeConnectionLost;
    case DesktopStatus::Untypable: return TextUntypable;
    case DesktopStatus::Ready:
    case DesktopStatus::NeedsX11Session: break;
    }
    return TextAutoTypeNeedsX11;
}

// 0 for the outcomes that need no word: done, or stopped by the user.
int outcomeText(TypingOutcome outcome)
{
    switch (outcome) {
    case TypingOutcome::Completed:
    case TypingOutcome::Cancelled: return 0;
    case TypingOutcome::WindowGone: return TextTargetGone;
    case TypingOutcome::WindowChanged: return TextTargetChanged;
    case TypingOutcome::NotActivated: return TextTargetNotActivated;
    case TypingOutcome::ModifiersHeld: return TextModifiersHeld;
    case TypingOutcome::Untypable: return TextUntypable;
    case TypingOutcome::NeedsX11Session: return TextAutoTypeNeedsX11;
    case TypingOutcome::CannotConnect: return TextAutoTypeCannotConnect;
    case TypingOutcome::NoXTest: return TextAutoTypeNoXTest;
    case TypingOutcome::ConnectionLost: return TextAutoTypeConnectionLost;
    }
    return 0;
}

// Line breaks and runs of spaces become single spaces before the length is measured. A title of
// 130 characters then shows its first 120 and an ellipsis; one of exactly 120 stays whole.
QString shownTitle(const std::string &title)
{
    QString shown = QString::fromStdString(title).simplified();
    if (shown.size() > ShownTitleCharacters)
        shown = shown.left(ShownTitleCharacters) + QChar(0x2026);
    return shown;
}

// Settings and grabs use the portable spelling; only notices show the desktop's own.
QString nativeText(const QString &combination)
{
    return QKeySequence::fromString(combination, QKeySequence::PortableText).toString(QKeySequence::NativeText);
}

} // namespace

AutoType::AutoType(ProgramObjects &objects, FileSession &session, QWidget &window)
    : QObject(&window), objects_(objects), session_(session), window_(window)
{
    // Each tick sets the wait until the next one, so the timer must not repeat by itself. Precise,
    // because Qt's default coarse timer may be off by some five percent, which would blur the
    // pauses between keys.
    tick_.setSingleShot(true);
    tick_.setTimerType(Qt::PreciseTimer);
    connect(&tick_, &QTimer::timeout, this, &AutoType::tick);
    connect(&session_, &FileSession::opened, this, &AutoType::fileOpened);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &AutoType::follow_ApplicationState);
}

AutoType::~AutoType()
{
    // The spare key codes go back to the keyboard before the program goes.
    stopRun();
    // The chooser is made without a parent, unlike the shortcut dialog, so no window deletes it.
    // Deleting null does nothing.
    delete chooser_.data();
}

// Only the addresses are kept: both objects must outlive this one, whose destructor still uses the
// desktop to end a run. Until this call, auto-type counts as unavailable.
void AutoType::setDesktop(KhAutoType::Desktop &desktop, KhAutoType::GlobalShortcut &shortcut, Watch watch)
{
    desktop_ = &desktop;
    shortcut_ = &shortcut;
    watch_ = watch;
}

QString AutoType::translate(int index) const
{
    return objects_.translate(index);
}

void AutoType::notice(const QString &text) const
{
    objects_.showPopUpMessage(text, PopUpSecs, PopUpWarning);
}

// Asked afresh each time, since a connection that was ready at the start can be lost later.
bool AutoType::available() const
{
    return desktop_ && desktop_->status() == DesktopStatus::Ready;
}

QString AutoType::unavailableReason() const
{
    if (available())
        return {};
    return translate(statusText(desktop_ ? desktop_->status() : DesktopStatus::NeedsX11Session));
}

// Emits only when the answer differs from the one last announced, so it can be called after every
// run.
void AutoType::announceAvailability()
{
    const bool now = available();
    if (announced_ == now)
        return;
    announced_ = now;
    emit availabilityChanged(now, unavailableReason());
}

// The availability goes out even when auto-type cannot work, so that listeners learn the reason.
// The window active now is remembered if foreign, which gives a menu command a target before the
// user has switched windows once.
void AutoType::start()
{
    announceAvailability();
    if (!available())
        return;
    (void)rememberIfForeign(desktop_->activeWindow());
    (void)grab(Funzioni::get_AutoTypeShortcut(), true);
}

bool AutoType::isOurs(KhAutoType::WindowId id) const
{
    for (const QWidget *top : QApplication::topLevelWidgets()) {
        // internalWinId() is 0 for a widget without a native window, whereas winId() would create
        // one just for the comparison.
        if (top->internalWinId() != 0 && static_cast<KhAutoType::WindowId>(top->internalWinId()) == id)
            return true;
    }
    return false;
}

// Returns false and leaves the earlier target as it was when the window is unknown, is Keyhold's
// own or could not be read. Callers rely on this to fall back on the earlier target.
bool AutoType::rememberIfForeign(const KhAutoType::ActiveWindow &window)
{
    if (window.status != DesktopStatus::Ready || window.id == 0 || isOurs(window.id))
        return false;
    last_ = Target{window.id, window.title};
    return true;
}

void AutoType::follow_ApplicationState(Qt::ApplicationState state)
{
    if (state != Qt::ApplicationInactive || !available())
        return;
    if (rememberIfForeign(desktop_->activeWindow()))
        return;
    // By the time of the second look the user may be back in Keyhold or the connection lost, so
    // both are checked again. With this object as context, the call is dropped if the object goes
    // first.
    QTimer::singleShot(RecheckMilliseconds, this, [this] {
        if (available() && QGuiApplication::applicationState() != Qt::ApplicationActive)
            (void)rememberIfForeign(desktop_->activeWindow());
    });
}

// The notifier goes before the grab, so that nothing watches the descriptor while the shortcut is
// let go.
void AutoType::release()
{
    delete notifier_;
    notifier_ = nullptr;
    if (shortcut_)
        shortcut_->release();
    grabbed_.clear();
}

// The old combination is released first, so a failed grab leaves none held. An empty combination
// counts as Grabbed: switching the shortcut off is a success, and change_Shortcut then saves the
// empty setting.
GrabStatus AutoType::grab(const QString &combination, bool tell)
{
    release();
    if (combination.isEmpty() || !shortcut_)
        return GrabStatus::Grabbed;
    const GrabStatus status = shortcut_->grab(combination.toStdString());
    if (status == GrabStatus::Grabbed) {
        grabbed_ = combination;
        watchDescriptor();
        // What the connection held before the grab is no press of it.
        (void)shortcut_->takePresses();
        return status;
    }
    if (!tell)
        return status;
    switch (status) {
    case GrabStatus::Held:
        notice(translate(TextShortcutHeld).arg(nativeText(combination)));
        break;
    case GrabStatus::NoSuchKey:
        notice(translate(TextShortcutNoSuchKey).arg(nativeText(combination)));
        break;
    case GrabStatus::InvalidShortcut:
        // Shown as it was given, since a combination that is not valid may have no native
        // spelling.
        notice(translate(TextShortcutInvalid).arg(combination));
        break;
    default:
        // No X session to grab in: the menus say so.
        break;
    }
    return status;
}

void AutoType::watchDescriptor()
{
    const int descriptor = shortcut_ ? shortcut_->descriptor() : -1;
    // An unchanged descriptor keeps its notifier, so this can be called after each read.
    if (notifier_ && notifier_->socket() == descriptor)
        return;
    delete notifier_;
    notifier_ = nullptr;
    if (watch_ != Watch::Descriptor || descriptor < 0)
        return;
    notifier_ = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &AutoType::shortcutReadable);
}

// The setting is written only after the grab has succeeded. On failure the stored combination
// stays, and cancelling the dialog grabs that one again.
GrabStatus AutoType::change_Shortcut(const QString &combination)
{
    const GrabStatus status = grab(combination, false);
    if (status == GrabStatus::Grabbed)
        Funzioni::set_AutoTypeShortcut(combination);
    return status;
}

AutoTypeChooser *AutoType::chooser() const
{
    return chooser_;
}

ShortcutDialog *AutoType::shortcutDialog() const
{
    return shortcutDialog_;
}

void AutoType::show_ShortcutDialog()
{
    if (!shortcutDialog_) {
        // While a combination is grabbed, its key press goes to the grab and not to the focused
        // window, so the dialog could not receive it.
        release();
        shortcutDialog_ = new ShortcutDialog(
            objects_, Funzioni::get_AutoTypeShortcut(), [this](const QString &combination) { return change_Shortcut(combination); },
            &window_);
        // Cancelled, the setting as it was comes back.
        connect(shortcutDialog_, &QDialog::rejected, this, [this] { (void)grab(Funzioni::get_AutoTypeShortcut(), true); });
    }
    shortcutDialog_->show();
    shortcutDialog_->raise();
    shortcutDialog_->activateWindow();
}

// The menu was used in Keyhold, so the active window is no target; the remembered one is.
void AutoType::perform(int id, int kind)
{
    if (!available()) {
        notice(unavailableReason());
        return;
    }
    if (!last_ || desktop_->windowState(last_->id) == KhAutoType::WindowState::Gone) {
        // A window that has gone is forgotten, since the window system may give its number to
        // another one later.
        last_.reset();
        notice(translate(TextNoTargetWindow));
        return;
    }
    typeAccount(id, kind, last_->id, Origin::Menu);
}

void AutoType::shortcutReadable()
{
    if (!shortcut_)
        return;
    // Taken before any test, so that presses are used up even when nothing is typed. Several read
    // at once count as one.
    const unsigned presses = shortcut_->takePresses();
    // A connection that broke stops being watched.
    watchDescriptor();
    if (presses == 0 || !available())
        return;
    // A press while typing stops the typing, and nothing more.
    if (run_) {
        stopRun();
        return;
    }
    const KhAutoType::ActiveWindow active = desktop_->activeWindow();
    if (active.status != DesktopStatus::Ready) {
        notice(translate(statusText(active.status)));
        return;
    }
    // The desktop answered, but no window has the focus.
    if (active.id == 0) {
        notice(translate(TextNoWindowActive));
        return;
    }
    // Pressed in Keyhold's own window: meant for the one the user came from.
    if (!rememberIfForeign(active) && !last_) {
        notice(translate(TextNoTargetWindow));
        return;
    }
    // A copy, because last_ can change as soon as the focus moves to the chooser or the password
    // dialog and back.
    const Target target = *last_;
    close_Chooser();
    if (!objects_.store.isLoaded()) {
        askMasterPasswordFor(target);
        return;
    }
    typeForWindow(target);
}

// Takes the last opened file, or else the first recent one that still exists; empty when none
// does. Files on an unmounted disk are passed over this way.
QString AutoType::fileToOpen() const
{
    const QString last = Funzioni::get_LastOpen();
    if (!last.trimmed().isEmpty() && QFileInfo(last).isFile())
        return last;
    for (const QString &recent : session_.recentFiles()) {
        if (QFileInfo(recent).isFile())
            return recent;
    }
    return {};
}

void AutoType::askMasterPasswordFor(const Target &target)
{
    InputPassword *dialog = session_.inputPassword();
    // A password dialog already on screen is used as it is, whichever file it asks for.
    if (!dialog || !dialog->isVisible()) {
        const QString file = fileToOpen();
        if (!file.isEmpty())
            session_.ask_MasterPassword(file);
        // Fetched again, because the request may have made a new dialog or shown none at all.
        dialog = session_.inputPassword();
        if (file.isEmpty() || !dialog || !dialog->isVisible()) {
            notice(translate(TextNoFileToOpen));
            return;
        }
    }
    waiting_ = target;
    // A second press while the dialog is open replaces the target but must not connect the same
    // dialog twice.
    if (waitingFor_ != dialog) {
        waitingFor_ = dialog;
        // Closed without opening the file: the shortcut's press is over.
        connect(dialog, &QObject::destroyed, this, [this] { waiting_.reset(); });
    }
    dialog->raise();
    dialog->activateWindow();
}

void AutoType::fileOpened()
{
    if (!waiting_)
        return;
    // Taken out at once: the dialog's end clears waiting_, while this copy travels with the
    // delayed call. A file opened without a waiting press has stopped above.
    const Target target = *waiting_;
    waiting_.reset();
    // Once the master password dialog has gone, so that the window gets the keyboard back.
    QTimer::singleShot(0, this, [this, target] {
        if (objects_.store.isLoaded())
            typeForWindow(target);
    });
}

void AutoType::typeForWindow(const Target &target)
{
    const AccountTyping::Accounts accounts = AccountTyping::collect(objects_.store);
    const std::vector<KhAutoType::WindowMatch> matches = KhAutoType::matchWindow(target.title, accounts.candidates);
    if (matches.empty()) {
        notice(translate(TextNoAccountMatches).arg(shownTitle(target.title)));
        return;
    }
    // A single match is typed without asking. With two or more, the user picks from the chooser.
    if (matches.size() == 1) {
        typeAccount(matches.front().id, accounts.kinds[matches.front().index], target.id, Origin::Shortcut);
        return;
    }
    std::vector<AutoTypeChooser::Row> rows;
    rows.reserve(matches.size());
    for (const KhAutoType::WindowMatch &match : matches)
        rows.push_back({match.id, accounts.kinds[match.index],
                        QString::fromStdString(accounts.candidates[match.index].description),
                        QString::fromStdString(accounts.accountNames[match.index])});
    close_Chooser();
    chooser_ = new AutoTypeChooser(objects_, shownTitle(target.title), std::move(rows));
    // The number is copied for the connection, since the target reference may not live until the
    // user chooses.
    const KhAutoType::WindowId window = target.id;
    connect(chooser_, &AutoTypeChooser::chosen, this,
            [this, window](int id, int kind) { typeAccount(id, kind, window, Origin::Shortcut); });
    chooser_->show();
    chooser_->raise();
    chooser_->activateWindow();
}

void AutoType::close_Chooser()
{
    if (chooser_)
        chooser_->close();
}

void AutoType::typeAccount(int id, int kind, KhAutoType::WindowId window, Origin origin)
{
    const QX_KH::Account account = objects_.store.get_Account_ByID(id, toKind(kind));
    // The account is fetched anew by its ID, because the file may have changed or closed while the
    // chooser was open. An ID that does not come back the same means that the account is gone.
    if (!objects_.store.isLoaded() || id <= 0 || account.Common.ID != id) {
        notice(translate(TextAccountGone));
        return;
    }
    // Prepared before the window is minimized or a key is sent, so any trouble ends here with a
    // notice and nothing half typed.
    AccountTyping::Prepared prepared = AccountTyping::prepare(account, objects_.platform.now().toSecsSinceEpoch());
    switch (prepared.trouble) {
    case AccountTyping::Trouble::None:
        break;
    case AccountTyping::Trouble::BadSequence:
        notice(translate(TextStoredSequenceBad)
                   .arg(SequenceMessages::refusal([this](int index) { return translate(index); },
                                                  account.Extras.AutoType, prepared.parseError)));
        return;
    case AccountTyping::Trouble::NoTwoFactor:
        notice(translate(TextNoTwoFactor));
        return;
    case AccountTyping::Trouble::TwoFactorUnreadable:
        notice(translate(TextTwoFactorUnreadable));
        return;
    case AccountTyping::Trouble::NotText:
        notice(translate(TextValueNotText));
        return;
    }
    // From the menu, Keyhold is in front and has to make way for the target. With the shortcut,
    // the target is normally in front already.
    if (origin == Origin::Menu)
        window_.showMinimized();
    std::vector<KhAutoType::Step> steps;
    steps.reserve(prepared.steps.size() + 1);
    // The user's fingers may still be on the shortcut's keys, so a pause goes first: five prepared
    // steps become six. A count of zero adds none, and the test also keeps a negative count from
    // wrapping in the cast.
    if (origin == Origin::Shortcut && timing_.shortcutKeyRelease.count() > 0)
        steps.emplace_back(KhAutoType::Pause{static_cast<unsigned>(timing_.shortcutKeyRelease.count())});
    for (KhAutoType::Step &step : prepared.steps)
        steps.push_back(std::move(step));
    startRun(window, std::move(steps));
}

// One run at a time: an earlier one is ended first. The first tick is made directly, without
// waiting for the timer. desktop_ is set by now, as both ways here have passed available().
void AutoType::startRun(KhAutoType::WindowId window, std::vector<KhAutoType::Step> steps)
{
    stopRun();
    run_ = std::make_unique<KhAutoType::TypingRun>(*desktop_, window, std::move(steps), timing_.typing);
    tick();
}

void AutoType::stopRun()
{
    tick_.stop();
    if (!run_)
        return;
    // Cancelling takes effect in the next advance, so one more is made before the run is dropped.
    // Neither a notice nor finished() follows, unlike a run that ends in tick().
    run_->cancel();
    (void)run_->advance(KhAutoType::TypingRun::Clock::now());
    run_.reset();
}

void AutoType::tick()
{
    if (!run_)
        return;
    const KhAutoType::TypingProgress progress = run_->advance(KhAutoType::TypingRun::Clock::now());
    if (!progress.finished) {
        tick_.start(progress.wait);
        return;
    }
    // Dropped before the notice and the signals, so that a listener that starts another run finds
    // none in progress.
    run_.reset();
    if (const int text = outcomeText(progress.outcome); text != 0)
        notice(translate(text));
    // A run may have been the first to find the connection lost. Announcing it here lets the menu
    // entries go off.
    announceAvailability();
    emit finished(progress.outcome);
}

} // namespace Keyhold
