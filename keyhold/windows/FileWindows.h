#pragma once

#include "windows/MasterPasswordChangeSteps.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace Keyhold {

class DeletedWindow;
class HealthWindow;
class ImportPreview;
class MasterPasswordChangeWindow;
struct ProgramObjects;

// The commands over the whole open file and their windows: import from a CSV file (with
// its preview), export to one, change the master password, the password health report
// and the recently deleted accounts. What they change in the file they say by signals; the window follows.
class FileWindows final : public QObject {
    Q_OBJECT
public:
    FileWindows(ProgramObjects &objects, QWidget &window);

    void import_File();
    void export_File();
    void change_MasterPassword();
    // The change window over these steps (tests script them); null with no file open.
    MasterPasswordChangeWindow *change_MasterPassword(MasterPasswordChangeSteps steps);
    // The health window, shown; null with no file open.
    HealthWindow *show_Health();
    // The accounts changed: an open health window checks them again.
    void refresh_Health();
    // The recently deleted accounts' window, shown (one at a time); null with no file open.
    DeletedWindow *show_Deleted();
    // Accounts were deleted, or the file read again: an open deleted accounts' window follows.
    void refresh_Deleted();
    // The file closes or locks: the windows that show its accounts go, and an import
    // waiting for its preview's answer adds nothing.
    void close_Windows();

signals:
    // An import added accounts: the file holds unsaved changes.
    void accountsImported();
    // The master password changed: the file was saved and its accounts renumbered.
    void passwordChanged();
    // A failed password change left no file open.
    void fileClosed();
    // The health report asks for an account's editor.
    void accountChosen(int kind, int id);
    // A deleted account came back under this ID: the file holds unsaved changes.
    void accountRestored(int id, int kind);
    // Deleted accounts were forgotten for good: the file holds unsaved changes.
    void deletedChanged();

private:
    ProgramObjects &objects_;
    QWidget &window_;
    QPointer<HealthWindow> health_;
    QPointer<DeletedWindow> deleted_;
    QPointer<ImportPreview> preview_;
};

} // namespace Keyhold
