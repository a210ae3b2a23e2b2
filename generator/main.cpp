#include "GeneratorWindow.h"
#include "StorePasswordSource.h"

#include <kh_common/SharedForm.h>

#include <QApplication>

#if defined(__unix__)
#include <sys/resource.h>
#endif

int main(int argc, char **argv)
{
#if defined(__unix__)
    // Passwords in memory must never end up in a core file.
    const rlimit noCoreFile{0, 0};
    setrlimit(RLIMIT_CORE, &noCoreFile);
#endif
    QApplication app(argc, argv);
    Keyhold::SharedForm notices;
    KH_Generator::GeneratorWindow window(notices, KH_Generator::storePasswordSource());
    window.show();
    return app.exec();
}
