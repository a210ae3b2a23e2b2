/*
 * Plays the user's part in tests. Expectations are queued in the order the boxes should appear;
 * each box goes through take(), which compares it with the front of the queue and hands back the
 * scripted answer. An unexpected box adds a test failure and is answered like a cancelled one, so
 * the code under test can run on. Expectations left over are reported by verifyAndClear(), at the
 * latest on destruction.
 */
#include <kh_common/ScriptedPlatform.h>

#include <gtest/gtest.h>

namespace Keyhold {

namespace {

std::string quoted(const QString &text)
{
    return '"' + text.toStdString() + '"';
}

} // namespace

const char *boxKindName(BoxKind kind)
{
    switch (kind) {
    case BoxKind::Question: return "question box";
    case BoxKind::Error: return "error box";
    case BoxKind::Input: return "input box";
    case BoxKind::Password: return "password box";
    case BoxKind::OpenFile: return "open dialog";
    case BoxKind::SaveFile: return "save dialog";
    }
    // Reached only by a value that is none of the enumerators above.
    return "box";
}

// A fixed start time keeps results independent of the day the tests run; setNow() and
// advanceSeconds() move it.
ScriptedPlatform::ScriptedPlatform()
    : m_now(QDate(2026, 1, 15), QTime(10, 0))
{
}

ScriptedPlatform::~ScriptedPlatform()
{
    verifyAndClear();
}

ScriptedPlatform &ScriptedPlatform::expect(Expectation expectation)
{
    m_script.push_back(std::move(expectation));
    return *this;
}

// The text part need only occur somewhere in the box's text, so a test can name the telling words
// and leave the rest open.
ScriptedPlatform &ScriptedPlatform::expectQuestion(const QString &textPart, bool answer)
{
    return expect({BoxKind::Question, textPart, answer, std::nullopt, {}});
}

ScriptedPlatform &ScriptedPlatform::expectError(const QString &textPart)
{
    return expect({BoxKind::Error, textPart, false, std::nullopt, {}});
}

// An empty optional as the answer plays a user who cancels, while an empty string plays one who
// confirms an empty field.
ScriptedPlatform &ScriptedPlatform::expectPassword(const QString &promptPart, std::optional<QString> answer)
{
    return expect({BoxKind::Password, promptPart, false, std::move(answer), {}});
}

ScriptedPlatform &ScriptedPlatform::expectInput(const QString &promptPart, std::optional<QString> answer)
{
    return expect({BoxKind::Input, promptPart, false, std::move(answer), {}});
}

// The empty text part is contained in any title, so only the kind of dialog is checked.
ScriptedPlatform &ScriptedPlatform::expectOpenFile(std::optional<QString> path)
{
    return expect({BoxKind::OpenFile, QString(), false, std::move(path), {}});
}

ScriptedPlatform &ScriptedPlatform::expectSaveFile(std::optional<QString> path)
{
    return expect({BoxKind::SaveFile, QString(), false, std::move(path), {}});
}

// Attaches the action to the expectation queued last, so it must follow that expectation's call in
// the chain. A second call for the same expectation replaces the first action.
ScriptedPlatform &ScriptedPlatform::whenShown(std::function<void()> action)
{
    if (m_script.empty())
        ADD_FAILURE() << "ScriptedPlatform::whenShown called before any expectation";
    else
        m_script.back().action = std::move(action);
    return *this;
}

void ScriptedPlatform::setNow(const QDateTime &now)
{
    m_now = now;
}

void ScriptedPlatform::advanceSeconds(qint64 seconds)
{
    m_now = m_now.addSecs(seconds);
}

void ScriptedPlatform::setPointer(const QPoint &position)
{
    m_pointer = position;
}

void ScriptedPlatform::setOpenAddressResult(bool result)
{
    m_openAddressResult = result;
}

void ScriptedPlatform::verifyAndClear()
{
    for (const Expectation &e : m_script)
        ADD_FAILURE() << "Expected " << boxKindName(e.kind)
                      << (e.textPart.isEmpty() ? std::string() : " containing " + quoted(e.textPart))
                      << " was never shown";
    // Emptying the script keeps the destructor from reporting the same expectations again after an
    // explicit call.
    m_script.clear();
}

// A mismatch leaves the front expectation in place, so the next box is compared with it again and
// one wrong box can lead to several failures.
std::optional<ScriptedPlatform::Expectation> ScriptedPlatform::take(BoxKind kind, const QString &text,
                                                                    const QString &title)
{
    // Recorded before any check, so unexpected boxes are in the list too.
    m_shown.push_back({kind, text, title});
    if (m_script.empty()) {
        ADD_FAILURE() << "Unexpected " << boxKindName(kind) << ": " << quoted(text) << " (title "
                      << quoted(title) << "); the script expected no more boxes";
        return std::nullopt;
    }
    const Expectation &next = m_script.front();
    if (next.kind != kind || !text.contains(next.textPart)) {
        ADD_FAILURE() << "Unexpected " << boxKindName(kind) << ": " << quoted(text) << " (title "
                      << quoted(title) << "); the script expected a " << boxKindName(next.kind)
                      << (next.textPart.isEmpty() ? std::string() : " containing " + quoted(next.textPart));
        return std::nullopt;
    }
    // The expectation leaves the queue before its action runs. An action that brings up a further
    // box then meets the next expectation, not this one. The reference next must not be used after
    // the pop.
    Expectation taken = std::move(m_script.front());
    m_script.pop_front();
    if (taken.action)
        taken.action();
    return taken;
}

bool ScriptedPlatform::askYesNo(QWidget *, const QString &text, const QString &title)
{
    const auto e = take(BoxKind::Question, text, title);
    // Without a matching expectation the answer is No.
    return e && e->yes;
}

void ScriptedPlatform::showError(QWidget *, const QString &text, const QString &title)
{
    take(BoxKind::Error, text, title);
}

std::optional<QString> ScriptedPlatform::inputBox(QWidget *, const QString &prompt, const QString &title,
                                                  const QString &)
{
    const auto e = take(BoxKind::Input, prompt, title);
    return e ? e->answer : std::nullopt;
}

std::optional<QString> ScriptedPlatform::passwordBox(QWidget *, const QString &prompt, const QString &title)
{
    const auto e = take(BoxKind::Password, prompt, title);
    return e ? e->answer : std::nullopt;
}

std::optional<QString> ScriptedPlatform::openFileName(QWidget *, const FileDialogRequest &request)
{
    m_fileRequests.push_back(request);
    // A file dialog has no message, so its title is what the script matches, and its filter is
    // recorded in the title's place.
    const auto e = take(BoxKind::OpenFile, request.title, request.filter);
    return e ? e->answer : std::nullopt;
}

std::optional<QString> ScriptedPlatform::saveFileName(QWidget *, const FileDialogRequest &request)
{
    m_fileRequests.push_back(request);
    const auto e = take(BoxKind::SaveFile, request.title, request.filter);
    return e ? e->answer : std::nullopt;
}

// Opening an address takes nothing from the script: the address is recorded and the preset result
// returned.
bool ScriptedPlatform::openAddress(const QString &address)
{
    m_addresses << address;
    return m_openAddressResult;
}

} // namespace Keyhold
