/*
 * Checks that QtTranslationWindow lets the translator read a widget tree as a window with named,
 * optionally indexed controls, and write translated texts into their properties. The fixture saves
 * a small language file, loads it into the translator and builds a matching window named Main.
 * Each test wraps a window or plain object in an adapter and either questions the adapter directly
 * or runs TranslateComponent over it and inspects the widgets.
 */
#include <kh_common/QtTranslationWindow.h>

#include <qx_language/Admin.h>
#include <qx_language/Main.h>

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace Keyhold {
namespace {

// Creates an object that its parent owns and deletes. A negative index sets no "index" property at
// all, which is how a control without an index differs from one with index 0.
template <typename T, typename Parent>
T *named(Parent *parent, const char *name, int index = -1) {
    auto *o = new T(parent);
    o->setObjectName(QString::fromLatin1(name));
    if (index >= 0)
        o->setProperty("index", index);
    return o;
}

// Most entries have a purpose in their oddity: names that are prefixes of one another, missing
// translations, properties that do not exist. A change to one can empty a test of its meaning
// without failing it.
class QtTranslationWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QX_Language::Admin admin;
        QX_Language::ConfigurationFile db;
        db.LanguageFileName = dir.filePath("k.lan").toStdString();
        // Each call hands the database so far to append_Slot and keeps the result, so the entries
        // add up. An empty Italian text adds no Italian slot, which sets up the fallback to
        // English.
        const auto add = [&](std::int32_t id, const std::string &name, const std::string &en, const std::string &it) {
            std::string parameter = name;
            db = admin.append_Slot(id, en, "English", db, parameter);
            if (!it.empty())
                db = admin.append_Slot(id, it, "Italiano", db, parameter);
        };
        add(1, "Keyhold.Main.Caption", "Keyhold", "Keyhold IT");
        // Index 2 is listed before index 1, while the window creates label 1 first. The texts can
        // then only land correctly by index, not by position.
        add(2, "Keyhold.Main.Label1(2).text", "Second", "Secondo");
        add(3, "Keyhold.Main.Label1(1).text", "First", "Primo");
        add(4, "Keyhold.Main.Command_OK.toolTip", "Confirm", "Conferma");
        add(5, "Keyhold.Main.Command_OK.text", "OK", "");
        // Text is a prefix of Text1, so a careless match would take the entry of Text1 for one of
        // Text.
        add(6, "Keyhold.Main.Text.text", "Text", "Testo");
        add(7, "Keyhold.Main.Text1.text", "Text one", "Testo uno");
        add(8, "Keyhold.Main.Command_OK.Font.Name", "Arial", "");
        add(9, "Keyhold.Main.menu_open.text", "Open", "Apri");
        add(10, "Keyhold.Main.menu_file.title", "File", "File IT");
        add(11, "Keyhold.Main.Command_OK.noSuchProperty", "x", "");
        // Child is a dialog and thus a window of its own; this entry must not reach it when Main
        // is translated.
        add(12, "Keyhold.Main.Child.windowTitle", "never", "mai");
        add(13, "Keyhold.Main.Tag", "main tag", "");
        admin.save_LanguageFile(db);
        translator.load_LanguageFile(db.LanguageFileName);

        window = std::make_unique<QWidget>();
        window->setObjectName("Main");
        window->setWindowTitle("design");
        label1 = named<QLabel>(window.get(), "Label1", 1);
        label2 = named<QLabel>(window.get(), "Label1", 2);
        ok = named<QPushButton>(window.get(), "Command_OK");
        text = named<QLineEdit>(window.get(), "Text");
        text1 = named<QLineEdit>(window.get(), "Text1");
        open = named<QAction>(window.get(), "menu_open");
        menu = named<QMenu>(window.get(), "menu_file");
        child = named<QDialog>(window.get(), "Child");
        child->setWindowTitle("own title");
    }

    // Declared first and so destroyed last: the directory with the language file outlives the
    // translator and the window.
    QTemporaryDir dir;
    QX_Language::Main translator;
    std::unique_ptr<QWidget> window;
    // The raw pointers from here on are children of window, which deletes them; they dangle once
    // window is reset.
    QLabel *label1 = nullptr;
    QLabel *label2 = nullptr;
    QPushButton *ok = nullptr;
    QLineEdit *text = nullptr;
    QLineEdit *text1 = nullptr;
    QAction *open = nullptr;
    QMenu *menu = nullptr;
    QDialog *child = nullptr;
};

TEST_F(QtTranslationWindowTest, ListsNamedControlsInTreeOrder) {
    // Inner hangs below the first label, so it must be listed right after it and before the second
    // label: depth first, parents before children.
    named<QLabel>(label1, "Inner");
    new QLabel(window.get()); // no name: no control
    QtTranslationWindow adapter(window.get());
    std::vector<std::string> names;
    for (std::size_t c = 0; c < adapter.controlCount(); ++c)
        names.push_back(adapter.controlName(c));
    EXPECT_EQ(names, (std::vector<std::string>{"Label1", "Inner", "Label1", "Command_OK", "Text", "Text1",
                                                "menu_open", "menu_file"}));
    EXPECT_EQ(adapter.controlIndex(0), 1);
    // Control 3 is Command_OK, which was created without an index.
    EXPECT_EQ(adapter.controlIndex(3), std::nullopt);
}

TEST_F(QtTranslationWindowTest, TranslatesTheWindowInPlace) {
    QtTranslationWindow adapter(window.get());
    translator.TranslateComponent("Keyhold", adapter, "Italiano");

    EXPECT_EQ(window->windowTitle(), "Keyhold IT");
    // QWidget declares no Tag property, so on the window itself the entry is kept as a dynamic
    // property. Controls are treated differently: there an undeclared property is skipped.
    EXPECT_EQ(window->property("Tag").toString(), "main tag");
    EXPECT_EQ(label1->text(), "Primo");
    EXPECT_EQ(label2->text(), "Secondo");
    EXPECT_EQ(ok->toolTip(), "Conferma");
    EXPECT_EQ(ok->text(), "OK"); // falls back to English
    EXPECT_EQ(text->text(), "Testo");
    EXPECT_EQ(text1->text(), "Testo uno");
    EXPECT_EQ(open->text(), "Apri");
    EXPECT_EQ(menu->title(), "File IT");
    EXPECT_EQ(child->windowTitle(), "own title"); // another window
}

TEST_F(QtTranslationWindowTest, UnknownPropertiesAreSkippedNeverCreated) {
    QtTranslationWindow adapter(window.get());
    translator.TranslateComponent("Keyhold", adapter, "English");
    // QObject::setProperty adds a dynamic property for an undeclared name, so an empty list shows
    // that Font.Name and noSuchProperty were never set. This works only because ok and text were
    // created without an index, itself a dynamic property.
    EXPECT_TRUE(ok->dynamicPropertyNames().isEmpty());
    EXPECT_TRUE(text->dynamicPropertyNames().isEmpty()); // Text1's entry read as ".text" on Text
    EXPECT_EQ(ok->toolTip(), "Confirm");
    // Control 3 exists, so the empty property name is what gets refused; in the next call it is
    // the control number, beyond the end of the list.
    EXPECT_FALSE(adapter.setControlProperty(3, "", "x"));
    EXPECT_FALSE(adapter.setControlProperty(99, "text", "x"));
}

TEST_F(QtTranslationWindowTest, NotAWindowChangesNothing) {
    QObject plain;
    QtTranslationWindow adapter(&plain);
    EXPECT_EQ(adapter.name(), std::nullopt);
    EXPECT_EQ(adapter.controlCount(), 0u);
    translator.TranslateComponent("Keyhold", adapter);

    // The adapter must be made while the window still lives: the test is that it notices the
    // destruction afterwards and reports no name instead of using a dead pointer.
    QtTranslationWindow gone(window.get());
    window.reset();
    EXPECT_EQ(gone.name(), std::nullopt);
    EXPECT_FALSE(gone.setControlProperty(0, "text", "x"));
    translator.TranslateComponent("Keyhold", gone); // a destroyed window is no crash
}

} // namespace
} // namespace Keyhold
