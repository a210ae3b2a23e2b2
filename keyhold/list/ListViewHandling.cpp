/*
 * Saves and restores the column layout of a list through an INI component, and holds helpers for
 * column lookup, sort order and numbers in keys. The layout lives in one section named after
 * window and list, plus one numbered section for each column. save_ListLayout writes what
 * restore_ListLayout later checks and applies, so the two must agree on names and meanings. The
 * columns must be in the model before a restore, because the stored count is compared with the
 * model's.
 */
#include "list/ListViewHandling.h"

#include "list/AccountListModel.h"
#include "app/IniAccess.h"

#include <QHeaderView>
#include <QTreeView>

#include <cmath>

namespace Keyhold::ListViewHandling {
namespace {

AccountListModel *modelOf(const QTreeView &list)
{
    // Null when the view has no model or one of another class; the callers then leave the list
    // alone or report no column.
    return qobject_cast<AccountListModel *>(list.model());
}

QString listSection(const QTreeView &list)
{
    const QWidget *parent = list.window();
    // A window "Main" with a list "ListView_Accounts" gives "Main.ListView_Accounts", and its
    // first column "Main.ListView_Accounts.0". Renaming either object loses the stored layout.
    return (parent ? parent->objectName() : QString()) + u'.' + list.objectName();
}

int toInt(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

int find_Column(const QTreeView &list, const QString &key)
{
    const AccountListModel *model = modelOf(list);
    if (!model)
        return 9999;
    const auto &columns = model->columns();
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].key.compare(key, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    // This is an ordinary int, not a negative mark, so callers must test for it before using the
    // result as an index.
    return 9999;
}

int next_SortOrder(int currentOrder)
{
    switch (currentOrder) {
    case 0:
    case 2:
        return 1;
    case 1:
        return 2;
    default:
        return 0;
    }
}

double leading_Number(const QString &text)
{
    // Like a BASIC Val(): blanks are skipped, reading stops at the first character that
    // cannot continue the number.
    QString digits;
    bool seenDigit = false;
    bool seenPoint = false;
    for (const QChar c : text) {
        // Blanks are dropped even between digits: "1 2.5x" is read as 12.5.
        if (c == u' ' || c == u'\t')
            continue;
        if ((c == u'-' || c == u'+') && digits.isEmpty()) {
            // A sign counts only as the first character kept; a later one ends the number, so
            // "3-4" gives 3.
            digits += c;
        } else if (c.isDigit() && c.unicode() < 128) {
            // isDigit also accepts digits of other scripts, hence the limit to ASCII.
            digits += c;
            seenDigit = true;
        } else if (c == u'.' && !seenPoint) {
            digits += c;
            seenPoint = true;
        } else {
            break;
        }
    }
    // Catches texts such as "-" or ".", which passed the loop but hold no digit.
    if (!seenDigit)
        return 0.0;
    bool ok = false;
    const double value = digits.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

int get_KeyNumber(const QString &key)
{
    QString rest = key;
    rest.remove(QStringLiteral("ID:"));
    const double value = std::floor(leading_Number(rest));
    // Checked while still a double, since converting a value outside the range of int is
    // undefined. "ID:42" gives 42, and "ID:-1.5" is rounded down to -2.
    if (value < -2147483648.0 || value > 2147483647.0)
        return 0;
    return static_cast<int>(value);
}

void restore_ListLayout(QTreeView &list, const IniAccess &ini)
{
    AccountListModel *model = modelOf(list);
    if (!model)
        return;
    const QString section = listSection(list);
    const int count = model->columnCount();
    // A count that cannot be read becomes -1, which matches no model, so the list keeps its
    // present layout.
    if (toInt(ini.ReadIni({}, section, QStringLiteral("ColumnsCount")), -1) != count)
        return;
    const QWidget *parent = list.window();
    if (ini.ReadIni({}, section, QStringLiteral("ContainerName")) != (parent ? parent->objectName() : QString())
        || ini.ReadIni({}, section, QStringLiteral("Name")) != list.objectName())
        return;

    QHeaderView *header = list.header();
    std::vector<int> positions;
    for (int i = 0; i < count; ++i) {
        const QString columnSection = section + u'.' + QString::number(i);
        const int width = toInt(ini.ReadIni({}, columnSection, QStringLiteral("Width")), -1);
        // Widths and alignments are applied one by one as they are read. A bad value skips just
        // that setting, and they stay in force even if the order is rejected below.
        if (width > 0 && width < 10000)
            header->resizeSection(i, width);
        const int alignment = toInt(ini.ReadIni({}, columnSection, QStringLiteral("Alignment")), -1);
        if (alignment >= 0 && alignment <= 2)
            model->setColumnAlignment(i, alignment);
        positions.push_back(toInt(ini.ReadIni({}, columnSection, QStringLiteral("Position")), -1));
    }
    // Apply the order only when it names every column exactly once.
    std::vector<bool> seen(static_cast<size_t>(count), false);
    for (const int logical : positions) {
        if (logical < 0 || logical >= count || seen[static_cast<size_t>(logical)])
            return;
        seen[static_cast<size_t>(logical)] = true;
    }
    // Filled from left to right, so a move takes a section from its place or further right and
    // never disturbs those already set. Stored positions 2, 0, 1 bring column 2 to the front,
    // after which 0 and 1 already stand right.
    for (int place = 0; place < count; ++place)
        header->moveSection(header->visualIndex(positions[static_cast<size_t>(place)]), place);
}

void save_ListLayout(const QTreeView &list, const IniAccess &ini)
{
    const AccountListModel *model = modelOf(list);
    // A list without columns writes nothing, so an earlier stored layout survives.
    if (!model || model->columnCount() == 0)
        return;
    const QString section = listSection(list);
    const QWidget *parent = list.window();
    const int count = model->columnCount();
    ini.WriteIni({}, section, QStringLiteral("ColumnsCount"), QString::number(count));
    ini.WriteIni({}, section, QStringLiteral("ContainerName"), parent ? parent->objectName() : QString());
    ini.WriteIni({}, section, QStringLiteral("Name"), list.objectName());
    const QHeaderView *header = list.header();
    for (int i = 0; i < count; ++i) {
        const ListColumn &column = model->columns()[static_cast<size_t>(i)];
        const QString columnSection = section + u'.' + QString::number(i);
        ini.WriteIni({}, columnSection, QStringLiteral("Key"), column.key);
        ini.WriteIni({}, columnSection, QStringLiteral("Text"), column.text);
        ini.WriteIni({}, columnSection, QStringLiteral("Alignment"), QString::number(column.alignment));
        // Here i is a place on screen and the value is the column shown there, whereas in the
        // other entries i is the column itself. restore_ListLayout relies on this direction.
        ini.WriteIni({}, columnSection, QStringLiteral("Position"), QString::number(header->logicalIndex(i)));
        ini.WriteIni({}, columnSection, QStringLiteral("Width"), QString::number(header->sectionSize(i)));
    }
}

} // namespace Keyhold::ListViewHandling
