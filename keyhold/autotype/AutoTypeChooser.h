#pragma once

#include <QDialog>
#include <QString>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTreeView;

namespace Keyhold {

struct ProgramObjects;

// The accounts that match a window, best first, for the user to pick the one to type: the
// keyboard first (typing filters them, Up and Down move, Enter types, Escape goes).
class AutoTypeChooser final : public QDialog {
    Q_OBJECT
public:
    struct Row {
        int id;
        int kind;
        QString description;
        QString accountName;
    };

    // windowTitle as the user is to read it (AutoType shortens a long one).
    AutoTypeChooser(ProgramObjects &objects, const QString &windowTitle, std::vector<Row> rows);

    QLineEdit &filter() const { return *filter_; }
    QTreeView &list() const { return *list_; }
    // The rows the filter leaves, in their order.
    int shownCount() const;

signals:
    void chosen(int id, int kind);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose();
    void selectFirst();

    std::vector<Row> rows_;
    QLabel *target_ = nullptr;
    QLineEdit *filter_ = nullptr;
    QTreeView *list_ = nullptr;
    QStandardItemModel *model_ = nullptr;
    QSortFilterProxyModel *shown_ = nullptr;
    QPushButton *type_ = nullptr;
};

} // namespace Keyhold
