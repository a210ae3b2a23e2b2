/*
 * Queues yes-or-no questions and shows them in message boxes that do not block. ask() appends to
 * waiting_, showNext() moves the front question into current_ and opens its box, and answered()
 * runs its callback and lets the next one follow through a zero timer. A set current_ means the
 * screen is taken.
 */
#include "secrets/AccessQuestions.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace Keyhold {

AccessQuestions::AccessQuestions(QWidget &window, std::function<Texts()> texts, QObject *parent)
    : QObject(parent), window_(window), texts_(std::move(texts))
{
}

AccessQuestions::~AccessQuestions()
{
    // Deleting a visible dialog emits no finished(), so a question still open here gets no answer.
    delete box_.data();
}

void AccessQuestions::ask(std::uint64_t id, const QString &text, std::function<void(bool)> answer)
{
    waiting_.push_back({id, text, std::move(answer)});
    if (!current_)
        showNext();
}

void AccessQuestions::withdraw(std::uint64_t id)
{
    std::erase_if(waiting_, [id](const Question &question) { return question.id == id; });
    if (!current_ || current_->id != id)
        return;
    // Both current_ and box_ are emptied while the box waits for its deferred deletion, so a late
    // finished() from it fails the box_ == box test and answers nothing.
    current_.reset();
    if (box_)
        box_->deleteLater();
    box_.clear();
    showNextLater();
}

void AccessQuestions::showNext()
{
    if (waiting_.empty())
        return;
    current_ = std::move(waiting_.front());
    waiting_.pop_front();
    const Texts texts = texts_();
    auto *box = new QMessageBox(&window_);
    box->setObjectName(QStringLiteral("AccessQuestion"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Question);
    box->setWindowTitle(texts.title);
    box->setTextFormat(Qt::PlainText);
    box->setText(current_->text);
    QPushButton *allow = box->addButton(texts.allow, QMessageBox::AcceptRole);
    allow->setObjectName(QStringLiteral("Command_Allow"));
    QPushButton *deny = box->addButton(texts.deny, QMessageBox::RejectRole);
    deny->setObjectName(QStringLiteral("Command_Deny"));
    // Enter does not give a secret away: the default is to deny.
    box->setDefaultButton(deny);
    box->setEscapeButton(deny);
    box->setWindowModality(Qt::NonModal);
    connect(box, &QMessageBox::finished, this, [this, box, allow] {
        if (box_ == box)
            answered(box->clickedButton() == allow);
    });
    box_ = box;
    box->show();
    box->raise();
    box->activateWindow();
}

void AccessQuestions::answered(bool allowed)
{
    // Moved out and reset before the callback runs, since a moved-from optional still holds a
    // value. The callback may itself call ask(), which then opens its box at once.
    std::optional<Question> question = std::move(current_);
    current_.reset();
    box_.clear();
    if (question && question->answer)
        question->answer(allowed);
    showNextLater();
}

void AccessQuestions::showNextLater()
{
    QTimer::singleShot(0, this, [this] {
        // An ask() may have opened a box before this turn came; that one stays, and its own end
        // brings the next.
        if (!current_)
            showNext();
    });
}

} // namespace Keyhold
