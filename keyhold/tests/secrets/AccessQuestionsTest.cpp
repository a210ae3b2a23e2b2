// The access questions on a bare window: one box at a time in the order asked, only Allow
// gives access, and a withdrawn question goes unanswered, its box with it.
#include "secrets/AccessQuestions.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>

namespace Keyhold {
namespace {

class AccessQuestionsTest : public ::testing::Test {
protected:
    AccessQuestionsTest()
        : questions(window, [] { return AccessQuestions::Texts{QStringLiteral("Access"), QStringLiteral("Allow"),
                                                                 QStringLiteral("Deny")}; })
    {
        window.show();
    }

    void ask(std::uint64_t id)
    {
        questions.ask(id, QStringLiteral("<b>program %1</b>").arg(id), [this, id](bool allowed) {
            EXPECT_FALSE(answers.contains(id)) << "answered twice";
            answers[id] = allowed;
        });
    }
    // The box shown, after the turn on which a next one comes up.
    QMessageBox *shown()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return questions.shown();
    }
    void click(const char *button) { shown()->findChild<QPushButton *>(QString::fromLatin1(button))->click(); }

    QWidget window;
    AccessQuestions questions;
    std::map<std::uint64_t, bool> answers;
};

TEST_F(AccessQuestionsTest, OneBoxAtATimeAndOnlyAllowGivesAccess)
{
    struct Answer {
        const char *name;
        std::function<void(QMessageBox &)> give;
        bool allowed;
    };
    const Answer ways[] = {
        {"Allow", [](QMessageBox &box) { box.findChild<QPushButton *>(QStringLiteral("Command_Allow"))->click(); }, true},
        {"Deny", [](QMessageBox &box) { box.findChild<QPushButton *>(QStringLiteral("Command_Deny"))->click(); }, false},
        {"Enter", [](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Return); }, false},
        {"Escape", [](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Escape); }, false},
        {"the close box", [](QMessageBox &box) { box.close(); }, false},
    };
    for (std::uint64_t asked = 1; asked <= std::size(ways); ++asked)
        ask(asked);
    std::uint64_t id = 1;
    for (const Answer &way : ways) {
        SCOPED_TRACE(way.name);
        QMessageBox *box = shown();
        ASSERT_TRUE(box);
        ASSERT_TRUE(box->isVisible());
        // A program names itself: its name is never markup.
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->text(), QStringLiteral("<b>program %1</b>").arg(id));
        EXPECT_FALSE(answers.contains(id));
        way.give(*box);
        ASSERT_TRUE(answers.contains(id));
        EXPECT_EQ(answers[id], way.allowed);
        EXPECT_EQ(answers.size(), id) << "only the question shown is answered";
        ++id;
    }
    EXPECT_FALSE(shown());
}

TEST_F(AccessQuestionsTest, AWithdrawnQuestionGoesUnansweredWithItsBox)
{
    for (std::uint64_t id : {1, 2, 3})
        ask(id);
    // One waiting its turn: it never comes up.
    questions.withdraw(2);
    QPointer<QMessageBox> first = shown();
    ASSERT_TRUE(first);
    // The one shown: its box goes and the next comes up.
    questions.withdraw(1);
    QMessageBox *next = shown();
    EXPECT_TRUE(first.isNull());
    ASSERT_TRUE(next);
    EXPECT_EQ(next->text(), QStringLiteral("<b>program 3</b>"));
    click("Command_Allow");
    EXPECT_EQ(answers, (std::map<std::uint64_t, bool>{{3, true}}));
    EXPECT_FALSE(shown());
    // Unknown or already answered: nothing happens.
    questions.withdraw(3);
    questions.withdraw(9);
    EXPECT_EQ(answers.size(), 1u);
}

} // namespace
} // namespace Keyhold
