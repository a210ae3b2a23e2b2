/*
 * Checks the translator class Main: looking up texts, choosing a language and translating a
 * window. SetUp saves a small database with languages A and B to k.lan; a test has to load it
 * itself, since Main starts empty. FakeWindow stands in for a real window and records what
 * TranslateComponent writes to its caption, tag and controls, as well as the properties it
 * refused. The object names in the database and the controls of the window are matched to each
 * other, so a change to one usually needs a change to the other.
 */
#include "TestSupport.h"

#include <qx_language/Admin.h>
#include <qx_language/LanguageFile.h>
#include <qx_language/Main.h>

#include <gtest/gtest.h>

#include <map>

namespace QX_Language {
namespace {

using Support::translation;

// A window made of plain data: each control has a fixed set of properties that exist.
class FakeWindow : public TranslationWindow {
public:
    struct Control {
        std::string name;
        std::optional<int> index;
        std::map<std::string, std::string> properties;
    };

    // An empty optional tells the translator that the component is not a window.
    std::optional<std::string> name() const override { return windowName; }
    bool setCaption(const std::string &text) override {
        caption = text;
        return true;
    }
    bool setTag(const std::string &text) override {
        // The text is stored even when the call then reports a refusal, so a test can see that the
        // tag was tried.
        tag = text;
        return refuseTag ? false : true;
    }
    std::size_t controlCount() const override { return controls.size(); }
    std::string controlName(std::size_t c) const override { return controls[c].name; }
    std::optional<int> controlIndex(std::size_t c) const override { return controls[c].index; }
    // A property can be set only if the control already lists it; otherwise the attempt is counted
    // and false returned. The control number is not checked and must be below controlCount().
    bool setControlProperty(std::size_t c, const std::string &property, const std::string &text) override {
        auto &props = controls[c].properties;
        const auto it = props.find(property);
        if (it == props.end()) {
            ++refused;
            return false;
        }
        it->second = text;
        return true;
    }

    std::optional<std::string> windowName = "Main";
    std::string caption = "design caption";
    std::string tag = "design tag";
    bool refuseTag = false;
    std::vector<Control> controls;
    int refused = 0;
};

class MainTest : public ::testing::Test {
protected:
    // Languages A (default) and B; object ids as named below.
    void SetUp() override {
        ConfigurationFile db;
        db.LanguageFileName = dir.file("k.lan");
        db.Languages = {{1, "A", false}, {2, "B", false}};
        // A null text adds no translation at all, while "" adds one that is empty. The lookups
        // treat the two differently: the first falls back to the default language, the second does
        // not.
        const auto add = [&](std::int32_t id, const std::string &name, const char *a, const char *b) {
            db.indexes.push_back({id, name, false});
            if (a)
                db.Translations.push_back(translation(1, "A", id, name, a));
            if (b)
                db.Translations.push_back(translation(2, "B", id, name, b));
        };
        add(822, "#reserved", "Select an account", nullptr);
        add(823, "#reserved", nullptr, nullptr);
        add(824, "#reserved", "empty in B", "");
        add(10, "Keyhold.Main.Caption", "Keyhold A", "Keyhold B");
        // Member 2 of the array comes before member 1 here but after it in the window, so matching
        // by position instead of by index would give the wrong texts.
        add(11, "Keyhold.Main.Label1(2).text", "L1(2) A", "L1(2) B");
        add(12, "Keyhold.Main.Label1(1).text", "L1(1) A", "L1(1) B");
        add(13, "Keyhold.Main.Label2.text", nullptr, nullptr);
        add(14, "Keyhold.Main.Label2.toolTip", "tip A", "tip B");
        // Text is also the beginning of Text1, which shows what happens when one control's name is
        // a prefix of another's.
        add(15, "Keyhold.Main.Text.text", "Text A", "Text B");
        add(16, "Keyhold.Main.Text1.text", "Text1 A", "Text1 B");
        add(17, "Keyhold.Main.Label2.Font.Name", "Arial", nullptr);
        add(18, "Keyhold.Other.Caption", "Other A", nullptr);
        Admin().save_LanguageFile(db);
        // Tests address controls by position: 0 and 1 are the two Label1 members, 2 is Label2, 3
        // is Text and 4 is Text1.
        window.controls = {
            {"Label1", 1, {{"text", "design"}}},
            {"Label1", 2, {{"text", "design"}}},
            {"Label2", std::nullopt, {{"text", "design"}, {"toolTip", "design"}}},
            {"Text", std::nullopt, {{"text", "design"}}},
            {"Text1", -1, {{"text", "design"}}},
        };
    }

    // Ask only for properties listed above: operator[] on the map would add an unknown one as
    // empty, and the control would accept it from then on.
    const std::string &prop(std::size_t c, const std::string &name) { return window.controls[c].properties[name]; }

    Support::TempDir dir;
    Main tr;
    FakeWindow window;
};

TEST_F(MainTest, BeforeAnyLoadEverythingIsEmpty) {
    EXPECT_EQ(tr.get_NumberOfLanguages(), 0);
    EXPECT_EQ(tr.get_DefaultLanguage(), "");
    EXPECT_EQ(tr.Translate("822"), "");
    // With no image loaded, the window must keep its design texts and not be emptied.
    tr.TranslateComponent("Keyhold", window);
    EXPECT_EQ(window.caption, "design caption");
    EXPECT_EQ(prop(1, "text"), "design");
    EXPECT_EQ(tr.version(), "1.0.264");
}

TEST_F(MainTest, TranslateFallsBackToTheDefaultLanguageOnly) {
    tr.load_LanguageFile(dir.file("k.lan"));
    struct Case {
        const char *index;
        const char *language;
        const char *expected;
    };
    // The index arrives as text: outer blanks are ignored, and what is not a whole number gives an
    // empty result.
    const Case cases[] = {
        {"822", "B", "Select an account"}, // missing in B: the default's text
        {"823", "B", ""},                  // in neither language
        {"824", "B", ""},                  // an empty text in B is B's text
        {"10", "B", "Keyhold B"},
        {"10", "", "Keyhold A"},           // nothing chosen: the default language
        {"10", "Z", "Keyhold A"},          // unknown language
        {"0", "A", ""},
        {"abc", "A", ""},
        {"", "A", ""},
        {" 10 ", "B", "Keyhold B"},
        {"10.5", "B", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tr.Translate(c.index, c.language), c.expected) << c.index << " in " << c.language;
}

TEST_F(MainTest, TranslateOfZeroIsEmptyEvenWhenAnObjectHasIdentifierZero) {
    ConfigurationFile db;
    db.LanguageFileName = dir.file("zero.lan");
    db.Languages = {{1, "A", false}};
    db.indexes = {{0, "#reserved", false}};
    db.Translations = {translation(1, "A", 0, "#reserved", "zero")};
    const auto bytes = LanguageFile::encode(db);
    Support::writeAll(db.LanguageFileName, std::string(bytes->begin(), bytes->end()));
    tr.load_LanguageFile(db.LanguageFileName);
    // "0" is refused as a text, before any lookup; "00" passes that test, becomes the number 0 and
    // finds the object.
    EXPECT_EQ(tr.Translate("0"), "");
    EXPECT_EQ(tr.Translate("00"), "zero");
}

TEST_F(MainTest, LanguageInUse) {
    tr.load_LanguageFile(dir.file("k.lan"));
    tr.set_Language("B");
    // A blank name is ignored, so B stays in use.
    tr.set_Language("   ");
    EXPECT_EQ(tr.get_LanguageInUse(), "B");
    EXPECT_EQ(tr.Translate("10"), "Keyhold B");
    EXPECT_EQ(tr.Translate("10", "A"), "Keyhold A");
    // The name is kept exactly as given, without trimming. " B" matches no language, so the lookup
    // falls back to A.
    tr.set_Language(" B");
    EXPECT_EQ(tr.get_LanguageInUse(), " B");
    EXPECT_EQ(tr.Translate("10"), "Keyhold A");
}

TEST_F(MainTest, LanguageListing) {
    tr.load_LanguageFile(dir.file("k.lan"));
    EXPECT_EQ(tr.get_DefaultLanguage(), "A");
    EXPECT_EQ(tr.get_NumberOfLanguages(), 2);
    EXPECT_EQ(tr.get_LanguageName(2), "B");
    EXPECT_EQ(tr.get_LanguageName(3), "");

    ConfigurationFile db;
    // With the numbers 1 and 3 the count is 2, yet number 2 has no name: the count is not the
    // highest number, and names are looked up by number, not by position.
    db.Languages = {{1, "A", false}, {3, "C", false}};
    EXPECT_EQ(Admin().get_NumberOfLanguages(db), 2);
    EXPECT_EQ(Admin().get_LanguageName(2, db), "");
}

TEST_F(MainTest, FailedLoadKeepsTheImageAndTheLanguage) {
    tr.load_LanguageFile(dir.file("k.lan"));
    tr.set_Language("B");
    tr.load_LanguageFile(dir.file("missing.lan"));
    // B's text proves two things at once: the old image is still held and the language choice was
    // not reset.
    EXPECT_EQ(tr.Translate("10"), "Keyhold B");
}

TEST_F(MainTest, TranslateComponentAppliesTheWindowsEntries) {
    tr.load_LanguageFile(dir.file("k.lan"));
    tr.TranslateComponent("Keyhold", window, "B");

    EXPECT_EQ(window.caption, "Keyhold B");
    EXPECT_EQ(window.tag, "design tag");       // no entry: kept
    EXPECT_EQ(prop(0, "text"), "L1(1) B");      // array member 1
    EXPECT_EQ(prop(1, "text"), "L1(2) B");      // array member 2, not member 1's text
    EXPECT_EQ(prop(2, "text"), "");             // an entry with no text anywhere empties it
    EXPECT_EQ(prop(2, "toolTip"), "tip B");
    EXPECT_EQ(prop(3, "text"), "Text B");
    // Entries are matched by the start of their name. Taking "Keyhold.Main.Text" and one more
    // character off Text1's entry leaves ".text", which control 3 does not have; the refusal is
    // passed over and the walk goes on.
    EXPECT_EQ(prop(4, "text"), "Text1 B");      // a negative index is no array index
    // Skipped: Label2's Font.Name, and Text's view of Text1's entry (".text").
    EXPECT_EQ(window.refused, 2);
}

TEST_F(MainTest, TranslateComponentUsesTheLanguageInUseAndFallsBack) {
    tr.load_LanguageFile(dir.file("k.lan"));
    // Z is accepted although the file has no such language; each text then comes from the default,
    // A.
    tr.set_Language("Z");
    tr.TranslateComponent("Keyhold", window);
    EXPECT_EQ(window.caption, "Keyhold A");
    EXPECT_EQ(prop(1, "text"), "L1(2) A");
}

TEST_F(MainTest, TranslateComponentStopsForANonWindowOrARefusedTag) {
    tr.load_LanguageFile(dir.file("k.lan"));
    window.windowName = std::nullopt;
    tr.TranslateComponent("Keyhold", window, "B");
    EXPECT_EQ(window.caption, "design caption");

    // Adds a Tag entry for language A alone and saves the image under the same path. The
    // translator must load again, because it still holds the image without that entry.
    ConfigurationFile db = Admin().get_ConfigurationFile(dir.file("k.lan"));
    db.indexes.push_back({30, "Keyhold.Main.Tag", false});
    db.Translations.push_back(translation(1, "A", 30, "Keyhold.Main.Tag", "tag A"));
    Admin().save_LanguageFile(db);
    tr.load_LanguageFile(dir.file("k.lan"));
    window.windowName = "Main";
    window.refuseTag = true;
    tr.TranslateComponent("Keyhold", window, "B");
    // The caption is set before the tag, so it is already translated when the refusal ends the
    // walk. The tag received A's text because B has none.
    EXPECT_EQ(window.caption, "Keyhold B");
    EXPECT_EQ(window.tag, "tag A");
    EXPECT_EQ(prop(0, "text"), "design"); // the walk ended at the refused tag
}

} // namespace
} // namespace QX_Language
