#include "autotype/AutoTypeChooser.h"

#include "app/ProgramObjects.h"
#include "app/Texts.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace Keyhold {

using namespace Texts;

AutoTypeChooser::AutoTypeChooser(ProgramObjects &objects, const QString &windowTitle, std::vector<Row> rows)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint), rows_(std::move(rows))
{
    setObjectName(QStringLiteral("AutoTypeChooser"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Auto-type: choose the account"));

    auto *intro = new QLabel(QStringLiteral("Type into the window:"), this);
    intro->setObjectName(QStringLiteral("Label_Target"));
    target_ = new QLabel(this);
    target_->setObjectName(QStringLiteral("Label_WindowTitle"));
    target_->setTextFormat(Qt::PlainText);
    target_->setWordWrap(true);
    target_->setText(windowTitle);
    QFont bold = target_->font();
    bold.setBold(true);
    target_->setFont(bold);

    filter_ = new QLineEdit(this);
    filter_->setObjectName(QStringLiteral("Text_Filter"));
    filter_->setPlaceholderText(QStringLiteral("Type to filter the accounts"));
    filter_->setClearButtonEnabled(true);
    filter_->installEventFilter(this);

    model_ = new QStandardItemModel(0, 3, this);
    model_->setHorizontalHeaderLabels({objects.translate(TextDescriptionColumn), objects.translate(TextAccountNameColumn),
                                       objects.translate(TextTypeColumn)});
    for (size_t i = 0; i < rows_.size(); ++i) {
        const Row &row = rows_[i];
        QList<QStandardItem *> items{new QStandardItem(row.description), new QStandardItem(row.accountName),
                                     new QStandardItem(objects.translate(TextFirstKindName + row.kind))};
        for (QStandardItem *item : items)
            item->setEditable(false);
        items.front()->setData(static_cast<int>(i), Qt::UserRole);
        model_->appendRow(items);
    }
    shown_ = new QSortFilterProxyModel(this);
    shown_->setSourceModel(model_);
    shown_->setFilterCaseSensitivity(Qt::CaseInsensitive);
    // The description and the account name both count.
    shown_->setFilterKeyColumn(-1);

    list_ = new QTreeView(this);
    list_->setObjectName(QStringLiteral("List_Accounts"));
    list_->setModel(shown_);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->header()->setStretchLastSection(false);
    list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    list_->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    list_->installEventFilter(this);
    connect(list_, &QTreeView::activated, this, [this] { choose(); });

    auto *buttons = new QDialogButtonBox(this);
    type_ = buttons->addButton(QStringLiteral("Type"), QDialogButtonBox::AcceptRole);
    type_->setObjectName(QStringLiteral("Command_Type"));
    type_->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Command_Cancel"));
    connect(type_, &QPushButton::clicked, this, [this] { choose(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    connect(filter_, &QLineEdit::textChanged, this, [this](const QString &text) {
        shown_->setFilterFixedString(text);
        selectFirst();
    });

    auto *column = new QVBoxLayout(this);
    column->addWidget(intro);
    column->addWidget(target_);
    column->addWidget(filter_);
    column->addWidget(list_, 1);
    column->addWidget(buttons);

    objects.translateWindow(*this);
    selectFirst();
    resize(std::max(sizeHint().width(), 520), std::max(sizeHint().height(), 320));
    filter_->setFocus();
}

int AutoTypeChooser::shownCount() const
{
    return shown_->rowCount();
}

void AutoTypeChooser::selectFirst()
{
    const bool any = shown_->rowCount() > 0;
    type_->setEnabled(any);
    if (any)
        list_->setCurrentIndex(shown_->index(0, 0));
}

void AutoTypeChooser::choose()
{
    const QModelIndex current = list_->currentIndex();
    if (!current.isValid())
        return;
    const QModelIndex first = shown_->mapToSource(current.siblingAtColumn(0));
    const int at = model_->data(first, Qt::UserRole).toInt();
    if (at < 0 || static_cast<size_t>(at) >= rows_.size())
        return;
    const Row row = rows_[static_cast<size_t>(at)];
    accept();
    emit chosen(row.id, row.kind);
}

bool AutoTypeChooser::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            choose();
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // The filter keeps the keyboard; the list moves.
            if (watched == filter_) {
                QCoreApplication::sendEvent(list_, event);
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace Keyhold
