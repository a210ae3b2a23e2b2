#include "autotype/ShortcutDialog.h"

#include "app/Funzioni.h"
#include "app/ProgramObjects.h"
#include "app/Texts.h"

#include <kh_autotype/Shortcut.h>

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace Keyhold {

using namespace Texts;

ShortcutDialog::ShortcutDialog(ProgramObjects &objects, const QString &current, Apply apply, QWidget *owner)
    : QDialog(owner), objects_(objects), apply_(std::move(apply))
{
    setObjectName(QStringLiteral("AutoTypeShortcut"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The shortcut is let go while the dialog is open: it is answered before anything else.
    setWindowModality(Qt::WindowModal);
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
    connect(edit_, &QKeySequenceEdit::keySequenceChanged, this, [this] { problem_->hide(); });
    // A combination, not a chord of several: recording ends with its first key that is no
    // modifier, when the keyboard moves on to OK (Enter then confirms, Escape cancels).
    ok_ = ok;
    edit_->installEventFilter(this);
    for (QWidget *part : edit_->findChildren<QWidget *>())
        part->installEventFilter(this);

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

bool ShortcutDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool modifier = key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt
            || key == Qt::Key_Meta || key == Qt::Key_AltGr || key == Qt::Key_Super_L || key == Qt::Key_Super_R;
        if (!modifier && key != Qt::Key_unknown)
            QTimer::singleShot(0, ok_, [ok = ok_] { ok->setFocus(Qt::OtherFocusReason); });
    }
    return QDialog::eventFilter(watched, event);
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
