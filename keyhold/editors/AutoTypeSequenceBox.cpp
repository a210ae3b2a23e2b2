#include "AutoTypeSequenceBox.h"

#include "AccountEditor.h"
#include "EditorHost.h"
#include "SequenceMessages.h"

#include <kh_autotype/Sequence.h>
#include <kh_common/SharedForm.h>

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace Keyhold {

using namespace SequenceMessages;

AutoTypeSequenceBox::AutoTypeSequenceBox(AccountEditor &editor, EditorHost &host, QWidget &page)
    : QWidget(&page), editor_(editor), host_(host), page_(page)
{
    setObjectName(QStringLiteral("AutoTypeSequence"));
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("Text_AutoType"));
    // A bound in characters; the parser's own is in bytes and says so.
    edit_->setMaxLength(static_cast<int>(KhAutoType::MaximumSequenceBytes));
    edit_->setToolTip(host_.translate(TextSequenceToolTip));
    edit_->setPlaceholderText(host_.translate(TextSequencePlaceholder));
    refusal_ = new QLabel(this);
    refusal_->setObjectName(QStringLiteral("Label_AutoTypeRefused"));
    refusal_->setWordWrap(true);
    refusal_->setTextFormat(Qt::PlainText);
    refusal_->setStyleSheet(QStringLiteral("color: #b00020;"));
    refusal_->hide();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(edit_);
    column->addWidget(refusal_);

    caption_ = new QLabel(host_.translate(TextSequenceCaption), &page);
    caption_->setObjectName(QStringLiteral("Label_AutoType"));
    caption_->setBuddy(edit_);

    connect(edit_, &QLineEdit::textEdited, this, [this] {
        refusal_->hide();
        editor_.noteChange();
    });
}

void AutoTypeSequenceBox::showSequence(const std::string &sequence)
{
    edit_->setText(QString::fromStdString(sequence));
    refusal_->hide();
}

bool AutoTypeSequenceBox::commit()
{
    // A box of blanks only would type blanks where the default was surely meant.
    const QString text = edit_->text();
    const std::string sequence = text.trimmed().isEmpty() ? std::string() : text.toStdString();
    if (!sequence.empty()) {
        const KhAutoType::ParsedSequence parsed = KhAutoType::parseSequence(sequence);
        if (!parsed.ok()) {
            const QString message = refusal([this](int index) { return host_.translate(index); }, sequence, parsed.error);
            refusal_->setText(message);
            refusal_->show();
            editor_.tabs()->setCurrentWidget(&page_);
            edit_->setFocus(Qt::OtherFocusReason);
            edit_->setCursorPosition(placeOf(sequence, parsed.error.position).caret);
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
