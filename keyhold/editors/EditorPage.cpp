/*
 * Inserts itself as a page into a tab control and looks up its current index for each caption
 * access, so a moved page still reaches its own caption.
 */
#include "EditorPage.h"

#include <QTabWidget>

namespace Keyhold {

EditorPage::EditorPage(QTabWidget &tabs, int index, const QString &caption)
    : m_tabs(tabs)
{
    setObjectName(QStringLiteral("Tab"));
    setProperty("index", index);
    m_tabs.insertTab(index, this, caption);
}

QString EditorPage::text() const
{
    return m_tabs.tabText(m_tabs.indexOf(this));
}

void EditorPage::setText(const QString &caption)
{
    m_tabs.setTabText(m_tabs.indexOf(this), caption);
}

} // namespace Keyhold
