#include "app/Identity.h"
#include "app/IniAccess.h"
#include "app/Main.h"
#include "secrets/SecretServiceHost.h"

#include <kh_common/CoreDumps.h>
#ifdef KEYHOLD_X11_AUTOTYPE
#include <kh_autotype/X11Desktop.h>
#endif
#include <kh_common/QtPlatform.h>
#include <kh_common/SharedForm.h>
#include <qx_kh/KH.h>
#include <qx_language/Main.h>

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char *argv[])
{
    // A core dump would carry the master password and the deciphered accounts to disk.
    kh_common::disableCoreDumps();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(Keyhold::Identity::ProductName));
    QApplication::setApplicationVersion(Keyhold::Identity::versionText());
    // A password file named on the command line (a double click on it in a file manager).
    QCommandLineParser arguments;
    arguments.addHelpOption();
    arguments.addVersionOption();
    arguments.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The password file to open."),
                                    QStringLiteral("[file]"));
    arguments.process(app);
    const QStringList files = arguments.positionalArguments();

    QX_KH::KH store;
    // The store's waits keep the windows answering.
    store.setEventPump([] { QCoreApplication::processEvents(); });
    QX_Language::Main translator;
    Keyhold::IniAccess ini;
    Keyhold::SharedForm popups;
    Keyhold::QtPlatform platform;

#ifdef KEYHOLD_X11_AUTOTYPE
    // Each on an X connection of its own, apart from Qt's; before the window, which uses them.
    KhAutoType::X11Desktop desktop;
    KhAutoType::X11Shortcut shortcut;
#endif
    Keyhold::Main window(store, translator, ini, popups, platform);
#ifdef KEYHOLD_X11_AUTOTYPE
    window.setAutoTypeDesktop(desktop, shortcut);
#endif
    // Beside the window, and gone before it: the name on the bus is given up at the end.
    Keyhold::SecretServiceHost secrets(window);
    window.show();
    window.Form_Load(files.isEmpty() ? QString() : files.front());
    secrets.Form_Load();
    return app.exec();
}
