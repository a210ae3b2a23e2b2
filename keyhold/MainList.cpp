/*
 * Fills the account list from the store's summaries and keeps the selection, the menus and the
 * status panels in step with it. A listing command notes in listed_ what it shows, asks the store
 * for summaries and hands them to Populate_ListView, which loads the model and selects the first
 * row. Rows are known by a key of ID and kind, and the commands go back to the store with the
 * numbers parsed from that key. After a save has renumbered the accounts, the old keys are
 * translated and the list is refilled from listed_. Mouse and key events reach the same methods
 * through eventFilter.
 */
#include "Main.h"

#include "Funzioni.h"
#include <editors/AccountEditors.h>
#include "KindBar.h"
#include "ListViewHandling.h"
#include "MainShared.h"

#include <kh_common/SharedForm.h>
#include <qx_kh/KH.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSet>
#include <QTreeView>

#include <map>

namespace Keyhold {

using namespace MainShared;

// Besides listing the kind, this makes it the current one and hands it to Funzioni as the last
// type. refill_List leaves both alone.
void Main::ListAccounts(int LimitedTo)
{
    currentKind_ = LimitedTo;
    Funzioni::set_LastType(LimitedTo);
    listed_ = {ListedView::Kind, LimitedTo, {}};
    std::vector<QX_KH::AccountSummary> accounts;
    store_.get_AccountSummaries(accounts, toKind(LimitedTo));
    Populate_ListView(*listView_, accounts);
}

// currentKind_ is not touched here, so the kind chosen last stays current while every account is
// listed.
void Main::RefreshInfo()
{
    listed_ = {ListedView::All, AllKinds, {}};
    std::vector<QX_KH::AccountSummary> accounts;
    store_.get_AccountSummaries(accounts, toKind(AllKinds));
    Populate_ListView(*listView_, accounts);
}

// Asks the store afresh, because summaries held from before a save carry the old IDs. Filling the
// list ends with the first row selected, so a caller that wants another selection has to restore
// it afterwards.
void Main::refill_List()
{
    std::vector<QX_KH::AccountSummary> accounts;
    switch (listed_.view) {
    case ListedView::Kind:
        store_.get_AccountSummaries(accounts, toKind(listed_.kind));
        break;
    case ListedView::All:
        store_.get_AccountSummaries(accounts, toKind(AllKinds));
        break;
    case ListedView::Found:
        store_.find_AccountSummaries(listed_.searched.toStdString(), accounts);
        break;
    }
    Populate_ListView(*listView_, accounts);
}

// The order matters: selection and sort are read from the old rows, then the list is refilled,
// sorted and selected again. Reading them after refill_List would find only the new first row and
// no trace of the old keys.
void Main::follow_Renumbering()
{
    const auto newID = [this](int32_t id) { return store_.get_RenumberedID(id); };
    // Only the ID part changes: if the store maps 7 to 5, "ID:7:2" becomes "ID:5:2". An account
    // without a positive new ID gives an empty key, which is left out of the selection.
    const auto newKey = [&](const QString &key) -> QString {
        const int id = newID(get_SelectedID(key));
        return id > 0 ? QStringLiteral("ID:%1:%2").arg(id).arg(get_SelectedKind(key)) : QString();
    };
    if (editors_)
        editors_->follow_Renumbering(newID);
    const QString current = newKey(selected_Key());
    QStringList selected;
    for (const QString &key : selected_Keys()) {
        const QString renumbered = newKey(key);
        if (!renumbered.isEmpty())
            selected.append(renumbered);
    }
    const int sortColumn = sortedColumn();
    const int order = sortColumn >= 0 ? model_->sortOrder(sortColumn) : 0;
    refill_List();
    // Populate_ListView switched the sort indicator off, so it is shown again once the rows are
    // back in their order.
    if (sortColumn >= 0) {
        model_->sortByColumn(sortColumn, order);
        listView_->header()->setSortIndicatorShown(true);
    }
    // Has to follow the sorting, since select_Keys works with row numbers as they stand at that
    // moment.
    select_Keys(selected, current);
}

int Main::sortedColumn() const
{
    for (int column = 0; column < model_->columnCount(); ++column) {
        if (model_->sortOrder(column) != 0)
            return column;
    }
    return -1;
}

// Keys that are no longer listed are passed over. With no keys, or none of them listed, the
// selection that the refill made is left as it is.
void Main::select_Keys(const QStringList &keys, const QString &current)
{
    if (keys.isEmpty())
        return;
    QItemSelectionModel *selection = listView_->selectionModel();
    // A whole list may be selected: one lookup per row, and runs of rows as one range.
    const QSet<QString> wanted(keys.begin(), keys.end());
    QItemSelection rows;
    QModelIndex currentIndex;
    // First row of the run being collected, or -1 between runs. With rows 2, 3, 4 and 7 wanted,
    // row 5 closes the range 2 to 4 and row 8 closes 7 to 7.
    int runStart = -1;
    const auto endRun = [&](int end) {
        if (runStart >= 0)
            rows.select(model_->index(runStart, 0), model_->index(end, 0));
        runStart = -1;
    };
    for (int row = 0; row < model_->rowCount(); ++row) {
        const QString &key = model_->row(row).key;
        if (!wanted.contains(key)) {
            endRun(row - 1);
            continue;
        }
        const QModelIndex index = model_->index(row, 0);
        if (runStart < 0)
            runStart = row;
        // The first wanted row stands in as current until the row with the current key turns up;
        // later rows cannot replace that one.
        if (key == current || !currentIndex.isValid())
            currentIndex = index;
    }
    // A run that reaches the last row has no unwanted row after it to close it.
    endRun(model_->rowCount() - 1);
    if (!currentIndex.isValid())
        return;
    // NoUpdate moves the current row without touching the selection; the next call then replaces
    // the whole selection at once.
    selection->setCurrentIndex(currentIndex, QItemSelectionModel::NoUpdate);
    selection->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    listView_->scrollTo(currentIndex);
    update_SelectionMenus();
}

// The wait cursor is an override that Qt stacks, so both ways out must restore it once. A view
// whose model is not an AccountListModel is treated like an empty result and hidden.
void Main::Populate_ListView(QTreeView &MyListView, const std::vector<QX_KH::AccountSummary> &Accounts)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto n = static_cast<qint64>(Accounts.size());
    const qint64 total = store_.get_PasswordsCount();
    auto *model = qobject_cast<AccountListModel *>(MyListView.model());
    if (model)
        model->clear();
    if (n == 0)
        panel1_->setText(translate(802) + translate(720) + QString::number(total));
    else if (n == 1)
        panel1_->setText(translate(717) + QString::number(total) + translate(718));
    else
        panel1_->setText(translate(719) + QString::number(n) + translate(720) + QString::number(total) + translate(721));
    if (n == 0 || !model) {
        MyListView.setVisible(false);
        // Nothing is selected any more: the jump entries and the commands follow.
        if (&MyListView == listView_)
            update_SelectionMenus();
        QApplication::restoreOverrideCursor();
        return;
    }

    // The kind names are looked up once per kind, not once per account.
    std::map<int, QString> kindNames;
    std::vector<ListRow> rows;
    rows.reserve(Accounts.size());
    for (const QX_KH::AccountSummary &account : Accounts) {
        const int kind = static_cast<int>(account.Type);
        auto name = kindNames.find(kind);
        if (name == kindNames.end())
            name = kindNames.emplace(kind, translate(TextFirstKindName + kind)).first;
        // For account 12 of kind 3 the key is "ID:12:3". get_SelectedID, get_SelectedKind and
        // follow_Renumbering rely on this form, so they must change together with it.
        rows.push_back({QStringLiteral("ID:%1:%2").arg(account.ID).arg(kind), name->second,
                        fromStd(account.Description), fromStd(account.AccountName)});
    }
    model->setRows(std::move(rows));
    MyListView.header()->setSortIndicatorShown(false);
    // An earlier empty result may have hidden the view.
    MyListView.setVisible(true);
    if (&MyListView == listView_)
        select_FirstItem();
    QApplication::restoreOverrideCursor();
}

// The bar gets its texts and counts through two callbacks, so it needs to know neither the
// translator nor the store.
void Main::UpdateBar()
{
    kindBar_->updateCounts([this](int index) { return translate(index); },
                           [this](int kind) { return static_cast<int>(store_.get_PasswordsCountSingle(toKind(kind))); });
}

// The current row counts only while it is selected, as a Ctrl+click can leave it current but
// unselected. Otherwise the topmost selected row is taken; it is searched for because selectedRows
// promises no order.
QString Main::selected_Key() const
{
    const QItemSelectionModel *selection = listView_->selectionModel();
    if (!selection)
        return {};
    const QModelIndex current = listView_->currentIndex();
    if (current.isValid() && selection->isRowSelected(current.row(), {}))
        return model_->row(current.row()).key;
    const QModelIndexList rows = selection->selectedRows();
    if (rows.isEmpty())
        return {};
    int first = rows.front().row();
    for (const QModelIndex &index : rows)
        first = std::min(first, index.row());
    return model_->row(first).key;
}

// "ID:12:3" loses its prefix, splits into "12" and "3", and gives 12. The result 0 means no
// account. A blank key falls back to the selection, so a caller holding an empty key gets the
// selected account's ID.
int Main::get_SelectedID(const QString &Key) const
{
    QString key = Key.trimmed().isEmpty() ? selected_Key() : Key;
    key.remove(QStringLiteral("ID:"));
    const QStringList pieces = key.split(u':');
    if (pieces.isEmpty() || pieces.front().trimmed().isEmpty())
        return 0;
    // The range is checked on the double, since converting a value that does not fit into an int
    // is undefined.
    const double value = ListViewHandling::leading_Number(pieces.front());
    if (value < 0 || value > 2147483647.0)
        return 0;
    return static_cast<int>(value);
}

// "ID:12:3" gives 3. Without a selection, or when the kind part is missing or out of range, the
// answer is AllKinds; a key with nothing after its prefix gives 0.
int Main::get_SelectedKind(const QString &Key) const
{
    const bool useSelection = Key.trimmed().isEmpty();
    QString key = useSelection ? selected_Key() : Key;
    if (useSelection && key.isEmpty())
        return AllKinds;
    key.remove(QStringLiteral("ID:"));
    if (key.trimmed().isEmpty())
        return 0;
    const QStringList pieces = key.split(u':');
    if (pieces.size() < 2 || pieces[1].trimmed().isEmpty())
        return AllKinds;
    const double value = ListViewHandling::leading_Number(pieces[1]);
    if (value < -2147483648.0 || value > 2147483647.0)
        return AllKinds;
    return static_cast<int>(value);
}

int Main::count_Selected() const
{
    const QItemSelectionModel *selection = listView_->selectionModel();
    return selection ? static_cast<int>(selection->selectedRows().size()) : 0;
}

QStringList Main::selected_Keys() const
{
    QStringList keys;
    const QItemSelectionModel *selection = listView_->selectionModel();
    if (!selection)
        return keys;
    QModelIndexList rows = selection->selectedRows();
    // Sorted by row, because the selection model may return rows in the order they were selected.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    for (const QModelIndex &index : rows)
        keys.append(model_->row(index.row()).key);
    return keys;
}

// On an empty model the menus are not updated here; Populate_ListView does that itself when
// nothing is listed.
void Main::select_FirstItem()
{
    if (model_->rowCount() == 0)
        return;
    const QModelIndex first = model_->index(0, 0);
    listView_->selectionModel()->setCurrentIndex(
        first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    update_SelectionMenus();
}

// Called after every change of selection made here, and by UpdateMenus when a file opens or
// closes. The store is asked for an address only with a file open and an ID above 0.
void Main::update_SelectionMenus()
{
    QString address;
    const bool loaded = store_.isLoaded();
    const int id = loaded ? get_SelectedID() : 0;
    if (id > 0)
        address = fromStd(store_.get_URL_ByID(id, toKind(get_SelectedKind())));
    QAction *jump = action("menu_visit_website");
    QAction *jumpMain = action("menu_visit_website_main");
    const bool hasAddress = !address.trimmed().isEmpty();
    jump->setVisible(hasAddress);
    jumpMain->setVisible(hasAddress);
    if (hasAddress) {
        jump->setText(translate(28) + literalCaption(address));
        jumpMain->setText(translate(29) + literalCaption(address));
    }
    // Cleared along with hiding, so that a hidden entry does not keep the previous account's
    // address.
    jump->setData(hasAddress ? address : QString());
    jumpMain->setData(hasAddress ? address : QString());

    // These entries depend on the list having rows, not on a row being selected.
    const bool hasItems = loaded && model_->rowCount() > 0;
    for (const char *name : {"menu_copy_account", "menu_copy_account_main", "menu_copy_password",
                             "menu_copy_password_main", "menu_edit_account", "menu_edit_hidden_account",
                             "menu_delete_account", "menu_delete_hidden_account", "menu_duplicate_account",
                             "menu_duplicate_hidden_account"})
        action(name)->setEnabled(hasItems);
}

// Reads the full account from the store, as the list rows carry no secret code. The code is added
// to the panel only while showPasswords_ is on.
void Main::item_Click(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const QString key = model_->row(index.row()).key;
    const QX_KH::Account account = store_.get_Account_ByID(get_SelectedID(key), toKind(get_SelectedKind(key)));
    QString text = u'"' + fromStd(account.Common.Description) + u'"' + translate(21)
        + fromStd(account.Common.Credentials.AccountName);
    if (showPasswords_) {
        text += QStringLiteral(" Pwd:") + fromStd(account.Common.Credentials.SecretCode);
        // The shown secret may be copied by hand; a copied one still pending goes first.
        clipboardWatch_.watchShown(fromStd(account.Common.Credentials.SecretCode));
    }
    panel2_->setText(text);
    update_SelectionMenus();
}

// Only the flag changes here; the second panel follows it at the next item_Click.
void Main::toggle_ShowPasswords()
{
    showPasswords_ = !showPasswords_;
    if (showPasswords_)
        showPopUpMessage(translate(812), 10, PopUpInformation);
}

QString Main::panelText(int panel) const
{
    return panel == 1 ? panel1_->text() : panel2_->text();
}

// Exit is handled before the check for an open file, so it works without one. A key that is
// neither a command nor in the kind table does nothing.
void Main::kindBar_Click(const QString &key)
{
    if (key == u"Exit") {
        quit_Program();
        return;
    }
    if (!store_.isLoaded()) {
        showPopUpMessage(translate(TextNoFileOpen), 10, PopUpInformation);
        return;
    }
    if (key == u"New")
        new_Account();
    else if (key == u"Edit")
        edit_Account();
    else if (key == u"Delete")
        delete_Accounts();
    else if (key == u"Find")
        show_Find();
    else {
        for (const KindBarItem &item : kindBarKinds()) {
            if (key == QLatin1String(item.key)) {
                ListAccounts(item.kind);
                return;
            }
        }
    }
}

bool Main::eventFilter(QObject *watched, QEvent *event)
{
    // Key presses arrive at the view itself, but mouse events at its viewport, hence the two
    // branches. Returning true keeps Enter from the view's own handling; without an open file it
    // is passed on.
    if (watched == listView_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && store_.isLoaded()) {
            edit_Account();
            return true;
        }
    } else if (watched == listView_->viewport()) {
        if (event->type() == QEvent::MouseButtonPress && !store_.isLoaded()) {
            showPopUpMessage(translate(TextNoFileOpen), 10, PopUpInformation);
        } else if (event->type() == QEvent::MouseButtonRelease && store_.isLoaded()) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            list_MouseRelease(mouse->button(), mouse->globalPosition().toPoint());
        }
    } else if (watched == panel2_ && event->type() == QEvent::MouseButtonDblClick) {
        toggle_ShowPasswords();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void Main::list_MouseRelease(Qt::MouseButton button, const QPoint &globalPos)
{
    // Done before the popup opens, so that its entries fit the current selection.
    update_SelectionMenus();
    if (button == Qt::RightButton)
        hiddenMenu_->popup(globalPos);
}

} // namespace Keyhold
