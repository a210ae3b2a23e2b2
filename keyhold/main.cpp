#include "IniAccess.h"
#include "Main.h"

#include <kh_common/QtPlatform.h>
#include <kh_common/SharedForm.h>
#include <qx_kh/KH.h>
#include <qx_language/Main.h>

#include <QApplication>

#include <sys/resource.h>

int main(int argc, char *argv[])
{
    // A core dump would carry the master password and the deciphered accounts to disk.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Keyhold"));
    QApplication::setApplicationVersion(QStringLiteral("4.0.19"));

    QX_KH::KH store;
    QX_Language::Main translator;
    Keyhold::IniAccess ini;
    Keyhold::SharedForm popups;
    Keyhold::QtPlatform platform;

    Keyhold::Main window(store, translator, ini, popups, platform);
    window.show();
    window.Form_Load();
    return app.exec();
}
