#pragma once

#include <kh_health/HealthReport.h>

#include <QAbstractTableModel>

#include <functional>

namespace Keyhold {

// The rows of the password health report, worst first, showing only the accounts with
// one chosen problem (or all). Holds no secret: only names, ratings and problems.
class HealthModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { AccountName, Description, Kind, Strength, Problems, ReusedWith, Expires, ColumnCount };
    // The role of the Strength column's score (0 to 4), for the bar.
    static constexpr int ScoreRole = Qt::UserRole + 1;

    // translate gives a numbered text of the language file.
    explicit HealthModel(std::function<QString(int)> translate, QObject *parent = nullptr);

    void setReport(KhHealth::HealthReport report);
    // 0 shows every account; otherwise only those with the problem.
    void setFilter(unsigned problem);
    const KhHealth::HealthReport &report() const { return report_; }
    const KhHealth::Finding &finding(int row) const { return report_.findings[rows_[static_cast<size_t>(row)]]; }
    // "12 secret codes checked: 1 breached, ..."
    QString summary() const;
    QString problemWord(KhHealth::Problem problem) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void refilter();
    QString nameOf(int32_t id) const;

    std::function<QString(int)> translate_;
    KhHealth::HealthReport report_;
    unsigned filter_ = 0;
    std::vector<size_t> rows_;
};

} // namespace Keyhold
