#pragma once

#include <QDateTimeEdit>

#include <functional>

class QCalendarWidget;

namespace Keyhold {

// A date picker that can be left empty: its lowest value, 1 January 1900, is shown blank
// and reads as "no date". The time of day of a set value is kept, though only the date
// shows. An empty picker takes typed digits (starting from today's date), opens its
// calendar (its button, F4 or Alt+Down) at today's month, and lets Tab pass straight
// through.
class ExpirationPicker : public QDateTimeEdit {
    Q_OBJECT
public:
    explicit ExpirationPicker(QWidget *parent = nullptr);

    bool isEmpty() const;
    // True when a stored date lies within what the picker can show.
    bool canShow(const QDateTime &value) const;

    // The program's own settings, which are not the user's change.
    void setEmpty();
    void setValue(const QDateTime &value);

    // Where "today" comes from; the system's date unless set.
    void setToday(std::function<QDate()> today);

    // Where the button that opens the calendar is.
    QRect calendarButton() const;

signals:
    // The user changed the value (keys, wheel, calendar, emptying it).
    void edited();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCalendarWidget *m_calendar;
    std::function<QDate()> m_today;
    bool m_programSets = false;
};

} // namespace Keyhold
