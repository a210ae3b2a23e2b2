#pragma once

#include <QDate>
#include <QString>

class QWidget;

namespace Keyhold {

class Platform;

// The program's settings in KH.ini (section "Preferences") and a few small window and
// text helpers. Every accessor builds the path of KH.ini afresh, so a test that moves the
// configuration folder sees its own file.
namespace Funzioni {

QString get_IniPath();

// The date of the last backup reminder; a blank key becomes today (written at once), a
// text that is no date reads as the zero date, 30 December 1899.
QDate get_LastBackupWarning(const QDate &today);
void set_LastBackupWarning(const QDate &date);
// True when more than ten whole days lie between the last reminder and today; then today
// is written as the new reminder date.
bool is_BackupDue(const QDate &today);

int get_LastType();
void set_LastType(int kind);

QString get_LanguageUsed();
void set_LanguageUsed(const QString &language);

QString get_LastOpen();
void set_LastOpen(const QString &filePath);

// The starting folder of the file dialogs: the stored path up to and including its last
// separator ("/" or "\"); blank when the stored text has none.
QString get_LastFolder();
void set_LastFolder(const QString &filePath);

// "#" while the key has never been written, else the stored value trimmed.
QString get_HiddenChar();
void set_HiddenChar(const QString &maskChar);

// The global shortcut of auto-type in Qt's portable form ("Ctrl+Alt+A"):
// DefaultAutoTypeShortcut while the key has never been written, blank when the user chose
// to have none.
inline constexpr const char *DefaultAutoTypeShortcut = "Ctrl+Alt+A";
QString get_AutoTypeShortcut();
void set_AutoTypeShortcut(const QString &shortcut);
// The Secret Service (Options menu): whether Keyhold serves the accounts shown to other
// programs, and whether it asks before a program's first read of a password. Both off
// until set.
bool get_SecretService();
void set_SecretService(bool on);
bool get_SecretServiceAsks();
void set_SecretServiceAsks(bool on);

// True for a date that is neither 1 January 1900 nor the zero date (days since 1899-12-30).
bool is_ValidDate(double value);

// Puts the window on the top-most layer or takes it off, keeping its place and size and
// showing it without activating it.
void set_StayOnTop(QWidget *window, bool on);

// Selects the whole text of the focused text box; other controls are left alone.
void select_ActiveText();

// Opens http, https and mailto addresses with the desktop's browser or mail program; an
// address beginning with "www." gets "http://". Anything else is ignored.
void open_Address(Platform &platform, const QString &address);
// The address open_Address would hand to the desktop, or blank when it would open nothing.
QString normalize_Address(const QString &address);

} // namespace Funzioni
} // namespace Keyhold
