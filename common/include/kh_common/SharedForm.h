#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QTimer;

namespace Keyhold {

// The kinds of notice a caller passes to ShowPopUpMessage.
inline constexpr int PopUpInformation = 0;
inline constexpr int PopUpWarning = 2;
// How long the programs' notices stay, in seconds.
inline constexpr int PopUpSecs = 10;

// One self-closing notice: a frameless window that never takes the focus and closes (and
// deletes itself) when its display time has run out.
class PopUpNotice final : public QWidget {
    Q_OBJECT
public:
    PopUpNotice(const QString &message, int displayMs, int kind);

    // The message as the caller gave it, and as the notice's label shows it.
    QString text() const;
    QString shownText() const;
    int kind() const { return m_kind; }
    int displayTime() const; // milliseconds
    QTimer *lifeTimer() const { return m_life; }

private:
    QString m_message;
    QLabel *m_text;
    QTimer *m_life;
    int m_kind;
};

// The hidden host of the program's pop-up notices. Each program makes one and hands it to
// the windows that raise notices. Notices still showing stack upwards from the bottom-right
// corner of the screen, newest on top.
class SharedForm final : public QWidget {
    Q_OBJECT
public:
    explicit SharedForm(QWidget *parent = nullptr);
    ~SharedForm() override;

    // Shows Message unchanged for Secs seconds and returns at once; KindMessage 0 is
    // information, 2 a warning.
    void ShowPopUpMessage(const QString &Message, int Secs, int KindMessage);

    // The notices still showing, oldest first.
    QList<PopUpNotice *> notices() const;

private:
    void restack();

    // Guarded as plain widgets: a notice announces its end from ~QWidget, when it is no
    // longer a PopUpNotice, and a guard of that type could then not even be compared.
    QList<QPointer<QWidget>> m_notices;
};

} // namespace Keyhold
