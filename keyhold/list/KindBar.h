#pragma once

#include <QIcon>
#include <QString>
#include <QTreeWidget>

#include <functional>
#include <span>

namespace Keyhold {

// One item of the kind bar. Kind items list one account kind (kind >= 0); the
// command items of the "Main" group have kind -1.
struct KindBarItem {
    const char *key;
    int caption;      // text index of the plain caption
    int toolTip;      // text index of the tool tip
    int kind;         // account kind listed by the item, -1 for a command
    int countCaption; // text index of the counted caption, 0 for a command
    const char *iconText;
    unsigned iconColor;
};

std::span<const KindBarItem> kindBarCommands();
std::span<const KindBarItem> kindBarKinds();

// A small picture of our own: a rounded square in the given colour with one or two letters.
QIcon letterIcon(const QString &letters, unsigned rgb, int size = 16);

// The side bar of the main window: a "Main" group of commands and a "Types" group with one
// item per account kind and its count. Clicking an item reports its key.
class KindBar final : public QTreeWidget {
    Q_OBJECT
public:
    using TextFn = std::function<QString(int)>;

    explicit KindBar(QWidget *parent = nullptr);

    // Creates the two groups and their items with captions and tool tips fetched by index.
    void build_KindBar(const TextFn &text);
    // Sets each kind item's caption to its counted caption, the count and ")".
    void updateCounts(const TextFn &text, const std::function<int(int kind)> &count);

    QTreeWidgetItem *itemByKey(const QString &key) const;
    // With no file open every item but "Exit" is shown disabled.
    void setFileOpen(bool open);

signals:
    void itemActivated(const QString &key);

private:
    void fitToTexts();
};

} // namespace Keyhold
