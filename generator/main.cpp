#include "GeneratorWindow.h"
#include "StorePasswordSource.h"

#include <kh_common/CoreDumps.h>
#include <kh_common/SharedForm.h>

#include <QApplication>

int main(int argc, char **argv)
{
    // Passwords in memory must never end up in a core file.
    kh_common::disableCoreDumps();
    QApplication app(argc, argv);
    Keyhold::SharedForm notices;
    KH_Generator::GeneratorWindow window(notices, KH_Generator::storePasswordSource());
    window.show();
    return app.exec();
}
