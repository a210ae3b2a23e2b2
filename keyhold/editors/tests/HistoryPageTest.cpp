/*
 * Tests the History tab of an account editor: how it lists the earlier versions of an account,
 * shows one of them and restores it. The tests build a history by storing an account several times
 * through the store, then open its editor, switch to the tab and compare the page with what the
 * store returns. Questions to the user are scripted on the fake platform before the call that asks
 * them. Effects are then read from the store, the editor and the records of the host, and closed
 * editors are flushed while that host still exists.
 */
#include "FakeHost.h"

#include "editors/AccountEditor.h"
#include "editors/AccountEditors.h"
#include "editors/DayDates.h"
#include "editors/HistoryPage.h"
#include "editors/HistoryTexts.h"
#include "editors/KindLayout.h"

#include <qx_kh/Kinds.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace Keyhold {
namespace {

using namespace HistoryTexts;
using QX_KH::Account;
using QX_KH::Accounts;

constexpr int WebSite = 0;
constexpr int HistoryTab = 4; // after Common, the kind's, Advanced and Extras

// Gives the text that FakeHost::translate returns for an index without an entry in its texts map,
// so these expectations hold as long as a test leaves that index out of the map.
QString T(int index)
{
    return QStringLiteral("T%1").arg(index);
}

class HistoryPageTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.created); }
    // Editors are closed and deleted here, while the host they were opened with is still alive;
    // the members of the fixture are destroyed after this.
    void TearDown() override
    {
        editors.closeAll();
        flushDeletes();
    }

    // Asks for the web site kind, so an account of another kind has to be read from the store
    // directly, as the Serial test does.
    Account stored(int32_t id) { return host.kh.get_Account_ByID(id, Accounts::WebSite); }
    // Changes the stored account through the store, as an earlier session did.
    void edit(int32_t id, const std::function<void(Account &)> &change)
    {
        // The copy keeps the ID of the stored account, so storing it again makes a new version of
        // that account instead of adding a second one. What was stored before becomes the newest
        // entry of its history.
        Account account = stored(id);
        change(account);
        ASSERT_TRUE(host.kh.set_Account(account));
    }
    // The editor of the account, on its History tab.
    HistoryPage &historyOf(int32_t id, int kind = WebSite)
    {
        AccountEditor *editor = editors.showAccount(kind, id, false);
        EXPECT_NE(editor, nullptr);
        // The page stays empty until its tab is shown, so this switch is what fills it.
        editor->tabs()->setCurrentIndex(HistoryTab);
        return *editor->historyPage();
    }
    // Reads one column from top to bottom. Column 0 holds the dates of the versions and column 1
    // the names of what the next version changed.
    QStringList column(const HistoryPage &page, int column)
    {
        QStringList texts;
        for (int row = 0; row < page.versionList()->topLevelItemCount(); ++row)
            texts << page.versionList()->topLevelItem(row)->text(column);
        return texts;
    }
    std::vector<Account> history(int32_t id)
    {
        std::vector<Account> versions;
        host.kh.get_AccountHistory(id, versions);
        return versions;
    }

    // The editors keep to this host, so it has to be declared first: it is then built before them
    // and destroyed after them.
    FakeHost host;
    AccountEditors editors{host};
};

// Every text an editor's kind keeps is named by the caption of the box that shows it,
// for all thirteen kinds (the two key boxes are crossed against their fields).
TEST_F(HistoryPageTest, EveryTextOfEveryKindIsNamedAsItsBoxIsCaptioned)
{
    for (const KindLayout &layout : kindLayouts()) {
        SCOPED_TRACE(layout.windowName);
        const QX_KH::KindInfo &kind = *QX_KH::findKind(layout.kind);
        // Collects two half-open ranges of text indexes: the kind's own, from FirstText up to
        // FirstText + TextCount, then those from KindTextCount on, which are tried for every kind.
        std::vector<int> texts;
        for (int text = kind.FirstText; text < kind.FirstText + kind.TextCount; ++text)
            texts.push_back(text);
        for (int text = QX_KH::KindTextCount; text < QX_KH::AccountTextCount; ++text)
            texts.push_back(text);
        for (const int text : texts) {
            SCOPED_TRACE(QX_KH::AccountTextNames[static_cast<size_t>(text)]);
            Account account{};
            account.Type = layout.kind;
            account.Common.Credentials.AccountName = "name";
            // The index makes the probe differ from text to text, as in "probe 53", so the box
            // that shows it can be found by its content alone. It is written after the account
            // name, which therefore cannot overwrite it.
            const std::string probe = "probe " + std::to_string(text);
            *QX_KH::accountTexts(account)[static_cast<size_t>(text)] = probe;
            ASSERT_TRUE(host.kh.set_Account(account));
            AccountEditor *editor = editors.showAccount(static_cast<int>(layout.kind), account.Common.ID, false);
            ASSERT_NE(editor, nullptr);
            const QWidget *shownIn = nullptr;
            for (QWidget *box : editor->findChildren<QWidget *>(QStringLiteral("Texts"))) {
                // Boxes are numbered apart from the account's texts: for a web site the secret
                // code is box 1 but text 53. The search therefore compares contents, not numbers.
                const int index = box->property("index").toInt();
                if (editor->boxText(index) == QString::fromStdString(probe))
                    shownIn = box;
            }
            ASSERT_NE(shownIn, nullptr);
            QString caption;
            for (const QLabel *label : editor->findChildren<QLabel *>())
                if (label->buddy() == shownIn)
                    caption = label->text();
            // A box that is no label's buddy leaves the caption empty. Checked on its own, this
            // cannot pass as a match with an empty name from captionOfText.
            EXPECT_FALSE(caption.isEmpty());
            EXPECT_EQ(editor->captionOfText(text), caption);
        }
    }
}

TEST_F(HistoryPageTest, ANewAccountAndAnUnchangedOneSayTheyHaveNoEarlierVersions)
{
    const int32_t untouched = addAccount(host, WebSite, "alice", "pw");
    // The empty optional stands for an account not stored yet, opened with showNew; the other
    // holds the ID of one that was stored once and so has no history.
    for (const std::optional<int32_t> id : {std::optional<int32_t>(), std::optional<int32_t>(untouched)}) {
        SCOPED_TRACE(id ? "unchanged account" : "new account");
        AccountEditor *editor = id ? editors.showAccount(WebSite, *id, false) : editors.showNew(WebSite);
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(editor->tabs()->count(), 5);
        EXPECT_EQ(editor->tabs()->tabText(HistoryTab), T(TextHistoryTab));
        // A widget counts as visible when its parents are shown as well. Without this switch the
        // checks for hidden widgets below would pass whatever the page does.
        editor->tabs()->setCurrentIndex(HistoryTab);
        HistoryPage &page = *editor->historyPage();
        EXPECT_EQ(page.versionCount(), 0);
        EXPECT_TRUE(page.noneLabel()->isVisible());
        EXPECT_EQ(page.noneLabel()->text(), T(TextNoHistory));
        EXPECT_FALSE(page.versionList()->isVisible());
        EXPECT_FALSE(page.restoreButton()->isVisible());
        editors.closeAll();
        flushDeletes();
    }
}

// Newest first, each with the date it was stored and the fields the next version changed,
// named as the editor captions them.
TEST_F(HistoryPageTest, ListsTheVersionsNewestFirstWithWhatTheNextOneChanged)
{
    const int32_t id = addAccount(host, WebSite, "alice", "first pw");
    edit(id, [](Account &a) { a.Common.Credentials.SecretCode = "second pw"; });
    edit(id, [](Account &a) {
        a.Common.Description = "renamed";
        a.Common.Notes = "a note";
        a.Common.Credentials.SecretCodeExpiration = 47000;
        a.Extras.Fields.push_back({"PIN", "1234", true});
    });
    // Three stores leave two versions. Row 0 is the one with "second pw", followed by the change
    // of description, notes, expiration and extra field; row 1 is the one with "first pw",
    // followed by the change of the secret code alone.
    HistoryPage &page = historyOf(id);
    AccountEditor &editor = *editors.opened(WebSite);
    ASSERT_EQ(page.versionCount(), 2);
    const auto versions = history(id);
    EXPECT_EQ(column(page, 0), QStringList({generalDate(versions[0].Common.AccountDate),
                                            generalDate(versions[1].Common.AccountDate)}));
    // The expiration is a number and not one of the account's texts, so its name is read from the
    // label in the editor instead of through captionOfText.
    const QString expiration = editor.label(editor.layout().labels.expiration)->text();
    // Names come in a fixed order, joined by a comma and a space: texts by index, here 51 for the
    // description and 63 for the notes, then the expiration, then the extra field. T() yields a
    // text without a place marker, so arg leaves it unchanged.
    EXPECT_EQ(column(page, 1),
              QStringList({editor.captionOfText(51) + QStringLiteral(", ") + editor.captionOfText(63) +
                               QStringLiteral(", ") + expiration + QStringLiteral(", ") +
                               T(TextPartField).arg(QStringLiteral("PIN")),
                           editor.captionOfText(53)}));
    EXPECT_EQ(editor.captionOfText(53), QStringLiteral("Secret code"));
}

TEST_F(HistoryPageTest, AVersionShowsReadOnlyWithItsSecretCodeMaskedUntilShow)
{
    // Built by hand because addAccount sets no link, and the link has to differ between the two
    // versions.
    QX_KH::Account account{};
    account.Type = Accounts::WebSite;
    account.Common.Description = "old description";
    account.Common.Credentials.AccountName = "alice";
    account.Common.Credentials.SecretCode = "old secret";
    account.WebSite.WebSiteUrl = "https://old.example";
    ASSERT_TRUE(host.kh.set_Account(account));
    edit(account.Common.ID, [](Account &a) {
        a.Common.Credentials.SecretCode = "new secret";
        a.WebSite.WebSiteUrl = "https://new.example";
    });
    // Set before the editor opens and unlike the host's default "#", so the character found below
    // must have come from the host.
    host.mask = QStringLiteral("*");
    HistoryPage &page = historyOf(account.Common.ID);
    ASSERT_EQ(page.selectedVersion(), 0);
    EXPECT_EQ(page.descriptionBox()->text(), "old description");
    EXPECT_EQ(page.accountNameBox()->text(), "alice");
    // text() returns the real content in any echo mode; the masking is checked separately through
    // echoMode.
    EXPECT_EQ(page.secretBox()->text(), "old secret");
    EXPECT_EQ(page.linkBox()->text(), "https://old.example");
    EXPECT_EQ(page.linkLabel()->text(), QStringLiteral("Website url"));
    for (QLineEdit *box : {page.descriptionBox(), page.accountNameBox(), page.secretBox(), page.linkBox()})
        EXPECT_TRUE(box->isReadOnly());
    EXPECT_EQ(page.secretBox()->echoMode(), QLineEdit::Password);
    // QLineEdit takes its mask character from the style, so the same question is put to the style
    // here.
    EXPECT_EQ(page.secretBox()->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, page.secretBox()),
              static_cast<int>(u'*'));
    EXPECT_EQ(page.showButton()->text(), T(TextShowSecret));
    page.showButton()->click();
    EXPECT_EQ(page.secretBox()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(page.showButton()->text(), T(TextHideSecret));
    page.showButton()->click();
    EXPECT_EQ(page.secretBox()->echoMode(), QLineEdit::Password);

    // The box is masked again at this point, yet the copy has to deliver the plain secret code,
    // along with the account name of the version shown.
    page.copyButton()->click();
    EXPECT_EQ(host.copiedSecrets, QStringList({QStringLiteral("old secret")}));
    EXPECT_EQ(host.copiedFor, QStringLiteral("alice"));
}

TEST_F(HistoryPageTest, AKindWithoutALinkShowsNone)
{
    constexpr int Serial = 6;
    const int32_t id = addAccount(host, Serial, "licence", "key 1");
    // edit() cannot be used here, as it reads the account as a web site.
    Account account = host.kh.get_Account_ByID(id, Accounts::Serial);
    account.Common.Credentials.SecretCode = "key 2";
    ASSERT_TRUE(host.kh.set_Account(account));
    HistoryPage &page = historyOf(id, Serial);
    ASSERT_EQ(page.versionCount(), 1);
    EXPECT_FALSE(page.linkBox()->isVisible());
    EXPECT_FALSE(page.linkLabel()->isVisible());
    // Proves that the page itself is showing, so the link widgets above are hidden because of the
    // kind and not because of the tab.
    EXPECT_TRUE(page.secretBox()->isVisible());
}

// The versions are deciphered when the tab is first shown, not when the editor opens, and
// again once the editor stored the account.
TEST_F(HistoryPageTest, FillsWhenFirstShownAndAgainAfterAStore)
{
    const int32_t id = addAccount(host, WebSite, "alice", "first pw");
    edit(id, [](Account &a) { a.Common.Credentials.SecretCode = "second pw"; });
    AccountEditor *editor = editors.showAccount(WebSite, id, false);
    ASSERT_NE(editor, nullptr);
    HistoryPage &page = *editor->historyPage();
    EXPECT_EQ(page.versionCount(), 0) << "not deciphered before the tab is shown";
    editor->tabs()->setCurrentIndex(HistoryTab);
    EXPECT_EQ(page.versionCount(), 1);

    editor->tabs()->setCurrentIndex(0);
    // Box 11 holds the notes. Typing there leaves the editor with a change that is not stored,
    // which makes mayRefill ask its question.
    QTest::keyClicks(editor->textBox(11), "typed");
    host.scripted.expectQuestion(T(924), true);
    ASSERT_TRUE(editor->mayRefill());
    editor->tabs()->setCurrentIndex(HistoryTab);
    // The answer true stored the typed notes, so the version with "second pw" joined the one with
    // "first pw" and the page had to read the history anew.
    EXPECT_EQ(page.versionCount(), 2);
}

struct RestoreCase {
    const char *name;
    const char *typed;               // typed into the notes first, or nullptr
    // Has to be false where typed is null, because the checks on the host read it without looking
    // at typed.
    bool keepTyping;                 // the answer to the editor's question about it
    bool restore;                    // the answer to the restore question
    const char *secretAfter;
    // Runs in step with historyNotes: the same position in both lists describes the same version.
    std::vector<std::string> historySecrets;  // newest first, after
    std::vector<std::string> historyNotes;
};

// The second version (the first stored) is restored; its secret code is "first pw".
TEST_F(HistoryPageTest, RestoreAsksFirstThenReplacesTheContentAndKeepsWhatItReplaced)
{
    // Each account starts at "third pw" with the history "second pw", "first pw". A plain Yes puts
    // "third pw" on top and leaves the restored version in its place, which makes three. With
    // typing kept, the notes are stored first, so "third pw" appears twice: on top with the notes
    // "typed", below it without.
    const RestoreCase cases[] = {
        {"No", nullptr, false, false, "third pw", {"second pw", "first pw"}, {"", ""}},
        {"Yes", nullptr, false, true, "first pw", {"third pw", "second pw", "first pw"}, {"", "", ""}},
        {"typing kept, then Yes", "typed", true, true, "first pw", {"third pw", "third pw", "second pw", "first pw"},
         {"typed", "", "", ""}},
        {"typing dropped, then Yes", "typed", false, true, "first pw", {"third pw", "second pw", "first pw"},
         {"", "", ""}},
        {"typing dropped, then No", "typed", false, false, "third pw", {"second pw", "first pw"}, {"", ""}},
    };
    for (const RestoreCase &c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t id = addAccount(host, WebSite, c.name, "first pw");
        edit(id, [](Account &a) { a.Common.Credentials.SecretCode = "second pw"; });
        edit(id, [](Account &a) { a.Common.Credentials.SecretCode = "third pw"; });
        HistoryPage &page = historyOf(id);
        AccountEditor &editor = *editors.opened(WebSite);
        ASSERT_EQ(page.versionCount(), 2);
        page.selectVersion(1);
        if (c.typed) {
            editor.tabs()->setCurrentIndex(0);
            QTest::keyClicks(editor.textBox(11), c.typed);
            editor.tabs()->setCurrentIndex(HistoryTab);
            host.scripted.expectQuestion(T(924), c.keepTyping);
        }
        // The date is read from row 1, the selected one, before the restore puts a new version on
        // top and moves the rows down.
        host.scripted.expectQuestion(T(TextRestoreQuestion).arg(column(page, 0).at(1)), c.restore);
        // The host serves all the cases, so the flag is cleared and the two counts are noted to
        // separate this case from the ones before it.
        host.modified = false;
        const size_t listed = host.listedKinds.size();
        const int bars = host.barUpdates;
        page.restoreSelected();
        host.scripted.verifyAndClear();

        EXPECT_EQ(stored(id).Common.Credentials.SecretCode, c.secretAfter);
        std::vector<std::string> secrets;
        std::vector<std::string> notes;
        for (const Account &version : history(id)) {
            secrets.push_back(version.Common.Credentials.SecretCode);
            notes.push_back(version.Common.Notes);
        }
        EXPECT_EQ(secrets, c.historySecrets);
        EXPECT_EQ(notes, c.historyNotes);
        // The editor shows the store, the history what it holds now.
        EXPECT_EQ(editor.boxText(1).toStdString(), c.secretAfter);
        EXPECT_FALSE(editor.IsChanged());
        EXPECT_EQ(page.versionCount(), static_cast<int>(c.historySecrets.size()));
        // Keeping the typed notes is a store of its own, so the host has to hear of a change for
        // either answer; with both false nothing may be reported.
        EXPECT_EQ(host.modified, c.restore || c.keepTyping);
        EXPECT_EQ(host.listedKinds.size() > listed, c.restore || c.keepTyping);
        EXPECT_EQ(host.barUpdates > bars, c.restore || c.keepTyping);
        EXPECT_EQ(host.popUpTexts().contains(T(TextRestored)), c.restore);
        host.popUps.clear();
        // The next case opens another account of the same kind and needs a fresh editor for it.
        editors.closeAll();
        flushDeletes();
    }
}

TEST_F(HistoryPageTest, AVersionOfAnotherKindIsNotRestored)
{
    const int32_t id = addAccount(host, WebSite, "alice", "first pw");
    edit(id, [](Account &a) { a.Common.Credentials.SecretCode = "second pw"; });
    // A merge can bring such a version.
    std::vector<Account> versions = history(id);
    // Only the type of the earlier version is altered. The merge call takes this list as the
    // account's history, so there is still one version afterwards, now of a kind that differs from
    // its account's.
    versions[0].Type = Accounts::Bank;
    Account account = stored(id);
    ASSERT_TRUE(host.kh.set_AccountMerged(account, "", versions));
    HistoryPage &page = historyOf(id);
    ASSERT_EQ(page.versionCount(), 1);
    EXPECT_TRUE(column(page, 1).at(0).contains(T(TextPartKind)));
    host.scripted.expectQuestion(QString(), true);
    host.modified = false;
    page.restoreSelected();
    // The refusal is the latest message, and the checks after it show that account, history and
    // modified flag stayed as they were.
    EXPECT_EQ(host.popUpTexts().back(), T(TextOtherKind));
    EXPECT_EQ(stored(id).Common.Credentials.SecretCode, "second pw");
    EXPECT_EQ(history(id).size(), 1u);
    EXPECT_FALSE(host.modified);
}

// The automatic lock may close the file while the question is up: the answer restores nothing.
TEST_F(HistoryPageTest, ALockDuringTheQuestionLeavesNothingToRestore)
{
    const int32_t id = addAccount(host, WebSite, "alice", "first pw");
    edit(id, [](Account &a) { a.Common.Credentials.SecretCode = "second pw"; });
    // The end of the test reads the account back from disk, so it has to be in the file before the
    // callback closes the store.
    ASSERT_TRUE(host.kh.save_KHFile());
    HistoryPage &page = historyOf(id);
    ASSERT_EQ(page.versionCount(), 1);
    AccountEditor *editor = editors.opened(WebSite);
    // The callback runs inside restoreSelected, while the question is up. When the answer true
    // comes back, the editor is closed and the store is shut, so the restore has to notice both
    // after asking.
    host.scripted.expectQuestion(QString(), true).whenShown([&] {
        editor->closeUnattended();
        host.kh.close_KHFile();
    });
    page.restoreSelected();
    host.scripted.verifyAndClear();
    EXPECT_FALSE(host.popUpTexts().contains(T(TextNotRestored)));
    EXPECT_FALSE(host.modified);
    // Deleting the editor waits until restoreSelected has returned, since the page it ran on
    // belongs to that editor.
    flushDeletes();
    // The host's store is closed by now, so a second one opens the file with the password FakeHost
    // created it with.
    QX_KH::KH reader;
    ASSERT_TRUE(reader.load_KHFile(host.path, "master password"));
    std::vector<Account> accounts;
    reader.get_Accounts(accounts, Accounts::WebSite);
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_EQ(accounts[0].Common.Credentials.SecretCode, "second pw");
}

} // namespace
} // namespace Keyhold
