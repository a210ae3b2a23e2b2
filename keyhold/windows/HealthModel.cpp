/*
 * Turns a health report into table cells, headings and a summary line, taking its labels from
 * translate_. rows_ holds the indexes of the findings that pass the filter, in report order, so
 * filtering neither copies nor reorders them. setReport() and setFilter() rebuild rows_ inside a
 * model reset, and data() reaches its finding through it.
 */
#include "windows/HealthModel.h"

#include "app/Texts.h"

#include <qx_kh/Dates.h>
#include <qx_kh/Kinds.h>

#include <QColor>
#include <QDate>

namespace Keyhold {

namespace {

// The problems' words are texts 1000 to 1006, the rating words 1007 to 1011.
int problemText(KhHealth::Problem problem)
{
    using KhHealth::Problem;
    switch (problem) {
    case Problem::Weak: return 1000;
    case Problem::HoldsName: return 1001;
    case Problem::Reused: return 1002;
    case Problem::Expired: return 1003;
    case Problem::Expiring: return 1004;
    case Problem::Old: return 1005;
    case Problem::Breached: return 1006;
    }
    return 1000;
}

// Dates are days counted from 30 December 1899, with the time of day as the fraction, which the
// cast drops: 45292.75 gives 2024-01-01. Zero or less means no date and gives an empty text.
QString dateText(double date)
{
    if (date <= 0)
        return {};
    return QDate(1899, 12, 30).addDays(static_cast<qint64>(date)).toString(Qt::ISODate);
}

} // namespace

HealthModel::HealthModel(std::function<QString(int)> translate, QObject *parent)
    : QAbstractTableModel(parent), translate_(std::move(translate))
{
}

void HealthModel::setReport(KhHealth::HealthReport report)
{
    beginResetModel();
    report_ = std::move(report);
    refilter();
    endResetModel();
}

void HealthModel::setFilter(unsigned problem)
{
    beginResetModel();
    filter_ = problem;
    refilter();
    endResetModel();
}

// Problems are bits: a finding with 5 (4 + 1) passes filter 4, as 5 & 4 is 4, but not filter 2.
// Call it only within a model reset, since it changes the row count.
void HealthModel::refilter()
{
    rows_.clear();
    for (size_t i = 0; i < report_.findings.size(); ++i) {
        if (filter_ == 0 || (report_.findings[i].problems & filter_) != 0)
            rows_.push_back(i);
    }
}

QString HealthModel::problemWord(KhHealth::Problem problem) const
{
    return translate_(problemText(problem));
}

QString HealthModel::summary() const
{
    using KhHealth::Problem;
    // Counts come from the whole report, whatever the filter shows.
    QString text = translate_(1022).arg(report_.findings.size());
    for (const Problem problem : KhHealth::AllProblems)
        text += QStringLiteral(" %1: %2.").arg(problemWord(problem)).arg(report_.count(problem));
    return text;
}

// Searches all findings, not rows_, so an account hidden by the filter still gets its name; an ID
// not in the report is shown as a number.
QString HealthModel::nameOf(int32_t id) const
{
    for (const auto &finding : report_.findings) {
        if (finding.id == id)
            return QString::fromStdString(finding.accountName);
    }
    return QString::number(id);
}

int HealthModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int HealthModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant HealthModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const KhHealth::Finding &f = finding(index.row());
    if (role == ScoreRole)
        return f.strength.score;
    if (role == Qt::ForegroundRole && index.column() == Problems && f.problems != 0)
        return QColor(Qt::darkRed);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (index.column()) {
    case AccountName: return QString::fromStdString(f.accountName);
    case Description: return QString::fromStdString(f.description);
    case Kind: return Texts::kindName(f.kind, translate_);
    // Scores 0 to 4 map to texts 1007 to 1011, so a 3 takes 1010.
    case Strength: return translate_(1007 + f.strength.score);
    case Problems: {
        QStringList words;
        for (const KhHealth::Problem problem : KhHealth::AllProblems) {
            if (f.has(problem))
                words << problemWord(problem);
        }
        return words.join(QStringLiteral(", "));
    }
    case ReusedWith: {
        QStringList names;
        for (const int32_t id : f.reusedWith)
            names << nameOf(id);
        return names.join(QStringLiteral(", "));
    }
    case Expires: return dateText(f.expiration);
    }
    return {};
}

QVariant HealthModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    // Headings follow the order of Column, from 1014 for AccountName to 1020 for Expires; moving a
    // column means renumbering the texts.
    return translate_(1014 + section);
}

} // namespace Keyhold
