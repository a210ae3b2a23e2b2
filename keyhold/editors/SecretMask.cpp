#include "SecretMask.h"

#include <QLineEdit>
#include <QProxyStyle>

namespace Keyhold {
namespace {

class MaskStyle : public QProxyStyle {
public:
    explicit MaskStyle(QChar mask)
        : m_mask(mask)
    {
    }
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return m_mask.unicode();
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    QChar m_mask;
};

} // namespace

void maskSecret(QLineEdit &box, const QString &maskChar)
{
    if (maskChar.isEmpty()) {
        box.setEchoMode(QLineEdit::Normal);
        return;
    }
    auto *previous = box.findChild<QProxyStyle *>(QString(), Qt::FindDirectChildrenOnly);
    auto *style = new MaskStyle(maskChar.front());
    style->setParent(&box);
    box.setStyle(style);
    delete previous;
    box.setEchoMode(QLineEdit::Password);
}

QChar alwaysMaskedBy(const QString &maskChar)
{
    const QString chosen = maskChar.trimmed();
    return chosen.isEmpty() ? u'#' : chosen.front();
}

} // namespace Keyhold
