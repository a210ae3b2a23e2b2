// Language and INI files that are not what they claim: things that are no files at all,
// password files, texts at the limit of their 16-bit counts, bytes that are no UTF-8,
// and every case the fuzzer has kept. A load leaves the held image as it was, a read of
// the INI form answers the empty text, and nothing waits or grows without bound.
#include "TestSupport.h"

#include <qx_language/Admin.h>
#include <qx_language/IniFile.h>
#include <qx_language/LanguageFile.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using namespace QX_Language;
using Support::TempDir;
namespace fs = std::filesystem;

namespace {

std::vector<fs::path> corpusFiles(std::string_view target) {
    std::vector<fs::path> files;
    const fs::path dir = fs::path(KEYHOLD_FUZZ_CORPUS) / target;
    if (fs::is_directory(dir))
        for (const auto &entry : fs::directory_iterator(dir))
            if (entry.is_regular_file())
                files.push_back(entry.path());
    return files;
}

ConfigurationFile sentinel() {
    ConfigurationFile image;
    image.LanguageFileName = "held.lan";
    image.version = "held";
    image.indexes = {{7, "#reserved", false}};
    return image;
}

// Runs f with a deadline; a call that hangs on a FIFO is released by opening the FIFO's
// other end, and fails the test.
template <typename F>
auto withDeadline(const std::string &fifo, F &&f) {
    auto result = std::async(std::launch::async, std::forward<F>(f));
    if (result.wait_for(std::chrono::seconds(20)) == std::future_status::timeout) {
        ADD_FAILURE() << "the call does not return";
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    return result.get();
}

} // namespace

TEST(LanguageHostileInput, WhatIsNoLanguageFileLeavesTheHeldImage) {
    TempDir dir;
    const std::string fifo = dir.file("fifo.lan");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(dir.path() / "nowhere.lan", dir.path() / "dangling.lan");
    fs::create_symlink(dir.path() / "loop-b.lan", dir.path() / "loop-a.lan");
    fs::create_symlink(dir.path() / "loop-a.lan", dir.path() / "loop-b.lan");
    Support::writeAll(dir.file("plain"), "not a folder");
    Support::writeAll(dir.file("empty.lan"), "");

    std::vector<std::pair<std::string, std::string>> cases = {
        {"a FIFO", fifo},
        {"a character device without end", "/dev/zero"},
        {"a folder", dir.path().string()},
        {"a dangling link", dir.file("dangling.lan")},
        {"a link loop", dir.file("loop-a.lan")},
        {"a file used as a folder", dir.file("plain") + "/x.lan"},
        {"a name too long", dir.file(std::string(300, 'n'))},
        {"an empty file", dir.file("empty.lan")},
    };
    for (const auto &file : corpusFiles("kh_store_fuzz"))
        if (!file.filename().string().starts_with("regress-"))
            cases.push_back({"a password file " + file.filename().string(), file.string()});

    for (const auto &[name, path] : cases) {
        SCOPED_TRACE(name);
        Admin admin;
        admin.set_ConfigurationFile(sentinel());
        const ConfigurationFile held = withDeadline(fifo, [&] { return admin.get_ConfigurationFile(path, true); });
        EXPECT_EQ(held, sentinel());
        EXPECT_EQ(withDeadline(fifo, [&] { return IniFile::readValue(path, "Indexes", "1"); }), "");
    }
}

// Writing a key never replaces something that is no regular file: the write fails and
// the thing stays what it was.
TEST(LanguageHostileInput, IniWritesLeaveWhatIsNoFileAlone) {
    TempDir dir;
    const std::string fifo = dir.file("fifo.ini");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(dir.path() / "folder.ini");
    for (const std::string &path : {fifo, dir.file("folder.ini")}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(withDeadline(fifo, [&] { return IniFile::writeValue(path, "Indexes", "1", "x"); }));
        const auto status = fs::symlink_status(path);
        EXPECT_TRUE(fs::is_fifo(status) || fs::is_directory(status));
    }
}

// The INI reader takes any bytes: a binary language or password file reads as a file
// without the keys asked for, and the fuzzer's cases read without fault.
TEST(LanguageHostileInput, EveryFuzzCaseLoadsOrIsRefused) {
    const auto languageFiles = corpusFiles("kh_language_file_fuzz");
    ASSERT_FALSE(languageFiles.empty());
    for (const auto &file : languageFiles) {
        SCOPED_TRACE(file.string());
        Admin admin;
        admin.set_ConfigurationFile(sentinel());
        const ConfigurationFile held = admin.get_ConfigurationFile(file.string(), true);
        const bool seed = file.filename().string().rfind("regress-", 0) != 0;
        if (seed) {
            EXPECT_EQ(held.LanguageFileName, file.string()) << "a seed loads";
        }
        EXPECT_EQ(IniFile::readValue(file.string(), "Indexes", "1"), "");
    }
    const auto iniFiles = corpusFiles("kh_ini_fuzz");
    ASSERT_FALSE(iniFiles.empty());
    for (const auto &file : iniFiles) {
        SCOPED_TRACE(file.string());
        (void)IniFile::readValue(file.string(), "Indexes", "1");
        (void)IniFile::readValue(file.string(), "KeywordsInstr", "Number");
    }
    const auto indexes = std::find_if(iniFiles.begin(), iniFiles.end(),
                                      [](const fs::path &p) { return p.filename() == "indexes"; });
    ASSERT_NE(indexes, iniFiles.end());
    EXPECT_EQ(IniFile::readValue(indexes->string(), "INDEXES", "1"), "Keyhold.Main.Caption");
}

// A text fits the file up to 65,535 bytes; a save that meets one byte more writes
// nothing, so the old file stays whole.
TEST(LanguageHostileInput, TextsAtTheLimitOfTheirCount) {
    TempDir dir;
    const std::string path = dir.file("limits.lan");
    ConfigurationFile db;
    db.LanguageFileName = path;
    db.Languages = {{1, "English", false}};
    db.indexes = {{1, "#reserved", false}};
    db.Translations = {Support::translation(1, "English", 1, "#reserved", std::string(65535, 'v'))};
    Admin().save_LanguageFile(db);
    const std::string saved = Support::readAll(path);
    Admin reader;
    ASSERT_EQ(reader.get_ConfigurationFile(path).Translations.at(0).value.size(), 65535u);

    for (const auto &[name, grow] :
         {std::pair<const char *, int>{"a value", 0}, {"an object name", 1}, {"a language name", 2}}) {
        SCOPED_TRACE(name);
        ConfigurationFile longer = db;
        const std::string big(65536, 'x');
        switch (grow) {
        case 0: longer.Translations[0].value = big; break;
        case 1: longer.Translations[0].Object.Name = big; break;
        default: longer.Translations[0].Language.Name = big; break;
        }
        Admin().save_LanguageFile(longer);
        EXPECT_EQ(Support::readAll(path), saved);
    }
}

// Texts are bytes to the library: bytes that are no UTF-8 come back exactly.
TEST(LanguageHostileInput, BytesThatAreNoUtf8) {
    TempDir dir;
    const std::string path = dir.file("bytes.lan");
    const std::string invalid = "\xff\xfe\xc3(\xed\xa0\x80\xf8\x88\x80\x80\x80";
    ConfigurationFile db;
    db.LanguageFileName = path;
    db.Languages = {{1, invalid, false}};
    db.indexes = {{1, invalid, false}};
    db.Translations = {Support::translation(1, invalid, 1, invalid, invalid)};
    Admin().save_LanguageFile(db);
    const ConfigurationFile back = Admin().get_ConfigurationFile(path);
    ASSERT_EQ(back.Translations.size(), 1u);
    EXPECT_EQ(back.Translations[0].value, invalid);
    EXPECT_EQ(back.Languages.at(0).Name, invalid);

    const std::string ini = dir.file("bytes.ini");
    Support::writeAll(ini, "[Indexes]\n1=" + invalid + "\n");
    EXPECT_EQ(IniFile::readValue(ini, "Indexes", "1"), invalid);
}
