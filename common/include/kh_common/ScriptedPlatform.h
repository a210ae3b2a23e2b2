#pragma once

#include <kh_common/Platform.h>

#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

namespace Keyhold {

enum class BoxKind { Question, Error, Input, Password, OpenFile, SaveFile };

// The platform seam for tests (link kh_common_testing). Boxes are answered from a script of
// expectations, in order; a box the script does not expect next fails the running GoogleTest
// test, naming the box and its text, and gets the cautious answer (No, cancel). Expectations
// never met fail the test when the platform is destroyed. The clock and the pointer are
// fakes that the test moves; boxes shown and addresses opened are recorded.
class ScriptedPlatform final : public Platform {
public:
    struct ShownBox {
        BoxKind kind;
        QString text;  // the message or prompt; a file dialog's title
        QString title; // the window title; for a file dialog its filter
    };

    ScriptedPlatform();
    ~ScriptedPlatform() override;
    ScriptedPlatform(const ScriptedPlatform &) = delete;
    ScriptedPlatform &operator=(const ScriptedPlatform &) = delete;

    // An empty textPart matches any text; otherwise the box's text must contain it.
    ScriptedPlatform &expectQuestion(const QString &textPart, bool answer);
    ScriptedPlatform &expectError(const QString &textPart);
    ScriptedPlatform &expectInput(const QString &promptPart, std::optional<QString> answer);
    ScriptedPlatform &expectPassword(const QString &promptPart, std::optional<QString> answer);
    ScriptedPlatform &expectOpenFile(std::optional<QString> path);
    ScriptedPlatform &expectSaveFile(std::optional<QString> path);
    // Runs while the last expected box is up, before it answers.
    ScriptedPlatform &whenShown(std::function<void()> action);

    void setNow(const QDateTime &now);
    void advanceSeconds(qint64 seconds);
    void setPointer(const QPoint &position);
    void setOpenAddressResult(bool result);

    const std::vector<ShownBox> &shownBoxes() const { return m_shown; }
    const QStringList &openedAddresses() const { return m_addresses; }
    const std::vector<FileDialogRequest> &fileRequests() const { return m_fileRequests; }
    qsizetype pendingExpectations() const { return static_cast<qsizetype>(m_script.size()); }
    // Fails the test for every expectation not yet met and forgets them.
    void verifyAndClear();

    bool askYesNo(QWidget *parent, const QString &text, const QString &title) override;
    void showError(QWidget *parent, const QString &text, const QString &title) override;
    std::optional<QString> inputBox(QWidget *parent, const QString &prompt, const QString &title,
                                    const QString &proposed) override;
    std::optional<QString> passwordBox(QWidget *parent, const QString &prompt, const QString &title) override;
    std::optional<QString> openFileName(QWidget *parent, const FileDialogRequest &request) override;
    std::optional<QString> saveFileName(QWidget *parent, const FileDialogRequest &request) override;
    bool openAddress(const QString &address) override;
    QPoint pointerPosition() const override { return m_pointer; }
    QDateTime now() const override { return m_now; }

private:
    struct Expectation {
        BoxKind kind;
        QString textPart;
        bool yes = false;
        std::optional<QString> answer;
        std::function<void()> action;
    };

    ScriptedPlatform &expect(Expectation expectation);
    // Records the box and takes the matching expectation off the script; std::nullopt (and a
    // test failure) when the box was not the one expected next.
    std::optional<Expectation> take(BoxKind kind, const QString &text, const QString &title);

    std::deque<Expectation> m_script;
    std::vector<ShownBox> m_shown;
    QStringList m_addresses;
    std::vector<FileDialogRequest> m_fileRequests;
    QDateTime m_now;
    QPoint m_pointer;
    bool m_openAddressResult = true;
};

const char *boxKindName(BoxKind kind);

} // namespace Keyhold
