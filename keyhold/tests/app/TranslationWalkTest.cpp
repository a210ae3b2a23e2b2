// Walks every window of the program in every language of the language file: each text
// shown has an entry in that language, is not left in English, and fits its control.
#include "TestSupport.h"

#include "autotype/AutoTypeChooser.h"
#include "editors/AccountEditor.h"
#include "editors/AccountEditors.h"
#include "editors/HistoryPage.h"
#include "windows/FileWindows.h"

#include <kh_autotype/ScriptedDesktop.h>

#include <kh_common/QtPrinters.h>
#include <kh_common/TranslationCheck.h>
#include <qx_language/Admin.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTreeView>

#include <set>

namespace Keyhold::Testing {
namespace {

using Texts = std::map<QString, ShownText>;

// Texts made of an entry and what the program adds to it (a count, a version, a file
// name) stand by their place, not as a whole.
const QRegularExpression Composed(QStringLiteral(
    "^(StatusBar_KH_Panels\\(\\d\\)\\.text|Label_Version\\.text|Label_Product\\.text|Label_WebAddress\\.text"
    "|Label_Email\\.text|Label_WindowTitle\\.text|menu_qx_languages\\(\\d+\\)\\.text|last_menu\\(\\d+\\)\\.text|Caption)$"));

class TranslationWalk : public MainFixture {
protected:
    TranslationWalk()
    {
        // A window whose title two accounts match, so that auto-type offers its chooser.
        desktop.windows = {{ChooserWindow, "Savings and Travel card"}};
        main->setAutoTypeDesktop(desktop, shortcut, AutoType::Watch::Calls);
    }

    // Every window of the program, drawn in the language: window name -> its texts.
    WindowTexts walk(const QString &language)
    {
        WindowTexts windows;
        main->choose_Language(language);
        main->session().ask_MasterPassword(file);
        if (InputPassword *dialog = main->session().inputPassword())
            windows[QStringLiteral("InputPassword")] = shownTexts(*dialog);
        typePassword(QStringLiteral("walk master password"));
        main->ListAccounts(99);
        Texts mainTexts = shownTexts(*main);
        const QAbstractItemModel &list = *main->list().view().model();
        for (int row = 0; row < list.rowCount(); ++row)
            mainTexts[QStringLiteral("ListView_Accounts.type(%1)").arg(row)] = {list.index(row, 0).data().toString(),
                                                                                  true};
        windows[QStringLiteral("Main")] = mainTexts;
        for (int kind = 0; kind < 13; ++kind) {
            AccountEditor *editor = main->commands().editors().showNew(kind);
            if (!editor)
                continue;
            windows[editor->objectName()] = shownTexts(*editor);
            editor->close();
        }
        // An editor whose History tab lists a version, shown on that tab.
        if (AccountEditor *editor = main->commands().editors().showAccount(0, idOf("jdoe"), false)) {
            editor->tabs()->setCurrentWidget(editor->historyPage());
            windows[QStringLiteral("Form_WebSites with history")] = shownTexts(*editor);
            editor->close();
        }
        main->fileWindows().show_Deleted();
        addWindow(windows, QStringLiteral("DeletedWindow"));
        main->list().show_Find();
        addWindow(windows, QStringLiteral("Find"));
        main->show_About();
        addWindow(windows, QStringLiteral("Form_about"));
        main->autoType().show_ShortcutDialog();
        addWindow(windows, QStringLiteral("AutoTypeShortcut"));
        desktop.active = ChooserWindow;
        shortcut.press();
        main->autoType().shortcutReadable();
        if (AutoTypeChooser *chooser = main->autoType().chooser()) {
            windows[chooser->objectName()] = shownTexts(*chooser);
            chooser->close();
        }
        main->session().close_File();
        return windows;
    }

    void addWindow(WindowTexts &windows, const QString &name)
    {
        if (auto *window = main->findChild<QWidget *>(name)) {
            windows[name] = shownTexts(*window);
            window->close();
        }
    }


    static constexpr KhAutoType::WindowId ChooserWindow = 5;
    KhAutoType::ScriptedDesktop desktop;
    KhAutoType::ScriptedShortcut shortcut;
    QString file;
};

// What Qt's own message boxes show on their buttons.
QStringList standardButtonTexts()
{
    QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
    QStringList texts;
    for (const QAbstractButton *button : box.buttons())
        texts << button->text();
    return texts;
}

TEST_F(TranslationWalk, EveryWindowShowsEveryTextInEachLanguageWhole)
{
    file = makePasswordFile(folder.path(), QStringLiteral("walk.kh"), "walk master password",
                            {{10, "Savings", "j.doe"}, {11, "Travel card", "jd"}, {0, "Photos", "jdoe"},
                             {4, "Old mail", "gone"}});
    {
        // An earlier version of one account, and a deleted one.
        QX_KH::KH editing;
        ASSERT_TRUE(editing.load_KHFile(file.toStdString(), "walk master password"));
        std::vector<QX_KH::Account> accounts;
        editing.get_Accounts(accounts);
        for (QX_KH::Account &account : accounts) {
            if (account.Common.Credentials.AccountName == "jdoe") {
                account.Common.Credentials.SecretCode = "changed";
                account.WebSite.WebSiteUrl = "https://photos.example";
                ASSERT_TRUE(editing.set_Account(account));
            } else if (account.Common.Credentials.AccountName == "gone") {
                editing.delete_Account(account.Common.ID, account.Type);
            }
        }
        ASSERT_TRUE(editing.save_KHFile());
    }
    start();
    const auto entries = languageFileTexts(QStringLiteral(KEYHOLD_LANGUAGE_FILE));
    ASSERT_GE(entries.size(), 3u);
    const QString english = QString::fromStdString(translator.get_DefaultLanguage());
    const WindowTexts englishWindows = walk(english);
    const QStringList englishButtons = standardButtonTexts();
    ASSERT_GE(englishWindows.size(), 21u);
    for (const char *window : {"AutoTypeChooser", "AutoTypeShortcut"})
        EXPECT_TRUE(englishWindows.contains(QLatin1String(window))) << window;
    // The History tab as it is with a version listed: only then does Restore show.
    EXPECT_TRUE(englishWindows.at(QStringLiteral("Form_WebSites with history"))
                    .contains(QStringLiteral("Command_historyRestore.text")));

    for (int id = 1; id <= translator.get_NumberOfLanguages(); ++id) {
        const QString language = QString::fromStdString(translator.get_LanguageName(id));
        SCOPED_TRACE(language.toStdString());
        const bool isEnglish = language == english;
        expectTranslated(isEnglish ? englishWindows : walk(language), englishWindows, entries.at(language), isEnglish,
                         Composed);
        if (!isEnglish) {
            EXPECT_NE(standardButtonTexts(), englishButtons);
        }
    }
}

} // namespace
} // namespace Keyhold::Testing

namespace Keyhold::Testing {
namespace {

// A language file whose Italiano lacks the master password dialog's texts, and a language
// the file does not have at all: both show the English texts, none an empty one.
TEST_F(MainFixture, MissingTextsFallBackToEnglishOneByOne)
{
    QX_Language::Admin admin;
    admin.load_LanguageFile(KEYHOLD_LANGUAGE_FILE);
    QX_Language::ConfigurationFile file = admin.get_ConfigurationFile();
    std::erase_if(file.Translations, [](const QX_Language::Translations &t) {
        return t.Language.Name == "Italiano" && t.Object.Name.starts_with("Keyhold.InputPassword.Labels");
    });
    file.LanguageFileName = (folder.path() + QStringLiteral("/Partial.lan")).toStdString();
    admin.save_LanguageFile(file);
    main->setLanguageFile(QString::fromStdString(file.LanguageFileName));
    const QString passwords =
        makePasswordFile(folder.path(), QStringLiteral("fallback.kh"), "fallback password", {});
    start();

    auto labelsIn = [&](const QString &language) {
        main->choose_Language(language);
        main->session().ask_MasterPassword(passwords);
        QStringList labels;
        for (const QLabel *label : main->session().inputPassword()->findChildren<QLabel *>(QStringLiteral("Labels")))
            labels << label->text();
        main->session().inputPassword()->close();
        return labels;
    };
    const QStringList english = labelsIn(QStringLiteral("English"));
    ASSERT_FALSE(english.isEmpty());
    EXPECT_FALSE(english.contains(QString()));
    for (const QString &language : {QStringLiteral("Italiano"), QStringLiteral("Klingon")}) {
        SCOPED_TRACE(language.toStdString());
        EXPECT_EQ(labelsIn(language), english);
    }
    // The rest of Italiano is still there.
    main->choose_Language(QStringLiteral("Italiano"));
    EXPECT_NE(action("menu_open")->text(), QStringLiteral("Open passwords file"));
}

} // namespace
} // namespace Keyhold::Testing
