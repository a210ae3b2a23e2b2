#pragma once

#include <QString>

#include <stdexcept>

class QWidget;

namespace Keyhold {

class Platform;

// Raised by ShowOpen/ShowSave: 32755 "Cancel was selected." when CancelError is on,
// 32756 when the chosen path does not fit MaxFileSize.
class cmnDlgError : public std::runtime_error {
public:
    cmnDlgError(int number, const char *text) : std::runtime_error(text), number_(number) {}
    int number() const { return number_; }

private:
    int number_;
};

// The open and save file dialogs with the properties the file commands set and read; the
// dialogs themselves are the platform's.
class cmnDlg {
public:
    explicit cmnDlg(Platform &platform) : platform_(platform) {}

    int Action = 0;
    int APIReturn = 0;
    bool CancelError = false;
    QString DefaultExt;
    QString DialogTitle;
    int ExtendedError = 0;
    QString FileName;
    QString FileTitle;
    // Pairs of description "|" pattern, joined by "|".
    QString Filter;
    int FilterIndex = 0;
    int Flags = 0;
    QWidget *hWndOwner = nullptr;
    int HelpCommand = 0;
    int HelpContext = 0;
    QString HelpFile;
    QString HelpKey;
    QString InitDir;
    // Longest path accepted, in characters, counting a terminator; 0 means no limit.
    int MaxFileSize = 0;

    // On success FileName holds the chosen full path and FileTitle its name; on cancel
    // nothing changes (unless CancelError asks for an error).
    void ShowOpen();
    void ShowSave();

private:
    void show(bool save);

    Platform &platform_;
};

} // namespace Keyhold
