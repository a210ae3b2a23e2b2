#include "MultiLineBox.h"

#include <QTextDocument>

namespace Keyhold {
namespace {

bool isBreak(QChar c)
{
    return c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

// The line breaks of a text in order: CR LF, a lone CR, a lone LF, or one of Unicode's
// separators (which the document also keeps as breaks).
QStringList lineEndsOf(const QString &text)
{
    QStringList ends;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r') {
            const bool pair = i + 1 < text.size() && text[i + 1] == u'\n';
            ends << (pair ? QStringLiteral("\r\n") : QStringLiteral("\r"));
            if (pair)
                ++i;
        } else if (text[i] == u'\n' || isBreak(text[i])) {
            ends << QString(text[i]);
        }
    }
    return ends;
}

} // namespace

MultiLineBox::MultiLineBox(QWidget *parent)
    : QPlainTextEdit(parent)
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // Formatting and the input method's pending text leave the characters alone.
        if (m_filling || rawText() == m_shown)
            return;
        m_touched = true;
        emit edited();
    });
}

void MultiLineBox::setStoredText(const QString &text)
{
    m_filling = true;
    setPlainText(text);
    m_filling = false;
    m_stored = text;
    m_shown = rawText();
    m_lineEnds = lineEndsOf(text);
    m_touched = false;
}

QString MultiLineBox::rawText() const
{
    return document()->toRawText();
}

QString MultiLineBox::storedText() const
{
    if (!m_touched)
        return m_stored;
    // A break beyond the stored ones takes the last stored kind; a box that had none
    // writes LF.
    const QString raw = rawText();
    QString text;
    text.reserve(raw.size() + m_lineEnds.size());
    qsizetype breaks = 0;
    for (const QChar c : raw) {
        if (!isBreak(c)) {
            text += c;
            continue;
        }
        if (breaks < m_lineEnds.size())
            text += m_lineEnds[breaks];
        else
            text += m_lineEnds.isEmpty() ? QStringLiteral("\n") : m_lineEnds.back();
        ++breaks;
    }
    return text;
}

} // namespace Keyhold
