#pragma once

#include <kh_common/ClipboardWatch.h>

#include <QDateTime>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace QX_Language {
class Main;
}

namespace Keyhold {
class SharedForm;
class StrengthMeter;
}

namespace KH_Generator {

// The leading number of a text box: optional blanks, a sign, digits with an optional
// fraction and exponent; 0 when the text does not start with a number, an infinity when
// the number is too large for a double.
double leadingNumber(const QString &text);
// Rounds to the nearest whole number, halves to the even one, clamped to the 64-bit range.
qint64 roundHalfEven(double value);

// The generator's one window: makes a batch of random passwords into its text box, onto
// the clipboard, or both.
class GeneratorWindow final : public QWidget {
    Q_OBJECT
public:
    // Makes one random password of the given length.
    using PasswordSource = std::function<QString(int length)>;

    // The most characters a batch may hold, line breaks included; a larger batch is
    // stopped with a warning before it exhausts the memory.
    static constexpr qsizetype MaxBatchCharacters = qsizetype(16) * 1024 * 1024;

    GeneratorWindow(Keyhold::SharedForm &notices, PasswordSource source, QWidget *parent = nullptr);

    bool isBusy() const { return m_busy; }

    // Shows the window's texts and notices in the language from the translator's file
    // (project KH_Generator); a text the file lacks stays in English.
    void translate(QX_Language::Main &translator, const QString &language);

    // Runs a generation as the "Go!!!" button does.
    void generate();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showLengthStrength();
    void setInputsEnabled(bool enabled);
    QString makePassword(qint64 length);
    void warn(const QString &text);
    void inform(const QString &text);
    // The notice's text in the window's language, else the English one.
    QString text(int index, const char *english) const;

    Keyhold::SharedForm &m_notices;
    PasswordSource m_source;
    // A batch on the clipboard is marked secret and emptied away after a minute or when
    // the window closes, unless something else was copied meanwhile.
    Keyhold::ClipboardWatch m_clipboardWatch{[] { return QDateTime::currentDateTime(); }, {}};
    bool m_busy = false;
    bool m_closing = false;
    QX_Language::Main *m_translator = nullptr;
    QString m_language;

    QLineEdit *m_number;
    QLineEdit *m_length;
    Keyhold::StrengthMeter *m_meter;
    QCheckBox *m_toTextBox;
    QCheckBox *m_toClipboard;
    QPlainTextEdit *m_passwords;
    QPushButton *m_go;
    QToolButton *m_close;
    QProgressBar *m_progress;
};

} // namespace KH_Generator
