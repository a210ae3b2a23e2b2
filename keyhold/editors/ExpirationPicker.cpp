#include "ExpirationPicker.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace Keyhold {
namespace {
const QDateTime noDate(QDate(1900, 1, 1), QTime(0, 0));
}

ExpirationPicker::ExpirationPicker(QWidget *parent)
    : QDateTimeEdit(parent)
    , m_calendar(new QCalendarWidget(this))
    , m_today([] { return QDate::currentDate(); })
{
    setCalendarPopup(true);
    setCalendarWidget(m_calendar);
    m_calendar->installEventFilter(this);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setMinimumDateTime(noDate);
    setSpecialValueText(QStringLiteral(" "));
    setEmpty();
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!m_programSets)
            emit edited();
    });
}

bool ExpirationPicker::isEmpty() const
{
    return dateTime() <= noDate;
}

bool ExpirationPicker::canShow(const QDateTime &value) const
{
    return value.isValid() && value > noDate && value <= maximumDateTime();
}

void ExpirationPicker::setEmpty()
{
    setValue(noDate);
}

void ExpirationPicker::setValue(const QDateTime &value)
{
    m_programSets = true;
    setDateTime(value);
    m_programSets = false;
}

void ExpirationPicker::setToday(std::function<QDate()> today)
{
    m_today = std::move(today);
}

QRect ExpirationPicker::calendarButton() const
{
    // The picker draws its calendar button as a combo box's arrow.
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
}

void ExpirationPicker::keyPressEvent(QKeyEvent *event)
{
    // F4 or Alt+Down opens the calendar, as they open a combo box's list; the date edit
    // itself opens it only for a click on its button.
    if (event->key() == Qt::Key_F4
        || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        const QPointF button = calendarButton().center();
        QMouseEvent press(QEvent::MouseButtonPress, button, mapToGlobal(button), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        mousePressEvent(&press);
        event->accept();
        return;
    }
    // Delete or Backspace empties the picker: there is no other way back to "no date".
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        setDateTime(noDate);
        event->accept();
        return;
    }
    // A digit typed into the empty picker starts a date from today's, its year selected,
    // so that the digits typed replace it section by section.
    if (isEmpty() && !event->text().isEmpty() && event->text().front().isDigit()) {
        setDateTime(QDateTime(m_today(), QTime(0, 0)));
        setCurrentSection(YearSection);
        setSelectedSection(YearSection);
    }
    QDateTimeEdit::keyPressEvent(event);
}

bool ExpirationPicker::focusNextPrevChild(bool next)
{
    // The blank picker has no sections to step through: Tab moves on at once.
    if (isEmpty())
        return QWidget::focusNextPrevChild(next);
    return QDateTimeEdit::focusNextPrevChild(next);
}

bool ExpirationPicker::eventFilter(QObject *watched, QEvent *event)
{
    // The calendar of an empty picker opens at today, not at the blank value's 1900.
    // Only the page and the highlight move: nothing is chosen until the user picks a day.
    if (watched == m_calendar && event->type() == QEvent::Show && isEmpty()) {
        const QSignalBlocker quiet(m_calendar);
        m_calendar->setSelectedDate(m_today());
    }
    return QDateTimeEdit::eventFilter(watched, event);
}

} // namespace Keyhold
