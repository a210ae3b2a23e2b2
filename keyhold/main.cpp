#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLabel placeholder(QStringLiteral("Keyhold: the main window is not built yet."));
    placeholder.setWindowTitle(QStringLiteral("Keyhold"));
    placeholder.setMinimumSize(360, 120);
    placeholder.setAlignment(Qt::AlignCenter);
    placeholder.show();
    return app.exec();
}
