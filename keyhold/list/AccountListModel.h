#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <vector>

namespace Keyhold {

// One column of the account list: its key, header text and alignment number
// (0 left, 1 right, 2 centre).
struct ListColumn {
    QString key;
    QString text;
    int alignment = 0;
};

// One line of the account list. Secret codes never reach the list.
struct ListRow {
    QString key;
    QString type;
    QString description;
    QString accountName;
};

// The account list's items: a flat table of keyed rows with keyed columns, sorted as text
// with a sort order kept per column. Built for whole-file lists of 100,000 accounts.
class AccountListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int KeyRole = Qt::UserRole + 1;
    static constexpr int ColumnKeyRole = Qt::UserRole + 2;

    explicit AccountListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void setColumns(std::vector<ListColumn> columns);
    const std::vector<ListColumn> &columns() const { return columns_; }
    void setColumnText(int column, const QString &text);
    void setColumnAlignment(int column, int alignment);

    // Replaces every row at once; the sort orders of the columns start over.
    void setRows(std::vector<ListRow> rows);
    void clear();
    const ListRow &row(int index) const { return rows_[static_cast<size_t>(index)]; }
    // The text of a row in the column whose key is given ("Type", "Description", ...).
    QString cellText(int row, int column) const;

    // 0 none, 1 ascending, 2 descending.
    int sortOrder(int column) const;
    // Sorts the rows by the column's text (letter case ignored, ties keep their order).
    void sortByColumn(int column, int order);

private:
    std::vector<ListColumn> columns_;
    std::vector<ListRow> rows_;
    std::vector<int> sortOrders_;
};

} // namespace Keyhold
