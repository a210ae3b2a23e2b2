#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

class QWidget;

namespace Keyhold {

// The questions whether a program may read passwords, asked without blocking the window:
// one box at a time, the others waiting their turn. Allow answers yes; Deny, Escape or the
// close box answer no. A question withdrawn (its program gave up or left) goes unanswered.
class AccessQuestions final : public QObject {
    Q_OBJECT
public:
    struct Texts {
        QString title;
        QString allow;
        QString deny;
    };

    // The boxes stand over the window.
    AccessQuestions(QWidget &window, std::function<Texts()> texts, QObject *parent = nullptr);
    ~AccessQuestions() override;

    // text is shown as plain text: it names a program, which is its own to name.
    void ask(std::uint64_t id, const QString &text, std::function<void(bool allowed)> answer);
    void withdraw(std::uint64_t id);
    // The box on the screen, or null.
    QMessageBox *shown() const { return box_; }

private:
    struct Question {
        std::uint64_t id = 0;
        QString text;
        std::function<void(bool)> answer;
    };

    void showNext();
    // The next question on a fresh turn, not inside the caller's.
    void showNextLater();
    void answered(bool allowed);

    QWidget &window_;
    std::function<Texts()> texts_;
    std::deque<Question> waiting_;
    std::optional<Question> current_;
    QPointer<QMessageBox> box_;
};

} // namespace Keyhold
