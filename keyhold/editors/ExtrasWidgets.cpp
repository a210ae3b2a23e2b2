/*
 * Builds the tables, cells and buttons of the extras in one common style, turns a table's
 * selection into an index and overwrites texts before dropping them. The functions keep no state.
 * Tables and buttons belong to the parent passed in, while a cell from textItem() has no owner
 * until a table takes it.
 */
#include "ExtrasWidgets.h"

#include <botan/mem_ops.h>

#include <QByteArray>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

namespace Keyhold::ExtrasWidgets {

QTableWidget *makeTable(QWidget &parent, const char *name, const QStringList &headers)
{
    auto *table = new QTableWidget(0, static_cast<int>(headers.size()), &parent);
    table->setObjectName(QString::fromLatin1(name));
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    const int rowHeight = table->fontMetrics().height() + 6;
    table->verticalHeader()->setDefaultSectionSize(rowHeight);
    // Four times the row height, heading included: a font 16 pixels high gives rows of 22 and a
    // minimum of 88.
    table->setMinimumHeight(rowHeight * 4);
    return table;
}

QTableWidgetItem *textItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

QPushButton *makeButton(QWidget &parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, &parent);
    button->setObjectName(QString::fromLatin1(name));
    // Keeps Enter in a surrounding dialog from pressing this button as its automatic default.
    button->setAutoDefault(false);
    return button;
}

int selectedRow(const QTableWidget &table, size_t rows)
{
    const QList<QTableWidgetSelectionRange> ranges = table.selectedRanges();
    if (ranges.isEmpty())
        return -1;
    const int row = ranges.front().topRow();
    return row >= 0 && row < table.rowCount() && static_cast<size_t>(row) < rows ? row : -1;
}

QString dataSize(qint64 bytes)
{
    // 1023 bytes are shown whole, 1536 with one decimal as 1.5 in units of 1024.
    return QLocale().formattedDataSize(bytes, bytes < 1024 ? 0 : 1, QLocale::DataSizeTraditionalFormat);
}

void wipe(std::string &text)
{
    // Comes before clear(), which would set the length to zero and could leave the characters in
    // the buffer.
    Botan::secure_scrub_memory(text.data(), text.size());
    text.clear();
}

void wipe(QString &text)
{
    std::fill(text.begin(), text.end(), QChar(0));
    text.clear();
}

void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        Botan::secure_scrub_memory(bytes.data(), static_cast<size_t>(bytes.size()));
    bytes.clear();
}

} // namespace Keyhold::ExtrasWidgets
