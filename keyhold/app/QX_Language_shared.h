#pragma once

#include <QString>

class QWidget;

namespace QX_Language {
class Main;
}

namespace Keyhold {

// Loads the language file without validation and makes its default language the one in
// use. A missing or damaged file leaves the translator empty: windows keep their own texts.
void QX_Language_shared(QX_Language::Main &translator, const QString &languageFile);

// TranslateComponent with the project name "Keyhold": the window's captions and its
// controls' texts in the given language (the language in use when blank).
void translate_Window(QX_Language::Main &translator, QWidget &window, const QString &language);

} // namespace Keyhold
