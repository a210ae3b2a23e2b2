#pragma once

#include <QDateTime>
#include <QPoint>
#include <QString>

#include <optional>

class QWidget;

namespace Keyhold {

// What a file dialog is asked to show; the filter is "description|pattern" pairs joined by "|".
struct FileDialogRequest {
    QString title;
    QString proposedName;
    QString startFolder;
    QString filter;
};

// Everything in the GUI that blocks, waits or reaches outside the process. The program
// passes one QtPlatform to its windows; tests pass a ScriptedPlatform that answers from a
// script and fails the test on a box the script did not expect.
class Platform {
public:
    virtual ~Platform() = default;

    // A modal question box with a question icon and Yes and No; true for Yes.
    virtual bool askYesNo(QWidget *parent, const QString &text, const QString &title) = 0;
    // A modal message box with an exclamation icon and OK.
    virtual void showError(QWidget *parent, const QString &text, const QString &title) = 0;
    // The input box; std::nullopt when the user cancels.
    virtual std::optional<QString> inputBox(QWidget *parent, const QString &prompt,
                                            const QString &title, const QString &proposed) = 0;
    // An input box whose typing shows as dots, for a password; std::nullopt when cancelled.
    virtual std::optional<QString> passwordBox(QWidget *parent, const QString &prompt, const QString &title) = 0;
    // The open and save dialogs; the chosen full path, or std::nullopt when cancelled.
    virtual std::optional<QString> openFileName(QWidget *parent, const FileDialogRequest &request) = 0;
    virtual std::optional<QString> saveFileName(QWidget *parent, const FileDialogRequest &request) = 0;
    // Hands an address to the desktop (browser, mail program); false when nothing took it.
    virtual bool openAddress(const QString &address) = 0;
    // The mouse pointer in screen coordinates.
    virtual QPoint pointerPosition() const = 0;
    // The local date and time.
    virtual QDateTime now() const = 0;
};

} // namespace Keyhold
