/*
 * Runs a real main window through its start, its password dialog, its menus and its close, and
 * checks what the user would see. A test first puts settings or password files in place, then
 * calls start(), because the start reads them, and then acts through the session, the menu actions
 * or the window itself. Answers to message boxes are scripted on platform before the step that
 * raises the box. Preferences written by one window are read by the next, which two tests use by
 * building a further Main over the fixture's own store, translator and popups.
 */
#include "app/Funzioni.h"
#include "app/Identity.h"
#include "list/KindBar.h"
#include "TestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QSettings>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace Keyhold::Testing {
namespace {

const QString BaseCaption = QStringLiteral("Keyhold 4.0.19 - www.keyhold.example.org");

TEST_F(MainFixture, FirstStartWritesDefaultsAndOpensNothing)
{
    start();
    EXPECT_EQ(Funzioni::get_LanguageUsed(), QStringLiteral("English"));
    // The argument differs from the expected date, so a getter that merely handed its argument
    // back would fail. The start itself must have stored the day, which is also why no reminder,
    // text 864, is due.
    EXPECT_EQ(Funzioni::get_LastBackupWarning(QDate(2000, 1, 1)), QDate(2024, 3, 5));
    EXPECT_FALSE(popUpTexts(popups).contains(T(864)));
    EXPECT_EQ(main->session().inputPassword(), nullptr);
    EXPECT_EQ(main->windowTitle(), BaseCaption);
    EXPECT_FALSE(action("menu_save")->isEnabled());
    EXPECT_FALSE(main->findChild<QMenu *>(QStringLiteral("menu_manager"))->isEnabled());
    // Reads the settings store directly rather than through Funzioni, so the check covers what was
    // really written under these two names.
    QSettings settings(QStringLiteral("Keyhold"), QStringLiteral("Keyhold"));
    EXPECT_FALSE(settings.value(QStringLiteral("Preferences/Path")).toString().isEmpty());
}

TEST_F(MainFixture, BackupReminderComesAfterMoreThanTenDays)
{
    // The two sides of the limit: with 5 March 2024 as today, 10 days back is 24 February and
    // stays silent, 11 days back is 23 February and brings the reminder.
    for (const int days : {10, 11}) {
        clearSettings();
        // Both rounds share popups, so a notice left by one round would still be found by the
        // search in the next.
        for (PopUpNotice *notice : popups.notices())
            delete notice;
        Funzioni::set_LastBackupWarning(QDate(2024, 3, 5).addDays(-days));
        // A local window instead of start() gives each round its own Form_Load, run after the date
        // has been stored.
        Main window(store, translator, ini, popups, platform);
        window.setLanguageFile(QStringLiteral(KEYHOLD_LANGUAGE_FILE));
        window.Form_Load();
        EXPECT_EQ(popUpTexts(popups).contains(T(864)), days == 11) << days;
        // Only a shown reminder moves the stored date to today. After 10 days the old date stays,
        // so the count goes on from there.
        EXPECT_EQ(Funzioni::get_LastBackupWarning(QDate(2000, 1, 1)),
                  days == 11 ? QDate(2024, 3, 5) : QDate(2024, 3, 5).addDays(-days));
    }
}

TEST_F(MainFixture, LastOpenNamingADeletedFileShowsNoDialog)
{
    // Nothing creates gone.kh, so the stored path leads nowhere and the start has to pass over it.
    Funzioni::set_LastOpen(folder.path() + QStringLiteral("/gone.kh"));
    start();
    EXPECT_EQ(main->session().inputPassword(), nullptr);
}

TEST_F(MainFixture, LastOpenOffersItsMasterPasswordDialog)
{
    const QString path = makePasswordFile(folder.path(), QStringLiteral("Last.kh"), "secret1", {});
    Funzioni::set_LastOpen(path);
    start();
    ASSERT_NE(main->session().inputPassword(), nullptr);
    // The dialog keeps the file name's capitals, unlike the main window's caption, which shows it
    // in lower case.
    EXPECT_EQ(main->session().inputPassword()->windowTitle(), QStringLiteral("Master password:: Last.kh"));
    // isVisibleTo asks whether the button would show whenever the dialog does, so the answer does
    // not depend on the dialog being on screen.
    EXPECT_FALSE(main->session().inputPassword()->findChild<QToolButton *>(QStringLiteral("Command_GeneneratePassword"))
                     ->isVisibleTo(main->session().inputPassword()));

    // Cancelling leaves the program running with no file open.
    QTest::mouseClick(main->session().inputPassword()->findChild<QToolButton *>(QStringLiteral("Command_Cancel")),
                      Qt::LeftButton);
    // No event loop runs here to carry out a deleteLater, so pending deletions are delivered by
    // hand before the session is asked for its dialog again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main->session().inputPassword(), nullptr);
    EXPECT_FALSE(store.isLoaded());
    EXPECT_FALSE(ended);
}

TEST_F(MainFixture, WrongThenRightPasswordOpensTheFile)
{
    const QString path = makePasswordFile(folder.path(), QStringLiteral("Mine.KH"), "right one", {{9, "x", "y"}});
    start();
    main->session().ask_MasterPassword(path);
    // Has to be scripted before the password is typed, since the error box comes up during
    // typePassword.
    platform.expectError(T(810));
    typePassword(QStringLiteral("wrong"));
    EXPECT_FALSE(store.isLoaded());
    // After a wrong password the dialog stays up with its field emptied, so the next attempt does
    // not append to the old text.
    ASSERT_NE(main->session().inputPassword(), nullptr);
    EXPECT_TRUE(main->session().inputPassword()->findChild<QLineEdit *>(QStringLiteral("Text_LogIn"))->text().isEmpty());

    // Blanks around the password are not part of it.
    typePassword(QStringLiteral("  right one "));
    EXPECT_TRUE(store.isLoaded());
    // Mine.KH appears as mine.kh in the caption only; the recent files and LastOpen below keep the
    // path exactly as it was given.
    EXPECT_EQ(main->windowTitle(), BaseCaption + QStringLiteral(" - mine.kh"));
    EXPECT_EQ(main->session().recentFiles(), QStringList{path});
    EXPECT_EQ(Funzioni::get_LastOpen(), path);
    EXPECT_TRUE(action("menu_save")->isEnabled());
    EXPECT_EQ(main->list().model().rowCount(), 0); // LastType 0 lists web sites only
    platform.verifyAndClear();
}

TEST_F(MainFixture, AFileWhosePasswordHasOuterBlanksStillOpens)
{
    // Earlier versions of kh-cli kept the blanks.
    const QString path = makePasswordFile(folder.path(), QStringLiteral("blanks.kh"), " padded one ", {});
    start();
    main->session().ask_MasterPassword(path);
    // Together with the test above, this requires both readings of the typed text to work: "
    // right one " opens its file only when trimmed, " padded one " only when left as typed.
    typePassword(QStringLiteral(" padded one "));
    EXPECT_TRUE(store.isLoaded());
}

TEST_F(MainFixture, CaptionShowsFileAndModifiedMark)
{
    start();
    EXPECT_EQ(main->windowTitle(), BaseCaption);
    // The mark does not depend on a file: with none open it follows the base caption directly.
    main->set_Modified(true);
    EXPECT_EQ(main->windowTitle(), BaseCaption + QStringLiteral(" [modified]"));
    main->set_Modified(false);
    const QString path = makePasswordFile(folder.path(), QStringLiteral("Caption.kh"), "secret1", {});
    // Loads through the store, past the session, so it is the following set_Modified(true) that
    // has to bring the file name into the caption.
    ASSERT_TRUE(store.load_KHFile(path.toStdString(), "secret1"));
    main->set_Modified(true);
    EXPECT_EQ(main->windowTitle(), BaseCaption + QStringLiteral(" - caption.kh [modified]"));
}

TEST_F(MainFixture, ClosingTheWindowAsksAndNoKeepsRunning)
{
    start();
    // The second argument is the scripted answer. A no makes close() return false and leaves the
    // program running with notice 583 shown; a yes ends it.
    platform.expectQuestion(T(820), false);
    EXPECT_FALSE(main->close());
    EXPECT_FALSE(ended);
    EXPECT_TRUE(popUpTexts(popups).contains(T(583)));
    platform.expectQuestion(T(820), true);
    main->close();
    EXPECT_TRUE(ended);
    platform.verifyAndClear();
}

TEST_F(MainFixture, ExitAsksOnlyTheSaveQuestion)
{
    const QString path = makePasswordFile(folder.path(), QStringLiteral("e.kh"), "secret1", {});
    start();
    main->session().ask_MasterPassword(path);
    typePassword(QStringLiteral("secret1"));
    main->set_Modified(true);
    // Answering no to the save question still ends the program. The single box counted below shows
    // that question 820, asked when the window is closed, does not come up as well.
    platform.expectQuestion(T(885), false);
    action("menu_exit")->trigger();
    EXPECT_TRUE(ended);
    EXPECT_EQ(platform.shownBoxes().size(), 1u);
    platform.verifyAndClear();
}

TEST_F(MainFixture, ADamagedLanguageFileKeepsTheBuiltInTexts)
{
    const QString damaged = folder.path() + QStringLiteral("/Keyhold.lan");
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x07\x00garbage that is no language file");
    file.close();
    // Set before start(), because the captions are filled in while the window loads.
    main->setLanguageFile(damaged);
    start();
    EXPECT_EQ(action("menu_open")->text(), QStringLiteral("Open passwords file"));
    EXPECT_EQ(main->windowTitle(), BaseCaption);
}

TEST_F(MainFixture, SwitchingTheLanguageChangesEveryCaptionAtOnce)
{
    start();
    // The language entries all carry one object name, so they are fetched as a list and told apart
    // by their data; their texts hold accelerator marks, as in "&English".
    const QList<QAction *> languages = main->findChildren<QAction *>(QStringLiteral("menu_qx_languages"));
    ASSERT_EQ(languages.size(), translator.get_NumberOfLanguages());
    EXPECT_EQ(languages[0]->text(), QStringLiteral("&English"));
    EXPECT_TRUE(languages[0]->isChecked());
    QAction *italiano = nullptr;
    for (QAction *entry : languages)
        italiano = entry->data().toString() == u"Italiano" ? entry : italiano;
    ASSERT_NE(italiano, nullptr);
    // Noted before the switch, so that the check below can tell a changed caption from one that
    // was never redrawn.
    const QString englishGroup = main->list().kindBar().topLevelItem(0)->text(0);

    italiano->trigger();
    EXPECT_EQ(action("menu_open")->text(), QStringLiteral("Apri file di password"));
    EXPECT_EQ(main->findChild<QMenu *>(QStringLiteral("menu_help"))->title(), QStringLiteral("&Aiuto"));
    EXPECT_TRUE(italiano->isChecked());
    EXPECT_FALSE(languages[0]->isChecked());
    EXPECT_EQ(Funzioni::get_LanguageUsed(), QStringLiteral("Italiano"));
    EXPECT_NE(main->list().kindBar().topLevelItem(0)->text(0), englishGroup);
    EXPECT_EQ(main->list().kindBar().topLevelItem(0)->text(0), QString::fromStdString(translator.Translate("32", "Italiano")));

    // The next start speaks the chosen language from the beginning.
    Main second(store, translator, ini, popups, platform);
    second.setLanguageFile(QStringLiteral(KEYHOLD_LANGUAGE_FILE));
    second.Form_Load();
    EXPECT_EQ(second.findChild<QAction *>(QStringLiteral("menu_open"))->text(), QStringLiteral("Apri file di password"));
}

TEST_F(MainFixture, NoTwoEntriesOfAMenuShareAnAcceleratorInAnyLanguage)
{
    start();
    const QList<QAction *> languages = main->findChildren<QAction *>(QStringLiteral("menu_qx_languages"));
    ASSERT_EQ(languages.size(), translator.get_NumberOfLanguages());
    for (QAction *language : languages) {
        // Switching rewrites the texts, so the menus are gathered and read again after each
        // trigger.
        language->trigger();
        // The menu bar's titles, then every menu: its submenus, the list's context menu and the
        // Languages menu among them.
        QList<QWidget *> menus{main->menuBar()};
        for (QMenu *menu : main->findChildren<QMenu *>())
            menus.append(menu);
        for (const QWidget *menu : std::as_const(menus)) {
            // One map for each menu: the same letter may serve in two different menus, but not
            // twice within one.
            QMap<QKeySequence, QString> taken;
            for (const QAction *entry : menu->actions()) {
                // An ampersand gives the key, so "&English" yields Alt+E. A text without one
                // yields an empty sequence and cannot clash.
                const QKeySequence key = QKeySequence::mnemonic(entry->text());
                if (key.isEmpty())
                    continue;
                EXPECT_FALSE(taken.contains(key))
                    << language->data().toString().toStdString() << ", " << menu->objectName().toStdString() << ": '"
                    << entry->text().toStdString() << "' and '" << taken.value(key).toStdString() << "'";
                taken.insert(key, entry->text());
            }
        }
    }
}

} // namespace
} // namespace Keyhold::Testing
