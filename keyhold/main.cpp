#include <kh_common/CoreDumps.h>

#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    // Master passwords and secrets in memory must never end up in a core file.
    kh_common::disableCoreDumps();
    QApplication app(argc, argv);
    QLabel placeholder(QStringLiteral("Keyhold: the main window is not built yet."));
    placeholder.setWindowTitle(QStringLiteral("Keyhold"));
    placeholder.setMinimumSize(360, 120);
    placeholder.setAlignment(Qt::AlignCenter);
    placeholder.show();
    return app.exec();
}
