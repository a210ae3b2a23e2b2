#pragma once

#include <QString>

class QWidget;

namespace QX_KH {
class KH;
}

namespace Keyhold {

class Platform;

// What an account editor needs of the main window: the program-wide store, the platform
// seam, the translator bound to the language in use, the pop-up host, the two settings the
// editors read and write, and the main window's own operations that an editor calls after
// a save or a cancel. The main window implements it; tests implement it with a fake.
class EditorHost {
public:
    virtual ~EditorHost() = default;

    // The program-wide store object; the editors read and write accounts only through it.
    virtual QX_KH::KH &store() = 0;
    // Question boxes and the clock go through the seam, so tests can answer them.
    virtual Platform &platform() = 0;
    // The window that owns the editors (they stay above it without blocking it).
    virtual QWidget *ownerWindow() = 0;

    // The translator's text of a message index in the language in use.
    virtual QString translate(int index) = 0;
    // TranslateComponent with the project "Keyhold", this window and the language in use.
    virtual void translateWindow(QWidget &window) = 0;
    // The language in use (LanguageUsed).
    virtual QString languageUsed() = 0;

    // ShowPopUpMessage of the main window's pop-up host; kind 0 information, 2 warning.
    virtual void showPopUpMessage(const QString &message, int secs, int kind) = 0;
    // Copies a secret of the account (a past secret code, a two-factor code, a protected
    // field) as the main window copies secret codes: marked, and taken off after a minute.
    virtual void copySecret(const QString &secret, const QString &accountName) = 0;
    // The same for the account's current two-factor code, with a notice that names it.
    virtual void copyTwoFactorCode(const QString &code, const QString &accountName) { copySecret(code, accountName); }

    // The setting HiddenChar, trimmed; "#" while it has never been written.
    virtual QString hiddenChar() = 0;
    virtual void setHiddenChar(const QString &value) = 0;
    // The setting LastType: the kind the list showed last.
    virtual int lastType() = 0;

    // The main window's operations that an editor calls after a save or a cancel.
    virtual void set_Modified(bool value) = 0;
    virtual void set_UndoNew() = 0;
    virtual void ListAccounts(int limitedTo) = 0;
    virtual void UpdateBar() = 0;
    // True while a new-account editor is open and neither saved nor cancelled.
    virtual bool PendingNew() const = 0;
};

} // namespace Keyhold
