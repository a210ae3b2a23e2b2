// Typing a resolved sequence into one window, a keystroke at a time. It never sleeps:
// advance() does the next piece of work and says how long to wait before calling it
// again, so that a Qt program drives it from a timer and stays responsive. Before every
// keystroke it checks that the target window still has the keyboard; when the window
// was closed or another one took the keyboard, it stops with that reason and types
// nothing more.
#pragma once

#include <kh_autotype/Desktop.h>
#include <kh_autotype/Resolve.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace KhAutoType {

struct TypingOptions {
    std::chrono::milliseconds keyDelay{10};           // between keystrokes; {DELAY=n} changes it
    std::chrono::milliseconds activateTimeout{2000};  // for the target to get the keyboard back
    std::chrono::milliseconds modifierTimeout{3000};  // for the user to let go of Ctrl, Alt, ...
    std::chrono::milliseconds poll{20};               // how often to look again meanwhile
    std::chrono::milliseconds settle{50};             // after the last keystroke, before endTyping
};

enum class TypingOutcome {
    Completed,
    Cancelled,
    WindowGone,       // the target window was closed
    WindowChanged,    // another window took the keyboard
    NotActivated,     // the target did not get the keyboard back in time
    ModifiersHeld,    // a modifier key stayed down
    Untypable,        // a character could not be typed
    NeedsX11Session,
    CannotConnect,
    NoXTest,
    ConnectionLost,
};

struct TypingProgress {
    bool finished = false;
    TypingOutcome outcome = TypingOutcome::Completed;  // once finished
    std::chrono::milliseconds wait{0};                 // until the next advance, while not finished
};

class TypingRun {
public:
    using Clock = std::chrono::steady_clock;

    // The desktop must outlive the run.
    TypingRun(Desktop& desktop, WindowId target, std::vector<Step> steps, TypingOptions options = {});
    ~TypingRun();
    TypingRun(const TypingRun&) = delete;
    TypingRun& operator=(const TypingRun&) = delete;

    [[nodiscard]] TypingProgress advance(Clock::time_point now);
    // The next advance finishes with Cancelled (and gives back what typing took).
    void cancel() { cancelled_ = true; }
    // Keystrokes sent so far.
    size_t keystrokes() const { return keystrokes_; }

private:
    enum class Phase { Start, Activating, Typing, Settling, Finished };

    TypingProgress start(Clock::time_point now);
    TypingProgress activating(Clock::time_point now);
    // Typing when the target has the keyboard, the end when it is gone or the desktop cannot
    // tell; nothing while another window has the keyboard.
    std::optional<TypingProgress> unlessInactive(Clock::time_point now);
    TypingProgress typing(Clock::time_point now);
    TypingProgress finish(TypingOutcome outcome);
    TypingProgress failed(DesktopStatus status);
    TypingProgress waitFor(std::chrono::milliseconds wait) const { return {false, TypingOutcome::Completed, wait}; }
    // Nothing when the target still has the keyboard; else why typing must stop.
    bool targetLost(TypingOutcome& outcome);

    Desktop& desktop_;
    WindowId target_;
    std::vector<Step> steps_;
    TypingOptions options_;
    Phase phase_ = Phase::Start;
    bool typingBegun_ = false;
    bool cancelled_ = false;
    size_t step_ = 0;
    size_t offset_ = 0;  // into the current text step
    size_t keystrokes_ = 0;
    Clock::time_point deadline_{};
    bool waitingForModifiers_ = false;
    TypingOutcome outcome_ = TypingOutcome::Completed;
};

// Runs the whole sequence, calling sleep between steps; for tools and tests. The Qt
// program calls advance from a timer instead.
[[nodiscard]] TypingOutcome typeAll(TypingRun& run, const std::function<void(std::chrono::milliseconds)>& sleep);

}  // namespace KhAutoType
