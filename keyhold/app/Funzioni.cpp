#include "app/Funzioni.h"

#include "app/IniAccess.h"

#include <kh_common/Platform.h>
#include <qx_kh/Dates.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QUrl>
#include <QWidget>

#include <cmath>

namespace Keyhold::Funzioni {
namespace {

const QString Section = QStringLiteral("Preferences");

QString read(const char *key)
{
    return IniAccess().ReadIni(get_IniPath(), Section, QString::fromLatin1(key));
}

void write(const char *key, const QString &value)
{
    IniAccess().WriteIni(get_IniPath(), Section, QString::fromLatin1(key), value);
}

QDate zeroDate()
{
    return QDate(1899, 12, 30);
}

// Tries ISO first, the form set_LastBackupWarning writes, then the system's short format for dates
// written otherwise. The zero date stands for unreadable text, so callers get a valid date in
// every case.
QDate toDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    QDate date = QDate::fromString(trimmed, Qt::ISODate);
    if (!date.isValid())
        date = QLocale::system().toDate(trimmed, QLocale::ShortFormat);
    return date.isValid() ? date : zeroDate();
}

} // namespace

QString get_IniPath()
{
    return IniAccess::settingsFolder() + QStringLiteral("/KH.ini");
}

// On a first run this stores today, so the count in is_BackupDue starts at zero and no reminder
// appears.
QDate get_LastBackupWarning(const QDate &today)
{
    const QString stored = read("LastBackupWarning");
    if (stored.trimmed().isEmpty()) {
        set_LastBackupWarning(today);
        return today;
    }
    return toDate(stored);
}

void set_LastBackupWarning(const QDate &date)
{
    // ISO dates read back the same whatever the user's regional format.
    write("LastBackupWarning", date.toString(Qt::ISODate));
}

bool is_BackupDue(const QDate &today)
{
    const QDate last = get_LastBackupWarning(today);
    // With the last reminder on 1 March, 11 March gives 10 and is not due; 12 March gives 11 and
    // is. A stored date in the future gives a negative count and stays quiet.
    if (last.daysTo(today) <= 10)
        return false;
    set_LastBackupWarning(today);
    return true;
}

int get_LastType()
{
    const QString stored = read("LastType").trimmed();
    if (stored.isEmpty()) {
        set_LastType(0);
        return 0;
    }
    bool ok = false;
    const int kind = stored.toInt(&ok);
    // Text that is no number reads as 0 but, unlike a blank, is left in the file.
    return ok ? kind : 0;
}

void set_LastType(int kind)
{
    write("LastType", QString::number(kind));
}

QString get_LanguageUsed()
{
    const QString stored = read("LanguageUsed");
    if (stored.trimmed().isEmpty()) {
        set_LanguageUsed(QStringLiteral("English"));
        return QStringLiteral("English");
    }
    return stored;
}

void set_LanguageUsed(const QString &language)
{
    write("LanguageUsed", language);
}

QString get_LastOpen()
{
    return read("LastOpen");
}

void set_LastOpen(const QString &filePath)
{
    write("LastOpen", filePath);
}

QString get_LastFolder()
{
    const QString stored = read("LastFolder").trimmed();
    // The setter stores a whole file path and the cut happens here: "C:\Data\a.txt" gives
    // "C:\Data\". With both separators present the later one counts.
    const qsizetype cut = std::max(stored.lastIndexOf(u'\\'), stored.lastIndexOf(u'/'));
    return cut < 0 ? QString() : stored.left(cut + 1);
}

void set_LastFolder(const QString &filePath)
{
    write("LastFolder", filePath);
}

QString get_HiddenChar()
{
    // Asks for the key itself, since ReadIni returns a blank both for a missing key and for one
    // stored blank; a stored blank must stay blank.
    if (!IniAccess().HasKey(get_IniPath(), Section, QStringLiteral("HiddenChar")))
        return QStringLiteral("#");
    return read("HiddenChar").trimmed();
}

void set_HiddenChar(const QString &maskChar)
{
    write("HiddenChar", maskChar);
}

QString get_AutoTypeShortcut()
{
    if (!IniAccess().HasKey(get_IniPath(), Section, QStringLiteral("AutoTypeShortcut")))
        return QString::fromLatin1(DefaultAutoTypeShortcut);
    return read("AutoTypeShortcut").trimmed();
}

void set_AutoTypeShortcut(const QString &shortcut)
{
    write("AutoTypeShortcut", shortcut);
}

bool get_SecretService()
{
    return read("SecretService").trimmed() == u"1";
}

void set_SecretService(bool on)
{
    write("SecretService", on ? QStringLiteral("1") : QStringLiteral("0"));
}

bool get_SecretServiceAsks()
{
    return read("SecretServiceAsks").trimmed() == u"1";
}

void set_SecretServiceAsks(bool on)
{
    write("SecretServiceAsks", on ? QStringLiteral("1") : QStringLiteral("0"));
}

bool is_ValidDate(double value)
{
    return QX_KH::is_ValidDate(value);
}

void set_StayOnTop(QWidget *window, bool on)
{
    if (!window)
        return;
    // Changing a window flag hides the window and may move it, so the geometry is put back and
    // show is called again. The attribute covers just that show; later ones activate as usual.
    const QRect geometry = window->geometry();
    window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    window->setGeometry(geometry);
    window->show();
    window->setAttribute(Qt::WA_ShowWithoutActivating, false);
}

void select_ActiveText()
{
    // Without a focused widget each cast gives null and nothing happens.
    QWidget *focused = QApplication::focusWidget();
    if (auto *line = qobject_cast<QLineEdit *>(focused))
        line->selectAll();
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(focused))
        plain->selectAll();
    else if (auto *rich = qobject_cast<QTextEdit *>(focused))
        rich->selectAll();
}

QString normalize_Address(const QString &address)
{
    QString text = address.trimmed();
    if (text.isEmpty())
        return {};
    if (text.startsWith(QStringLiteral("www."), Qt::CaseInsensitive))
        text.prepend(QStringLiteral("http://"));
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return {};
    const QString scheme = url.scheme().toLower();
    // A mailto address has no host, so its path, the recipient, is tested instead.
    if (scheme == u"mailto")
        return url.path().isEmpty() ? QString() : text;
    if ((scheme == u"http" || scheme == u"https") && !url.host().isEmpty())
        return text;
    return {};
}

void open_Address(Platform &platform, const QString &address)
{
    const QString target = normalize_Address(address);
    if (!target.isEmpty())
        platform.openAddress(target);
}

} // namespace Keyhold::Funzioni
