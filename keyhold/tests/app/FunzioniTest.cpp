/*
 * Checks the stored preferences, the backup reminder, the date test and the address filter of
 * Funzioni. The preference tests work on the real settings file, which is removed before each of
 * them, and look at it both through the getters and as raw text. The date and address tests need
 * no settings.
 */
#include "app/Funzioni.h"
#include "app/IniAccess.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace Keyhold::Testing {
namespace {

class FunzioniTest : public ::testing::Test {
protected:
    void SetUp() override { clearSettings(); }

    // Goes past the getters of Funzioni, which can write a default while reading, and returns the
    // text as it is on file.
    QString stored(const char *key) const
    {
        return IniAccess().ReadIni(Funzioni::get_IniPath(), QStringLiteral("Preferences"), QString::fromLatin1(key));
    }
    void store(const char *key, const QString &value) const
    {
        IniAccess().WriteIni(Funzioni::get_IniPath(), QStringLiteral("Preferences"), QString::fromLatin1(key), value);
    }
};

TEST_F(FunzioniTest, FirstStartWritesTheDefaultsWhenFirstRead)
{
    // With a file left over, the getters would read old values and the test would say nothing
    // about defaults.
    ASSERT_FALSE(QFile::exists(Funzioni::get_IniPath()));
    const QDate today(2024, 3, 5);

    EXPECT_EQ(Funzioni::get_LanguageUsed(), QStringLiteral("English"));
    // On a first start the reminder counts from today, so it is not due at once.
    EXPECT_FALSE(Funzioni::is_BackupDue(today));
    EXPECT_EQ(Funzioni::get_LastType(), 0);
    EXPECT_EQ(Funzioni::get_LastOpen(), QString());
    EXPECT_EQ(Funzioni::get_LastFolder(), QString());

    EXPECT_EQ(stored("LanguageUsed"), QStringLiteral("English"));
    EXPECT_EQ(stored("LastType"), QStringLiteral("0"));
    EXPECT_EQ(Funzioni::get_LastBackupWarning(today), today);
}

TEST_F(FunzioniTest, BackupIsDueAfterMoreThanTenDays)
{
    const QDate today(2024, 3, 5);
    // Ten days back, 24 February, is still within the limit and the stored date stays. Eleven days
    // back, 23 February, is due, and asking also moves the stored date to today, so the reminder
    // does not repeat the same day.
    Funzioni::set_LastBackupWarning(today.addDays(-10));
    EXPECT_FALSE(Funzioni::is_BackupDue(today));
    EXPECT_EQ(Funzioni::get_LastBackupWarning(today), today.addDays(-10));

    Funzioni::set_LastBackupWarning(today.addDays(-11));
    EXPECT_TRUE(Funzioni::is_BackupDue(today));
    EXPECT_EQ(Funzioni::get_LastBackupWarning(today), today);
}

TEST_F(FunzioniTest, AStoredTextThatIsNoDateReadsAsTheZeroDate)
{
    store("LastBackupWarning", QStringLiteral("not a date"));
    // 30 December 1899 is day zero of the date numbers used by OLE Automation. It lies so far back
    // that the reminder is due.
    EXPECT_EQ(Funzioni::get_LastBackupWarning(QDate(2024, 3, 5)), QDate(1899, 12, 30));
    EXPECT_TRUE(Funzioni::is_BackupDue(QDate(2024, 3, 5)));
}

TEST_F(FunzioniTest, LastFolderIsThePathUpToItsLastSeparator)
{
    const struct {
        const char *stored;
        const char *folder;
    } cases[] = {
        {"D:\\Safe\\pwd.kh", "D:\\Safe\\"},
        {"  /home/me/safe/pwd.kh  ", "/home/me/safe/"},
        {"pwd.kh", ""},
        {"", ""},
    };
    // Blanks around the path are dropped and the last separator is kept. Both kinds of slash count
    // on any platform, and a name without one gives an empty folder.
    for (const auto &c : cases) {
        Funzioni::set_LastFolder(QString::fromUtf8(c.stored));
        EXPECT_EQ(Funzioni::get_LastFolder(), QString::fromUtf8(c.folder)) << c.stored;
    }
}

TEST_F(FunzioniTest, HiddenCharTellsNeverWrittenFromWrittenBlank)
{
    // A setting that was never written gives "#", while one written as blank stays blank. Treating
    // the two alike would bring the character back after the user had cleared it.
    EXPECT_EQ(Funzioni::get_HiddenChar(), QStringLiteral("#"));
    Funzioni::set_HiddenChar(QString());
    EXPECT_EQ(Funzioni::get_HiddenChar(), QString());
    Funzioni::set_HiddenChar(QStringLiteral(" # "));
    EXPECT_EQ(Funzioni::get_HiddenChar(), QStringLiteral("#"));
}

TEST_F(FunzioniTest, ADamagedSettingsFileReadsAsBlank)
{
    // QFile does not create missing folders, and this may be the first write to the settings
    // folder.
    QDir().mkpath(IniAccess::settingsFolder());
    QFile file(Funzioni::get_IniPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x01\x02[Preferences\nLastType==x\n\xff\xfe garbage\n");
    file.close();
    EXPECT_EQ(Funzioni::get_LanguageUsed(), QStringLiteral("English"));
    EXPECT_EQ(Funzioni::get_LastOpen(), QString());
    // Just a lower bound: damaged text must not turn into a negative kind.
    EXPECT_GE(Funzioni::get_LastType(), 0);
}

TEST(FunzioniDates, ValidDatesExcludeTheZeroDateAndFirstJanuary1900)
{
    // The dates count days from 30 December 1899, so 2.0 is 1 January 1900. Only these exact
    // values are excluded: 0.5, noon of day zero, is valid. 45356.25 is 5 March 2024, 6:00.
    EXPECT_FALSE(Funzioni::is_ValidDate(0.0));
    EXPECT_FALSE(Funzioni::is_ValidDate(2.0));
    // NaN is unequal to every number, so comparing with the two excluded values alone would let it
    // pass.
    EXPECT_FALSE(Funzioni::is_ValidDate(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_TRUE(Funzioni::is_ValidDate(0.5));
    EXPECT_TRUE(Funzioni::is_ValidDate(3.0));
    EXPECT_TRUE(Funzioni::is_ValidDate(45356.25));
}

TEST(FunzioniAddresses, OnlyWebAndMailAddressesAreOpened)
{
    const struct {
        const char *given;
        const char *opened;
    } cases[] = {
        {"www.example.org", "http://www.example.org"},
        {"https://bank.example.org/login", "https://bank.example.org/login"},
        {"HTTP://Example.org", "HTTP://Example.org"},
        {"mailto:me@example.org", "mailto:me@example.org"},
        {"", ""},
        {"file:///etc/passwd", ""},
        {"/usr/bin/xterm", ""},
        {"javascript:alert(1)", ""},
        {"example.org", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Funzioni::normalize_Address(QString::fromUtf8(c.given)), QString::fromUtf8(c.opened)) << c.given;

    ScriptedPlatform platform;
    Funzioni::open_Address(platform, QStringLiteral("www.example.org"));
    Funzioni::open_Address(platform, QStringLiteral("ftp://example.org"));
    // The ftp address was turned into nothing and must not reach the platform at all.
    EXPECT_EQ(platform.openedAddresses(), QStringList{QStringLiteral("http://www.example.org")});
}

} // namespace
} // namespace Keyhold::Testing
