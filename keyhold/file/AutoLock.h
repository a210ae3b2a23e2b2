#pragma once

#include <QObject>

namespace QX_Inactivity {
class QX_Inactivity_;
}

namespace Keyhold {

class FileSession;
struct ProgramObjects;

// The automatic lock: counts the inactivity monitor's idle periods while a file is open,
// warns at the second and has the session save and close the file at the third. Any
// activity starts the count again. Each second it also keeps the master password dialog
// in front of Keyhold's other windows, and passes the tick on (secondElapsed).
class AutoLock final : public QObject {
    Q_OBJECT
public:
    AutoLock(ProgramObjects &objects, FileSession &session, QX_Inactivity::QX_Inactivity_ &monitor);

    // The inactivity monitor's events.
    void inactivity_MaxTimeExceeded();
    void inactivity_EventRaised();
    void inactivity_TimeElapsed(int Seconds);

    qint16 InactiveCount() const { return inactiveCount_; }

signals:
    void secondElapsed();

private:
    ProgramObjects &objects_;
    FileSession &session_;
    qint16 inactiveCount_ = 0;
};

} // namespace Keyhold
