#pragma once

#include <QString>

class QTreeView;

namespace Keyhold {

class IniAccess;

// The account list's column layout kept between runs in the INI component's default file,
// its sort order and the numbers inside item keys.
namespace ListViewHandling {

// 0-based index of the first column whose key equals Key (letter case ignored); 9999 when none.
int find_Column(const QTreeView &list, const QString &key);
// 0 (none) and 2 (descending) give 1 (ascending), 1 gives 2, anything else 0.
int next_SortOrder(int currentOrder);
// The number in Key after every "ID:" is removed, rounded down; 0 when it is no number.
int get_KeyNumber(const QString &key);
// The leading decimal number of a text (sign, digits, a fraction), 0 when there is none.
double leading_Number(const QString &text);

// Applies the stored widths, alignments and column order, unless the stored layout was
// written for another list or another number of columns.
void restore_ListLayout(QTreeView &list, const IniAccess &ini);
void save_ListLayout(const QTreeView &list, const IniAccess &ini);

} // namespace ListViewHandling
} // namespace Keyhold
