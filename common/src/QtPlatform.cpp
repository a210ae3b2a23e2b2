/*
 * Answers the program's requests for boxes, file names, web addresses, time and pointer position
 * through Qt. The boxes are modal, so a call returns once the user has answered. A cancelled text
 * or file box comes back as an empty optional, which keeps it apart from a text box confirmed with
 * nothing typed. File requests are first turned into a start path and a Qt filter string, and
 * addresses must pass a scheme check before the desktop gets them.
 */
#include <kh_common/QtPlatform.h>

#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace Keyhold {

namespace {

// Qt takes folder and proposed name as one path: "/docs" and "a.kh" give "/docs/a.kh". With just
// one of them given, that one is used alone.
QString startPath(const FileDialogRequest &request)
{
    if (request.startFolder.isEmpty())
        return request.proposedName;
    if (request.proposedName.isEmpty())
        return request.startFolder;
    return QDir(request.startFolder).filePath(request.proposedName);
}

// Qt reports a cancelled file dialog as an empty path, which becomes an empty optional here. Qt's
// forward slashes become the platform's own separators.
std::optional<QString> chosen(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(path);
}

} // namespace

bool QtPlatform::askYesNo(QWidget *parent, const QString &text, const QString &title)
{
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

void QtPlatform::showError(QWidget *parent, const QString &text, const QString &title)
{
    QMessageBox::warning(parent, title, text, QMessageBox::Ok);
}

std::optional<QString> QtPlatform::inputBox(QWidget *parent, const QString &prompt,
                                            const QString &title, const QString &proposed)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, proposed, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<QString> QtPlatform::passwordBox(QWidget *parent, const QString &prompt, const QString &title)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parent, title, prompt, QLineEdit::Password, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<QString> QtPlatform::openFileName(QWidget *parent, const FileDialogRequest &request)
{
    return chosen(QFileDialog::getOpenFileName(parent, request.title, startPath(request),
                                               qtFileFilter(request.filter)));
}

std::optional<QString> QtPlatform::saveFileName(QWidget *parent, const FileDialogRequest &request)
{
    // The program asks its own question about a file that exists, after adding the extension.
    return chosen(QFileDialog::getSaveFileName(parent, request.title, startPath(request),
                                               qtFileFilter(request.filter), nullptr,
                                               QFileDialog::DontConfirmOverwrite));
}

bool QtPlatform::openAddress(const QString &address)
{
    const std::optional<QUrl> url = openableAddress(address);
    // False means either that the address was refused by openableAddress or that the desktop could
    // not open it.
    return url && QDesktopServices::openUrl(*url);
}

QPoint QtPlatform::pointerPosition() const
{
    return QCursor::pos();
}

QDateTime QtPlatform::now() const
{
    return QDateTime::currentDateTime();
}

// Turns "Key files|*.kh;*.bak|All|*.*" into "Key files (*.kh *.bak);;All (*.*)", the form Qt's
// file dialogs read.
QString QtPlatform::qtFileFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Descriptions and patterns alternate, so the step is two. A last description without a
    // pattern is dropped, and the bound keeps parts[i + 1] in range.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &pattern : patterns)
            pattern = pattern.trimmed();
        const QString description = parts[i].trimmed();
        const QString shown = QStringLiteral("(%1)").arg(patterns.join(QLatin1Char(' ')));
        // A description that already names its patterns ("Keyhold files (*.kh)") keeps its own.
        entries << (description.endsWith(shown) ? description : description + u' ' + shown);
    }
    return entries.join(QStringLiteral(";;"));
}

std::optional<QUrl> QtPlatform::openableAddress(const QString &address)
{
    QString text = address.trimmed();
    // Without a scheme such text would fail both scheme tests below.
    if (text.startsWith(QStringLiteral("www."), Qt::CaseInsensitive))
        text.prepend(QStringLiteral("http://"));
    // Strict mode rejects a malformed address where the tolerant mode would try to repair it.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty())
        return url;
    if (scheme == QLatin1String("mailto") && !url.path().isEmpty())
        return url;
    // Other schemes, such as "file", end here and are not opened.
    return std::nullopt;
}

} // namespace Keyhold
