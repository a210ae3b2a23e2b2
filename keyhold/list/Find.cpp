/*
 * Shows a small window with a search box and passes the trimmed text to the callback given at
 * construction. The Find button and Enter in the box both lead to find(), which closes the window
 * before it runs the search. The window deletes itself on closing, so pointers to it or its
 * widgets must not be kept beyond that.
 */
#include "list/Find.h"

#include "app/ProgramObjects.h"

#include <QEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace Keyhold {
namespace {

// Selects the whole search text whenever the box gets the focus.
class SelectOnFocus : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn) {
            // Selecting is put off to the next event loop pass, since the mouse press that brought
            // the focus would otherwise clear the selection again. With the box as context, the
            // call is dropped if the box is gone by then.
            if (auto *box = qobject_cast<QLineEdit *>(watched))
                QTimer::singleShot(0, box, [box] { box->selectAll(); });
        }
        // The event is only observed; returning true would keep the focus change from the box.
        return false;
    }
};

} // namespace

Find::Find(const ProgramObjects &objects, std::function<void(const QString &)> findAccount, QWidget *owner)
    : QWidget(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , m_findAccount(std::move(findAccount))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("Find"));
    setWindowTitle(QStringLiteral("Find accounts"));

    auto *label = new QLabel(QStringLiteral("Find what"), this);
    label->setObjectName(QStringLiteral("Label_FindWhat"));
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("Text_ToSearch"));
    m_text->installEventFilter(new SelectOnFocus(m_text));
    m_find = new QPushButton(QStringLiteral("Find"), this);
    m_find->setObjectName(QStringLiteral("Command_find"));
    m_find->setToolTip(QStringLiteral("Click here to confirm your information"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("Command_cancel"));
    m_cancel->setToolTip(QStringLiteral("Click here for closing this pop up"));

    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_text, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_find);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    setMinimumWidth(360);

    // Enter presses the button that has the focus; in the text box it finds.
    for (QPushButton *button : {m_find, m_cancel})
        button->setAutoDefault(true);
    m_find->setDefault(true);
    connect(m_find, &QPushButton::clicked, this, &Find::find);
    // This is a plain QWidget, not a QDialog, so Enter in the box is not forwarded to the default
    // button and needs its own connection.
    connect(m_text, &QLineEdit::returnPressed, this, &Find::find);
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);

    // Comes last, when the child widgets exist and have their object names.
    objects.translateWindow(*this);
}

void Find::find()
{
    const QString key = m_text->text().trimmed();
    // With nothing but blanks typed, the window stays open and no search starts.
    if (key.isEmpty())
        return;
    // Close first: the search may take a while and the dialog has done its part.
    close();
    // WA_DeleteOnClose deletes through the event loop, not inside close(), so the member callback
    // can still be used here.
    m_findAccount(key);
}

void Find::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace Keyhold
