/*
 * Tests the step that turns an INI language source into a language file, and the file it produces
 * for the program. The CompiledLanguageFile tests load the file named by KEYHOLD_LANGUAGE_FILE and
 * check its content: the languages, the completeness of the texts and the spaces at their ends.
 * The LanguageSourceTest cases compile small sources from memory, where a fault must give no image
 * and at least one error. Main is used once, to show that the translator reads the same file as
 * Admin.
 */
#include "TestSupport.h"

#include <LanguageSource.h>
#include <qx_language/Admin.h>
#include <qx_language/Main.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace QX_Language {
namespace {

// Every message text index that the main program and its editors ask the translator for.
std::vector<std::int32_t> messageIndices() {
    std::vector<std::int32_t> ids = {
        1,   2,   3,   4,   5,   6,   7,   8,   14,  16,  18,  21,  22,  23,  24,  25,  26,  27,  28,  29,
        32,  34,  36,  38,  40,  42,  44,  45,  46,  47,  48,  49,  50,  51,  52,  53,  55,  56,  57,  58,
        59,  60,  61,  62,  63,  64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,
        79,  80,  81,  82,  83,  582, 583, 584, 585, 586, 587, 588, 589, 590, 591, 618, 619, 620, 621, 622,
        623, 650, 651, 652, 653, 654, 655, 656, 717, 718, 719, 720, 721, 773, 774, 775, 776, 777, 800, 802,
        809, 810, 812, 813, 814, 815, 816, 817, 818, 819, 820, 821, 822, 823, 824, 825, 826, 827, 828, 836,
        840, 841, 842, 843, 844, 845, 846, 847, 848, 849, 850, 851, 864, 868, 883, 884, 885, 886, 887, 924,
        925};
    // Adds the odd numbers 593 to 617 and 625 to 649, 26 in all. The range 618 to 623 is skipped
    // because the list above already has it in full.
    for (std::int32_t id = 593; id <= 649; id += 2) // counted and plain kind bar captions
        if (id < 618 || id > 623)
            ids.push_back(id);
    return ids;
}

class CompiledLanguageFile : public ::testing::Test {
protected:
    // Loaded afresh for each test. The image is a copy of what Admin holds, and is passed back to
    // Admin's lookups as an argument.
    void SetUp() override { image = admin.get_ConfigurationFile(KEYHOLD_LANGUAGE_FILE); }

    Admin admin;
    ConfigurationFile image;
};

TEST_F(CompiledLanguageFile, OffersEnglishFirstAndFourMoreLanguages) {
    std::vector<std::string> names;
    for (const Languages &language : image.Languages)
        names.push_back(language.Name);
    // Both the names and their order are fixed here, so adding or moving a language means changing
    // this list. An image that failed to load has no languages and is caught here too.
    EXPECT_EQ(names, (std::vector<std::string>{"English", "Italiano", "Deutsch", "Français", "Español"}));
    EXPECT_EQ(admin.get_DefaultLanguage(image), "English");
    EXPECT_EQ(image.version, admin.version());
}

TEST_F(CompiledLanguageFile, HoldsEveryMessageInEveryLanguage) {
    for (const Languages &language : image.Languages) {
        for (const std::int32_t id : messageIndices()) {
            // Two separate demands: the language must have an entry for the message, and the text
            // found must not be empty.
            EXPECT_TRUE(admin.exists_TranslationObjectIndex(id, language.Name, image))
                << "message " << id << " has no text in " << language.Name;
            EXPECT_FALSE(admin.get_Translated(language.Name, id, image, false).empty())
                << "message " << id << " is empty in " << language.Name;
        }
    }
}

TEST_F(CompiledLanguageFile, HoldsEveryObjectInEveryLanguage) {
    for (const indexes &object : image.indexes)
        for (const Languages &language : image.Languages)
            EXPECT_TRUE(admin.exists_TranslationObjectIndex(object.iniID, language.Name, image))
                << object.iniID << " (" << object.Name << ") has no text in " << language.Name;
}

// Texts such as " of " or "Password of " are joined to names and numbers: a translation
// that loses a space at either end runs the words together.
TEST_F(CompiledLanguageFile, EveryTranslationKeepsTheEnglishSpacesAtItsEnds) {
    // Reduces a text to two flags, a space in front and a space at the back: " of " gives true and
    // true, "Password of " gives false and true. The empty test comes first because front() and
    // back() are undefined on an empty string. How many spaces there are is not compared.
    const auto ends = [](const std::string &text) {
        return std::pair{!text.empty() && text.front() == ' ', !text.empty() && text.back() == ' '};
    };
    for (const indexes &object : image.indexes) {
        const auto english = ends(admin.get_Translated("English", object.iniID, image, false));
        for (const Languages &language : image.Languages) {
            const std::string text = admin.get_Translated(language.Name, object.iniID, image, false);
            EXPECT_EQ(ends(text), english) << object.iniID << " in " << language.Name << ": '" << text << "'";
        }
    }
}

TEST_F(CompiledLanguageFile, TheTranslatorReadsIt) {
    Main tr;
    tr.load_LanguageFile(KEYHOLD_LANGUAGE_FILE);
    tr.set_Language("Italiano");
    EXPECT_EQ(tr.Translate("720"), " di "); // quoted spaces survive the build
    // A language given in the call takes precedence over the one chosen with set_Language.
    EXPECT_EQ(tr.Translate("720", "English"), " of ");
}

class LanguageSourceTest : public ::testing::Test {
protected:
    std::optional<ConfigurationFile> compile(const std::string &text) {
        // Clears the report first, so errors and warnings belong to this compile alone, even when
        // a test calls it in a loop.
        report = {};
        return LanguageSource::compile(IniDocument::parse(text), "out.lan", report);
    }

    LanguageSource::Report report;
    Admin admin;
};

TEST_F(LanguageSourceTest, CompilesTheIniForm) {
    const std::string longText(300, 'x');
    // Italiano is written first, yet English with the lower number 1 becomes the default. The
    // 300-byte text must arrive whole, and the quotes around " Keyhold " protect its outer spaces
    // without becoming part of the text. A text missing in one language is a warning, so an image
    // is still produced.
    const auto image = compile("[Languages]\n2=Italiano\n1=English\n"
                               "[Indexes]\n822=#reserved\n10000=Keyhold.Main.Caption\nKeyhold.Main.Caption=10000\n"
                               "[English]\n822=" + longText + "\n10000=Keyhold\n"
                               "[Italiano]\n10000=\" Keyhold \"\n");
    ASSERT_TRUE(image) << (report.errors.empty() ? "" : report.errors[0]);
    EXPECT_EQ(admin.get_DefaultLanguage(*image), "English");
    EXPECT_EQ(admin.get_Translated("English", 822, *image), longText);
    EXPECT_EQ(admin.get_Translated("Italiano", 10000, *image), " Keyhold ");
    EXPECT_EQ(admin.get_Index("Keyhold.Main.Caption", *image).iniID, 10000);
    ASSERT_EQ(report.warnings.size(), 1u); // 822 has no Italian text
    EXPECT_NE(report.warnings[0].find("822"), std::string::npos);
}

TEST_F(LanguageSourceTest, RefusesBrokenSources) {
    // Declares one language and the objects 1 and 2. Each tail is appended to it and adds its own
    // contradiction.
    const std::string head = "[Languages]\n1=English\n[Indexes]\n1=#reserved\n2=Keyhold.Main.Caption\n";
    const char *broken[] = {
        "[English]\n1=a\n1=b\n",                  // a text given twice
        "[English]\n3=no such object\n",          // no object
        "[English]\n1=say \"hi\" now\n",          // a double quote
        "[English]\n1=   \n",                     // blank
        "[Indexes]\n2=#reserved\n[English]\n1=a\n", // an identifier given twice (a second section)
        "[Indexes]\nKeyhold.Main.Caption=3\n",    // the reverse entry disagrees
        "[Indexes]\n5=Keyhold.Main.Caption\n",    // one name, two identifiers
    };
    for (const char *tail : broken) {
        EXPECT_FALSE(compile(head + tail)) << tail;
        // A refusal must explain itself: no image and an empty error list would also fail.
        EXPECT_FALSE(report.errors.empty()) << tail;
    }
    EXPECT_FALSE(compile("[Indexes]\n1=#reserved\n[English]\n1=a\n")); // no languages
}

TEST_F(LanguageSourceTest, CompileFileWritesAFileThatReadsBack) {
    Support::TempDir dir;
    Support::writeAll(dir.file("k.ini"), "[Languages]\n1=English\n[Indexes]\n7=#reserved\n[English]\n7=Seven\n");
    EXPECT_TRUE(LanguageSource::compileFile(dir.file("k.ini"), dir.file("k.lan"), report));
    // Reads the result through Admin, so the written file is checked by its content and not just
    // by the returned true.
    EXPECT_EQ(admin.get_Translated("English", 7, admin.get_ConfigurationFile(dir.file("k.lan"))), "Seven");
    // A source that cannot be read and a target folder that does not exist both end in false.
    EXPECT_FALSE(LanguageSource::compileFile(dir.file("missing.ini"), dir.file("m.lan"), report));
    EXPECT_FALSE(LanguageSource::compileFile(dir.file("k.ini"), dir.file("no/folder/k.lan"), report));
}

} // namespace
} // namespace QX_Language
