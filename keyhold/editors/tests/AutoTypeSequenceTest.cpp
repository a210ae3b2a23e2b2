// The account's own auto-type sequence in the editor: stored through the extras once it
// parses, refused at Save with its reason and place otherwise, nothing stored then.
#include "FakeHost.h"

#include "editors/AccountEditor.h"
#include "editors/AccountEditors.h"
#include "editors/SequenceMessages.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace Keyhold {
namespace {

using namespace SequenceMessages;

// The refusals name their character; the other texts name their index.
class SequenceHost : public FakeHost {
public:
    QString translate(int index) override
    {
        if (index >= TextFirstParseReason && index < TextFirstParseReason + 9)
            return QStringLiteral("R%1 at %2").arg(index).arg(QStringLiteral("%1"));
        return FakeHost::translate(index);
    }
};

class AutoTypeSequenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.created);
        id = addAccount(host, 0, "alice", "pw-alice");
        editor = editors.showAccount(0, id, false);
        ASSERT_NE(editor, nullptr);
        box = editor->findChild<QLineEdit *>(QStringLiteral("Text_AutoType"));
        ASSERT_NE(box, nullptr);
    }
    void TearDown() override
    {
        editors.closeAllUnattended();
        flushDeletes();
    }
    void type(const QString &text)
    {
        box->setFocus();
        box->selectAll();
        if (text.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Delete);
            return;
        }
        // QTest types ASCII only; other text goes in as pasted text would.
        const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; });
        if (ascii) {
            QTest::keyClicks(box, text);
        } else {
            box->insert(text);
        }
    }
    std::string stored() { return host.kh.get_Account_ByID(id, QX_KH::Accounts::WebSite).Extras.AutoType; }

    SequenceHost host;
    AccountEditors editors{host};
    int32_t id = 0;
    AccountEditor *editor = nullptr;
    QLineEdit *box = nullptr;
};

TEST_F(AutoTypeSequenceTest, StandsOnTheAdvancedTabAndStoresWhatParses)
{
    EXPECT_EQ(box->parentWidget(), editor->tabs()->widget(2));
    EXPECT_EQ(editor->findChild<QLabel *>(QStringLiteral("Label_AutoType"))->text(), host.translate(TextSequenceCaption));
    const struct {
        QString typed;
        std::string stored;
    } cases[] = {
        {QStringLiteral("{USERNAME}{ENTER}{DELAY 500}{PASSWORD}{ENTER}"), "{USERNAME}{ENTER}{DELAY 500}{PASSWORD}{ENTER}"},
        {QStringLiteral("   "), ""},
        {QStringLiteral("Crème {{}brûlée{}}"), "Crème {{}brûlée{}}"},
        {QString(), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        editor = editors.showAccount(0, id, false);
        box = editor->findChild<QLineEdit *>(QStringLiteral("Text_AutoType"));
        type(c.typed);
        EXPECT_TRUE(editor->IsChanged());
        EXPECT_TRUE(editor->save());
        EXPECT_EQ(stored(), c.stored);
        flushDeletes();
    }
    // Shown again from the store.
    QX_KH::Account account = host.kh.get_Account_ByID(id, QX_KH::Accounts::WebSite);
    account.Extras.AutoType = "{TITLE}{TAB}{TOTP}";
    ASSERT_TRUE(host.kh.set_Account(account));
    editor = editors.showAccount(0, id, false);
    EXPECT_EQ(editor->findChild<QLineEdit *>(QStringLiteral("Text_AutoType"))->text(), QStringLiteral("{TITLE}{TAB}{TOTP}"));
}

struct BadSequence {
    const char *name;
    QString typed;
    int reason; // text index
    int caret;  // in the box
    int character;
};

void PrintTo(const BadSequence &row, std::ostream *out)
{
    *out << row.name;
}

class BadSequenceRefused : public AutoTypeSequenceTest, public ::testing::WithParamInterface<BadSequence> {};

TEST_P(BadSequenceRefused, WithItsPlaceAndNothingStored)
{
    const BadSequence &row = GetParam();
    QX_KH::Account before = host.kh.get_Account_ByID(id, QX_KH::Accounts::WebSite);
    editor->tabs()->setCurrentIndex(0);
    editor->setBoxText(0, QStringLiteral("alice-renamed"));
    type(row.typed);
    EXPECT_FALSE(editor->save());

    const QString refusal = QStringLiteral("R%1 at %2").arg(row.reason).arg(row.character);
    EXPECT_EQ(host.popUpTexts().back(), refusal);
    auto *shown = editor->findChild<QLabel *>(QStringLiteral("Label_AutoTypeRefused"));
    EXPECT_TRUE(shown->isVisibleTo(editor));
    EXPECT_EQ(shown->text(), refusal);
    EXPECT_EQ(editor->tabs()->currentIndex(), 2);
    // Right under the box and as wide, the caption still level with the box.
    QWidget *page = editor->tabs()->widget(2);
    page->layout()->activate();
    const auto onPage = [page](const QWidget *widget) { return QRect(widget->mapTo(page, QPoint()), widget->size()); };
    const QRect boxPlace = onPage(box);
    const QRect shownPlace = onPage(shown);
    const QRect captionPlace = onPage(editor->findChild<QLabel *>(QStringLiteral("Label_AutoType")));
    EXPECT_EQ(shownPlace.left(), boxPlace.left());
    EXPECT_EQ(shownPlace.width(), boxPlace.width());
    EXPECT_GT(shownPlace.top(), boxPlace.bottom());
    EXPECT_LT(shownPlace.top() - boxPlace.bottom(), boxPlace.height());
    EXPECT_EQ(captionPlace.center().y(), boxPlace.center().y());
    EXPECT_LT(captionPlace.right(), boxPlace.left());
    EXPECT_EQ(box->cursorPosition(), row.caret);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->IsChanged());
    QX_KH::Account after = host.kh.get_Account_ByID(id, QX_KH::Accounts::WebSite);
    EXPECT_EQ(after.Common.Credentials.AccountName, before.Common.Credentials.AccountName);
    EXPECT_EQ(after.Extras.AutoType, "");

    // Corrected, it goes through.
    type(QStringLiteral("{USERNAME}"));
    EXPECT_FALSE(shown->isVisibleTo(editor));
    EXPECT_TRUE(editor->save());
    EXPECT_EQ(stored(), "{USERNAME}");
}

INSTANTIATE_TEST_SUITE_P(
    Editor, BadSequenceRefused,
    ::testing::Values(BadSequence{"UnknownPlaceholder", QStringLiteral("{USERNAME}{TAB}{PASWORD}"), 1620, 15, 16},
                      BadSequence{"UnclosedBrace", QStringLiteral("{USERNAME"), 1622, 0, 1},
                      BadSequence{"StrayBrace", QStringLiteral("ab}"), 1623, 2, 3},
                      BadSequence{"DelayOutOfRange", QStringLiteral("x{DELAY 20000}"), 1626, 1, 2},
                      BadSequence{"DelayNotANumber", QStringLiteral("{DELAY=fast}"), 1625, 0, 1},
                      // The place counts characters, not bytes: é and 😀 are one each.
                      BadSequence{"AfterWideCharacters", QStringLiteral("é😀{FOO}"), 1620, 3, 3}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace Keyhold
