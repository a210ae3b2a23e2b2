#pragma once

#include <QDateTimeEdit>

namespace Keyhold {

// A date picker that can be left empty: its lowest value, 1 January 1900, is shown blank
// and reads as "no date". The time of day of a set value is kept, though only the date shows.
class ExpirationPicker : public QDateTimeEdit {
    Q_OBJECT
public:
    explicit ExpirationPicker(QWidget *parent = nullptr);

    bool isEmpty() const;
    void setEmpty();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace Keyhold
