#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace Keyhold {

struct ProgramObjects;

// Manager > Recently deleted...: the accounts deleted from the open file that it still
// keeps, the latest deletion first, with when each was deleted, its kind, account name and
// description. Restore brings one back (with its identifier and earlier versions, so every
// copy of the file agrees on it), Delete for good and Empty forget them after asking. What
// it changed in the file it says by its signals; the window follows.
class DeletedWindow final : public QDialog {
    Q_OBJECT
public:
    DeletedWindow(ProgramObjects &objects, QWidget &owner);

    // Reads the deleted accounts again.
    void refresh();
    QTreeWidget &list() const { return *list_; }
    int count() const { return static_cast<int>(rows_.size()); }
    void select(int row);

    void restoreSelected();
    void purgeSelected();
    void emptyAll();

signals:
    // An account came back under this ID: the file holds unsaved changes.
    void accountRestored(int id, int kind);
    // Deleted accounts were forgotten: the file holds unsaved changes.
    void deletedChanged();

private:
    // What the list shows of a deleted account; its secrets are not kept.
    struct Row {
        std::string uid;
        int kind = 0;
        QString accountName;
    };
    int selectedRow() const;
    void updateButtons();

    ProgramObjects &objects_;
    std::vector<Row> rows_;
    QTreeWidget *list_ = nullptr;
    QLabel *none_ = nullptr;
    QPushButton *restore_ = nullptr;
    QPushButton *purge_ = nullptr;
    QPushButton *empty_ = nullptr;
};

} // namespace Keyhold
