/*
 * Builds the dialog that lists the open file's deleted accounts and restores or forgets them.
 * refresh() is the hub: it fills rows_ and the tree from the store in one pass, so a tree row's
 * index is also an index into rows_, and restoring and purging find their uid that way. Sorting
 * the tree on its own would break this pairing. After a change the list is read again first, and
 * then a signal tells the listeners.
 */
#include "windows/DeletedWindow.h"

#include "app/ProgramObjects.h"
#include "app/Texts.h"

#include <editors/DayDates.h>
#include <kh_common/Platform.h>
#include <kh_common/SharedForm.h>
#include <qx_kh/KH.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Keyhold {

using namespace Texts;

DeletedWindow::DeletedWindow(ProgramObjects &objects, QWidget &owner) : QDialog(&owner), objects_(objects)
{
    setObjectName(QStringLiteral("DeletedWindow"));
    // Closing destroys the dialog, which turns the QPointer kept by FileWindows null, so its next
    // show_Deleted() builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Recently deleted accounts"));
    auto *column = new QVBoxLayout(this);

    auto *kept = new QLabel(QStringLiteral("Deleted accounts are kept here with their earlier versions for 400 days."), this);
    kept->setObjectName(QStringLiteral("Label_kept"));
    kept->setWordWrap(true);
    column->addWidget(kept);

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("Tree_deleted"));
    list_->setColumnCount(4);
    list_->setHeaderLabels({objects_.translate(TextDeletedColumn), objects_.translate(TextTypeColumn),
                            objects_.translate(TextAccountNameColumn), objects_.translate(TextDescriptionColumn)});
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->header()->setStretchLastSection(true);
    column->addWidget(list_, 1);

    none_ = new QLabel(objects_.translate(TextNoDeleted), this);
    none_->setObjectName(QStringLiteral("Label_none"));
    column->addWidget(none_);

    auto *buttons = new QHBoxLayout;
    const auto button = [&](const char *name, const char *caption, const char *tip) {
        auto *made = new QPushButton(QString::fromLatin1(caption), this);
        made->setObjectName(QString::fromLatin1(name));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
        // press one that deletes.
        made->setAutoDefault(false);
        if (tip)
            made->setToolTip(QString::fromLatin1(tip));
        buttons->addWidget(made);
        return made;
    };
    restore_ = button("Command_restore", "Restore", "Bring the selected account back into the file");
    purge_ = button("Command_purge", "Delete for good", "Forget the selected account for good");
    empty_ = button("Command_empty", "Empty", "Delete every account listed here for good");
    buttons->addStretch(1);
    QPushButton *close = button("Command_close", "Close", nullptr);
    column->addLayout(buttons);

    connect(list_, &QTreeWidget::itemSelectionChanged, this, &DeletedWindow::updateButtons);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, &DeletedWindow::restoreSelected);
    connect(restore_, &QPushButton::clicked, this, &DeletedWindow::restoreSelected);
    connect(purge_, &QPushButton::clicked, this, &DeletedWindow::purgeSelected);
    connect(empty_, &QPushButton::clicked, this, &DeletedWindow::emptyAll);
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    objects_.translateWindow(*this);
    resize(720, 360);
    // Comes last, as it uses list_, none_ and, through updateButtons(), the three command buttons.
    refresh();
}

void DeletedWindow::refresh()
{
    // Emptied before the tree: a selection signal sent while the tree clears then finds count() at
    // 0, and selectedRow() gives -1.
    rows_.clear();
    list_->clear();
    std::vector<QX_KH::DeletedAccount> deleted;
    if (objects_.store.isLoaded())
        objects_.store.get_DeletedAccounts(deleted);
    for (const QX_KH::DeletedAccount &account : deleted) {
        const int kind = static_cast<int>(account.Account.Type);
        const QString name = fromStd(account.Account.Common.Credentials.AccountName);
        // The kind names are consecutive texts: a Type of 3 takes TextFirstKindName + 3. The item
        // adds itself to the end of the tree, so the push_back below must run for each item, in
        // the same order.
        new QTreeWidgetItem(list_, {generalDate(account.When), objects_.translate(TextFirstKindName + kind), name,
                                    fromStd(account.Account.Common.Description)});
        rows_.push_back({account.Uid, kind, name});
    }
    // The last column is left out because it stretches to fill the width: of four columns, 0 to 2
    // are fitted.
    for (int c = 0; c < list_->columnCount() - 1; ++c)
        list_->resizeColumnToContents(c);
    none_->setVisible(rows_.empty());
    if (!rows_.empty())
        select(0);
    // Called directly too, since an empty list selects nothing and empty_ depends on rows_, not on
    // the selection.
    updateButtons();
}

void DeletedWindow::select(int row)
{
    if (QTreeWidgetItem *item = list_->topLevelItem(row)) {
        list_->setCurrentItem(item);
        item->setSelected(true);
    }
}

int DeletedWindow::selectedRow() const
{
    const QList<QTreeWidgetItem *> selected = list_->selectedItems();
    if (selected.isEmpty())
        return -1;
    const int row = list_->indexOfTopLevelItem(selected.front());
    return row >= 0 && row < count() ? row : -1;
}

void DeletedWindow::updateButtons()
{
    const bool chosen = selectedRow() >= 0;
    restore_->setEnabled(chosen);
    purge_->setEnabled(chosen);
    empty_->setEnabled(!rows_.empty());
}

void DeletedWindow::restoreSelected()
{
    const int row = selectedRow();
    if (row < 0 || !objects_.store.isLoaded())
        return;
    // A copy, because refresh() clears rows_ while the name is still needed for the message and
    // the kind for the signal.
    const Row chosen = rows_[static_cast<size_t>(row)];
    const int32_t id = objects_.store.undelete_Account(chosen.uid);
    if (id == 0) {
        objects_.showPopUpMessage(objects_.translate(TextNotUndeleted).arg(chosen.accountName), PopUpSecs, PopUpWarning);
        refresh();
        return;
    }
    refresh();
    objects_.showPopUpMessage(objects_.translate(TextUndeleted).arg(chosen.accountName), PopUpSecs, PopUpInformation);
    emit accountRestored(id, chosen.kind);
}

void DeletedWindow::purgeSelected()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    // Copied before the question, as rows_ may be rebuilt while it is up: the uid keeps the purge
    // on the account that was named, whatever row it is in by then.
    const Row chosen = rows_[static_cast<size_t>(row)];
    const QPointer<DeletedWindow> alive(this);
    const bool yes = objects_.platform.askYesNo(this, objects_.translate(TextPurgeQuestion).arg(chosen.accountName),
                                                objects_.translate(TextDeletedTitle));
    // The automatic lock may have closed the file, and this window, meanwhile.
    if (!yes || !alive || !objects_.store.isLoaded())
        return;
    const bool purged = objects_.store.purge_DeletedAccount(chosen.uid);
    // Read again even if nothing was purged; the signal goes out only for a real change, as it
    // means unsaved changes.
    refresh();
    if (purged)
        emit deletedChanged();
}

void DeletedWindow::emptyAll()
{
    if (rows_.empty())
        return;
    const QPointer<DeletedWindow> alive(this);
    const bool yes = objects_.platform.askYesNo(this, objects_.translate(TextEmptyQuestion).arg(rows_.size()),
                                                objects_.translate(TextDeletedTitle));
    // alive is tested before objects_, which is a member of this window and gone with it.
    if (!yes || !alive || !objects_.store.isLoaded())
        return;
    objects_.store.empty_DeletedAccounts();
    refresh();
    emit deletedChanged();
}

} // namespace Keyhold
