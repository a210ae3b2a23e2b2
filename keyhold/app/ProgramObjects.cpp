/*
 * Forwards text, notice and translation requests to the translator and the pop-up host.
 */
#include "app/ProgramObjects.h"

#include "app/Funzioni.h"
#include "app/QX_Language_shared.h"

#include <kh_common/SharedForm.h>
#include <qx_language/Main.h>

#include <string>

namespace Keyhold {

QString ProgramObjects::translate(int index) const
{
    // The translator takes its keys as strings: 1100 is looked up as "1100".
    return QString::fromStdString(translator.Translate(std::to_string(index)));
}

void ProgramObjects::showPopUpMessage(const QString &message, int secs, int kind) const
{
    popups.ShowPopUpMessage(message, secs, kind);
}

void ProgramObjects::translateWindow(QWidget &window) const
{
    translate_Window(translator, window, Funzioni::get_LanguageUsed());
}

} // namespace Keyhold
