/*
 * Checks the open file and shows the result in a table with a filter and a summary. The
 * constructor builds the controls and ends with a first refresh(), which opens the breach list if
 * one is chosen, runs the check over the store, hands the report to the model and takes the
 * summary back from it. Changing the filter touches only the model and runs no new check. A breach
 * list that fails is reported and forgotten, so the next refresh does without it. The window
 * deletes itself when closed, so whoever keeps a pointer to it has to watch for that.
 */
#include "windows/HealthWindow.h"

#include "app/ProgramObjects.h"
#include "windows/HealthModel.h"

#include <kh_common/Platform.h>
#include <kh_health/BreachList.h>
#include <qx_kh/Dates.h>
#include <qx_kh/KH.h>

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace Keyhold {

namespace {

// The strength column: a bar from red (very weak) to green (strong) behind the rating word.
class StrengthBar final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The bar is drawn first and the base class then paints the cell over it, so the rating word
    // stays readable.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int score = index.data(HealthModel::ScoreRole).toInt();
        static const QColor Colours[] = {QColor(0xd7, 0x30, 0x27), QColor(0xf4, 0x6d, 0x43), QColor(0xfd, 0xae, 0x61),
                                         QColor(0xa6, 0xd9, 0x6a), QColor(0x1a, 0x98, 0x50)};
        QRect bar = option.rect.adjusted(2, 3, -2, -3);
        // Each score adds a fifth, so even the lowest shows a piece of bar: of 100 pixels, score 0
        // fills 20, score 2 fills 60 and score 4 all of them.
        bar.setWidth(bar.width() * (score + 1) / 5);
        painter->save();
        // The clamp keeps the index within the five colours.
        painter->fillRect(bar, Colours[std::clamp(score, 0, 4)]);
        painter->restore();
        QStyledItemDelegate::paint(painter, option, index);
    }
};

} // namespace

HealthWindow::HealthWindow(ProgramObjects &objects, QWidget &owner) : QDialog(&owner), objects_(objects)
{
    setObjectName(QStringLiteral("HealthWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(objects_.translate(1012));
    // The lambda holds the program objects and not this window. The model is a child of the window
    // and goes with it.
    model_ = new HealthModel([&objects](int index) { return objects.translate(index); }, this);

    auto *column = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    filter_ = new QComboBox(this);
    filter_->setObjectName(QStringLiteral("Combo_filter"));
    // Each entry carries the number that setFilter() expects: 0 for all accounts, otherwise the
    // problem's own bit.
    filter_->addItem(objects_.translate(1013), 0u);
    for (const KhHealth::Problem problem : KhHealth::AllProblems)
        filter_->addItem(model_->problemWord(problem), static_cast<unsigned>(problem));
    top->addWidget(filter_);
    top->addStretch();
    auto *breaches = new QPushButton(objects_.translate(1021), this);
    breaches->setObjectName(QStringLiteral("Command_breaches"));
    top->addWidget(breaches);
    column->addLayout(top);

    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("Table_health"));
    table_->setModel(model_);
    // A view does not take ownership of its delegate, so the table is made its parent.
    table_->setItemDelegateForColumn(HealthModel::Strength, new StrengthBar(table_));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    column->addWidget(table_, 1);

    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("Label_summary"));
    summary_->setWordWrap(true);
    column->addWidget(summary_);

    // Connected after the entries are added, as the first one added to an empty box changes the
    // current index and would set the filter already.
    connect(filter_, &QComboBox::currentIndexChanged, this,
            [this] { model_->setFilter(filter_->currentData().toUInt()); });
    connect(breaches, &QPushButton::clicked, this, &HealthWindow::chooseBreachList);
    connect(table_, &QTableView::doubleClicked, this, &HealthWindow::openAccount);
    resize(900, 480);
    // The table is filled before the window is first shown, so the constructor needs a loaded
    // file.
    refresh();
}

void HealthWindow::refresh()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    KhHealth::BreachList breaches;
    bool useBreaches = false;
    // With no list chosen, useBreaches stays false and the check is given null in its place.
    if (!breachList_.isEmpty()) {
        useBreaches = breaches.open(breachList_.toStdString());
        if (!useBreaches) {
            // The wait cursor is taken off while the message is open and set again afterwards, so
            // that the restore at the end still has its match. The check then goes on without the
            // list.
            QApplication::restoreOverrideCursor();
            objects_.platform.showError(this, objects_.translate(1024) + QStringLiteral(" ") +
                                                 QString::fromStdString(breaches.error()),
                                       objects_.translate(1012));
            breachList_.clear();
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
    }
    KhHealth::HealthReport report = KhHealth::checkHealth(objects_.store, QX_KH::nowDate(), useBreaches ? &breaches : nullptr);
    // Copied out first, as the report is moved into the model on the next line.
    const QString breachError = QString::fromStdString(report.breachError);
    model_->setReport(std::move(report));
    // The widths are fitted to the new contents, so this has to follow setReport().
    table_->resizeColumnsToContents();
    summary_->setText(model_->summary());
    QApplication::restoreOverrideCursor();
    // The list opened but failed during the check. The report is already on view and stays there;
    // forgetting the list keeps the next refresh from failing the same way.
    if (!breachError.isEmpty()) {
        breachList_.clear();
        objects_.platform.showError(this, objects_.translate(1024) + QStringLiteral(" ") + breachError, objects_.translate(1012));
    }
}

void HealthWindow::chooseBreachList()
{
    const auto chosen = objects_.platform.openFileName(
        this, {objects_.translate(1023), {}, {}, QStringLiteral("HASH:COUNT (*.txt)|*.txt|* (*)|*")});
    // Cancelling keeps the list chosen before and runs no new check.
    if (!chosen)
        return;
    breachList_ = *chosen;
    refresh();
}

void HealthWindow::openAccount(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // The row counts the filtered rows, and the model turns it into the right finding.
    const KhHealth::Finding &finding = model_->finding(index.row());
    // The kind and the id go out as plain numbers, so a receiver may refresh the report without
    // harm to them.
    emit accountChosen(static_cast<int>(finding.kind), finding.id);
}

} // namespace Keyhold
