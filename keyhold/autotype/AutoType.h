#pragma once

#include <kh_autotype/Desktop.h>
#include <kh_autotype/TypingRun.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QSocketNotifier;
class QWidget;

namespace Keyhold {

class AutoTypeChooser;
class FileSession;
class ShortcutDialog;
struct ProgramObjects;

// Auto-type in the main window: the global shortcut (grabbed while the program runs, its
// setting, its dialog), the window it types into, the accounts that match that window (one
// is typed at once, several are offered in a chooser), and one typing run at a time, driven
// by a timer. From the menu it types into the window that was active before Keyhold;
// pressed while no file is open, the shortcut asks for the master password first. Where it
// cannot work (no X11 session) it says why and grabs nothing.
class AutoType final : public QObject {
    Q_OBJECT
public:
    // How the program learns that the shortcut was pressed: by watching its descriptor (the
    // X connection's socket), or from calls of shortcutReadable (a scripted shortcut, whose
    // descriptor is no socket).
    enum class Watch { Descriptor, Calls };

    AutoType(ProgramObjects &objects, FileSession &session, QWidget &window);
    ~AutoType() override;

    // The desktop to type on and its global shortcut, before start(); they must outlive
    // this object. Without them auto-type is not available, as without an X display.
    void setDesktop(KhAutoType::Desktop &desktop, KhAutoType::GlobalShortcut &shortcut, Watch watch);
    // At start-up: says whether auto-type is available, remembers the window active before
    // Keyhold, grabs the shortcut of the settings (telling the user when it is held).
    void start();

    bool available() const;
    // Why auto-type cannot work here, in the language in use; blank when it can.
    QString unavailableReason() const;

    // The account menu's command: types the account into the window that was active
    // before Keyhold's own, and Keyhold steps back.
    void perform(int id, int kind);
    // The shortcut's connection has something to read.
    void shortcutReadable();
    // The application's state changed; leaving it, the window the user went to is remembered.
    void follow_ApplicationState(Qt::ApplicationState state);

    // The shortcut's setting. While the dialog is open the shortcut is let go, so that its
    // keys reach the dialog.
    void show_ShortcutDialog();
    // Grabs the combination (blank: none) and keeps it as the setting when that worked.
    KhAutoType::GrabStatus change_Shortcut(const QString &combination);
    // The combination grabbed now; blank when none is.
    QString grabbedShortcut() const { return grabbed_; }

    // The file is closing: the chooser's accounts go with it.
    void close_Chooser();

    // The pauses of typing. While the shortcut's own key is down its grab is active and
    // keystrokes go to the grab, not the window; the run waits for the modifiers only,
    // which may come up first, so typing from the shortcut waits a little longer.
    struct Timing {
        KhAutoType::TypingOptions typing;
        std::chrono::milliseconds shortcutKeyRelease{150};
    };
    // Tests type without the pauses.
    void setTiming(const Timing &timing) { timing_ = timing; }
    bool typing() const { return static_cast<bool>(run_); }
    AutoTypeChooser *chooser() const;
    ShortcutDialog *shortcutDialog() const;
    // The window typed into from the menu; 0 while none is known.
    KhAutoType::WindowId rememberedWindow() const { return last_ ? last_->id : 0; }

signals:
    void availabilityChanged(bool available, const QString &reason);
    // A typing run ended (not when a new one replaced it).
    void finished(KhAutoType::TypingOutcome outcome);

private:
    struct Target {
        KhAutoType::WindowId id = 0;
        std::string title;
    };
    // From the menu Keyhold steps back; from the shortcut its key may still be held.
    enum class Origin { Menu, Shortcut };

    bool isOurs(KhAutoType::WindowId id) const;
    // Remembers the window when it is another program's; false when it is not.
    bool rememberIfForeign(const KhAutoType::ActiveWindow &window);
    KhAutoType::GrabStatus grab(const QString &combination, bool tell);
    void release();
    void watchDescriptor();
    void askMasterPasswordFor(const Target &target);
    QString fileToOpen() const;
    void fileOpened();
    void typeForWindow(const Target &target);
    void typeAccount(int id, int kind, KhAutoType::WindowId window, Origin origin);
    void startRun(KhAutoType::WindowId window, std::vector<KhAutoType::Step> steps);
    void stopRun();
    void tick();
    void announceAvailability();
    void notice(const QString &text) const;
    QString translate(int index) const;

    ProgramObjects &objects_;
    FileSession &session_;
    QWidget &window_;
    KhAutoType::Desktop *desktop_ = nullptr;
    KhAutoType::GlobalShortcut *shortcut_ = nullptr;
    Watch watch_ = Watch::Descriptor;
    QSocketNotifier *notifier_ = nullptr;
    QString grabbed_;
    std::optional<bool> announced_;

    std::optional<Target> last_;
    // The shortcut's window while the master password dialog is up for it.
    std::optional<Target> waiting_;
    QPointer<QObject> waitingFor_;
    QPointer<AutoTypeChooser> chooser_;
    QPointer<ShortcutDialog> shortcutDialog_;

    Timing timing_;
    std::unique_ptr<KhAutoType::TypingRun> run_;
    QTimer tick_;
};

} // namespace Keyhold
