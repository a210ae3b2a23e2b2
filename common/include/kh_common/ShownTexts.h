#pragma once

#include <QString>

#include <map>

class QWidget;

namespace Keyhold {

// A text that a window shows: a caption, a control's text, a tab, a menu entry, a tool tip.
struct ShownText {
    QString text;
    // The widget is at least as large as the text asks (its size hint); always true for
    // texts that have no room of their own (tool tips, menu entries).
    bool fits = true;
};

// Every text a window shows, keyed by where it stands: "Caption", "Labels(13).text",
// "SmartTab_Pwd.tab(1)", "menu_file.title", "ListView_Accounts.header(0)". Every tab of a
// tab control is visited; hidden controls are left out. For tests of translations and
// layouts: the same window in two languages gives the same keys.
std::map<QString, ShownText> shownTexts(QWidget &window);

} // namespace Keyhold
