#include "QX_Language_shared.h"

#include <qx_language/Main.h>

#include <QFile>

namespace Keyhold {

void QX_Language_shared(QX_Language::Main &translator, const QString &languageFile)
{
    translator.load_LanguageFile(QFile::encodeName(languageFile).toStdString(), false);
    translator.set_Language(translator.get_DefaultLanguage());
}

} // namespace Keyhold
