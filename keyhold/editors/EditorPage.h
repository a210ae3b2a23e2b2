#pragma once

#include <QWidget>

class QTabWidget;

namespace Keyhold {

// One page of the editor's tab control. Its caption is the property "text", so that the
// translator can reach a tab's caption like any control's text.
class EditorPage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    EditorPage(QTabWidget &tabs, int index, const QString &caption);

    QString text() const;
    void setText(const QString &caption);

private:
    QTabWidget &m_tabs;
};

} // namespace Keyhold
