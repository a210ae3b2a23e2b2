/*
 * Gathers the texts a window shows, each with a flag telling whether it fits its place. Keys are
 * built from object names, such as "Name.text" or "Name.tab(0)", so a widget met again in a later
 * pass overwrites its entry instead of adding one. Pages of a tab widget are brought to the front
 * in turn, because only the current page counts as visible. Pending events are handled before each
 * pass so that sizes are up to date when measured.
 */
#include <kh_common/ShownTexts.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

namespace Keyhold {
namespace {

// The index keeps apart controls that share a name: "Label" with index 2 becomes "Label(2)".
QString nameOf(const QObject &object)
{
    QString name = object.objectName();
    const QVariant index = object.property("index");
    if (index.isValid())
        name += QStringLiteral("(%1)").arg(index.toInt());
    return name;
}

bool fitsText(const QWidget &widget)
{
    // A wrapping label can trade width for height, so its size hint says little; what counts is
    // the height its text needs at the present width.
    if (const auto *label = qobject_cast<const QLabel *>(&widget); label && label->wordWrap())
        return label->heightForWidth(label->width()) <= label->height();
    const QSize wanted = widget.sizeHint();
    return wanted.width() <= widget.width() && wanted.height() <= widget.height();
}

// Descends into submenus. A submenu is entered under its own title, not its action's text. Menu
// texts are all marked as fitting, without measuring.
void addMenu(std::map<QString, ShownText> &texts, const QMenu &menu)
{
    for (QAction *action : menu.actions()) {
        if (!action->isVisible() || action->isSeparator())
            continue;
        if (QMenu *sub = action->menu()) {
            texts[nameOf(*sub) + QStringLiteral(".title")] = {sub->title(), true};
            addMenu(texts, *sub);
        } else if (!action->text().isEmpty()) {
            texts[nameOf(*action) + QStringLiteral(".text")] = {action->text(), true};
        }
    }
}

void addWidget(std::map<QString, ShownText> &texts, QWidget &widget)
{
    const QString name = nameOf(widget);
    if (!widget.toolTip().isEmpty())
        texts[name + QStringLiteral(".toolTip")] = {widget.toolTip(), true};
    if (auto *label = qobject_cast<QLabel *>(&widget); label && !label->text().isEmpty())
        texts[name + QStringLiteral(".text")] = {label->text(), fitsText(*label)};
    else if (auto *button = qobject_cast<QAbstractButton *>(&widget); button && !button->text().isEmpty())
        texts[name + QStringLiteral(".text")] = {button->text(), fitsText(*button)};
    if (auto *bar = qobject_cast<QTabBar *>(&widget)) {
        // The bar inside a QTabWidget carries a name given by Qt, so the key uses its parent's
        // name.
        const QString owner = bar->parentWidget() ? nameOf(*bar->parentWidget()) : name;
        const int padding = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
        for (int i = 0; i < bar->count(); ++i) {
            // A tab too narrow for its text plus the style's padding counts as cut: a text of 50
            // pixels with padding 24 needs a tab of at least 74.
            const int wanted = bar->fontMetrics().horizontalAdvance(bar->tabText(i)) + padding;
            texts[owner + QStringLiteral(".tab(%1)").arg(i)] = {bar->tabText(i), wanted <= bar->tabRect(i).width()};
        }
    }
    if (auto *menuBar = qobject_cast<QMenuBar *>(&widget)) {
        for (QAction *action : menuBar->actions()) {
            if (QMenu *menu = action->menu(); menu && action->isVisible()) {
                texts[nameOf(*menu) + QStringLiteral(".title")] = {menu->title(), true};
                addMenu(texts, *menu);
            }
        }
    }
    // Must be tested before the general item view below, since a QTreeWidget is one as well and
    // would yield only its headers.
    if (auto *tree = qobject_cast<QTreeWidget *>(&widget)) {
        // Items of a side bar: their captions must show whole in the bar's width.
        const int room = tree->viewport()->width();
        int row = 0;
        // The iterator visits parents and children in one sequence, so row counts through all
        // levels of the tree.
        for (QTreeWidgetItemIterator it(tree); *it; ++it, ++row) {
            const QTreeWidgetItem *item = *it;
            const QString key = name + QStringLiteral(".item(%1)").arg(row);
            const QRect place = tree->visualItemRect(item);
            // The left edge already includes the indentation. With left 20, icon 16 and text 100,
            // the item needs 20 + 16 + 8 + 100 = 144 pixels.
            const int wanted = place.left() + tree->iconSize().width() + 8
                + QFontMetrics(item->font(0)).horizontalAdvance(item->text(0));
            texts[key + QStringLiteral(".text")] = {item->text(0), wanted <= room};
            if (!item->toolTip(0).isEmpty())
                texts[key + QStringLiteral(".toolTip")] = {item->toolTip(0), true};
        }
    } else if (auto *view = qobject_cast<QAbstractItemView *>(&widget); view && view->model()) {
        const QAbstractItemModel &model = *view->model();
        for (int c = 0; c < model.columnCount(); ++c)
            texts[name + QStringLiteral(".header(%1)").arg(c)] = {model.headerData(c, Qt::Horizontal).toString(),
                                                                  true};
    }
}

void addVisible(std::map<QString, ShownText> &texts, QWidget &window)
{
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        // Visibility is judged relative to the window, so this works even while the window itself
        // is not shown. Child dialogs and menus are windows of their own and are left out.
        if (widget->isVisibleTo(&window) && widget->isWindow() == false)
            addWidget(texts, *widget);
    }
}

} // namespace

std::map<QString, ShownText> shownTexts(QWidget &window)
{
    std::map<QString, ShownText> texts;
    texts[QStringLiteral("Caption")] = {window.windowTitle(), true};
    QApplication::processEvents();
    addVisible(texts, window);
    for (QTabWidget *tabs : window.findChildren<QTabWidget *>()) {
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            // The new page must be laid out before its texts are measured, hence the event round
            // that follows.
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            addVisible(texts, window);
        }
        // Leaves the window on the page it showed before.
        tabs->setCurrentIndex(shown);
    }
    return texts;
}

} // namespace Keyhold
