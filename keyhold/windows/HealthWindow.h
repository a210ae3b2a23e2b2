#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QTableView;

namespace Keyhold {

class HealthModel;
struct ProgramObjects;

// The password health report: every account with a secret code, worst first, a filter
// per problem and a summary line; a double click asks for the account's editor. An
// optional breached-password list is chosen here and searched on disk.
class HealthWindow final : public QDialog {
    Q_OBJECT
public:
    HealthWindow(ProgramObjects &objects, QWidget &owner);

    // Checks the open file again (with the chosen breached-password list, if any).
    void refresh();
    HealthModel &model() const { return *model_; }
    QTableView &table() const { return *table_; }

signals:
    // A double click on a finding: its account's editor opens.
    void accountChosen(int kind, int id);

private:
    void chooseBreachList();
    void openAccount(const QModelIndex &index);

    ProgramObjects &objects_;
    QString breachList_;
    HealthModel *model_ = nullptr;
    QTableView *table_ = nullptr;
    QComboBox *filter_ = nullptr;
    QLabel *summary_ = nullptr;
};

} // namespace Keyhold
