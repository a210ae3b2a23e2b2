#pragma once

#include <QLocale>
#include <QString>

#include <memory>

class QTranslator;

namespace Keyhold {

// Qt's own texts (standard buttons, file dialogs, context menus) and the formats of dates
// and numbers in the language the user picked, so that they follow the program's texts.
class QtLanguage {
public:
    QtLanguage();
    ~QtLanguage();
    QtLanguage(const QtLanguage &) = delete;
    QtLanguage &operator=(const QtLanguage &) = delete;

    // localeName is the language's locale as its language file names it ("it", "de_DE");
    // an empty or unknown name means English. Replaces what an earlier call installed.
    void apply(const QString &localeName);

    QLocale locale() const { return m_locale; }
    // True when Qt's translations for the locale were found and installed.
    bool hasQtTexts() const { return m_installed; }

private:
    std::unique_ptr<QTranslator> m_qtTexts;
    QLocale m_locale;
    bool m_installed = false;
};

} // namespace Keyhold
