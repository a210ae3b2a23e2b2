#include "AutoTypeSequenceBox.h"

#include "AccountEditor.h"
#include "EditorHost.h"
#include "SequenceMessages.h"

#include <kh_autotype/Sequence.h>
#include <kh_common/SharedForm.h>

#include <QLabel>
#include <QTabWidget>

namespace Keyhold {

using namespace SequenceMessages;

AutoTypeSequenceBox::AutoTypeSequenceBox(AccountEditor &editor, EditorHost &host, QWidget &page)
    : QLineEdit(&page), editor_(editor), host_(host), page_(page)
{
    setObjectName(QStringLiteral("Text_AutoType"));
    // A bound in characters; the parser's own is in bytes and says so.
    setMaxLength(static_cast<int>(KhAutoType::MaximumSequenceBytes));
    setToolTip(host_.translate(TextSequenceToolTip));
    setPlaceholderText(host_.translate(TextSequencePlaceholder));

    caption_ = new QLabel(host_.translate(TextSequenceCaption), &page);
    caption_->setObjectName(QStringLiteral("Label_AutoType"));
    caption_->setBuddy(this);

    refusal_ = new QLabel(&page);
    refusal_->setObjectName(QStringLiteral("Label_AutoTypeRefused"));
    refusal_->setWordWrap(true);
    refusal_->setTextFormat(Qt::PlainText);
    refusal_->setStyleSheet(QStringLiteral("color: #b00020;"));
    refusal_->hide();

    connect(this, &QLineEdit::textEdited, this, [this] {
        refusal_->hide();
        editor_.noteChange();
    });
}

void AutoTypeSequenceBox::showSequence(const std::string &sequence)
{
    setText(QString::fromStdString(sequence));
    refusal_->hide();
}

bool AutoTypeSequenceBox::commit()
{
    // A box of blanks only would type blanks where the default was surely meant.
    const QString text = this->text();
    const std::string sequence = text.trimmed().isEmpty() ? std::string() : text.toStdString();
    if (!sequence.empty()) {
        const KhAutoType::ParsedSequence parsed = KhAutoType::parseSequence(sequence);
        if (!parsed.ok()) {
            const QString message = refusal([this](int index) { return host_.translate(index); }, sequence, parsed.error);
            refusal_->setText(message);
            refusal_->show();
            editor_.tabs()->setCurrentWidget(&page_);
            setFocus(Qt::OtherFocusReason);
            setCursorPosition(placeOf(sequence, parsed.error.position).caret);
            host_.showPopUpMessage(message, PopUpSecs, PopUpWarning);
            return false;
        }
    }
    if (sequence != editor_.extras().AutoType) {
        QX_KH::AccountExtras extras = editor_.extras();
        extras.AutoType = sequence;
        editor_.setExtras(std::move(extras));
    }
    return true;
}

} // namespace Keyhold
