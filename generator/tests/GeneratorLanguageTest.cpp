// The generator's window and notices in every language of Keyhold's language file.
#include "GeneratorWindow.h"

#include <kh_common/SharedForm.h>
#include <kh_common/TranslationCheck.h>
#include <qx_language/Main.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The window and the notice of a refused count, shown in the language.
Keyhold::WindowTexts generatorIn(QX_Language::Main &translator, const QString &language)
{
    // Declared before the window, which holds a reference to it and is destroyed first.
    Keyhold::SharedForm notices;
    KH_Generator::GeneratorWindow window(notices, [](int length) { return QString(length, u'x'); });
    window.translate(translator, language);
    window.show();
    Keyhold::WindowTexts texts{{QStringLiteral("Main"), Keyhold::shownTexts(window)}};
    // A count of 0 is refused before any password is drawn, so one press brings up a notice and
    // the stub source is not called.
    window.findChild<QLineEdit *>(QStringLiteral("Text_number"))->setText(QStringLiteral("0"));
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("Command_ok")), Qt::LeftButton);
    if (!notices.notices().isEmpty())
        texts[QStringLiteral("Notices")][QStringLiteral("refused count")] = {notices.notices().last()->text(), true};
    for (Keyhold::PopUpNotice *notice : notices.notices())
        delete notice;
    return texts;
}

// Takes the texts of the default language as the reference and checks each language against them,
// the default one included.
TEST(GeneratorLanguage, WindowAndNoticesShowInEachLanguageWhole)
{
    QX_Language::Main translator;
    translator.load_LanguageFile(KEYHOLD_LANGUAGE_FILE);
    const auto entries = Keyhold::languageFileTexts(QStringLiteral(KEYHOLD_LANGUAGE_FILE));
    ASSERT_GE(translator.get_NumberOfLanguages(), 3);
    const QString english = QString::fromStdString(translator.get_DefaultLanguage());
    const Keyhold::WindowTexts inEnglish = generatorIn(translator, english);
    // The two groups are the window's texts and the notices; the second is absent when no notice
    // came up, so this also proves that the refused press showed one.
    ASSERT_EQ(inEnglish.size(), 2u);

    // Language numbers run from 1 up to and including the count.
    for (int id = 1; id <= translator.get_NumberOfLanguages(); ++id) {
        const QString language = QString::fromStdString(translator.get_LanguageName(id));
        SCOPED_TRACE(language.toStdString());
        Keyhold::expectTranslated(generatorIn(translator, language), inEnglish, entries.at(language),
                                  language == english, QRegularExpression(QStringLiteral("^$")));
    }
}

} // namespace
