#include "GeneratorWindow.h"
#include "StorePasswordSource.h"

#include <kh_common/CoreDumps.h>
#include <kh_common/ProgramFiles.h>
#include <kh_common/QtLanguage.h>
#include <kh_common/SharedForm.h>
#include <kh_common/WindowPlacement.h>
#include <qx_language/Main.h>

#include <QApplication>
#include <QFile>

int main(int argc, char **argv)
{
    // Passwords in memory must never end up in a core file.
    kh_common::disableCoreDumps();
    QApplication app(argc, argv);

    // The language Keyhold was last shown in, from Keyhold's own language file.
    QX_Language::Main translator;
    translator.load_LanguageFile(QFile::encodeName(Keyhold::languageFile()).toStdString());
    QString language = Keyhold::languageInSettings();
    if (language.isEmpty())
        language = QString::fromStdString(translator.get_DefaultLanguage());
    Keyhold::QtLanguage qtLanguage;
    qtLanguage.apply(QString::fromStdString(translator.Translate("1100", language.toStdString())));

    Keyhold::SharedForm notices;
    KH_Generator::GeneratorWindow window(notices, KH_Generator::storePasswordSource());
    window.translate(translator, language);
    // Where Keyhold's own windows open, not where the window manager would put it: its
    // notices come up in the screen's corner.
    Keyhold::placeOverOwner(window, nullptr);
    window.show();
    return app.exec();
}
