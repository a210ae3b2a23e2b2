/*
 * Turns a typed count and length into a batch of passwords and delivers it to the text box, the
 * clipboard or both. generate() runs on the GUI thread: it checks the input, asks makePassword for
 * one password after another and handles pending events in between, so a click or a close can
 * arrive while it is still on the stack. m_busy turns away a nested run, and m_closing, set by
 * closeEvent, is what both loops test to stop early. The batch is delivered only once it is
 * complete, so a stopped, oversized or failed run leaves the text box as it was.
 */
#include "GeneratorWindow.h"

#include <kh_common/PasswordStrength.h>
#include <kh_common/QtTranslationWindow.h>
#include <kh_common/SharedForm.h>
#include <kh_common/StrengthMeter.h>
#include <qx_language/Main.h>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

namespace KH_Generator {

namespace {

// Long passwords are drawn in pieces so that the window stays responsive.
constexpr qint64 PieceLength = 4096;

#ifdef Q_OS_WIN
const QString LineBreak = QStringLiteral("\r\n");
#else
const QString LineBreak = QStringLiteral("\n");
#endif

QLabel *labelFor(const char *name, const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text, buddy->parentWidget());
    label->setObjectName(QString::fromLatin1(name));
    label->setBuddy(buddy);
    return label;
}

} // namespace

// Scans for the end of the number first and converts only that part, so trailing text is ignored
// rather than refused: "12abc" gives 12 and "1e+2x" gives 100.
double leadingNumber(const QString &text)
{
    const std::string s = text.trimmed().toStdString();
    std::size_t end = 0;
    if (end < s.size() && (s[end] == '+' || s[end] == '-'))
        ++end;
    const std::size_t digitsStart = end;
    while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end])))
        ++end;
    bool anyDigit = end > digitsStart;
    if (end < s.size() && s[end] == '.') {
        const std::size_t fractionStart = ++end;
        while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end])))
            ++end;
        anyDigit = anyDigit || end > fractionStart;
    }
    if (!anyDigit)
        return 0;
    // The exponent is taken only when a digit follows it, so "1e" reads as 1.
    if (end < s.size() && (s[end] == 'e' || s[end] == 'E')) {
        std::size_t exponent = end + 1;
        if (exponent < s.size() && (s[exponent] == '+' || s[exponent] == '-'))
            ++exponent;
        if (exponent < s.size() && std::isdigit(static_cast<unsigned char>(s[exponent]))) {
            while (exponent < s.size() && std::isdigit(static_cast<unsigned char>(s[exponent])))
                ++exponent;
            end = exponent;
        }
    }
    // from_chars takes no leading '+'.
    const std::size_t first = s[0] == '+' ? 1 : 0;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(s.data() + first, s.data() + end, value);
    // from_chars leaves value unchanged on a range error, so the result is chosen here: 1e-400
    // gives 0 and -1e400 gives minus infinity.
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: which one shows in the exponent's sign.
        const std::string number = s.substr(first, end - first);
        const std::size_t e = number.find_first_of("eE");
        const bool tiny = e != std::string::npos && e + 1 < number.size() && number[e + 1] == '-';
        const bool negative = number[0] == '-';
        return tiny ? 0.0 : (negative ? -HUGE_VAL : HUGE_VAL);
    }
    return ec == std::errc() ? value : 0.0;
}

// Works from the floor and the fraction above it: 10.5 is 10 and 0.5, and 10 is even, so it stays;
// 11.5 goes up to 12. A negative value works alike: -1.5 has the floor -2, already even.
qint64 roundHalfEven(double value)
{
    if (std::isnan(value))
        return 0;
    // Below 2^63, about 9.22e18, so the conversion to qint64 stays defined; the infinities from
    // leadingNumber are clamped here as well.
    constexpr double Limit = 9.0e18;
    if (value >= Limit)
        return qint64(Limit);
    if (value <= -Limit)
        return -qint64(Limit);
    const double below = std::floor(value);
    const double fraction = value - below;
    qint64 whole = qint64(below);
    // The remainder of a negative odd number is -1, hence the test against 0 and not 1.
    if (fraction > 0.5 || (fraction == 0.5 && whole % 2 != 0))
        ++whole;
    return whole;
}

// The window is the parent of its controls and deletes them, but notices is only held by reference
// and has to outlive the window.
GeneratorWindow::GeneratorWindow(Keyhold::SharedForm &notices, PasswordSource source, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint)
    , m_notices(notices)
    , m_source(std::move(source))
    , m_number(new QLineEdit(QStringLiteral("1"), this))
    , m_length(new QLineEdit(QStringLiteral("10"), this))
    , m_meter(new Keyhold::StrengthMeter(this))
    , m_toTextBox(new QCheckBox(QStringLiteral("To text box"), this))
    , m_toClipboard(new QCheckBox(QStringLiteral("To clipboard"), this))
    , m_passwords(new QPlainTextEdit(this))
    , m_go(new QPushButton(QStringLiteral("Go!!!"), this))
    , m_close(new QToolButton(this))
    , m_progress(new QProgressBar(this))
{
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QStringLiteral("KH Random Passwords Generator"));

    m_number->setObjectName(QStringLiteral("Text_number"));
    m_number->setAlignment(Qt::AlignCenter);
    m_length->setObjectName(QStringLiteral("Text_lenght"));
    m_length->setAlignment(Qt::AlignCenter);
    m_meter->setObjectName(QStringLiteral("ARProgressBar_password"));
    m_toTextBox->setObjectName(QStringLiteral("Check_ToTextBox"));
    m_toTextBox->setChecked(true);
    m_toClipboard->setObjectName(QStringLiteral("Check_ToClipboard"));
    m_passwords->setObjectName(QStringLiteral("Text_Pwds"));
    m_passwords->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_passwords->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_go->setObjectName(QStringLiteral("Command_ok"));
    m_go->setToolTip(QStringLiteral("Click here to generate random passwords"));
    m_go->setDefault(true);
    m_close->setObjectName(QStringLiteral("ButtonPlus_Close"));
    m_close->setToolTip(QStringLiteral("Close this software"));
    m_close->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    m_close->setAutoRaise(true);
    m_progress->setObjectName(QStringLiteral("ARProgressBar1"));
    m_progress->setRange(0, 100);
    m_progress->setValue(100);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(8);

    auto *grid = new QGridLayout(this);
    grid->addWidget(labelFor("Label_Number", QStringLiteral("Number of passwords"), m_number), 0, 0);
    grid->addWidget(m_number, 0, 1);
    grid->addWidget(labelFor("Label_Lenght", QStringLiteral("Lenght"), m_length), 1, 0);
    grid->addWidget(m_length, 1, 1);
    grid->addWidget(m_meter, 2, 1);
    grid->addWidget(m_toTextBox, 3, 0);
    grid->addWidget(m_toClipboard, 3, 1);
    grid->addWidget(m_passwords, 4, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_go, 1);
    buttons->addWidget(m_close);
    grid->addLayout(buttons, 5, 0, 1, 2);
    grid->addWidget(m_progress, 6, 0, 1, 2);
    resize(sizeHint().expandedTo(QSize(340, 380)));

    for (QWidget *box : {static_cast<QWidget *>(m_number), static_cast<QWidget *>(m_length),
                         static_cast<QWidget *>(m_passwords)})
        box->installEventFilter(this);

    // Connected after the box got its first text, so the meter stays at its starting value until
    // the length is edited.
    connect(m_length, &QLineEdit::textChanged, this, &GeneratorWindow::showLengthStrength);
    connect(m_go, &QPushButton::clicked, this, &GeneratorWindow::generate);
    connect(m_close, &QToolButton::clicked, this, &QWidget::close);
}

void GeneratorWindow::translate(QX_Language::Main &translator, const QString &language)
{
    // Kept for later notices, which text() looks up when they are shown, so the translator has to
    // outlive the window.
    m_translator = &translator;
    m_language = language;
    Keyhold::QtTranslationWindow adapter(this);
    translator.TranslateComponent("KH_Generator", adapter, language.toStdString());
    resize(size().expandedTo(sizeHint()));
}

QString GeneratorWindow::text(int index, const char *english) const
{
    const std::string translated =
        m_translator ? m_translator->Translate(std::to_string(index), m_language.toStdString()) : std::string();
    return translated.empty() ? QString::fromUtf8(english) : QString::fromStdString(translated);
}

void GeneratorWindow::showLengthStrength()
{
    m_meter->setValue(Keyhold::passwordStrengthOfLength(roundHalfEven(leadingNumber(m_length->text()))));
}

// The two buttons are not in the list: the close button has to work during a run to stop it, and a
// press of Go is turned away by m_busy.
void GeneratorWindow::setInputsEnabled(bool enabled)
{
    for (QWidget *input : {static_cast<QWidget *>(m_number), static_cast<QWidget *>(m_length),
                           static_cast<QWidget *>(m_toTextBox), static_cast<QWidget *>(m_toClipboard),
                           static_cast<QWidget *>(m_passwords)})
        input->setEnabled(enabled);
}

void GeneratorWindow::warn(const QString &text)
{
    m_notices.ShowPopUpMessage(text, Keyhold::PopUpSecs, Keyhold::PopUpWarning);
}

void GeneratorWindow::inform(const QString &text)
{
    m_notices.ShowPopUpMessage(text, Keyhold::PopUpSecs, Keyhold::PopUpInformation);
}

// Joins pieces of at most PieceLength characters: a length of 5000 takes draws of 4096 and 904.
// When the window closes in between, the password comes back short, so the caller has to test
// m_closing before using it. Throws when there is no source or a draw has the wrong length.
QString GeneratorWindow::makePassword(qint64 length)
{
    if (!m_source)
        throw std::runtime_error("no password source");
    QString password;
    password.reserve(length);
    while (password.size() < length && !m_closing) {
        const int piece = int(std::min(PieceLength, length - password.size()));
        const QString drawn = m_source(piece);
        // A source that gave empty strings would otherwise keep this loop going without end.
        if (drawn.size() != piece)
            throw std::runtime_error("the password source gave a password of the wrong length");
        password += drawn;
        if (password.size() < length)
            QCoreApplication::processEvents();
    }
    return password;
}

// Each way out has to clear m_busy and, once the inputs are disabled, enable them again, or the
// window would refuse further runs.
void GeneratorWindow::generate()
{
    if (m_busy)
        return;
    m_busy = true;

    // The count is compared as it is, while the length is rounded: a count of 2.5 makes two
    // passwords, a length of 11.5 gives 12 characters.
    const double count = leadingNumber(m_number->text());
    const qint64 length = roundHalfEven(leadingNumber(m_length->text()));
    if (!(count > 0)) {
        warn(text(30100, "Number of passwords should be greater than zero"));
        m_busy = false;
        return;
    }
    if (length <= 0) {
        warn(text(30101, "Lenght of passwords should be greater than zero"));
        m_busy = false;
        return;
    }
    if (!m_toTextBox->isChecked() && !m_toClipboard->isChecked()) {
        warn(text(30102, "Please, select where to store passwords!"));
        m_busy = false;
        return;
    }

    setInputsEnabled(false);
    QString result;
    bool tooMany = false;
    try {
        for (qint64 i = 1; double(i) <= count && !m_closing; ++i) {
            const qsizetype separator = result.isEmpty() ? 0 : LineBreak.size();
            // Tested before drawing, so a single password over the limit costs no draw. The
            // separator is counted too: with a one-character break, 16760 passwords of 1000
            // characters fit.
            if (length > MaxBatchCharacters - result.size() - separator) {
                tooMany = true;
                break;
            }
            const QString password = makePassword(length);
            // makePassword may have returned a cut-off password.
            if (m_closing)
                break;
            if (separator)
                result += LineBreak;
            result += password;
            const int percent = int(std::floor(double(i) / count * 100));
            if (percent != m_progress->value())
                m_progress->setValue(percent);
            QCoreApplication::processEvents();
        }
    } catch (const std::exception &) {
        // An unexpected failure ends the generation without a word; the window stays usable.
        setInputsEnabled(true);
        m_busy = false;
        return;
    }
    if (m_closing) {
        setInputsEnabled(true);
        m_busy = false;
        return;
    }
    if (tooMany) {
        result.clear();
        setInputsEnabled(true);
        warn(text(30103, "Too many passwords to generate at once: at most %1 characters")
                 .arg(MaxBatchCharacters));
        m_busy = false;
        return;
    }

    inform(text(30104, "Passwords generated"));
    // Has to come before setFocus below, since a disabled box cannot take the focus.
    setInputsEnabled(true);
    if (m_toTextBox->isChecked()) {
        inform(text(30105, "Passwords available into text box"));
        m_passwords->setPlainText(result);
        m_passwords->setFocus(Qt::OtherFocusReason);
        m_passwords->selectAll();
    }
    if (m_toClipboard->isChecked()) {
        inform(text(30106, "Passwords available into the Windows' clipboard"));
        // Goes through the watch rather than straight to the clipboard, so that closeEvent can
        // take it off again.
        m_clipboardWatch.put(result, true);
    }
    m_busy = false;
}

void GeneratorWindow::showEvent(QShowEvent *event)
{
    // A closed window can be shown again; with the flag still set, generate() would stop before
    // its first password.
    m_closing = false;
    QWidget::showEvent(event);
}

// Closing only hides the window here, so generate() further up the stack can still finish with
// live members.
void GeneratorWindow::closeEvent(QCloseEvent *event)
{
    // A generation in progress sees this and stops at its next step.
    m_closing = true;
    m_clipboardWatch.takeOff();
    event->accept();
}

bool GeneratorWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        // Captures by value because the timer can run it after this function has returned; with
        // the box as its context, the timer does nothing once the box is gone.
        auto selectAll = [watched] {
            if (auto *line = qobject_cast<QLineEdit *>(watched))
                line->selectAll();
            else if (auto *text = qobject_cast<QPlainTextEdit *>(watched))
                text->selectAll();
        };
        selectAll();
        // A click places the cursor after the focus arrives; select again once it has.
        if (static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason)
            QTimer::singleShot(0, watched, selectAll);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace KH_Generator
