#include "ExpirationPicker.h"

#include <QKeyEvent>

namespace Keyhold {
namespace {
const QDateTime noDate(QDate(1900, 1, 1), QTime(0, 0));
}

ExpirationPicker::ExpirationPicker(QWidget *parent)
    : QDateTimeEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setMinimumDateTime(noDate);
    setSpecialValueText(QStringLiteral(" "));
    setEmpty();
}

bool ExpirationPicker::isEmpty() const
{
    return dateTime() <= noDate;
}

void ExpirationPicker::setEmpty()
{
    setDateTime(noDate);
}

void ExpirationPicker::keyPressEvent(QKeyEvent *event)
{
    // Delete or Backspace empties the picker: there is no other way back to "no date".
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        setEmpty();
        event->accept();
        return;
    }
    QDateTimeEdit::keyPressEvent(event);
}

} // namespace Keyhold
