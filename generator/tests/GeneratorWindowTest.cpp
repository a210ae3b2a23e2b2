/*
 * Drives the generator through its real controls, found by object name, and judges it by what it
 * leaves behind: the text box, the clipboard, the notices and the number of draws. The Generator
 * fixture gives each of its tests a fresh window on a CountingSource, whose hook runs inside a
 * draw and so lets a test look at the window or close it in the middle of a generation. The tests
 * at the end make their own windows, on the store's source or on a broken one.
 */
#include "GeneratorWindow.h"
#include "StorePasswordSource.h"

#include <kh_common/QtPrinters.h>
#include <kh_common/SharedForm.h>
#include <kh_common/StrengthMeter.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using KH_Generator::GeneratorWindow;
using KH_Generator::leadingNumber;
using KH_Generator::roundHalfEven;

namespace {

#ifdef Q_OS_WIN
const QString LineBreak = "\r\n";
#else
const QString LineBreak = "\n";
#endif

// The window is not translated in these tests, so its notices are the English texts passed to
// text(), spelling included.
const QString NumberWarning = "Number of passwords should be greater than zero";
const QString LengthWarning = "Lenght of passwords should be greater than zero";
const QString StoreWarning = "Please, select where to store passwords!";
const QString Generated = "Passwords generated";
const QString InTextBox = "Passwords available into text box";
const QString OnClipboard = "Passwords available into the Windows' clipboard";

// A password source that counts its calls, draws from the alphabet in turn and lets a
// test act while a generation runs.
struct CountingSource {
    // Raised before the hook runs, so during sees 1 on the first draw; it adds up over all presses
    // of a test.
    int calls = 0;
    std::function<void(int)> during;

    // The function keeps a pointer to this object, which has to stay in place as long as the
    // window can draw.
    GeneratorWindow::PasswordSource source()
    {
        return [this](int length) {
            ++calls;
            if (during)
                during(calls);
            static const QString alphabet = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
            QString password;
            // The start moves on with each call, from '1' to '2' and so on, so neighbouring
            // passwords differ.
            for (int i = 0; i < length; ++i)
                password += alphabet[(calls + i) % alphabet.size()];
            return password;
        };
    }
};

class Generator : public ::testing::Test {
protected:
    // The clipboard outlives the fixture, so each test first puts a known text there to see
    // whether a run replaced it.
    void SetUp() override
    {
        window.show();
        QGuiApplication::clipboard()->setText("untouched");
    }

    // ASSERT_NE needs a function returning void, so a missing control is reported by its name and
    // a null pointer is returned.
    template <typename T>
    T *control(const char *name)
    {
        T *found = window.findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QLineEdit *number() { return control<QLineEdit>("Text_number"); }
    QLineEdit *length() { return control<QLineEdit>("Text_lenght"); }
    QCheckBox *toTextBox() { return control<QCheckBox>("Check_ToTextBox"); }
    QCheckBox *toClipboard() { return control<QCheckBox>("Check_ToClipboard"); }
    QPlainTextEdit *passwords() { return control<QPlainTextEdit>("Text_Pwds"); }
    QProgressBar *meter() { return control<QProgressBar>("ARProgressBar_password"); }
    QProgressBar *progress() { return control<QProgressBar>("ARProgressBar1"); }
    QPushButton *go() { return control<QPushButton>("Command_ok"); }
    QToolButton *closeButton() { return control<QToolButton>("ButtonPlus_Close"); }

    QStringList noticeTexts() const
    {
        QStringList texts;
        for (const Keyhold::PopUpNotice *n : notices.notices())
            texts << n->text();
        return texts;
    }

    bool inputsEnabled()
    {
        return number()->isEnabled() && length()->isEnabled() && toTextBox()->isEnabled()
            && toClipboard()->isEnabled() && passwords()->isEnabled();
    }

    // generate() runs inside the click, so the whole batch is over when this returns.
    void press(const QString &count, const QString &len)
    {
        number()->setText(count);
        length()->setText(len);
        QTest::mouseClick(go(), Qt::LeftButton);
    }

    // The window is declared last because it uses both of these, and members are destroyed in
    // reverse order.
    Keyhold::SharedForm notices;
    CountingSource counting;
    GeneratorWindow window{notices, counting.source()};
};

TEST(LeadingNumber, ReadsTheLeadingNumericPart)
{
    // A comma is no decimal point, so "1,5" stops at 1, and "0x10" stops after its 0.
    const struct {
        const char *text;
        double value;
    } cases[] = {
        {"10", 10},        {" 12abc", 12},   {"2.5", 2.5}, {"-3", -3},     {"+4", 4},   {".5", 0.5},
        {"1e1", 10},       {"1e", 1},        {"1e+2x", 100}, {"7.", 7},    {"", 0},     {"abc", 0},
        {".", 0},          {"-", 0},         {"1,5", 1},   {"0x10", 0},    {"1e-400", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(leadingNumber(c.text), c.value) << c.text;
    EXPECT_TRUE(std::isinf(leadingNumber("1e400")));
    EXPECT_LT(leadingNumber("-1e400"), 0);
}

TEST(LeadingNumber, RoundsHalvesToEven)
{
    // -0.5 has the floor -1, which is odd, so it goes up to 0; -2.6 lies 0.4 above its floor -3
    // and stays there. The last two rows test the clamp and NaN.
    const struct {
        double value;
        qint64 whole;
    } cases[] = {{10.5, 10}, {11.5, 12}, {9.5, 10}, {10.49, 10}, {10.51, 11}, {0.5, 0},
                 {-0.5, 0},  {-1.5, -2}, {-2.6, -3}, {1e300, qint64(9.0e18)}, {NAN, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(roundHalfEven(c.value), c.whole) << c.value;
}

TEST_F(Generator, StartsWithItsInitialStates)
{
    EXPECT_EQ(window.windowTitle(), "KH Random Passwords Generator");
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(number()->text(), "1");
    EXPECT_EQ(length()->text(), "10");
    EXPECT_EQ(number()->alignment(), Qt::AlignCenter);
    EXPECT_EQ(meter()->value(), 0);
    EXPECT_EQ(meter()->toolTip(), "Red = poor password, Green = good password");
    EXPECT_TRUE(toTextBox()->isChecked());
    EXPECT_EQ(toTextBox()->text(), "To text box");
    EXPECT_FALSE(toClipboard()->isChecked());
    EXPECT_EQ(toClipboard()->text(), "To clipboard");
    EXPECT_TRUE(passwords()->toPlainText().isEmpty());
    EXPECT_EQ(go()->text(), "Go!!!");
    EXPECT_EQ(go()->toolTip(), "Click here to generate random passwords");
    EXPECT_TRUE(closeButton()->text().isEmpty());
    EXPECT_EQ(closeButton()->toolTip(), "Close this software");
    EXPECT_EQ(progress()->value(), 100);
    EXPECT_FALSE(window.isBusy());
}

TEST_F(Generator, InitialValuesGiveOnePasswordInTheTextBoxOnly)
{
    QTest::mouseClick(go(), Qt::LeftButton);
    EXPECT_EQ(counting.calls, 1);
    EXPECT_EQ(passwords()->toPlainText().size(), 10);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "untouched");
    EXPECT_EQ(noticeTexts(), QStringList({Generated, InTextBox}));
    EXPECT_EQ(progress()->value(), 100);
    EXPECT_TRUE(passwords()->hasFocus());
    EXPECT_EQ(passwords()->textCursor().selectedText(), passwords()->toPlainText());
    EXPECT_TRUE(inputsEnabled());
    EXPECT_FALSE(window.isBusy());
}

TEST_F(Generator, RefusalsWarnAndLeaveTheWindowReady)
{
    // The row with -0.5 has neither target ticked and still expects the count warning, which fixes
    // the order of the checks. A length of 0.5 rounds to 0 and is refused.
    const struct {
        const char *count;
        const char *len;
        bool toText;
        bool toClip;
        const QString &warning;
    } cases[] = {
        {"0", "10", true, false, NumberWarning},      {"", "10", true, false, NumberWarning},
        {"abc", "10", true, false, NumberWarning},    {"-3", "10", true, false, NumberWarning},
        {"-0.5", "10", false, false, NumberWarning},  {"1", "0", true, false, LengthWarning},
        {"1", "-2", true, true, LengthWarning},       {"1", "x", true, false, LengthWarning},
        {"1", "0.5", true, false, LengthWarning},     {"1", "10", false, false, StoreWarning},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.count) + " / " + c.len);
        passwords()->setPlainText("previous");
        toTextBox()->setChecked(c.toText);
        toClipboard()->setChecked(c.toClip);
        const int before = notices.notices().size();
        press(c.count, c.len);
        EXPECT_EQ(counting.calls, 0);
        ASSERT_EQ(notices.notices().size(), before + 1);
        EXPECT_EQ(notices.notices().last()->text(), c.warning);
        EXPECT_EQ(notices.notices().last()->kind(), Keyhold::PopUpWarning);
        EXPECT_EQ(notices.notices().last()->displayTime(), 10000);
        EXPECT_EQ(passwords()->toPlainText(), "previous");
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "untouched");
        EXPECT_TRUE(inputsEnabled());
        EXPECT_FALSE(window.isBusy());
    }

    // A normal run after the refusals shows that none of them left the window busy.
    toTextBox()->setChecked(true);
    press("2", "6");
    EXPECT_EQ(passwords()->toPlainText().split(LineBreak).size(), 2);
}

TEST_F(Generator, CountAndLengthAreReadAsNumbers)
{
    // The count drops its fraction, so 1.9 makes one password; the length is rounded half to even,
    // so 10.5 gives 10 and 11.5 gives 12.
    const struct {
        const char *count;
        const char *len;
        int passwords;
        int characters;
    } cases[] = {
        {"2.5", "10", 2, 10}, {"3", "10.5", 3, 10}, {"1", "11.5", 1, 12}, {"1.9", "9.5", 1, 10},
        {"4 more", "7 long", 4, 7}, {"1e1", "1e0", 10, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.count) + " / " + c.len);
        press(c.count, c.len);
        const QStringList lines = passwords()->toPlainText().split(LineBreak);
        ASSERT_EQ(lines.size(), c.passwords);
        for (const QString &line : lines)
            EXPECT_EQ(line.size(), c.characters);
        EXPECT_FALSE(passwords()->toPlainText().endsWith(LineBreak));
    }
}

// 0.5 passes the test for more than zero, but the loop starts at 1, which is already past it. The
// run still counts as a success and its empty result replaces the earlier text.
TEST_F(Generator, FractionBelowOneMakesAnEmptyBatch)
{
    passwords()->setPlainText("previous");
    press("0.5", "10");
    EXPECT_EQ(counting.calls, 0);
    EXPECT_TRUE(passwords()->toPlainText().isEmpty());
    EXPECT_EQ(noticeTexts(), QStringList({Generated, InTextBox}));
}

TEST_F(Generator, DeliversToTheChosenPlaces)
{
    toClipboard()->setChecked(true);
    press("3", "8");
    const QString batch = passwords()->toPlainText();
    EXPECT_EQ(batch.split(LineBreak).size(), 3);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), batch);
    EXPECT_EQ(noticeTexts(), QStringList({Generated, InTextBox, OnClipboard}));

    toTextBox()->setChecked(false);
    press("2", "5");
    EXPECT_EQ(passwords()->toPlainText(), batch) << "the text box keeps its text";
    EXPECT_EQ(QGuiApplication::clipboard()->text().split(LineBreak).size(), 2);
    // Skips the three notices of the first press.
    EXPECT_EQ(noticeTexts().mid(3), QStringList({Generated, OnClipboard}));
}

TEST_F(Generator, ABatchOnTheClipboardIsMarkedSecretAndLeavesWithTheWindow)
{
    toClipboard()->setChecked(true);
    press("2", "8");
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // Clipboard managers that know this format take "secret" as a request to keep the text out of
    // their history.
    EXPECT_EQ(data->data("x-kde-passwordManagerHint"), "secret");
    window.close();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());

    // What the user copied over the batch stays.
    window.show();
    // The show() above cleared m_closing; without that, this press would put nothing on the
    // clipboard.
    press("2", "8");
    QGuiApplication::clipboard()->setText("mine");
    window.close();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "mine");
}

TEST_F(Generator, MeterRatesTheTypedLength)
{
    // The ratings fit 100 * length / 16, cut to a whole number and kept within 0 to 100: 15 gives
    // 93.75 and so 93. 7.5 is rounded to 8 first.
    const struct {
        const char *len;
        int rating;
    } cases[] = {{"8", 50}, {"16", 100}, {"40", 100}, {"15", 93}, {"7.5", 50}, {"abc", 0}, {"-5", 0}, {"", 0}};
    for (const auto &c : cases) {
        length()->setText(c.len);
        EXPECT_EQ(meter()->value(), c.rating) << c.len;
    }
}

TEST_F(Generator, BoxesSelectTheirWholeTextOnFocus)
{
    passwords()->setPlainText("a\nb");
    for (QWidget *box : {static_cast<QWidget *>(number()), static_cast<QWidget *>(length()),
                         static_cast<QWidget *>(passwords())}) {
        // Takes the focus away first, so that the click brings a new FocusIn with the mouse as its
        // reason.
        go()->setFocus();
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(3, 3));
        // Lets the zero timer run, which selects again after the click has placed the cursor.
        QCoreApplication::processEvents();
        // For the text box, selectedText() gives a line break as a paragraph separator, not as a
        // newline.
        if (auto *line = qobject_cast<QLineEdit *>(box))
            EXPECT_EQ(line->selectedText(), line->text()) << box->objectName().toStdString();
        else
            EXPECT_EQ(passwords()->textCursor().selectedText(), QString("a") + QChar::ParagraphSeparator + "b");
    }
}

TEST_F(Generator, ShowsProgressAndIgnoresASecondPressWhileBusy)
{
    bool checked = false;
    counting.during = [&](int call) {
        // In the 101st draw 100 of 200 passwords are finished, so the bar stands at 50.
        if (call != 101)
            return;
        checked = true;
        EXPECT_TRUE(window.isBusy());
        EXPECT_EQ(progress()->value(), 50);
        EXPECT_FALSE(number()->isEnabled());
        EXPECT_FALSE(passwords()->isEnabled());
        EXPECT_TRUE(go()->isEnabled());
        EXPECT_TRUE(closeButton()->isEnabled());
        // This press is handled while the first is still running; m_busy turns it away, so the
        // source is called 200 times and not more.
        QTest::mouseClick(go(), Qt::LeftButton);
    };
    press("200", "4");
    // Without this, a hook that never reached draw 101 would let its checks pass unseen.
    EXPECT_TRUE(checked);
    EXPECT_EQ(counting.calls, 200);
    EXPECT_EQ(passwords()->toPlainText().split(LineBreak).size(), 200);
    EXPECT_EQ(progress()->value(), 100);
    EXPECT_EQ(noticeTexts(), QStringList({Generated, InTextBox}));
}

TEST_F(Generator, HugeCountCanBeClosedMidway)
{
    passwords()->setPlainText("previous");
    // The close comes inside the 50th draw: that password is still returned, but the loop sees
    // m_closing and drops it. Nothing had been delivered yet, so text box, clipboard and notices
    // are unchanged.
    counting.during = [&](int call) {
        if (call == 50)
            QTest::mouseClick(closeButton(), Qt::LeftButton);
    };
    press("1e12", "10");
    EXPECT_EQ(counting.calls, 50);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.isBusy());
    EXPECT_EQ(passwords()->toPlainText(), "previous");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "untouched");
    EXPECT_TRUE(noticeTexts().isEmpty());
}

TEST_F(Generator, LongPasswordsAreDrawnInPieces)
{
    press("1", "5000");
    EXPECT_EQ(passwords()->toPlainText().size(), 5000);
    EXPECT_EQ(counting.calls, 2);
}

TEST_F(Generator, BatchTooLargeForMemoryIsStoppedWithAWarning)
{
    passwords()->setPlainText("previous");
    press("1", QString::number(GeneratorWindow::MaxBatchCharacters + 1));
    EXPECT_EQ(counting.calls, 0);

    const qsizetype perPassword = 1000;
    // n passwords take n * 1000 characters and n - 1 breaks, so one break is added to the limit
    // before dividing by a password with its break. With a one-character break, 16777217 / 1001
    // gives 16760.
    const qsizetype fit = (GeneratorWindow::MaxBatchCharacters + LineBreak.size()) / (perPassword + LineBreak.size());
    press("1e9", QString::number(perPassword));
    EXPECT_EQ(counting.calls, fit);
    EXPECT_EQ(passwords()->toPlainText(), "previous");
    ASSERT_EQ(noticeTexts().size(), 2);
    EXPECT_TRUE(noticeTexts()[1].startsWith("Too many passwords"));
    EXPECT_EQ(notices.notices()[1]->kind(), Keyhold::PopUpWarning);
    EXPECT_TRUE(inputsEnabled());
    EXPECT_FALSE(window.isBusy());
}

// Set KH_GENERATOR_SCREENSHOT to a file name to keep the picture (docs/kh-generator.png).
TEST(GeneratorPicture, WindowAfterABatch)
{
    Keyhold::SharedForm notices;
    GeneratorWindow window(notices, KH_Generator::storePasswordSource());
    window.show();
    window.findChild<QLineEdit *>("Text_number")->setText("8");
    window.findChild<QLineEdit *>("Text_lenght")->setText("14");
    window.findChild<QCheckBox *>("Check_ToClipboard")->setChecked(true);
    window.generate();
    QCoreApplication::processEvents();
    const QImage picture = window.grab().toImage();
    ASSERT_FALSE(picture.isNull());
    // grab() paints at the screen's pixel ratio, so the picture's size is compared in device
    // pixels.
    EXPECT_EQ(picture.size(), window.size() * picture.devicePixelRatio());
    const QByteArray path = qgetenv("KH_GENERATOR_SCREENSHOT");
    if (!path.isEmpty()) {
        EXPECT_TRUE(picture.save(QString::fromLocal8Bit(path)));
    }
}

TEST(GeneratorWithStore, MakesPasswordsFromTheStoreAlphabet)
{
    Keyhold::SharedForm notices;
    GeneratorWindow window(notices, KH_Generator::storePasswordSource());
    QGuiApplication::clipboard()->setText("untouched");
    // generate() works without the window being shown; the starting values give one password of 10
    // characters.
    window.generate();
    const QString one = window.findChild<QPlainTextEdit *>("Text_Pwds")->toPlainText();
    EXPECT_TRUE(QRegularExpression("^[0-9a-zA-Z]{10}$").match(one).hasMatch()) << one.toStdString();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "untouched");

    window.findChild<QLineEdit *>("Text_number")->setText("50");
    // Longer than one piece, so each password is joined from two draws and the pattern covers the
    // join.
    window.findChild<QLineEdit *>("Text_lenght")->setText("5000");
    window.generate();
    const QStringList batch = window.findChild<QPlainTextEdit *>("Text_Pwds")->toPlainText().split(LineBreak);
    ASSERT_EQ(batch.size(), 50);
    for (const QString &password : batch)
        EXPECT_TRUE(QRegularExpression("^[0-9a-zA-Z]{5000}$").match(password).hasMatch());
    // A set drops duplicates, so 50 entries mean that no two passwords are equal.
    EXPECT_EQ(QSet<QString>(batch.begin(), batch.end()).size(), 50);
}

TEST(GeneratorFailure, BrokenSourceEndsTheGenerationSilently)
{
    Keyhold::SharedForm notices;
    // Gives 5 characters whatever is asked; makePassword throws at the first draw and generate()
    // catches it, so the text box keeps its text and no notice appears.
    GeneratorWindow window(notices, [](int) { return QString("short"); });
    window.findChild<QLineEdit *>("Text_lenght")->setText("10");
    window.findChild<QPlainTextEdit *>("Text_Pwds")->setPlainText("previous");
    window.generate();
    EXPECT_FALSE(window.isBusy());
    EXPECT_TRUE(window.findChild<QLineEdit *>("Text_number")->isEnabled());
    EXPECT_EQ(window.findChild<QPlainTextEdit *>("Text_Pwds")->toPlainText(), "previous");
    EXPECT_TRUE(notices.notices().isEmpty());
}

} // namespace
