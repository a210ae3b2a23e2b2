#pragma once

#include <QPlainTextEdit>
#include <QStringList>

namespace Keyhold {

// A text box of several lines that gives back exactly the text it was given. Qt's text
// document turns CR LF and a lone CR into its own paragraph breaks and reads no-break
// spaces out as spaces; this box keeps the text as stored until the user changes it, and
// afterwards writes each line break as the stored text wrote its breaks, in order.
class MultiLineBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MultiLineBox(QWidget *parent = nullptr);

    // Shows a stored text, as the program does (not the user's change).
    void setStoredText(const QString &text);
    // The text to store: the stored text itself while the user has not changed it.
    QString storedText() const;

signals:
    // The user changed the text (typing, input method, paste, drag and drop, cut, undo).
    void edited();

private:
    QString rawText() const;

    QString m_stored;
    QString m_shown;
    QStringList m_lineEnds;
    bool m_filling = false;
    bool m_touched = false;
};

} // namespace Keyhold
