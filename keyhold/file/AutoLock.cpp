#include "file/AutoLock.h"

#include "app/ProgramObjects.h"
#include "file/FileSession.h"
#include "file/InputPassword.h"

#include <kh_common/SharedForm.h>
#include <qx_inactivity/QX_Inactivity_.h>
#include <qx_kh/KH.h>

#include <QApplication>

#include <limits>

namespace Keyhold {
namespace {

// Idle periods of the monitor's MaxTime: a warning at the second, the lock at the third.
constexpr qint16 WarnAtPeriod = 2;
constexpr qint16 LockAtPeriod = 3;

} // namespace

AutoLock::AutoLock(ProgramObjects &objects, FileSession &session, QX_Inactivity::QX_Inactivity_ &monitor)
    : QObject(&session), objects_(objects), session_(session)
{
    using Monitor = QX_Inactivity::QX_Inactivity_;
    connect(&monitor, &Monitor::MaxTimeExceeded, this, &AutoLock::inactivity_MaxTimeExceeded);
    connect(&monitor, &Monitor::EventRaised, this, &AutoLock::inactivity_EventRaised);
    connect(&monitor, &Monitor::TimeElapsed, this, &AutoLock::inactivity_TimeElapsed);
}

void AutoLock::inactivity_MaxTimeExceeded()
{
    if (!objects_.store.isLoaded()) {
        inactiveCount_ = 0;
        return;
    }
    if (inactiveCount_ < std::numeric_limits<qint16>::max())
        ++inactiveCount_;
    if (inactiveCount_ == WarnAtPeriod)
        objects_.showPopUpMessage(objects_.translate(7), PopUpSecs, PopUpWarning);
    // Said only once it is true: a file whose save went to the recovery file was not saved
    // (the session says where its changes are), and one still open was not closed.
    if (inactiveCount_ >= LockAtPeriod && session_.lock_File() == LockOutcome::Closed)
        objects_.showPopUpMessage(objects_.translate(8), PopUpSecs, PopUpInformation);
}

void AutoLock::inactivity_EventRaised()
{
    inactiveCount_ = 0;
}

void AutoLock::inactivity_TimeElapsed(int /*Seconds*/)
{
    // The dialog takes the focus back from Keyhold's other windows only: while another
    // program is active (no window of ours is), nothing is raised or activated.
    QWidget *active = QApplication::activeWindow();
    InputPassword *dialog = session_.inputPassword();
    if (dialog && dialog->isVisible() && active && active != dialog) {
        dialog->raise();
        dialog->activateWindow();
    }
    emit secondElapsed();
}

} // namespace Keyhold
