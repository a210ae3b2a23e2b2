// File, Import... and Export..., the password health window and the change master
// password dialog, driven through the main window on the offscreen platform.
#include "TestSupport.h"
#include "app/Texts.h"
#include "windows/FileWindows.h"
#include "windows/HealthModel.h"
#include "windows/HealthWindow.h"
#include "windows/MasterPasswordChangeWindow.h"

#include <editors/AccountEditor.h>
#include <editors/AccountEditors.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

namespace Keyhold::Testing {
namespace {

// Exercises the file menu, the health window and the master password change by triggering the main
// window's own actions and reading back the store, the list, the models or the file on disk. Most
// tests begin with open(), which loads a three-account file through the session. File choosers,
// questions and error boxes are answered by expectations set on the platform, the import preview
// by a zero-delay timer. Both have to be in place before the action is triggered, because the
// dialogs come up inside that call. platform.verifyAndClear() then settles the expectations, so
// that the next step starts with none.
class FeaturesTest : public MainFixture {
protected:
    // The numbers in the tests below rest on these accounts: two of kind 0 that share "password1",
    // and one of kind 10 with a secret code of its own. That gives 3 accounts in all, 2 reused and
    // 0 expired. The method has to return void, since ASSERT_TRUE leaves it with a plain return.
    void open()
    {
        start();
        const QString path = makePasswordFile(folder.path(), QStringLiteral("f.kh"), "a long master",
                                              {{0, "Mail", "ann", "password1", "https://mail.example"},
                                               {0, "Shop", "ann", "password1", "https://shop.example"},
                                               {10, "Savings", "bob", "Vu7#kq!Lr29@xWm4"}});
        main->session().ask_MasterPassword(path);
        typePassword(QStringLiteral("a long master"));
        ASSERT_TRUE(store.isLoaded());
    }

    // The bytes are written as given: without QIODevice::Text no line ending is translated. The
    // file is closed when QFile goes out of scope, so it is complete by the time the caller hands
    // the path to an import.
    QString writeCsv(const char *name, const QByteArray &text)
    {
        const QString path = folder.path() + QLatin1Char('/') + QLatin1String(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text);
        return path;
    }

    // Answers the import preview, once it is up, with its Import or Cancel button.
    static void answerPreview(const char *button)
    {
        // The timer fires at the next turn of an event loop, which is the one that runs while the
        // preview is up. It must therefore be started before the menu action. The lambda copies
        // only the pointer, so the button's name has to be a string that outlives the call, such
        // as a literal.
        QTimer::singleShot(0, [button] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                // topLevelWidgets() lists hidden windows too; the visibility check keeps a preview
                // that was closed earlier from being clicked.
                if (window->objectName() == u"ImportPreview" && window->isVisible())
                    window->findChild<QPushButton *>(QLatin1String(button))->click();
            }
        });
    }
};

TEST_F(FeaturesTest, ImportAddsAllAfterThePreviewOrNothing)
{
    start();
    for (const char *name : {"menu_import", "menu_export", "menu_change_password"})
        EXPECT_FALSE(action(name)->isEnabled()) << name << " with no file open";
    // The file starts without accounts, so the store's count after an import is the number of
    // accounts imported.
    main->session().ask_MasterPassword(makePasswordFile(folder.path(), QStringLiteral("f.kh"), "a long master", {}));
    typePassword(QStringLiteral("a long master"));
    ASSERT_TRUE(store.isLoaded());
    EXPECT_TRUE(action("menu_import")->isEnabled());

    // Three records follow the header, but the one with four empty fields gives no account: 2 are
    // expected.
    const QString good = writeCsv("good.csv", "name,url,username,password\n"
                                              "Mail,https://mail.example,ann,pw-1\n"
                                              ",,,\n"
                                              "Shop,https://shop.example,ann,pw-2\n");
    // The first record is valid and the second lacks its password. The expected count of 0 shows
    // that the valid one is not added on its own.
    const QString bad = writeCsv("bad.csv", "name,url,username,password\n"
                                            "Mail,https://mail.example,ann,pw-1\n"
                                            "Shop,https://shop.example,ann\n");
    struct Case {
        QString file;
        const char *button;  // nullptr: no preview, an error instead
        int accounts;
    };
    // The cases share one store and run in this order. The cancelled and the failing import come
    // first and must leave it empty and unmodified; the one that adds 2 accounts comes last, as it
    // would upset the counts of any case after it.
    const Case cases[] = {
        {good, "Command_cancel", 0},
        {bad, nullptr, 0},
        {good, "Command_import", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString() + (c.button ? c.button : ""));
        platform.expectOpenFile(c.file);
        if (c.button)
            answerPreview(c.button);
        else
            platform.expectError(QStringLiteral("Line 3: 3 fields where the header has 4"));
        action("menu_import")->trigger();
        platform.verifyAndClear();
        EXPECT_EQ(store.get_PasswordsCount(), c.accounts);
        // An import that adds nothing must not mark the file as modified either.
        EXPECT_EQ(main->session().IsModified(), c.accounts > 0);
    }
}

// What the import preview showed when it came up: its rows, the text of its duplicates'
// label (empty when it has none); then it is answered with the button.
struct PreviewSeen {
    QStringList kinds, addresses;
    QString duplicates;
};

// Like answerPreview(), but it copies the table before it clicks. The timer writes through a
// reference, so the caller's PreviewSeen must live until the triggered import has returned.
static void readPreview(PreviewSeen &seen, const char *button)
{
    QTimer::singleShot(0, [&seen, button] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->objectName() != u"ImportPreview" || !window->isVisible())
                continue;
            const auto *rows = window->findChild<QTableWidget *>(QStringLiteral("Table_rows"));
            for (int row = 0; row < rows->rowCount(); ++row) {
                // Column 1 holds the kind's name and column 4 the address; a change to the table's
                // column order has to be followed here.
                seen.kinds << rows->item(row, 1)->text();
                seen.addresses << rows->item(row, 4)->text();
            }
            // With no duplicates the label does not exist and the text stays a null string, which
            // compares equal to the expected QString().
            if (const auto *label = window->findChild<QLabel *>(QStringLiteral("Label_duplicates")))
                seen.duplicates = label->text();
            window->findChild<QPushButton *>(QLatin1String(button))->click();
        }
    });
}

TEST_F(FeaturesTest, ThePreviewAndTheHealthWindowSpeakTheChosenLanguage)
{
    open();
    // The language entries share one object name, so the right one is found by its data. The
    // switch comes before the steps are built because T() gives the text in the language in use at
    // that moment.
    for (QAction *entry : main->findChildren<QAction *>(QStringLiteral("menu_qx_languages"))) {
        if (entry->data().toString() == u"Italiano")
            entry->trigger();
    }
    const QString csv = writeCsv("kinds.csv", "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\"\n"
                                              "\"Root/Banking\",\"Conto\",\"eva\",\"pw-1\",\"\",\"\"\n"
                                              "\"Root\",\"Cassetta\",\"eva\",\"pw-2\",\"\",\"\"\n"
                                              "\"Root\",\"Negozio\",\"eva\",\"pw-3\",\"https://negozio.example\",\"\"\n");
    // The first step imports the three rows: the group "Root/Banking" gives kind 10, a row without
    // an address kind 9, and a row with one kind 0. The second step reads the same file again, so
    // all three rows are now duplicates: the table is empty and the label counts 3. Swapping the
    // steps would break both.
    const struct {
        const char *button;
        QStringList kinds, addresses;
        QString duplicates;
    } steps[] = {
        {"Command_import",
         {T(Texts::TextFirstKindName + 10), T(Texts::TextFirstKindName + 9), T(Texts::TextFirstKindName + 0)},
         {QString(), QString(), QStringLiteral("https://negozio.example")},
         QString()},
        {"Command_cancel", {}, {}, T(Texts::TextImportDuplicates).arg(3)},
    };
    for (const auto &step : steps) {
        PreviewSeen seen;
        platform.expectOpenFile(csv);
        readPreview(seen, step.button);
        action("menu_import")->trigger();
        platform.verifyAndClear();
        EXPECT_EQ(seen.kinds, step.kinds);
        EXPECT_EQ(seen.addresses, step.addresses) << "a row without an address shows none";
        EXPECT_EQ(seen.duplicates, step.duplicates);
    }
    // A fixed word proves that the switch took effect. The comparisons above would also pass if
    // T() and the preview both stayed in the first language.
    EXPECT_EQ(T(Texts::TextFirstKindName + 10), QStringLiteral("Banca"));

    HealthModel &model = main->fileWindows().show_Health()->model();
    QStringList kinds;
    for (int row = 0; row < model.rowCount(); ++row)
        kinds << model.index(row, HealthModel::Kind).data().toString();
    EXPECT_TRUE(kinds.contains(QStringLiteral("Banca"))) << kinds.join(u',').toStdString();
    EXPECT_TRUE(kinds.contains(QStringLiteral("Sito web")));
}

TEST_F(FeaturesTest, AnImportKeepsWhatTheListShowed)
{
    open();
    // The list is filled before the import, so that the test sees whether 3 rows grow to 4 rather
    // than whether an empty list gets filled.
    main->list().RefreshInfo();
    ASSERT_EQ(main->list().model().rowCount(), 3);
    platform.expectOpenFile(writeCsv("more.csv", "name,url,username,password\n"
                                                 "Forum,https://forum.example,ann,pw-1\n"));
    answerPreview("Command_import");
    action("menu_import")->trigger();
    platform.verifyAndClear();
    EXPECT_EQ(main->list().model().rowCount(), 4) << "every account, the imported one too";
    EXPECT_TRUE(main->list().view().isVisible());
}

TEST_F(FeaturesTest, ExportWarnsThenWritesEveryAccount)
{
    open();
    const QString path = folder.path() + QStringLiteral("/out.csv");
    // The question is declined, and no save dialog is expected after it: the export has to stop
    // before it asks for a path.
    platform.expectQuestion(QStringLiteral("in the clear"), false);
    action("menu_export")->trigger();
    platform.verifyAndClear();
    EXPECT_FALSE(QFile::exists(path));

    platform.expectQuestion(QStringLiteral("in the clear"), true).expectSaveFile(path);
    action("menu_export")->trigger();
    platform.verifyAndClear();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Counting line ends counts records only because no field in the sample contains a line break:
    // 1 header + 3 accounts = 4.
    EXPECT_EQ(text.count("\r\n"), 4) << "a header and three accounts";
    EXPECT_TRUE(text.contains("Vu7#kq!Lr29@xWm4"));
    // The file holds readable passwords, so neither the group nor others may have read permission;
    // the mask leaves only those two bits to compare with 0.
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

TEST_F(FeaturesTest, HealthWindowListsWorstFirstFiltersAndOpensTheEditor)
{
    open();
    HealthWindow &window = *main->fileWindows().show_Health();
    HealthModel &model = window.model();
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.index(2, HealthModel::AccountName).data().toString(), u"bob") << "the healthy one last";
    EXPECT_EQ(model.index(0, HealthModel::ReusedWith).data().toString(), u"ann");
    // The filter is an unsigned value made from a Problem, and 0 shows every account again. Of the
    // three accounts, the two with "password1" remain here.
    model.setFilter(static_cast<unsigned>(KhHealth::Problem::Reused));
    EXPECT_EQ(model.rowCount(), 2);
    model.setFilter(static_cast<unsigned>(KhHealth::Problem::Expired));
    EXPECT_EQ(model.rowCount(), 0);
    // The filter has to be cleared before row 2 is used below; under the Expired filter the model
    // has no rows.
    model.setFilter(0);
    EXPECT_TRUE(model.summary().startsWith(QStringLiteral("3 ")));

    // The signal is emitted directly, which needs no mouse position. Row 2 is bob's account of
    // kind 10, hence opened(10).
    emit window.table().doubleClicked(model.index(2, 0));
    EXPECT_NE(main->commands().editors().opened(10), nullptr) << "the bank's editor";
}

TEST_F(FeaturesTest, HealthWindowFollowsAnEditMadeFromIt)
{
    open();
    HealthWindow &window = *main->fileWindows().show_Health();
    HealthModel &model = window.model();
    model.setFilter(static_cast<unsigned>(KhHealth::Problem::Reused));
    ASSERT_EQ(model.rowCount(), 2) << "Mail and Shop share a secret code";

    // Either row will do: both reused accounts are of kind 0, so the editor is found under 0.
    emit window.table().doubleClicked(model.index(0, 0));
    AccountEditor *editor = main->commands().editors().opened(0);
    ASSERT_NE(editor, nullptr);
    auto *secret = qobject_cast<QLineEdit *>(editor->textBox(1));
    ASSERT_NE(secret, nullptr);
    secret->selectAll();
    QTest::keyClicks(secret, QStringLiteral("a new and different code 7#"));
    ASSERT_TRUE(editor->save());
    // Editing one account of the pair clears both: the other one no longer shares its code with
    // anything, so the filtered count drops from 2 to 0.
    EXPECT_EQ(model.rowCount(), 0) << "no longer reused, without reopening the window";
    EXPECT_EQ(main->fileWindows().show_Health(), &window) << "a second request reaches the same window";
}

TEST_F(FeaturesTest, ChangeMasterPasswordChecksEachEntryBeforeItChanges)
{
    open();
    struct Case {
        QString current, first, second;
        bool changeWorks;
        QString error;  // a part of the error box's text; empty: none
        bool changed;
    };
    // Each of the first four cases fails at a later point than the one before: a wrong current
    // password, a new one of three letters, two entries that differ, and a change that reports
    // failure. The last one shows that spaces around an entry are dropped before the entries are
    // compared and passed on.
    const Case cases[] = {
        {QStringLiteral("wrong"), QStringLiteral("new master"), QStringLiteral("new master"), true, T(1041), false},
        {QStringLiteral("a long master"), QStringLiteral("abc"), QStringLiteral("abc"), true, T(80), false},
        {QStringLiteral("a long master"), QStringLiteral("new master"), QStringLiteral("new mister"), true, T(82), false},
        {QStringLiteral("a long master"), QStringLiteral("new master"), QStringLiteral("new master"), false, T(1043), false},
        {QStringLiteral("a long master"), QStringLiteral(" new master "), QStringLiteral("new master"), true, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        // The steps are the store's own except for the change, which only records the password.
        // The file is never re-keyed, so "a long master" stays the right current password for
        // every case.
        MasterPasswordChangeSteps change = storeMasterPasswordChangeSteps(store);
        std::string changedTo;
        change.change = [&](const std::string &password) {
            changedTo = password;
            return c.changeWorks;
        };
        auto *dialog = main->fileWindows().change_MasterPassword(change);
        dialog->findChild<QLineEdit *>(QStringLiteral("Text_current"))->setText(c.current);
        dialog->findChild<QLineEdit *>(QStringLiteral("Text_new"))->setText(c.first);
        dialog->findChild<QLineEdit *>(QStringLiteral("Text_again"))->setText(c.second);
        if (!c.error.isEmpty())
            platform.expectError(c.error);
        dialog->confirm();
        platform.verifyAndClear();
        // The condition is read as (changed || !changeWorks) ? … : …. The change step must be
        // reached in the last two cases, also where it fails, and in none of the first three.
        EXPECT_EQ(changedTo, c.changed || !c.changeWorks ? "new master" : "");
        // The change step writes to changedTo, which ends with this pass, so the dialog must be
        // gone before then.
        delete dialog;
    }
}

TEST_F(FeaturesTest, ChangeMasterPasswordReKeysTheOpenFile)
{
    open();
    const std::string path = store.get_FullFileName();
    const int listed = main->list().model().rowCount();
    ASSERT_GT(listed, 0);
    // Here the store's real change step runs, unlike in the test above.
    auto *dialog = main->fileWindows().change_MasterPassword(storeMasterPasswordChangeSteps(store));
    dialog->findChild<QLineEdit *>(QStringLiteral("Text_current"))->setText(QStringLiteral("a long master"));
    dialog->findChild<QLineEdit *>(QStringLiteral("Text_new"))->setText(QStringLiteral("another master"));
    dialog->findChild<QLineEdit *>(QStringLiteral("Text_again"))->setText(QStringLiteral("another master"));
    dialog->confirm();
    platform.verifyAndClear();
    EXPECT_TRUE(store.isLoaded());
    EXPECT_EQ(store.get_PasswordsCount(), 3);
    EXPECT_EQ(main->list().model().rowCount(), listed) << "the list shows the re-keyed file as before";
    // A second reader opens the file from disk, so the result does not depend on what the open
    // store holds in memory: the old password has to fail and the new one has to give all 3
    // accounts.
    QX_KH::KH reader;
    EXPECT_FALSE(reader.load_KHFile(path, "a long master"));
    ASSERT_TRUE(reader.load_KHFile(path, "another master"));
    EXPECT_EQ(reader.get_PasswordsCount(), 3);
}

} // namespace
} // namespace Keyhold::Testing
