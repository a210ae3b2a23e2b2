#include "Main.h"

#include "InputPassword.h"

#include <kh_common/Platform.h>
#include <kh_common/SharedForm.h>
#include <qx_kh/KH.h>

#include <QApplication>

#include <limits>

namespace Keyhold {
namespace {

// Idle periods of the monitor's MaxTime: a warning at the second, the lock at the third.
constexpr qint16 WarnAtPeriod = 2;
constexpr qint16 LockAtPeriod = 3;

} // namespace

void Main::inactivity_MaxTimeExceeded()
{
    if (!store_.isLoaded()) {
        inactiveCount_ = 0;
        return;
    }
    if (inactiveCount_ < std::numeric_limits<qint16>::max())
        ++inactiveCount_;
    if (inactiveCount_ == WarnAtPeriod)
        showPopUpMessage(translate(7), PopUpSecs, PopUpWarning);
    // Said only once it is true: a file whose save failed is still open.
    if (inactiveCount_ >= LockAtPeriod && lock_File())
        showPopUpMessage(translate(8), PopUpSecs, PopUpInformation);
}

void Main::inactivity_EventRaised()
{
    inactiveCount_ = 0;
}

void Main::inactivity_TimeElapsed(int /*Seconds*/)
{
    // The dialog takes the focus back from Keyhold's other windows only: while another
    // program is active (no window of ours is), nothing is raised or activated.
    QWidget *active = QApplication::activeWindow();
    if (inputPassword_ && inputPassword_->isVisible() && active && active != inputPassword_) {
        inputPassword_->raise();
        inputPassword_->activateWindow();
    }
    take_SecretOffClipboard(false);
}

bool Main::lock_File()
{
    // Nobody is there to answer a question: the editors keep what they can, unasked.
    close_AccountWindows(true);
    recent_.save_History();
    bool explained = false;
    if (isModified_ && !write_File(true, explained)) {
        if (!explained)
            showPopUpMessage(translate(10900), PopUpSecs, PopUpWarning);
        // Closing now would throw the changes away; the next idle period tries again.
        if (store_.isLoaded()) {
            update_caption();
            return false;
        }
    }
    isModified_ = false;
    return close_File();
}

void Main::take_SecretOffClipboard(bool force)
{
    // The watch says text 800 itself when a due secret goes (it also ticks on its own).
    if (force)
        clipboardWatch_.takeOff();
    else
        clipboardWatch_.poll();
}

} // namespace Keyhold
