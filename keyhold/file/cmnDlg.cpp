/*
 * Runs the platform's open or save dialog through one shared routine, which turns the answer into
 * result fields or an exception.
 */
#include "file/cmnDlg.h"

#include <kh_common/Platform.h>

#include <QFileInfo>

namespace Keyhold {

namespace {
constexpr int BufferTooSmall = 0x3003;
}

void cmnDlg::ShowOpen()
{
    Action = 1;
    show(false);
}

void cmnDlg::ShowSave()
{
    Action = 2;
    show(true);
}

void cmnDlg::show(bool save)
{
    APIReturn = 0;
    ExtendedError = 0;
    const FileDialogRequest request{DialogTitle, FileName, InitDir, Filter};
    const std::optional<QString> chosen =
        save ? platform_.saveFileName(hWndOwner, request) : platform_.openFileName(hWndOwner, request);
    if (chosen && !chosen->isEmpty()) {
        // One character is kept for the terminator: with a limit of 260, a path of 259 passes and
        // one of 260 throws before FileName is changed.
        if (MaxFileSize > 0 && chosen->size() >= MaxFileSize) {
            ExtendedError = BufferTooSmall;
            throw cmnDlgError(32756, "Buffer to small");
        }
        APIReturn = 1;
        FileName = *chosen;
        FileTitle = QFileInfo(*chosen).fileName();
        return;
    }
    if (CancelError)
        throw cmnDlgError(32755, "Cancel was selected.");
}

} // namespace Keyhold
