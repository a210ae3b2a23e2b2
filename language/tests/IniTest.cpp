/*
 * Exercises INI reading, writing and scanning against real files in a temporary folder. A test
 * usually puts a whole file in place with write(), passes its path to the static Functions or to
 * the Ini object, and compares the returned value or the exact text left on disk. Messages raised
 * on the way are collected by the fixture, so a test can demand silence as well as a report.
 */
#include "TestSupport.h"

#include <qx_language/Functions.h>
#include <qx_language/Ini.h>
#include <qx_language/IniFile.h>

#include <gtest/gtest.h>

namespace QX_Language {
namespace {

class IniTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reporter is set through the static Functions, not on this object. Title and text are
        // joined with a bar, so a test can check both in one string.
        Functions::set_MessageReporter([this](const std::string &text, const std::string &title) {
            messages.push_back(title + "|" + text);
        });
    }
    // The callback captured this fixture, so it must be replaced before the fixture is destroyed;
    // a later message would write into a dead vector.
    void TearDown() override { Functions::set_MessageReporter({}); }

    std::string write(const std::string &content) {
        Support::writeAll(file, content);
        return file;
    }

    Support::TempDir dir;
    // Initialised from dir, which therefore has to stay declared above it.
    std::string file = dir.file("lang.ini");
    std::vector<std::string> messages;
    Ini ini;
};

// Section and key names match without regard to case or outer blanks, and the first of two equal
// keys wins. Quotes are removed only as a pair, so "half keeps its one. Key 4 reads as empty
// because a second section of the same name is not consulted.
TEST_F(IniTest, ProfileRules) {
    write("; comment=1\n"
          "top=before any section\n"
          "[ indexes ]\n"
          "  1 = Keyhold.Main.Caption  \n"
          "1=second one loses\n"
          "2=\"quoted\"\n"
          "3=\"half\n"
          "junk line\n"
          "[Indexes]\n"
          "4=later section of the same name\n");
    struct Case {
        const char *section;
        const char *key;
        const char *expected;
    };
    const Case cases[] = {
        {"Indexes", "1", "Keyhold.Main.Caption"},
        {"INDEXES", " 1", "Keyhold.Main.Caption"},
        {"Indexes", "2", "quoted"},
        {"Indexes", "3", "\"half"},
        {"Indexes", "4", ""},
        {"Indexes", "top", ""},
        {"Indexes", "; comment", ""},
        {"Missing", "1", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Functions::read_IniValue(file, c.section, c.key), c.expected) << c.section << "/" << c.key;
    // A missing file reads like a missing key: an empty value and no message.
    EXPECT_EQ(Functions::read_IniValue(dir.file("missing.ini"), "Indexes", "1"), "");
    EXPECT_TRUE(messages.empty());
}

TEST_F(IniTest, ValuesAreCutAfter253Bytes) {
    // The é takes two bytes, at positions 253 and 254, so a cut at 253 would split it and the
    // value ends at 252. The zero byte is added as a separate string because a literal would end
    // there.
    write("[S]\nlong=" + std::string(300, 'a') + "\nutf8=" + std::string(252, 'b') + "\xC3\xA9" + "\nzero=ab" +
          std::string(1, '\0') + "cd\n");
    EXPECT_EQ(Functions::read_IniValue(file, "S", "zero"), "ab");
    EXPECT_EQ(Functions::read_IniValue(file, "S", "long"), std::string(253, 'a'));
    EXPECT_EQ(Functions::read_IniValue(file, "S", "utf8"), std::string(252, 'b')); // no half character
    const auto doc = IniDocument::load(file);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->value("s", "LONG")->size(), 300u); // the document itself never cuts
}

TEST_F(IniTest, WritesCreateAndKeepTheRest) {
    const std::string path = dir.file("created.ini");
    Functions::write_IniValue(path, "Indexes", "1", "one");
    Functions::write_IniValue(path, "Other", "k", "v");
    Functions::write_IniValue(path, "indexes", "2", "two");
    // Key 1 is replaced in place and the section header keeps its first spelling.
    Functions::write_IniValue(path, "INDEXES", "1", "uno");
    EXPECT_EQ(Support::readAll(path), "[Indexes]\n1=uno\n2=two\n[Other]\nk=v\n");

    // The new key z goes after the last entry of [A], ahead of the blank line. CRLF, the spacing
    // of "x = 1" and the missing final line break all survive.
    write("; keep me\r\n[A]\r\nx = 1\r\n\r\n[B]\r\ny=2");
    Functions::write_IniValue(file, "a", "z", "3");
    Functions::write_IniValue(file, "B", "y", "4");
    EXPECT_EQ(Support::readAll(file), "; keep me\r\n[A]\r\nx = 1\r\nz=3\r\n\r\n[B]\r\ny=4");
    EXPECT_TRUE(messages.empty());
}

TEST_F(IniTest, BlankFileOrSectionIsReported) {
    // A blank key is accepted; a blank file or section is not. The check returns its text without
    // reporting it, which is why two messages are expected below, from the read and the write.
    EXPECT_EQ(Functions::check_IniParameters("f", "s", ""), "");
    EXPECT_EQ(Functions::check_IniParameters(" ", "Indexes", "7"),
              "Some parameter has been modified!\r\nIniFileName :  \r\nApplication : Indexes\r\n"
              "Parameter   : 7\r\n");
    EXPECT_EQ(Functions::read_IniValue(file, "", "1"), "");
    Functions::write_IniValue("", "S", "k", "v");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].substr(0, 20), "Reading IniFileName|");
    EXPECT_EQ(messages[1].substr(0, 20), "Writing IniFileName|");
}

// A line break in the value, or an equals sign in the key, makes the whole write a no-op; nothing
// is escaped or shortened.
TEST_F(IniTest, LineBreaksCannotCorruptTheFile) {
    write("[S]\na=1\n");
    Functions::write_IniValue(file, "S", "b", "two\n[Evil]\nc=3");
    Functions::write_IniValue(file, "S", "x=y", "1");
    EXPECT_EQ(Support::readAll(file), "[S]\na=1\n");
}

TEST_F(IniTest, ObjectScans) {
    // Key 3 is absent and key 4 is blank, and both count as free: three objects, last index 5, and
    // the object after 2 is 5. Zero means there is no further one.
    write("[Indexes]\n1=Keyhold.Main.Caption\n2=#reserved\n4=   \n5=#reserved\n");
    EXPECT_EQ(ini.get_NumberOfObjects(file), 3);
    EXPECT_EQ(ini.get_LastIndex(file), 5);
    EXPECT_EQ(ini.get_FirstAvailableIndex(file), 3);
    EXPECT_EQ(ini.get_NextObject(2, file), 5);
    EXPECT_EQ(ini.get_NextObject(5, file), 0);
    EXPECT_EQ(ini.get_NextObject(-7, file), 1);
    EXPECT_EQ(ini.get_ObjectName(2, file), "#reserved");
}

TEST_F(IniTest, ScansStopAtThe1001stBlankKey) {
    // Keys 1 and 1002 are 1000 blanks apart (found); 2004 lies past the 1001st blank.
    write("[Languages]\n1=English\n1002=Italiano\n2004=Deutsch\n");
    // The count of blanks restarts at a key that is found: 1003 to 2003 are 1001 blanks, so the
    // scan ends before 2004.
    EXPECT_EQ(ini.get_NumberOfLanguages(file), 2);
    EXPECT_EQ(ini.get_NextLanguage(1, file), 1002);
    EXPECT_EQ(ini.get_NextLanguage(1002, file), 0);
    EXPECT_EQ(ini.get_FirstAvailableLanguageIndex(file), 2);
    EXPECT_EQ(ini.get_LanguageName(1002, file), "Italiano");
}

TEST_F(IniTest, ObjectsAndValues) {
    write("[Indexes]\nKeyhold.Main.Caption=10000\nbad=ten\n[English]\n10000=Keyhold\n");
    EXPECT_EQ(ini.get_ObjectIndex("keyhold.main.caption", file), 10000);
    EXPECT_EQ(ini.get_ObjectIndex("bad", file), 0);
    EXPECT_EQ(ini.get_ObjectIndex("missing", file), 0);
    EXPECT_EQ(ini.get_Value(file, "English", 10000), "Keyhold");
    EXPECT_EQ(ini.get_Value(file, "Deutsch", 10000), "");

    // A #reserved name is stored under its number only, while an ordinary name also gets the
    // reverse entry from name to number.
    ini.set_Index("#reserved", 900, file);
    ini.set_Index("Keyhold.Main.menu_open.text", 10001, file);
    EXPECT_EQ(ini.get_ObjectName(900, file), "#reserved");
    EXPECT_EQ(ini.get_ObjectIndex("#reserved", file), 0);
    EXPECT_EQ(ini.get_ObjectIndex("Keyhold.Main.menu_open.text", file), 10001);
    EXPECT_EQ(ini.get_ObjectName(10001, file), "Keyhold.Main.menu_open.text");
}

TEST_F(IniTest, Delete) {
    write("[Indexes]\n1=a\n2=b\n");
    // Brackets around the section name are tolerated. A blank key or blank section deletes
    // nothing, so key 2 remains.
    ini.delete_(file, "[Indexes]", "1");
    ini.delete_(file, "Indexes", "");
    ini.delete_(file, "", "2");
    EXPECT_EQ(Support::readAll(file), "[Indexes]\n2=b\n");
    EXPECT_TRUE(Functions::delete_IniKey(file, "Indexes", "not there"));
}

TEST_F(IniTest, Keywords) {
    // Number bounds the search, so Gamma at 3 is not found; an unreadable Number counts as 0 and
    // hides Alpha too.
    write("[KeywordsInstr]\nNumber=2\n1=Alpha\n2=Beta\n3=Gamma\n[KeywordsSeparated]\nNumber=x\n1=Alpha\n");
    EXPECT_EQ(ini.get_KeywordsNumberInstr(file), 2);
    EXPECT_TRUE(ini.exists_KeywordInstr("beta", file));
    EXPECT_FALSE(ini.exists_KeywordInstr("alph", file));
    EXPECT_FALSE(ini.exists_KeywordInstr("", file));
    EXPECT_FALSE(ini.exists_KeywordInstr("Gamma", file));
    EXPECT_EQ(ini.get_KeywordsNumberSeparated(file), 0);
    EXPECT_FALSE(ini.exists_KeywordSeparated("alpha", file));
}

TEST_F(IniTest, InformationSection) {
    ini.writeQXLanguageInfos(file);
    EXPECT_EQ(Functions::read_IniValue(file, "QX_LanguageInfo", "HP"), ini.get_HomePage());
    EXPECT_EQ(Functions::read_IniValue(file, "QX_LanguageInfo", "QX_Language"), "1.0.264");
    EXPECT_FALSE(Functions::read_IniValue(file, "QX_LanguageInfo", "Lan file updated on").empty());
}

} // namespace
} // namespace QX_Language
