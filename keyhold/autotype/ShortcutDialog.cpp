#include "autotype/ShortcutDialog.h"

#include "app/Funzioni.h"
#include "app/ProgramObjects.h"
#include "app/Texts.h"

#include <kh_autotype/Shortcut.h>

#include <QDialogButtonBox>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Keyhold {

using namespace Texts;

ShortcutDialog::ShortcutDialog(ProgramObjects &objects, const QString &current, Apply apply, QWidget *owner)
    : QDialog(owner), objects_(objects), apply_(std::move(apply))
{
    setObjectName(QStringLiteral("AutoTypeShortcut"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Auto-type shortcut"));

    auto *explain = new QLabel(QStringLiteral("Press the keys that make Keyhold type the matching account into "
                                              "the active window, in any program. Clear the box for no shortcut."),
                               this);
    explain->setObjectName(QStringLiteral("Label_Explain"));
    explain->setWordWrap(true);

    edit_ = new QKeySequenceEdit(QKeySequence::fromString(current, QKeySequence::PortableText), this);
    edit_->setObjectName(QStringLiteral("Key_Shortcut"));
    edit_->setClearButtonEnabled(true);

    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("Label_Problem"));
    problem_->setWordWrap(true);
    problem_->setTextFormat(Qt::PlainText);
    problem_->setStyleSheet(QStringLiteral("color: #b00020;"));
    problem_->hide();

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *standard = buttons->addButton(QStringLiteral("Default"), QDialogButtonBox::ResetRole);
    standard->setObjectName(QStringLiteral("Command_Default"));
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("Command_OK"));
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Command_Cancel"));
    connect(standard, &QPushButton::clicked, this, [this] {
        edit_->setKeySequence(
            QKeySequence::fromString(QString::fromLatin1(Funzioni::DefaultAutoTypeShortcut), QKeySequence::PortableText));
        problem_->hide();
    });
    connect(ok, &QPushButton::clicked, this, &ShortcutDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A combination, not a chord of several: recording ends with the first one.
    connect(edit_, &QKeySequenceEdit::keySequenceChanged, this, [this](const QKeySequence &keys) {
        problem_->hide();
        if (keys.count() > 1)
            edit_->setKeySequence(QKeySequence(keys[0]));
    });
    connect(edit_, &QKeySequenceEdit::editingFinished, this, [ok] { ok->setFocus(); });

    auto *column = new QVBoxLayout(this);
    column->addWidget(explain);
    column->addWidget(edit_);
    column->addWidget(problem_);
    column->addStretch(1);
    column->addWidget(buttons);

    objects_.translateWindow(*this);
    resize(std::max(sizeHint().width(), 420), sizeHint().height());
    edit_->setFocus();
}

QString ShortcutDialog::combination() const
{
    const QKeySequence keys = edit_->keySequence();
    return keys.isEmpty() ? QString() : QKeySequence(keys[0]).toString(QKeySequence::PortableText);
}

void ShortcutDialog::confirm()
{
    const QString wanted = combination();
    const QString shown = QKeySequence::fromString(wanted, QKeySequence::PortableText).toString(QKeySequence::NativeText);
    int text = 0;
    if (!wanted.isEmpty() && !KhAutoType::parseShortcut(wanted.toStdString()))
        text = TextShortcutNeedsModifier;
    else {
        switch (apply_(wanted)) {
        case KhAutoType::GrabStatus::Grabbed:
            break;
        case KhAutoType::GrabStatus::Held:
            text = TextShortcutTakenElsewhere;
            break;
        case KhAutoType::GrabStatus::NoSuchKey:
            text = TextShortcutNoSuchKey;
            break;
        case KhAutoType::GrabStatus::InvalidShortcut:
            text = TextShortcutNeedsModifier;
            break;
        case KhAutoType::GrabStatus::NeedsX11Session:
            text = TextAutoTypeNeedsX11;
            break;
        case KhAutoType::GrabStatus::CannotConnect:
            text = TextAutoTypeCannotConnect;
            break;
        case KhAutoType::GrabStatus::ConnectionLost:
            text = TextAutoTypeConnectionLost;
            break;
        }
    }
    if (text == 0) {
        accept();
        return;
    }
    const bool namesIt = text == TextShortcutTakenElsewhere || text == TextShortcutNoSuchKey;
    problem_->setText(namesIt ? objects_.translate(text).arg(shown) : objects_.translate(text));
    problem_->show();
    edit_->setFocus();
}

} // namespace Keyhold
