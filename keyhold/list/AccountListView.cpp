/*
 * Builds the widgets around the account list: the tree view on its model, the picture behind it
 * and the labels of the status bar. makeListPlace puts picture and view into one container and
 * gives the view back through its reference parameter. Qt parents own what is created here, while
 * the model stays with the caller.
 */
#include "list/AccountListView.h"

#include "list/AccountListModel.h"
#include "list/KindBar.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeView>

namespace Keyhold {

namespace {

// The list's look: whole rows selected, grid lines, columns that move, no sorting of its own.
QTreeView *makeAccountListView(QWidget &parent, AccountListModel &model)
{
    auto *view = new QTreeView(&parent);
    view->setObjectName(QStringLiteral("ListView_Accounts"));
    view->setModel(&model);
    view->setRootIsDecorated(false);
    // Lets the view measure one row and use that height for the rest, which matters for very long
    // lists.
    view->setUniformRowHeights(true);
    view->setAllColumnsShowFocus(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(true);
    // The model's order comes from sortByColumn, so the view must not start a sort by itself. The
    // header stays clickable, so clicks on it can still be received.
    view->setSortingEnabled(false);
    view->header()->setSectionsMovable(true);
    view->header()->setSectionsClickable(true);
    view->header()->setStretchLastSection(false);
    view->setStyleSheet(QStringLiteral(
        "QTreeView::item { border-right: 1px solid #d8d8d8; border-bottom: 1px solid #d8d8d8; }"
        "QTreeView::item:selected { background: palette(highlight); color: palette(highlighted-text); }"));
    // The selection stays visible while the list has no focus.
    QPalette palette = view->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    view->setPalette(palette);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    view->setFont(font);
    return view;
}

} // namespace

QWidget *makeListPlace(QWidget &window, AccountListModel &model, QTreeView *&view)
{
    // The list lies over a picture that shows while the list is hidden.
    auto *place = new QWidget(&window);
    auto *stack = new QGridLayout(place);
    stack->setContentsMargins(0, 0, 0, 0);
    auto *background = new QLabel(place);
    background->setObjectName(QStringLiteral("Image_background"));
    background->setPixmap(letterIcon(QStringLiteral("KH"), 0x3050C0, 96).pixmap(96, 96));
    background->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    // Picture and view share grid cell 0, 0 and therefore overlap. The view is created later, so
    // it lies on top and covers the picture until it is hidden.
    stack->addWidget(background, 0, 0);

    view = makeAccountListView(*place, model);
    stack->addWidget(view, 0, 0);
    return place;
}

QLabel *makeStatusPanel(QWidget &window, int index)
{
    auto *panel = new QLabel(&window);
    panel->setObjectName(QStringLiteral("StatusBar_KH_Panels"));
    // Each panel gets the same object name, so this property is what tells one from another.
    panel->setProperty("index", index);
    // Only panel 2 carries the hint; the double click itself is not handled here.
    if (index == 2)
        panel->setToolTip(QStringLiteral("Double click on this panel for viewing also passwords in clear"));
    return panel;
}

} // namespace Keyhold
