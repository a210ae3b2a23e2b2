#pragma once

#include <QString>

namespace QX_Language {
class Main;
}

namespace Keyhold {

// Loads the language file without validation and makes its default language the one in
// use. A missing or damaged file leaves the translator empty: windows keep their own texts.
void QX_Language_shared(QX_Language::Main &translator, const QString &languageFile);

} // namespace Keyhold
