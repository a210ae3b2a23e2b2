/*
 * Fills the side bar from two constant tables and reports the key of a clicked item. build_KindBar
 * creates the groups and items; after that updateCounts and setFileOpen change them in place,
 * finding them by the key stored in each item. Texts are fetched by number through a function, so
 * a change of language takes another build_KindBar. Whatever alters captions ends in fitToTexts,
 * which sets the width of the bar anew. letterIcon draws the item pictures and also serves callers
 * outside the bar.
 */
#include "list/KindBar.h"

#include <algorithm>

#include <QHeaderView>
#include <QStyle>
#include <QPainter>
#include <QPixmap>

namespace Keyhold {
namespace {

// Item data role that holds the key. Group headings get no such data, which is how a click on them
// is told from a click on an item.
constexpr int KeyRole = Qt::UserRole + 1;

constexpr KindBarItem Commands[] = {
    {"New", 34, 618, -1, 0, "+", 0x2E7D32},
    {"Edit", 36, 619, -1, 0, "E", 0x1565C0},
    {"Delete", 38, 620, -1, 0, "\u00D7", 0xC62828},
    {"Find", 40, 621, -1, 0, "?", 0x6A1B9A},
    {"Exit", 42, 622, -1, 0, "X", 0x424242},
};

// The order here is the order on screen, not that of the kind numbers: the first entry is kind 10
// and kind 0 comes ninth. Each number from 0 to 12 occurs once.
constexpr KindBarItem Kinds[] = {
    {"Banks", 625, 823, 10, 593, "B", 0x00695C},
    {"CreditCards", 627, 45, 11, 595, "CC", 0xAD1457},
    {"Forums", 629, 46, 12, 597, "Fo", 0x4527A0},
    {"Pins", 631, 824, 5, 599, "#", 0xEF6C00},
    {"Serials", 633, 47, 6, 601, "S", 0x558B2F},
    {"Messengers", 635, 825, 7, 603, "M", 0x0277BD},
    {"Services", 637, 826, 8, 605, "Sv", 0x6D4C41},
    {"Misc", 639, 48, 9, 607, "\u2026", 0x546E7A},
    {"WebSites", 641, 49, 0, 609, "W", 0x1E88E5},
    {"Dialup", 643, 827, 1, 611, "D", 0x8E24AA},
    {"Files", 645, 828, 2, 613, "F", 0xF9A825},
    {"ComputersLogon", 647, 50, 3, 615, "PC", 0x37474F},
    {"MailBoxes", 649, 51, 4, 617, "@", 0xD84315},
};

} // namespace

std::span<const KindBarItem> kindBarCommands()
{
    // The span points into a constant table that lives as long as the program, so callers may keep
    // it.
    return Commands;
}

std::span<const KindBarItem> kindBarKinds()
{
    return Kinds;
}

QIcon letterIcon(const QString &letters, unsigned rgb, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // fromRgb ignores the top byte, so a colour written as 0xRRGGBB comes out opaque.
    painter.setBrush(QColor::fromRgb(rgb));
    // The half pixel inset keeps the smoothed edge inside the pixmap. At size 16 the square is 15
    // wide with corners of radius 3.2.
    painter.drawRoundedRect(QRectF(0.5, 0.5, size - 1.0, size - 1.0), size / 5.0, size / 5.0);
    QFont font = painter.font();
    font.setBold(true);
    // Two letters need a smaller font to fit side by side: at size 16 one letter is 12 pixels
    // high, two are 9.
    font.setPixelSize(letters.size() > 1 ? size * 9 / 16 : size * 3 / 4);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, letters);
    // Painting has to be finished before the pixmap is copied into the icon.
    painter.end();
    return QIcon(pixmap);
}

KindBar::KindBar(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("vbalExplorerBarCtl_Main"));
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(false);
    setIndentation(8);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setIconSize(QSize(16, 16));
    setStyleSheet(QStringLiteral(
        "QTreeWidget#vbalExplorerBarCtl_Main { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
        " stop:0 #c0c0ff, stop:1 #4060ff); border: none; }"));
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        const QString key = item ? item->data(0, KeyRole).toString() : QString();
        if (!key.isEmpty())
            emit itemActivated(key);
    });
}

void KindBar::build_KindBar(const TextFn &text)
{
    setUpdatesEnabled(false);
    // Makes the function repeatable. A rebuild also drops the counts and the disabled state, so
    // updateCounts and setFileOpen have to follow it.
    clear();
    auto addGroup = [this](const QString &title, const QString &toolTip, bool special) {
        auto *group = new QTreeWidgetItem(this);
        group->setText(0, title);
        group->setToolTip(0, toolTip);
        group->setFlags(Qt::ItemIsEnabled);
        QFont font = group->font(0);
        font.setBold(true);
        group->setFont(0, font);
        group->setForeground(0, special ? QBrush(Qt::white) : QBrush(QColor(0x10, 0x20, 0x80)));
        if (special)
            group->setBackground(0, QColor(0x30, 0x50, 0xC0));
        group->setExpanded(true);
        return group;
    };
    auto addItems = [&text](QTreeWidgetItem *group, std::span<const KindBarItem> items) {
        for (const KindBarItem &entry : items) {
            auto *item = new QTreeWidgetItem(group);
            item->setData(0, KeyRole, QString::fromLatin1(entry.key));
            item->setText(0, text(entry.caption));
            item->setToolTip(0, text(entry.toolTip));
            // The icon texts include characters beyond Latin-1, such as the ellipsis, and so are
            // read as UTF-8, unlike the plain keys.
            item->setIcon(0, letterIcon(QString::fromUtf8(entry.iconText), entry.iconColor));
            item->setFlags(Qt::ItemIsEnabled);
        }
    };
    QTreeWidgetItem *main = addGroup(text(32), text(1114), true);
    addItems(main, Commands);
    QTreeWidgetItem *types = addGroup(text(44), text(623), false);
    addItems(types, Kinds);
    expandAll();
    setUpdatesEnabled(true);
    fitToTexts();
}

void KindBar::updateCounts(const TextFn &text, const std::function<int(int)> &count)
{
    setUpdatesEnabled(false);
    for (const KindBarItem &entry : Kinds) {
        // Only the closing bracket is added here; the opening one must come from the text. With
        // the text "Banks (" and a count of 3 the item reads "Banks (3)". An item that has not
        // been built is skipped, and its count is not asked for.
        if (QTreeWidgetItem *item = itemByKey(QString::fromLatin1(entry.key)))
            item->setText(0, text(entry.countCaption) + QString::number(count(entry.kind)) + u')');
    }
    setUpdatesEnabled(true);
    fitToTexts();
}

void KindBar::fitToTexts()
{
    // Wide enough for the longest caption with its count, in any language, and never
    // narrower than the bar's usual width.
    constexpr int UsualWidth = 165;
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // Room for the scroll bar is always included, so captions are not cut off when it appears. A
    // column of 150 with indentation 8, no frame and a scroll bar of 16 needs 178, which is more
    // than the usual width.
    const int needed = sizeHintForColumn(0) + indentation() + 2 * frameWidth() + scrollBar + 4;
    setFixedWidth(std::max(UsualWidth, needed));
}

QTreeWidgetItem *KindBar::itemByKey(const QString &key) const
{
    // Looks only at the children of the groups, the single level where keys are stored. Letter
    // case counts, and the caller gets null for an unknown key.
    for (int g = 0; g < topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i) {
            if (group->child(i)->data(0, KeyRole).toString() == key)
                return group->child(i);
        }
    }
    return nullptr;
}

void KindBar::setFileOpen(bool open)
{
    for (int g = 0; g < topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i) {
            QTreeWidgetItem *item = group->child(i);
            const bool enabled = open || item->data(0, KeyRole).toString() == u"Exit";
            // Flags are replaced as a whole, which works because ItemIsEnabled is the only one
            // build_KindBar sets. The group headings are not touched.
            item->setFlags(enabled ? Qt::ItemIsEnabled : Qt::NoItemFlags);
        }
    }
}

} // namespace Keyhold
