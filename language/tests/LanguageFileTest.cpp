/*
 * Pins down the binary layout of a language file and the way Admin loads and saves it. The layout
 * tests compare LanguageFile::encode and decode with bytes assembled by hand, so an error made the
 * same way in both directions still shows. The Io tests then go through Admin and real files: a
 * load replaces the image that Admin holds only when the file decodes, and a save works on the
 * image passed in, not on the held one. sampleImage and sampleBytes describe the same data and
 * must be changed together.
 */
#include "TestSupport.h"

#include <qx_language/Admin.h>
#include <qx_language/LanguageFile.h>

#include <gtest/gtest.h>

namespace QX_Language {
namespace {

using Support::Bytes;

ConfigurationFile sampleImage() {
    ConfigurationFile image;
    image.LanguageFileName = "/tmp/a.lan";
    image.UpdateDate = 1.5; // 31 December 1899, noon
    image.version = "1.0.264";
    image.indexes = {{7, "Keyhold.Main.Caption", true}, {822, "#reserved", false}};
    image.Languages = {{1, "English", false}};
    image.Translations = {Support::translation(1, "English", 7, "Keyhold.Main.Caption", "Keyhold"),
                          Support::translation(1, "English", 822, "#reserved", "Select an account first.")};
    // One translation is flagged and the other is not, so both flag values appear in the encoded
    // bytes.
    image.Translations[1].modified = true;
    return image;
}

// The same image as sampleImage, written out field by field.
std::string sampleBytes() {
    Bytes b;
    // Texts are preceded by a 16-bit byte count. The eight raw bytes are the double 1.5 in
    // little-endian order.
    b.text("/tmp/a.lan").raw({0, 0, 0, 0, 0, 0, 0xF8, 0x3F}).text("1.0.264");
    // A table starts with its dimension count, entry count and lower bound, here 1, 2 and 0,
    // followed by the entries.
    b.i16(1).i32(2).i32(0).named(7, "Keyhold.Main.Caption", true).named(822, "#reserved", false);
    b.i16(1).i32(1).i32(0).named(1, "English", false);
    b.i16(1).i32(2).i32(0);
    // A translation repeats its language and object entries in full, then gives its own modified
    // flag and its text. True is written as -1, that is, with all 16 bits set.
    b.named(1, "English", false).named(7, "Keyhold.Main.Caption", false).i16(0).text("Keyhold");
    b.named(1, "English", false).named(822, "#reserved", false).i16(-1).text("Select an account first.");
    return b.s;
}

TEST(LanguageFileLayout, EncodesTheImageFieldAfterField) {
    const auto bytes = LanguageFile::encode(sampleImage());
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), sampleBytes());
}

TEST(LanguageFileLayout, DecodesAHandBuiltFile) {
    const auto image = LanguageFile::decode(sampleBytes());
    ASSERT_TRUE(image);
    EXPECT_EQ(*image, sampleImage());
}

TEST(LanguageFileLayout, AbsentTablesAreThreeZeroDimensionCounts) {
    ConfigurationFile image;
    image.LanguageFileName = "x";
    image.version = "v";
    const auto bytes = LanguageFile::encode(image);
    ASSERT_TRUE(bytes);
    // A table without entries is written as the dimension count 0 alone, with no entry count or
    // lower bound after it.
    const std::string expected = Bytes().text("x").raw({0, 0, 0, 0, 0, 0, 0, 0}).text("v").i16(0).i16(0).i16(0).s;
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), expected);

    const auto back = LanguageFile::decode(expected);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, image);
}

TEST(LanguageFileLayout, AnyNonZeroBooleanReadsAsTrue) {
    std::string bytes = sampleBytes();
    // The first object's modified flag follows its 4-byte id and its counted 20-byte name.
    const std::size_t flag = 2 + 10 + 8 + 2 + 7 + 2 + 4 + 4 + 4 + 2 + 20;
    // The sum gives offset 65. Writing 1 and then 0 there makes the flag 1 instead of the -1 that
    // encode writes, and it must still read as true.
    bytes[flag] = 1;
    bytes[flag + 1] = 0;
    const auto image = LanguageFile::decode(bytes);
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->indexes[0].modified);
}

TEST(LanguageFileLayout, EveryTruncationIsRefused) {
    const std::string whole = sampleBytes();
    // Runs from the empty file up to one byte short of the whole, so a cut inside a count, a
    // number or a text is covered.
    for (std::size_t n = 0; n < whole.size(); ++n)
        EXPECT_FALSE(LanguageFile::decode(whole.substr(0, n))) << "length " << n;
}

TEST(LanguageFileLayout, DamagedTablesAreRefused) {
    const std::string head = Bytes().text("p").raw({0, 0, 0, 0, 0, 0, 0, 0}).text("v").s;
    const std::string entry = Bytes().named(1, "English", false).s;
    struct Case {
        const char *what;
        std::string bytes;
    };
    // An entry count of 0 is refused even though the rest of that file is complete: an empty table
    // has to use dimension count 0. The huge count must be rejected against the bytes that remain,
    // and the text count 65535 has only three bytes behind it.
    const Case cases[] = {
        {"two dimensions", head + Bytes().i16(2).i32(1).i32(0).s + entry},
        {"negative dimensions", head + Bytes().i16(-1).s},
        {"entry count 0", head + Bytes().i16(1).i32(0).i32(0).i16(0).i16(0).s},
        {"negative entry count", head + Bytes().i16(1).i32(-3).i32(0).s + entry},
        {"lower bound 1", head + Bytes().i16(1).i32(1).i32(1).s + entry},
        {"count past the end", head + Bytes().i16(1).i32(0x7FFFFFFF).i32(0).s + entry},
        {"text count past the end", head + Bytes().i16(1).i32(1).i32(0).i32(1).raw({0xFF, 0xFF}).s + "abc"},
        {"missing tables", head},
    };
    for (const Case &c : cases)
        EXPECT_FALSE(LanguageFile::decode(c.bytes)) << c.what;
}

TEST(LanguageFileLayout, TextLongerThanItsCountCanHoldIsNotEncoded) {
    ConfigurationFile image = sampleImage();
    // 65535 is the largest value of the 16-bit count; 65536 would wrap to 0, so encode has to
    // refuse instead of truncating.
    image.Translations[0].value.assign(65536, 'x');
    EXPECT_FALSE(LanguageFile::encode(image));
    image.Translations[0].value.assign(65535, 'x');
    EXPECT_TRUE(LanguageFile::encode(image));
}

class LanguageFileIo : public ::testing::Test {
protected:
    Support::TempDir dir;
    Admin admin;
};

TEST_F(LanguageFileIo, SaveAndLoadGiveTheImageBack) {
    ConfigurationFile image = sampleImage();
    image.LanguageFileName = dir.file("k.lan");
    image.version = "old";
    // The save stamps the caller's image with the current version and date. That is why the image
    // itself, and not a fresh sample, is compared after the load.
    admin.save_LanguageFile(image);
    EXPECT_EQ(image.version, "1.0.264");
    EXPECT_GT(image.UpdateDate, 40000.0); // a date of this century

    admin.load_LanguageFile(image.LanguageFileName);
    EXPECT_EQ(admin.get_ConfigurationFile(), image);
}

TEST_F(LanguageFileIo, LoadReplacesTheStoredPathWithThePathUsed) {
    Support::writeAll(dir.file("k.lan"), sampleBytes()); // stores /tmp/a.lan
    admin.load_LanguageFile(dir.file("k.lan"));
    ConfigurationFile expected = sampleImage();
    expected.LanguageFileName = dir.file("k.lan");
    EXPECT_EQ(admin.get_ConfigurationFile(), expected);
}

TEST_F(LanguageFileIo, MissingOrDamagedFileLeavesTheHeldImage) {
    Support::writeAll(dir.file("good.lan"), sampleBytes());
    const std::string whole = sampleBytes();
    // Three bytes are missing from the last text, so the damage appears only at the very end of
    // decoding; nothing read before it may reach the held image.
    Support::writeAll(dir.file("cut.lan"), whole.substr(0, whole.size() - 3));
    admin.load_LanguageFile(dir.file("good.lan"));
    const ConfigurationFile before = admin.get_ConfigurationFile();

    admin.load_LanguageFile(dir.file("missing.lan"));
    EXPECT_EQ(admin.get_ConfigurationFile(), before);
    admin.load_LanguageFile(dir.file("cut.lan"));
    EXPECT_EQ(admin.get_ConfigurationFile(), before);
    // Asking by path returns the held image after the load attempt, so a failed load hands back
    // the previous data, not an empty image.
    EXPECT_EQ(admin.get_ConfigurationFile(dir.file("cut.lan")), before);
}

TEST_F(LanguageFileIo, GetConfigurationFileLoadsOnlyForANonBlankName) {
    Support::writeAll(dir.file("k.lan"), sampleBytes());
    EXPECT_EQ(admin.get_ConfigurationFile("   "), ConfigurationFile());
    EXPECT_EQ(admin.get_ConfigurationFile(dir.file("k.lan")).indexes.size(), 2u);
}

TEST_F(LanguageFileIo, SaveLeavesNothingOfALongerOldFile) {
    const std::string path = dir.file("k.lan");
    // The old file is far longer than the new one, so bytes left over from it would show in the
    // comparison.
    Support::writeAll(path, std::string(10000, 'z'));
    ConfigurationFile image = sampleImage();
    image.LanguageFileName = path;
    admin.save_LanguageFile(image);
    const auto expected = LanguageFile::encode(image);
    ASSERT_TRUE(expected);
    EXPECT_EQ(Support::readAll(path), std::string(expected->begin(), expected->end()));
}

TEST_F(LanguageFileIo, FailedSaveKeepsTheOldFileAndLeavesNoTemporaryFile) {
    const std::string path = dir.file("k.lan");
    Support::writeAll(path, "old content");
    ConfigurationFile image = sampleImage();
    image.LanguageFileName = path;
    // 70000 bytes exceed the 16-bit text count, so the image cannot be encoded and the existing
    // file must stay as it was.
    image.Translations[0].value.assign(70000, 'x');
    admin.save_LanguageFile(image);
    EXPECT_EQ(Support::readAll(path), "old content");

    image = sampleImage();
    image.LanguageFileName = dir.file("no/such/folder/k.lan");
    admin.save_LanguageFile(image);
    // The one entry is k.lan: neither the refused image nor the missing folder may leave anything
    // else behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(LanguageFileIo, SaveDoesNotTouchTheHeldImage) {
    ConfigurationFile image = sampleImage();
    image.LanguageFileName = dir.file("k.lan");
    admin.save_LanguageFile(image);
    EXPECT_EQ(admin.get_ConfigurationFile(), ConfigurationFile());
}

TEST_F(LanguageFileIo, LoadWithValidationValidates) {
    ConfigurationFile image = sampleImage();
    image.Translations[0].value = "say \"hi\"";
    const auto bytes = LanguageFile::encode(image);
    Support::writeAll(dir.file("k.lan"), std::string(bytes->begin(), bytes->end()));
    admin.load_LanguageFile(dir.file("k.lan"));
    // A plain load keeps the double quotes; the load with validation removes them from the held
    // text.
    EXPECT_EQ(admin.get_ConfigurationFile().Translations[0].value, "say \"hi\"");
    admin.load_LanguageFile(dir.file("k.lan"), true);
    EXPECT_EQ(admin.get_ConfigurationFile().Translations[0].value, "say hi");
}

} // namespace
} // namespace QX_Language
