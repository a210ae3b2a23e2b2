#pragma once

#include <QProgressBar>

namespace Keyhold {

// The thin bar under a password box: the strength rating 0..100 on a red-to-green gradient
// that spans the whole bar, so a weak password shows only red.
class StrengthMeter final : public QProgressBar {
    Q_OBJECT
public:
    explicit StrengthMeter(QWidget *parent = nullptr);

    // Shows the rating of the password.
    void showStrengthOf(const QString &password);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace Keyhold
