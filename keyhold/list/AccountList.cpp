/*
 * Fills a tree view with account summaries from the store and reports selections and command
 * requests through signals. The listing methods record in listed_ what they show, query the store
 * and hand the result to Populate_ListView, which rewrites panel 1, the rows and the selection.
 * refill_List repeats the recorded query, and follow_Renumbering wraps it to carry the selection
 * and the sort over to new IDs. Rows are identified by AccountKey strings, from which the ID and
 * kind are read back when one account is needed.
 */
#include "list/AccountList.h"

#include "app/Funzioni.h"
#include "app/ProgramObjects.h"
#include "app/Texts.h"
#include "app/WaitCursor.h"
#include "list/AccountKey.h"
#include "list/AccountListView.h"
#include "list/Find.h"
#include "list/KindBar.h"
#include "list/ListViewHandling.h"

#include <kh_common/SharedForm.h>
#include <qx_kh/KH.h>

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSet>
#include <QTreeView>

#include <map>

namespace Keyhold {

using namespace Texts;

namespace {

// Twips of the window's design at 15 twips a pixel.
constexpr int px(int twips)
{
    // Integer division drops the remainder, so 1700 twips become 113 pixels.
    return twips / 15;
}

} // namespace

AccountList::AccountList(ProgramObjects &objects, QWidget &window) : QObject(&window), objects_(objects)
{
    build_Widgets(window);
}

AccountList::~AccountList() = default;

QString AccountList::translate(int index) const
{
    return objects_.translate(index);
}

void AccountList::build_Widgets(QWidget &window)
{
    kindBar_ = new KindBar(&window);
    connect(kindBar_, &KindBar::itemActivated, this, &AccountList::kindBar_Click);

    model_ = new AccountListModel(this);
    listPlace_ = makeListPlace(window, *model_, view_);
    connect(view_->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        // The next order follows from the clicked column's own present one. An order of 0 means
        // unsorted and hides the arrow, 2 is descending, and other values show as ascending.
        const int order = ListViewHandling::next_SortOrder(model_->sortOrder(column));
        model_->sortByColumn(column, order);
        view_->header()->setSortIndicatorShown(order != 0);
        view_->header()->setSortIndicator(column, order == 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
    });
    connect(view_, &QTreeView::clicked, this, &AccountList::item_Click);
    connect(view_, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
        const QString key = index.data(AccountListModel::KeyRole).toString();
        emit accountActivated(get_SelectedID(key), get_SelectedKind(key));
    });
    // Mouse events of an item view arrive at its viewport and key presses at the view itself, so
    // eventFilter has to watch both.
    view_->viewport()->installEventFilter(this);
    view_->installEventFilter(this);
    // Keyboard moves, refills and clicks alike: the jump entries follow the selection.
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { emit selectionChanged(); });

    panel1_ = makeStatusPanel(window, 1);
    panel2_ = makeStatusPanel(window, 2);
    panel2_->installEventFilter(this);
}

QLabel &AccountList::statusPanel(int panel) const
{
    return panel == 1 ? *panel1_ : *panel2_;
}

void AccountList::setup_ListColumns()
{
    model_->setColumns({{QStringLiteral("Type"), translate(14), 0},
                        {QStringLiteral("Description"), translate(16), 0},
                        {QStringLiteral("AccountName"), translate(18), 0}});
    view_->header()->resizeSection(0, px(1700));
    view_->header()->resizeSection(1, px(3000));
    view_->header()->resizeSection(2, px(3000));
}

void AccountList::build_Texts()
{
    kindBar_->build_KindBar([this](int index) { return translate(index); });
    setup_ListColumns();
    // Building the texts also turns the display of secrets off, while retranslate leaves that mode
    // as it is.
    showPasswords_ = false;
}

void AccountList::retranslate()
{
    const bool loaded = objects_.store.isLoaded();
    kindBar_->build_KindBar([this](int index) { return translate(index); });
    kindBar_->setFileOpen(loaded);
    if (loaded) {
        UpdateBar();
        // The Type column names the kinds in the language too.
        refill_List();
    }
    // Only the captions are replaced here; going through setup_ListColumns would also put the
    // column widths back to their starting values.
    for (int column = 0; column < model_->columnCount(); ++column) {
        const QString &key = model_->columns()[static_cast<size_t>(column)].key;
        const int index = key == u"Type" ? 14 : key == u"Description" ? 16 : 18;
        model_->setColumnText(column, translate(index));
    }
}

void AccountList::restoreLayout(IniAccess &ini)
{
    ListViewHandling::restore_ListLayout(*view_, ini);
}

void AccountList::saveLayout(IniAccess &ini) const
{
    ListViewHandling::save_ListLayout(*view_, ini);
}

void AccountList::ListAccounts(int LimitedTo)
{
    // Of the listing methods only this one changes the current kind, so it outlasts a search or a
    // view of every account.
    currentKind_ = LimitedTo;
    Funzioni::set_LastType(LimitedTo);
    listed_ = {ListedView::Kind, LimitedTo, {}};
    std::vector<QX_KH::AccountSummary> accounts;
    objects_.store.get_AccountSummaries(accounts, toKind(LimitedTo));
    Populate_ListView(*view_, accounts);
}

void AccountList::RefreshInfo()
{
    listed_ = {ListedView::All, AllKinds, {}};
    std::vector<QX_KH::AccountSummary> accounts;
    objects_.store.get_AccountSummaries(accounts, toKind(AllKinds));
    Populate_ListView(*view_, accounts);
}

void AccountList::show_All()
{
    WaitCursor wait;
    RefreshInfo();
    if (model_->rowCount() == 0)
        objects_.showPopUpMessage(translate(27), PopUpSecs, PopUpInformation);
}

void AccountList::Find_Account(const QString &KeyToSearch)
{
    WaitCursor wait;
    // RefreshInfo records a blank search as ListedView::All, so a later refill lists every account
    // instead of searching for blanks.
    if (KeyToSearch.trimmed().isEmpty()) {
        RefreshInfo();
        return;
    }
    listed_ = {ListedView::Found, AllKinds, KeyToSearch};
    std::vector<QX_KH::AccountSummary> found;
    objects_.store.find_AccountSummaries(KeyToSearch.toStdString(), found);
    // An empty list still says what it shows: 0 of the file's accounts.
    Populate_ListView(*view_, found);
    if (found.empty())
        objects_.showPopUpMessage(translate(1), PopUpSecs, PopUpInformation);
}

void AccountList::show_Find()
{
    // The QPointer turns null if the dialog is deleted, and the next call then creates a new one.
    // Otherwise the existing dialog is brought to the front.
    if (!findDialog_)
        findDialog_ = new Find(objects_, [this](const QString &key) { Find_Account(key); },
                               qobject_cast<QWidget *>(parent()));
    findDialog_->show();
    findDialog_->raise();
    findDialog_->activateWindow();
}

void AccountList::close_Find()
{
    if (findDialog_)
        findDialog_->close();
}

void AccountList::refill_List()
{
    std::vector<QX_KH::AccountSummary> accounts;
    switch (listed_.view) {
    case ListedView::Kind:
        objects_.store.get_AccountSummaries(accounts, toKind(listed_.kind));
        break;
    case ListedView::All:
        objects_.store.get_AccountSummaries(accounts, toKind(AllKinds));
        break;
    case ListedView::Found:
        objects_.store.find_AccountSummaries(listed_.searched.toStdString(), accounts);
        break;
    }
    Populate_ListView(*view_, accounts);
}

void AccountList::follow_Renumbering()
{
    // The described ID must be translated before the refill, because Populate_ListView looks it up
    // in the store and empties panel 2 when it isn't found.
    if (described_.id > 0)
        described_.id = objects_.store.get_RenumberedID(described_.id);
    // If account 7 becomes 5, "ID:7:2" turns into "ID:5:2"; the kind is carried over unchanged. An
    // ID with no positive successor gives an empty key and drops out of the selection.
    const auto newKey = [&](const QString &key) -> QString {
        const int id = objects_.store.get_RenumberedID(get_SelectedID(key));
        return id > 0 ? AccountKey::make(id, get_SelectedKind(key)) : QString();
    };
    const QString current = newKey(selected_Key());
    QStringList selected;
    for (const QString &key : selected_Keys()) {
        const QString renumbered = newKey(key);
        if (!renumbered.isEmpty())
            selected.append(renumbered);
    }
    // Keys and sort are both read before the refill, which replaces the rows, selects the first
    // one and hides the sort arrow.
    const int sortColumn = sortedColumn();
    const int order = sortColumn >= 0 ? model_->sortOrder(sortColumn) : 0;
    refill_List();
    if (sortColumn >= 0) {
        model_->sortByColumn(sortColumn, order);
        view_->header()->setSortIndicatorShown(true);
    }
    // Selecting comes last, since sorting can move rows and select_Keys works with row numbers. If
    // no key survived, it returns at once and leaves the selection as the refill made it.
    select_Keys(selected, current);
}

int AccountList::sortedColumn() const
{
    for (int column = 0; column < model_->columnCount(); ++column) {
        if (model_->sortOrder(column) != 0)
            return column;
    }
    return -1;
}

void AccountList::select_Keys(const QStringList &keys, const QString &current)
{
    if (keys.isEmpty())
        return;
    QItemSelectionModel *selection = view_->selectionModel();
    // A whole list may be selected: one lookup per row, and runs of rows as one range.
    const QSet<QString> wanted(keys.begin(), keys.end());
    QItemSelection rows;
    QModelIndex currentIndex;
    int runStart = -1;
    // Closes an open run at the given row and does nothing when none is open. With rows 2, 3 and 5
    // wanted, row 4 closes the range 2 to 3, and row 6 or the call after the loop closes 5 to 5.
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
        // The first wanted row serves as current until the row with the current key turns up, so
        // it remains the choice when that key isn't listed.
        if (key == current || !currentIndex.isValid())
            currentIndex = index;
    }
    endRun(model_->rowCount() - 1);
    // None of the keys is listed, so the selection stays as it was.
    if (!currentIndex.isValid())
        return;
    // NoUpdate moves the current row without selecting it. The next call then replaces the
    // selection with all the runs at once, and the Rows flag widens their column 0 ranges to
    // entire rows.
    selection->setCurrentIndex(currentIndex, QItemSelectionModel::NoUpdate);
    selection->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view_->scrollTo(currentIndex);
    // The selection model reports only real changes, so this covers a call that selects what was
    // already selected.
    emit selectionChanged();
}

void AccountList::Populate_ListView(QTreeView &MyListView, const std::vector<QX_KH::AccountSummary> &Accounts)
{
    WaitCursor wait;
    // This runs before the early return below, so panel 2 is checked even when the new list is
    // empty.
    forget_DescribedIfGone();
    const auto n = static_cast<qint64>(Accounts.size());
    const qint64 total = objects_.store.get_PasswordsCount();
    auto *model = qobject_cast<AccountListModel *>(MyListView.model());
    if (model)
        model->clear();
    // n is what the list shows and total what the store holds: 3 matches among 40 accounts put
    // both numbers in the panel.
    if (n == 0)
        panel1_->setText(translate(802) + translate(720) + QString::number(total));
    else if (n == 1)
        panel1_->setText(translate(717) + QString::number(total) + translate(718));
    else
        panel1_->setText(translate(719) + QString::number(n) + translate(720) + QString::number(total) + translate(721));
    if (n == 0 || !model) {
        // Hiding the empty view uncovers the background picture behind it; the rows were already
        // cleared above.
        MyListView.setVisible(false);
        // Nothing is selected any more: the jump entries and the commands follow.
        if (&MyListView == view_)
            emit selectionChanged();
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
        rows.push_back({AccountKey::make(account.ID, kind), name->second,
                        fromStd(account.Description), fromStd(account.AccountName)});
    }
    model->setRows(std::move(rows));
    // Fresh rows start without a sort arrow; follow_Renumbering shows it again after it has sorted
    // them.
    MyListView.header()->setSortIndicatorShown(false);
    MyListView.setVisible(true);
    // The selection methods work on view_ alone, so another view passed in gets its rows but no
    // selection.
    if (&MyListView == view_)
        select_FirstItem();
}

void AccountList::UpdateBar()
{
    kindBar_->updateCounts([this](int index) { return translate(index); },
                           [this](int kind) { return static_cast<int>(objects_.store.get_PasswordsCountSingle(toKind(kind))); });
}

void AccountList::setFileOpen(bool open)
{
    kindBar_->setFileOpen(open);
}

void AccountList::show_NoFile()
{
    model_->clear();
    // An earlier empty listing may have hidden the view.
    view_->setVisible(true);
    panel1_->setText(translate(887));
    panel2_->clear();
    // Forgetting the described account along with its text keeps an old ID from being matched
    // against accounts of the next file.
    described_ = {};
}

void AccountList::clear()
{
    model_->clear();
}

QString AccountList::selected_Key() const
{
    const QItemSelectionModel *selection = view_->selectionModel();
    if (!selection)
        return {};
    // A row can be current without being selected, so the current row counts only when it is both.
    // Otherwise the topmost selected row is used; selectedRows promises no order, hence the search
    // for the minimum, where rows 7, 3 and 5 give 3.
    const QModelIndex current = view_->currentIndex();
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

int AccountList::get_SelectedID(const QString &Key) const
{
    // With a blank key and nothing selected the result is 0, since AccountKey::id gives 0 for an
    // empty string.
    return AccountKey::id(Key.trimmed().isEmpty() ? selected_Key() : Key);
}

int AccountList::get_SelectedKind(const QString &Key) const
{
    if (!Key.trimmed().isEmpty())
        return AccountKey::kind(Key);
    const QString key = selected_Key();
    // No selection must give AllKinds here; AccountKey::kind would return 0 for the empty key.
    return key.isEmpty() ? AllKinds : AccountKey::kind(key);
}

int AccountList::count_Selected() const
{
    const QItemSelectionModel *selection = view_->selectionModel();
    return selection ? static_cast<int>(selection->selectedRows().size()) : 0;
}

QStringList AccountList::selected_Keys() const
{
    QStringList keys;
    const QItemSelectionModel *selection = view_->selectionModel();
    if (!selection)
        return keys;
    QModelIndexList rows = selection->selectedRows();
    // Sorting by row gives list order, whatever order the rows were selected in.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    for (const QModelIndex &index : rows)
        keys.append(model_->row(index.row()).key);
    return keys;
}

void AccountList::select_FirstItem()
{
    if (model_->rowCount() == 0)
        return;
    const QModelIndex first = model_->index(0, 0);
    view_->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    emit selectionChanged();
}

void AccountList::select_Account(int id, int kind)
{
    const QString key = AccountKey::make(id, kind);
    // Nothing happens when this account is already the sole selection, which spares a scroll and
    // another signal. If other rows are selected too, the selection is reduced to this one.
    if (key != selected_Key() || count_Selected() != 1)
        select_Keys({key}, key);
}

void AccountList::item_Click(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const QString key = model_->row(index.row()).key;
    // The list holds only summaries, so the account is fetched from the store for each click.
    const QX_KH::Account account = objects_.store.get_Account_ByID(get_SelectedID(key), toKind(get_SelectedKind(key)));
    QString text = u'"' + fromStd(account.Common.Description) + u'"' + translate(21)
        + fromStd(account.Common.Credentials.AccountName);
    if (showPasswords_) {
        text += QStringLiteral(" Pwd:") + fromStd(account.Common.Credentials.SecretCode);
        // The shown secret may be copied by hand; a copied one still pending goes first.
        emit secretShown(fromStd(account.Common.Credentials.SecretCode));
    }
    panel2_->setText(text);
    described_ = {account.Common.ID, get_SelectedKind(key)};
    emit selectionChanged();
}

void AccountList::forget_DescribedIfGone()
{
    // The lookup counts as a hit only if the returned account carries the ID asked for. An ID of 0
    // means no account is described, and the panel is then simply emptied.
    if (described_.id > 0 &&
        objects_.store.get_Account_ByID(described_.id, toKind(described_.kind)).Common.ID == described_.id)
        return;
    described_ = {};
    panel2_->clear();
}

void AccountList::toggle_ShowPasswords()
{
    // Only the flag changes here; panel 2 keeps its text, and the new mode applies from the next
    // item click.
    showPasswords_ = !showPasswords_;
    if (showPasswords_)
        objects_.showPopUpMessage(translate(812), 10, PopUpInformation);
}

QString AccountList::panelText(int panel) const
{
    return panel == 1 ? panel1_->text() : panel2_->text();
}

void AccountList::kindBar_Click(const QString &key)
{
    // Exit has to work without an open file, so it comes before the loaded check that guards
    // everything after it.
    if (key == u"Exit") {
        emit commandRequested(key);
        return;
    }
    if (!objects_.store.isLoaded()) {
        objects_.showPopUpMessage(translate(TextNoFileOpen), 10, PopUpInformation);
        return;
    }
    if (key == u"Find") {
        show_Find();
        return;
    }
    // A key that matches a kind is handled here by listing it; what matches none goes out as a
    // command.
    for (const KindBarItem &item : kindBarKinds()) {
        if (key == QLatin1String(item.key)) {
            ListAccounts(item.kind);
            return;
        }
    }
    emit commandRequested(key);
}

bool AccountList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && objects_.store.isLoaded()) {
            emit editRequested();
            // Returning true consumes the key, so the view doesn't act on Enter as well. Without
            // an open file the key takes its normal path.
            return true;
        }
    } else if (watched == view_->viewport()) {
        // The press only brings up the notice and is then passed on, so the view still handles it.
        if (event->type() == QEvent::MouseButtonPress && !objects_.store.isLoaded()) {
            objects_.showPopUpMessage(translate(TextNoFileOpen), 10, PopUpInformation);
        } else if (event->type() == QEvent::MouseButtonRelease && objects_.store.isLoaded()) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // selectionChanged goes out before the menu is requested, so that entries depending on
            // the selection can be updated first.
            emit selectionChanged();
            if (mouse->button() == Qt::RightButton)
                emit contextMenuRequested(mouse->globalPosition().toPoint());
        }
    } else if (watched == panel2_ && event->type() == QEvent::MouseButtonDblClick) {
        toggle_ShowPasswords();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Keyhold
