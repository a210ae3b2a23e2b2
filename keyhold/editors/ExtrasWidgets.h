#pragma once

#include <QString>
#include <QStringList>

#include <string>

class QByteArray;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QWidget;

// Pieces that the parts of the Extras tab share: their tables and buttons, and the wipe of
// the texts on the way to and from the extras.
namespace Keyhold::ExtrasWidgets {

// A table of whole rows, one selected at a time, not edited in place, a few rows tall.
QTableWidget *makeTable(QWidget &parent, const char *name, const QStringList &headers);
// A cell that can be selected and not edited.
QTableWidgetItem *textItem(const QString &text);
QPushButton *makeButton(QWidget &parent, const char *name, const QString &text);
// The first selected row; -1 for none or one beyond the rows that the extras hold.
int selectedRow(const QTableWidget &table, size_t rows);
// A size as the language writes it ("35 bytes", "4,0 Mo").
QString dataSize(qint64 bytes);

void wipe(std::string &text);
void wipe(QString &text);
void wipe(QByteArray &bytes);

} // namespace Keyhold::ExtrasWidgets
