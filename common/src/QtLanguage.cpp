/*
 * Switches Qt's default locale and its translator together. m_installed records whether m_qtTexts
 * is registered with the application, and both apply() and the destructor rely on it to
 * unregister.
 */
#include <kh_common/QtLanguage.h>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace Keyhold {

QtLanguage::QtLanguage() : m_locale(QLocale::English, QLocale::UnitedStates) {}

QtLanguage::~QtLanguage()
{
    if (m_installed)
        QCoreApplication::removeTranslator(m_qtTexts.get());
}

void QtLanguage::apply(const QString &localeName)
{
    const QLocale locale(localeName.trimmed());
    // QLocale turns a name it does not know into the C locale.
    m_locale = locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale;
    // Only QLocale objects default-constructed from now on pick this up.
    QLocale::setDefault(m_locale);

    if (m_installed)
        QCoreApplication::removeTranslator(m_qtTexts.get());
    // Reset first, so that English or a failed load leaves it false.
    m_installed = false;
    m_qtTexts = std::make_unique<QTranslator>();
    // Qt's built-in texts are English already, so no file is loaded.
    if (m_locale.language() == QLocale::English)
        return;
    // Debian's qt6-translations-l10n: qtbase_it.qm and friends.
    if (m_qtTexts->load(m_locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        m_installed = QCoreApplication::installTranslator(m_qtTexts.get());
}

} // namespace Keyhold
