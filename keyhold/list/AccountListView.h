#pragma once

class QLabel;
class QTreeView;
class QWidget;

namespace Keyhold {

class AccountListModel;

// The account list's widgets as the window shows them: the list view with its look (whole
// rows selected, grid lines, columns that move) over the background picture that shows
// while the list is hidden, and the status panels 1 and 2.
QWidget *makeListPlace(QWidget &window, AccountListModel &model, QTreeView *&view);
QLabel *makeStatusPanel(QWidget &window, int index);

} // namespace Keyhold
