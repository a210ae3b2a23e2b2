/*
 * Types a list of steps into one window as a state machine that does not sleep itself: each
 * advance() call does a little work and returns how long to wait before the next. A run goes from
 * Start, through Activating if the window is inactive, to Typing, Settling and Finished. The
 * window's state is checked before each keystroke, and desktop errors pass through failed() to
 * finish(), which sets the outcome and closes the typing. typeAll() drives a run to its end,
 * sleeping between the calls.
 */
#include <kh_autotype/TypingRun.h>

#include "Utf8.h"


namespace KhAutoType {

TypingRun::TypingRun(Desktop& desktop, WindowId target, std::vector<Step> steps, TypingOptions options)
    : desktop_(desktop), target_(target), steps_(std::move(steps)), options_(options)
{
}

TypingRun::~TypingRun()
{
    // A run dropped halfway still closes its typing. finish() clears the flag, so endTyping() is
    // not called twice.
    if (typingBegun_)
        desktop_.endTyping();
}

TypingProgress TypingRun::advance(Clock::time_point now)
{
    // Tested before the cancel flag, so a cancel that comes after the end does not change the
    // outcome.
    if (phase_ == Phase::Finished)
        return {true, outcome_, {}};
    if (cancelled_)
        return finish(TypingOutcome::Cancelled);
    switch (phase_) {
    case Phase::Start: return start(now);
    case Phase::Activating: return activating(now);
    case Phase::Typing: return typing(now);
    case Phase::Settling: return finish(TypingOutcome::Completed);
    case Phase::Finished: break;
    }
    return {true, outcome_, {}};
}

// Settles each window state but Inactive, where nullopt leaves the decision to the caller. An
// active window goes on to typing() within the same call, without another wait.
std::optional<TypingProgress> TypingRun::unlessInactive(Clock::time_point now)
{
    switch (desktop_.windowState(target_)) {
    case WindowState::Gone: return finish(TypingOutcome::WindowGone);
    case WindowState::Unavailable: return failed(desktop_.status());
    case WindowState::Active:
        phase_ = Phase::Typing;
        return typing(now);
    case WindowState::Inactive: break;
    }
    return std::nullopt;
}

TypingProgress TypingRun::start(Clock::time_point now)
{
    if (desktop_.status() != DesktopStatus::Ready)
        return failed(desktop_.status());
    if (const std::optional<TypingProgress> settled = unlessInactive(now))
        return *settled;
    if (const DesktopStatus status = desktop_.activate(target_); status != DesktopStatus::Ready)
        return failed(status);
    phase_ = Phase::Activating;
    deadline_ = now + options_.activateTimeout;
    return waitFor(options_.poll);
}

TypingProgress TypingRun::activating(Clock::time_point now)
{
    if (const std::optional<TypingProgress> settled = unlessInactive(now))
        return *settled;
    // Tested after the window's state, so a window that became active just at the deadline is
    // still typed into.
    if (now >= deadline_)
        return finish(TypingOutcome::NotActivated);
    return waitFor(options_.poll);
}

bool TypingRun::targetLost(TypingOutcome& outcome)
{
    switch (desktop_.windowState(target_)) {
    case WindowState::Active: return false;
    case WindowState::Inactive: outcome = TypingOutcome::WindowChanged; return true;
    case WindowState::Gone: outcome = TypingOutcome::WindowGone; return true;
    case WindowState::Unavailable: outcome = TypingOutcome::ConnectionLost; return true;
    }
    return true;
}

TypingProgress TypingRun::typing(Clock::time_point now)
{
    // Keystrokes wait until no modifier is held: Ctrl still down from the shortcut
    // would turn a letter into a command.
    if (desktop_.modifiersDown()) {
        // The deadline is set once for each wait; set at every poll, it would keep moving and
        // never pass. The field is free for this, as activation is over by now.
        if (!waitingForModifiers_) {
            waitingForModifiers_ = true;
            deadline_ = now + options_.modifierTimeout;
        }
        if (now >= deadline_)
            return finish(TypingOutcome::ModifiersHeld);
        return waitFor(options_.poll);
    }
    waitingForModifiers_ = false;
    if (!typingBegun_) {
        if (const DesktopStatus status = desktop_.beginTyping(); status != DesktopStatus::Ready)
            return failed(status);
        typingBegun_ = true;
    }

    while (step_ < steps_.size()) {
        const Step& step = steps_[step_];
        // Changes the wait after later keystrokes and costs none itself, so the loop goes straight
        // on to the next step.
        if (const auto* delay = std::get_if<SetKeyDelay>(&step)) {
            options_.keyDelay = std::chrono::milliseconds(delay->milliseconds);
            ++step_;
            continue;
        }
        if (const auto* pause = std::get_if<Pause>(&step)) {
            // Moved on before returning, or the next call would find the same pause again.
            ++step_;
            return waitFor(std::chrono::milliseconds(pause->milliseconds));
        }
        // Asked anew for every keystroke, as the user may change windows during the waits between
        // them.
        TypingOutcome lost{};
        if (targetLost(lost))
            return lost == TypingOutcome::ConnectionLost ? failed(desktop_.status()) : finish(lost);
        DesktopStatus status = DesktopStatus::Ready;
        if (const auto* key = std::get_if<PressKey>(&step)) {
            status = desktop_.pressKey(key->key);
            ++step_;
        } else {
            const std::string& text = std::get<TypeText>(step).text;
            // One character for each call; offset_ is the byte position inside this step's text.
            // "é" takes two bytes, so offset_ goes from 0 to 2, reaches the size, and the next
            // step begins at 0. An invalid byte is typed as U+FFFD and passed over alone.
            const detail::Decoded d = detail::decodeAt(text, offset_);
            status = desktop_.typeCharacter(d.length ? d.codePoint : detail::Replacement);
            offset_ += d.length ? d.length : 1;
            if (offset_ >= text.size()) {
                offset_ = 0;
                ++step_;
            }
        }
        if (status != DesktopStatus::Ready)
            return failed(status);
        ++keystrokes_;
        return waitFor(options_.keyDelay);
    }
    // The last keystrokes may still be on their way to the target, which reads a
    // remapped key code only when it gets there.
    phase_ = Phase::Settling;
    return waitFor(options_.settle);
}

// Ready counts as ConnectionLost: should a window's state be Unavailable while the status still
// reads Ready, the run must end with an error all the same.
TypingProgress TypingRun::failed(DesktopStatus status)
{
    switch (status) {
    case DesktopStatus::NeedsX11Session: return finish(TypingOutcome::NeedsX11Session);
    case DesktopStatus::CannotConnect: return finish(TypingOutcome::CannotConnect);
    case DesktopStatus::NoXTest: return finish(TypingOutcome::NoXTest);
    case DesktopStatus::Untypable: return finish(TypingOutcome::Untypable);
    case DesktopStatus::ConnectionLost:
    case DesktopStatus::Ready: break;
    }
    return finish(TypingOutcome::ConnectionLost);
}

TypingProgress TypingRun::finish(TypingOutcome outcome)
{
    if (typingBegun_) {
        desktop_.endTyping();
        typingBegun_ = false;
    }
    phase_ = Phase::Finished;
    outcome_ = outcome;
    // typing() holds a reference into this list, so its step must not be used after finish() or
    // failed().
    steps_.clear();
    return {true, outcome, {}};
}

TypingOutcome typeAll(TypingRun& run, const std::function<void(std::chrono::milliseconds)>& sleep)
{
    for (;;) {
        const TypingProgress progress = run.advance(TypingRun::Clock::now());
        if (progress.finished)
            return progress.outcome;
        sleep(progress.wait);
    }
}

}  // namespace KhAutoType
