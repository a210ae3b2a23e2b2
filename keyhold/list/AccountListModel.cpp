/*
 * Keeps the account list as rows and columns in memory and hands them to a view through Qt's table
 * interface. A cell is not stored by position: cellText picks a row field by the key of the
 * column, and both data and sortByColumn go through it, so what is shown is what is sorted.
 * setColumns and setRows replace their part inside a model reset and set the sort orders back to
 * 0, which keeps sortOrders_ as long as columns_. Sorting moves the rows themselves, so a row
 * number is good only until the next sort or reset.
 */
#include "list/AccountListModel.h"

#include <algorithm>

namespace Keyhold {

AccountListModel::AccountListModel(QObject *parent) : QAbstractTableModel(parent) {}

int AccountListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children here. Without the 0 a tree view would
    // find the whole list again below each row.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int AccountListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QString AccountListModel::cellText(int row, int column) const
{
    // The range check runs before the casts to size_t, where a negative number would turn into a
    // huge index.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    const ListRow &r = rows_[static_cast<size_t>(row)];
    const QString &key = columns_[static_cast<size_t>(column)].key;
    if (key.compare(u"Type", Qt::CaseInsensitive) == 0)
        return r.type;
    if (key.compare(u"Description", Qt::CaseInsensitive) == 0)
        return r.description;
    if (key.compare(u"AccountName", Qt::CaseInsensitive) == 0)
        return r.accountName;
    // A column with another key shows empty cells. Sorting by it compares equal texts throughout
    // and so leaves the rows as they are.
    return {};
}

static Qt::Alignment toQtAlignment(int alignment)
{
    switch (alignment) {
    case 1:
        return Qt::AlignRight | Qt::AlignVCenter;
    case 2:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

QVariant AccountListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return cellText(index.row(), index.column());
    case KeyRole:
        return rows_[static_cast<size_t>(index.row())].key;
    case Qt::TextAlignmentRole:
        // The alignment is stored as a plain number and turned into Qt flags at each request, so
        // setColumnAlignment needs only to store it and signal the change.
        return QVariant::fromValue(toQtAlignment(columns_[static_cast<size_t>(index.column())].alignment));
    default:
        return {};
    }
}

QVariant AccountListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    const ListColumn &column = columns_[static_cast<size_t>(section)];
    switch (role) {
    case Qt::DisplayRole:
        return column.text;
    case ColumnKeyRole:
        return column.key;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(toQtAlignment(column.alignment));
    default:
        return {};
    }
}

Qt::ItemFlags AccountListModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void AccountListModel::setColumns(std::vector<ListColumn> columns)
{
    beginResetModel();
    columns_ = std::move(columns);
    // Sized from columns_ after the move, so that each column has its entry; sortByColumn indexes
    // sortOrders_ after checking only the column count.
    sortOrders_.assign(columns_.size(), 0);
    endResetModel();
}

void AccountListModel::setColumnText(int column, const QString &text)
{
    if (column < 0 || column >= columnCount())
        return;
    columns_[static_cast<size_t>(column)].text = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void AccountListModel::setColumnAlignment(int column, int alignment)
{
    if (column < 0 || column >= columnCount())
        return;
    columns_[static_cast<size_t>(column)].alignment = alignment;
    emit headerDataChanged(Qt::Horizontal, column, column);
    // An empty list has no last row: rowCount() - 1 would be -1 and give an invalid index.
    if (!rows_.empty())
        emit dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::TextAlignmentRole});
}

void AccountListModel::setRows(std::vector<ListRow> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    sortOrders_.assign(columns_.size(), 0);
    endResetModel();
}

void AccountListModel::clear()
{
    setRows({});
}

int AccountListModel::sortOrder(int column) const
{
    if (column < 0 || column >= static_cast<int>(sortOrders_.size()))
        return 0;
    return sortOrders_[static_cast<size_t>(column)];
}

void AccountListModel::sortByColumn(int column, int order)
{
    if (column < 0 || column >= columnCount())
        return;
    // The order is recorded even when it is not 1 or 2, in which case the rows keep their present
    // order. The entries of other columns are left alone.
    sortOrders_[static_cast<size_t>(column)] = order;
    if (order != 1 && order != 2)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Taken between the two layout signals, while the indexes still carry the old row numbers.
    const QModelIndexList before = persistentIndexList();

    // Sort a permutation so the texts are fetched once per row, not once per comparison.
    // Folded once per row, so that each comparison is a plain one.
    std::vector<QString> texts(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i)
        texts[i] = cellText(static_cast<int>(i), column).toCaseFolded();
    std::vector<int> permutation(rows_.size());
    for (size_t i = 0; i < permutation.size(); ++i)
        permutation[i] = static_cast<int>(i);
    const bool ascending = order == 1;
    std::stable_sort(permutation.begin(), permutation.end(), [&](int a, int b) {
        const int c = QString::compare(texts[static_cast<size_t>(a)], texts[static_cast<size_t>(b)]);
        // Descending swaps the comparison instead of reversing an ascending result, because
        // reversing would also turn round the rows with equal texts.
        return ascending ? c < 0 : c > 0;
    });
    std::vector<ListRow> sorted;
    sorted.reserve(rows_.size());
    std::vector<int> newPosition(rows_.size());
    for (size_t i = 0; i < permutation.size(); ++i) {
        // permutation maps new place to old row, newPosition the other way. Texts b, c, a sorted
        // ascending give permutation 2, 0, 1 and newPosition 1, 2, 0: old row 0 is now row 1.
        newPosition[static_cast<size_t>(permutation[i])] = static_cast<int>(i);
        sorted.push_back(std::move(rows_[static_cast<size_t>(permutation[i])]));
    }
    rows_ = std::move(sorted);

    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before)
        after.push_back(this->index(newPosition[static_cast<size_t>(index.row())], index.column()));
    // Selections and the current item hang on persistent indexes. Moving them along keeps them on
    // the same accounts rather than on the same row numbers.
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace Keyhold
