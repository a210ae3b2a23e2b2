/*
 * Checks Admin's work on language images: naming objects, validating, adding, updating and
 * deleting entries, and answering queries. Most tests build a small ConfigurationFile in memory,
 * pass it through one or more Admin calls and compare the tables that come back. Positions in
 * those tables matter, since several checks rely on which of two entries comes first. Entries
 * named "#reserved" follow rules of their own and are checked beside the ordinary names.
 */
#include "TestSupport.h"

#include <qx_language/Admin.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace QX_Language {
namespace {

using Support::translation;

// GoogleTest builds a new fixture for each test, so neither the folder nor the Admin carries
// anything over from one test to the next.
class AdminTest : public ::testing::Test {
protected:
    // Validation is private; a save runs it, so the tests see it through a save.
    ConfigurationFile validated(ConfigurationFile image) {
        // The save needs a path to write to. It also validates the image it is given in place,
        // which is why the local copy is returned and the caller's image stays as it was.
        image.LanguageFileName = dir.file("v.lan");
        admin.save_LanguageFile(image);
        return image;
    }

    Support::TempDir dir;
    Admin admin;
};

TEST_F(AdminTest, NamesObjects) {
    EXPECT_EQ(admin.get_ParameterComponent("Keyhold", "Main", "", "Caption"), "Keyhold.Main.Caption");
    EXPECT_EQ(admin.get_ParameterComponent("Keyhold", "Main", "Label1", "Caption"), "Keyhold.Main.Label1.Caption");
    // Spaces around a part are dropped, while the one inside "Key hold" stays.
    EXPECT_EQ(admin.get_ParameterComponent("  Key hold", "Main", "Label1(2)", "text "), "Key hold.Main.Label1(2).text");
}

TEST_F(AdminTest, ValidationPasses) {
    ConfigurationFile image;
    // Identifiers 0 and -2 are invalid and the second 5 is a duplicate, so only "a" and "d" should
    // remain.
    image.indexes = {{5, "a", false}, {0, "b", false}, {5, "c", false}, {7, "d", false}, {-2, "e", false}};
    image.Languages = {{1, "A", false}};
    image.Translations = {
        translation(1, "A", 7, "d", "first \"word\" here"),
        translation(1, "A", 0, "b", "to object 0"),
        translation(1, "A", 7, "d", "second text of 7"),
        translation(2, "B", 7, "d", "7 in B"),
        translation(1, "A", 99, "gone", "object missing from the table is kept"),
    };
    const ConfigurationFile v = validated(image);

    ASSERT_EQ(v.indexes.size(), 2u);
    EXPECT_EQ(v.indexes[0], (indexes{5, "a", false}));
    EXPECT_EQ(v.indexes[1], (indexes{7, "d", false}));
    // Of five translations two go: the one for object 0 and the second text for object 7 in
    // language A. The text for 7 in B stays because a duplicate needs the same language as well as
    // the same object.
    ASSERT_EQ(v.Translations.size(), 3u);
    EXPECT_EQ(v.Translations[0].value, "first word here");
    EXPECT_EQ(v.Translations[1].value, "7 in B");
    // Identifier 99 has no entry in the index table, yet its translation is kept.
    EXPECT_EQ(v.Translations[2].Object.iniID, 99);
    EXPECT_EQ(v.Languages, image.Languages);
}

// When cleaning would leave a table empty, or a table is empty already, validation changes neither
// table. The quotes and duplicates put into these images show that no partial cleaning happens
// either.
TEST_F(AdminTest, ValidationGivesUpRatherThanEmptyATable) {
    struct Case {
        const char *what;
        ConfigurationFile image;
    };
    // Dropping the translations for object 0 would leave none, so even the quotes in the first one
    // must stay.
    ConfigurationFile allZero;
    allZero.indexes = {{3, "x", false}};
    allZero.Translations = {translation(1, "A", 0, "x", "a \"q\""), translation(1, "A", 0, "y", "b")};
    // Neither 0 nor -1 is a valid identifier, so the index table would end up empty; the duplicate
    // translations must then survive too.
    ConfigurationFile badIds;
    badIds.indexes = {{0, "x", false}, {-1, "y", false}};
    badIds.Translations = {translation(1, "A", 3, "x", "\"q\""), translation(1, "A", 3, "x", "dup")};
    ConfigurationFile noTranslations;
    noTranslations.indexes = {{0, "x", false}};
    ConfigurationFile noIndexes;
    noIndexes.Translations = {translation(1, "A", 3, "x", "\"q\""), translation(1, "A", 3, "x", "dup")};

    for (Case c : {Case{"every translation points at 0", allZero}, Case{"no valid identifier", badIds},
                   Case{"absent translations", noTranslations}, Case{"absent indexes", noIndexes}}) {
        const ConfigurationFile v = validated(c.image);
        EXPECT_EQ(v.indexes, c.image.indexes) << c.what;
        EXPECT_EQ(v.Translations, c.image.Translations) << c.what;
    }
}

TEST_F(AdminTest, AppendInfoBuildsTheTablesAndKeepsOneTextPerLanguage) {
    ConfigurationFile db;
    // An image without a file name comes back unchanged, and so does one given a blank text.
    EXPECT_EQ(admin.append_Info("Keyhold", "Main", "Label1", "text", "Hello", "English", db), db);
    db.LanguageFileName = "k.lan";
    EXPECT_EQ(admin.append_Info("Keyhold", "Main", "Label1", "text", "   ", "English", db), db);

    db = admin.append_Info("Keyhold", "Main", "Label1", "text", "Hello", "English", db);
    ASSERT_EQ(db.indexes.size(), 1u);
    EXPECT_EQ(db.indexes[0], (indexes{1, "Keyhold.Main.Label1.text", false}));
    EXPECT_EQ(db.Languages, (std::vector<Languages>{{1, "English", false}}));
    ASSERT_EQ(db.Translations.size(), 1u);

    // A new object takes the next free identifier, 2, as the last check of this test confirms.
    db = admin.append_Info("Keyhold", "Main", "", "Caption", "Other", "English", db);
    // The same object and language already have a text, so it is replaced at its position. Four
    // successful calls therefore leave three translations. The surrounding spaces of the new text
    // are kept.
    db = admin.append_Info("Keyhold", "Main", "Label1", "text", " Hi again ", "English", db);
    db = admin.append_Info("Keyhold", "Main", "Label1", "text", "Ciao", "Italiano", db);
    ASSERT_EQ(db.Translations.size(), 3u);
    EXPECT_EQ(db.Translations[0].value, " Hi again ");
    EXPECT_EQ(db.Translations[2].value, "Ciao");
    // The Italian text shares object 1 with the English one; only the language is new, and it gets
    // identifier 2.
    EXPECT_EQ(db.Translations[2].Object.iniID, 1);
    EXPECT_EQ(db.Translations[2].Language, (Languages{2, "Italiano", false}));
    EXPECT_EQ(db.indexes[1].iniID, 2);
}

TEST_F(AdminTest, SetIndexRenumbersNamesButAlwaysAppendsReserved) {
    ConfigurationFile db;
    admin.set_Index("Keyhold.Main.Caption", 4, db);
    // The name exists already, so its identifier changes from 4 to 9 and no second entry appears.
    admin.set_Index("Keyhold.Main.Caption", 9, db);
    admin.set_Index("#reserved", 9, db);
    // The image passed in is changed and also returned, so both must be equal. The two "#reserved"
    // calls add an entry each, even with the same identifier, which makes three in all.
    const ConfigurationFile copy = admin.set_Index("#reserved", 9, db);
    EXPECT_EQ(copy, db);
    ASSERT_EQ(db.indexes.size(), 3u);
    EXPECT_EQ(db.indexes[0], (indexes{9, "Keyhold.Main.Caption", false}));
    EXPECT_EQ(db.indexes[2], (indexes{9, "#reserved", false}));
}

TEST_F(AdminTest, AppendSlotAlwaysAppendsAndNamesABlankParameter) {
    ConfigurationFile db;
    db.LanguageFileName = "k.lan";
    std::string parameter = "  ";
    // A blank parameter is filled in for the caller, so it must be a variable that the call can
    // write to.
    db = admin.append_Slot(822, "Select an account first.", "English", db, parameter);
    EXPECT_EQ(parameter, "#reserved");
    db = admin.append_Slot(822, "Again", "English", db);
    ASSERT_EQ(db.Translations.size(), 2u);
    EXPECT_EQ(db.Translations[1].Object, (indexes{822, "#reserved", false}));
    // Slot 822 now holds two English texts, and the lookup returns the first.
    EXPECT_EQ(admin.get_Translated("English", 822, db), "Select an account first.");
    EXPECT_EQ(admin.append_Slot(823, "", "English", db), db);
}

TEST_F(AdminTest, UpdateSlot) {
    ConfigurationFile db;
    db.LanguageFileName = "k.lan";
    std::string name = "Keyhold.Main.Caption";
    db = admin.append_Slot(900, "in A", "A", db, name);
    db = admin.append_Slot(900, "in B", "B", db);
    // Giving the B text a different object name makes it visible which name a new translation
    // takes and whether an update keeps the old one.
    db.Translations[1].Object.Name = "pattern of B";

    ConfigurationFile caller = db;
    ConfigurationFile out = admin.update_Slot(900, "in C", "C", caller);
    EXPECT_TRUE(admin.exists_Language("C", caller)); // the caller's image gains the language too
    ASSERT_EQ(out.Translations.size(), 3u);
    // The added text for C carries "Keyhold.Main.Caption" and not the name changed above.
    EXPECT_EQ(out.Translations[2].Object, (indexes{900, "Keyhold.Main.Caption", false}));
    EXPECT_EQ(out.Translations[2].Language, (Languages{3, "C", false}));

    // An empty text is stored here, whereas append_Slot ignores one. The entry keeps its position
    // and its own object name.
    out = admin.update_Slot(900, "", "B", out);
    EXPECT_EQ(out.Translations[1].value, "");
    EXPECT_EQ(out.Translations[1].Object.Name, "pattern of B");

    // An identifier that no slot has adds no translation.
    const ConfigurationFile noSlot = admin.update_Slot(12345, "x", "A", out);
    EXPECT_EQ(noSlot.Translations, out.Translations);

    // Without a file name the image stays empty.
    ConfigurationFile unnamed;
    EXPECT_EQ(admin.update_Slot(900, "x", "A", unnamed), ConfigurationFile());
}

// Four objects in three languages, with object 4 translated in A only. The ten translations lie in
// blocks: A at positions 0 to 3, B at 4 to 6 and C at 7 to 9. The quotes in the C texts reveal
// whether an operation validates its result, because validation removes them.
ConfigurationFile threeLanguages() {
    ConfigurationFile db;
    db.indexes = {{1, "o1", false}, {2, "o2", false}, {3, "o3", false}, {4, "o4", false}};
    db.Languages = {{1, "A", false}, {2, "B", false}, {3, "C", false}};
    for (int o = 1; o <= 4; ++o)
        db.Translations.push_back(translation(1, "A", o, "o" + std::to_string(o), "a"));
    for (int o = 1; o <= 3; ++o)
        db.Translations.push_back(translation(2, "B", o, "o" + std::to_string(o), "b"));
    for (int o = 1; o <= 3; ++o)
        db.Translations.push_back(translation(3, "C", o, "o" + std::to_string(o), "c \"q\""));
    return db;
}

TEST_F(AdminTest, DeleteLanguage) {
    const ConfigurationFile db = threeLanguages();
    const ConfigurationFile out = admin.delete_Language("B", db);
    // Ten translations less the three in B.
    EXPECT_EQ(out.Translations.size(), 7u);
    // The remaining languages keep their identifiers, so 2 is left as a gap and has no name.
    EXPECT_EQ(out.Languages, (std::vector<Languages>{{1, "A", false}, {3, "C", false}}));
    EXPECT_EQ(out.Translations.back().value, "c \"q\""); // not validated
    EXPECT_EQ(admin.get_LanguageName(2, out), "");
    EXPECT_EQ(admin.get_NumberOfLanguages(out), 2);

    EXPECT_EQ(admin.delete_Language("   ", db), db);
    // Language names are matched with regard to case, so "b" does not find "B".
    EXPECT_EQ(admin.delete_Language("b", db), db);
    ConfigurationFile one = db;
    // The only language left in the table cannot be deleted.
    one.Languages.resize(1);
    EXPECT_EQ(admin.delete_Language("A", one), one);
    // Three languages are listed but the only translation is in B, so deleting B would empty the
    // translations and is refused.
    ConfigurationFile onlyB;
    onlyB.Languages = db.Languages;
    onlyB.Translations = {translation(2, "B", 1, "o1", "b")};
    EXPECT_EQ(admin.delete_Language("B", onlyB), onlyB);
}

TEST_F(AdminTest, DeleteIndex) {
    const ConfigurationFile db = threeLanguages();
    const ConfigurationFile out = admin.delete_Index(2, db);
    EXPECT_EQ(out.indexes.size(), 3u);
    // Object 2 has a text in each of the three languages, so ten translations become seven.
    EXPECT_EQ(out.Translations.size(), 7u);
    EXPECT_FALSE(admin.exists_IndexIniID("2", out));
    EXPECT_EQ(out.Translations.back().value, "c q"); // validated

    EXPECT_EQ(admin.delete_Index(42, db), db);
    // Deleting the only object would empty the index table, so the image stays unchanged.
    ConfigurationFile single;
    single.indexes = {{1, "o1", false}};
    single.Translations = {translation(1, "A", 1, "o1", "a")};
    EXPECT_EQ(admin.delete_Index(1, single), single);
    // An object without translations can still be deleted, which takes the five entries back to
    // four.
    ConfigurationFile withoutTexts = db;
    withoutTexts.indexes.push_back({5, "lonely", false});
    EXPECT_EQ(admin.delete_Index(5, withoutTexts).indexes.size(), 4u);
}

TEST_F(AdminTest, Queries) {
    ConfigurationFile db = threeLanguages();
    // Inserting at the front moves the other translations up by one: A now lies at 1 to 4, B at 5
    // to 7 and C at 8 to 10. The positions expected below depend on this.
    db.Translations.insert(db.Translations.begin(), translation(1, "A", 822, "#reserved", "slot"));
    db.indexes.push_back({822, "#reserved", false});

    EXPECT_TRUE(admin.exists_IndexIniID("3", db));
    EXPECT_TRUE(admin.exists_IndexIniID(" +3 ", db));
    for (const char *notNumber : {"", "x", "3x", "3.5", "99999999999"})
        EXPECT_FALSE(admin.exists_IndexIniID(notNumber, db)) << notNumber;
    EXPECT_TRUE(admin.exists_Translation("o4", "A", db));
    EXPECT_FALSE(admin.exists_Translation("o4", "B", db));
    EXPECT_TRUE(admin.exists_TranslationObjectIndex(3, "C", db));
    EXPECT_EQ(admin.get_TranslationIndex(2, "B", db), 6);
    // There is no match, and the answer is 0, which is also the position of the first entry; the
    // result alone does not tell the two apart.
    EXPECT_EQ(admin.get_TranslationIndex(4, "B", db), 0);
    EXPECT_EQ(admin.get_TranslationID("o1", "C", db), 8);
    EXPECT_EQ(admin.get_IndexBYindex(822, db), (indexes{822, "#reserved", false}));
    EXPECT_EQ(admin.get_IndexBYindex(5, db), indexes{});
    EXPECT_EQ(admin.get_Index("o2", db), (indexes{2, "o2", false}));
    EXPECT_EQ(admin.get_ObjectName(4, db), "o4");
    // The next identifier is one above the highest, 822, and does not fill the gap after 4. An
    // empty image starts at 1.
    EXPECT_EQ(admin.get_FirstAvailableIniIndex(db), 823);
    EXPECT_EQ(admin.get_FirstAvailableLanguageIniIndex(db), 4);
    EXPECT_EQ(admin.get_FirstAvailableIniIndex(ConfigurationFile()), 1);
    EXPECT_EQ(admin.get_NumberOfIndexes(db), 5);
    EXPECT_EQ(admin.get_NumberOfTranslations(db), 11);
    // This is the last valid position, one less than the count of five, and -1 for an empty table.
    EXPECT_EQ(admin.get_ArrayUbound_Indexes(db.indexes), 4);
    EXPECT_EQ(admin.get_ArrayUbound_Indexes({}), -1);

    ConfigurationFile tiny;
    tiny.indexes = {{1, "o1", false}, {822, "#reserved", false}};
    tiny.Translations = {translation(1, "A", 822, "#reserved", "slot"), translation(1, "A", 1, "o1", "a"),
                         translation(2, "B", 1, "o1", "b")};
    EXPECT_EQ(admin.get_IndexesName(tiny), "1, o1\r\n822, #reserved");
    // The list of translations leaves out the "#reserved" entry, although the list of indexes
    // above includes it.
    EXPECT_EQ(admin.get_Translations(tiny), "1, o1, A, a\r\n1, o1, B, b");
    EXPECT_EQ(admin.get_Translations(ConfigurationFile()), "");
}

TEST_F(AdminTest, IncludeProperty) {
    // Case matters for some names only: "Index" and "Name" are excluded while "index" and "name"
    // pass, but "MouseIcon" is excluded in either spelling. "myCONNECTIONstringX" shows that a
    // connection string is recognised inside a longer name and in any case.
    for (const char *no : {"Index", "BackPicture", "ConnectionString", "myCONNECTIONstringX", "Name", "hWnd",
                           "OLEDBString", "MouseIcon", "mouseicon"})
        EXPECT_FALSE(admin.IncludeProperty(no)) << no;
    for (const char *yes : {"Caption", "Tag", "ToolTipText", "index", "name", "text", "toolTip"})
        EXPECT_TRUE(admin.IncludeProperty(yes)) << yes;
}

TEST_F(AdminTest, Declarations) {
    const std::string text = admin.get_QXDeclarations();
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(text.rfind("Option Explicit\r\nPublic MyQX_Language As New QX_Language.Main", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 9), "\r\nEnd Sub");
    // Five line breaks mean six lines, with none after the final "End Sub".
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5);
    EXPECT_EQ(admin.get_QXDeclarationsModuleName(), "QX_Language_shared");
    EXPECT_EQ(admin.version(), "1.0.264");
}

} // namespace
} // namespace QX_Language
