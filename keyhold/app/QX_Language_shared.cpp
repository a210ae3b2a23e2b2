/*
 * Loads the translator's language file and applies its texts to Qt windows.
 */
#include "app/QX_Language_shared.h"

#include <kh_common/QtTranslationWindow.h>
#include <qx_language/Main.h>

#include <QFile>
#include <QWidget>

namespace Keyhold {

void QX_Language_shared(QX_Language::Main &translator, const QString &languageFile)
{
    // encodeName turns the path into the bytes the file system expects.
    translator.load_LanguageFile(QFile::encodeName(languageFile).toStdString(), false);
    translator.set_Language(translator.get_DefaultLanguage());
}

void translate_Window(QX_Language::Main &translator, QWidget &window, const QString &language)
{
    // The adapter lives only for this call.
    QtTranslationWindow adapter(&window);
    translator.TranslateComponent("Keyhold", adapter, language.toStdString());
}

} // namespace Keyhold
