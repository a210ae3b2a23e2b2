#pragma once

#include <kh_common/Platform.h>

#include <QUrl>

namespace Keyhold {

// The platform seam on real Qt widgets: message boxes, the input box, the file dialogs,
// the desktop's URL handlers, the mouse pointer and the system clock.
class QtPlatform final : public Platform {
public:
    bool askYesNo(QWidget *parent, const QString &text, const QString &title) override;
    void showError(QWidget *parent, const QString &text, const QString &title) override;
    std::optional<QString> passwordBox(QWidget *parent, const QString &prompt, const QString &title) override;
    std::optional<QString> inputBox(QWidget *parent, const QString &prompt, const QString &title,
                                    const QString &proposed) override;
    std::optional<QString> openFileName(QWidget *parent, const FileDialogRequest &request) override;
    std::optional<QString> saveFileName(QWidget *parent, const FileDialogRequest &request) override;
    bool openAddress(const QString &address) override;
    QPoint pointerPosition() const override;
    QDateTime now() const override;

    // "Text files|*.txt|All|*.*" becomes "Text files (*.txt);;All (*.*)"; a pattern list
    // separated by ";" becomes a space-separated one.
    static QString qtFileFilter(const QString &filter);
    // The URL that openAddress hands to the desktop: only web (http, https) and mail
    // (mailto) addresses, "www." gaining "http://"; anything else is refused, so a stored
    // account cannot make the desktop run a program or open a local file.
    static std::optional<QUrl> openableAddress(const QString &address);
};

} // namespace Keyhold
