// Writes the seed corpora of the fuzz targets: valid password files (under the
// fuzzers' master password "fuzz"), language files and INI files of every shape, made
// by the libraries' own writers. Run it by hand when a file format changes, from the
// fuzzing build, whose store seals its files at the smallest costs (8 KiB, 1 pass) so
// that the store's target reads hundreds of them a second:
//   cmake --build build-fuzz --target kh_make_corpus
//   build-fuzz/bin/kh_make_corpus fuzz build/bin/Keyhold.lan keyhold/lang/Keyhold.ini
// Cases that the fuzzer found are kept beside the seeds as regress-<what>.
#include <qx_kh/KH.h>
#include <qx_kh/Kinds.h>
#include <qx_language/Admin.h>
#include <qx_language/LanguageFile.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Must equal the password that store_file_fuzz.cpp loads with, or the seeds would no longer reach
// the account operations behind the load.
constexpr const char* SeedPassword = "fuzz";

// Binary mode keeps line ends and zero bytes as they are. A file that cannot be opened gives an
// empty string.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Fills the texts of the given kind and the shared ones, each with a different value, so that
// swapped fields would show. With the tag "x" the kind's texts become x0, x1 and so on. Texts of
// other kinds are left alone, and an unknown kind gets only the shared ones.
QX_KH::Account filledAccount(QX_KH::Accounts kind, const std::string& tag)
{
    QX_KH::Account account;
    account.Type = kind;
    auto texts = QX_KH::accountTexts(account);
    if (const auto* info = QX_KH::findKind(kind))
        for (int i = 0; i < info->TextCount; ++i)
            *texts[static_cast<size_t>(info->FirstText + i)] = tag + std::to_string(i);
    // The number is the index in the whole text list and does not start again at 0; the "c" keeps
    // these values apart from the kind's own.
    for (int i = QX_KH::KindTextCount; i < QX_KH::AccountTextCount; ++i)
        *texts[static_cast<size_t>(i)] = tag + "c" + std::to_string(i);
    account.Common.Credentials.SecretCodeExpiration = 45000.5;
    account.Common.Modified = 45001.25;
    account.Common.ThisIsMyAccount = true;
    return account;
}

// One password file holding the accounts, saved by the store under the seed password.
void passwordFile(const fs::path& out, std::vector<QX_KH::Account> accounts)
{
    // The store works on a scratch file beside the seed. Its bytes are copied to the final name
    // afterwards, so the seed carries no extension and the scratch file can go.
    const fs::path scratch = out.string() + ".kh";
    QX_KH::KH kh;
    if (!kh.create_KHFile(scratch.string(), SeedPassword)) {
        std::fprintf(stderr, "cannot create %s\n", scratch.c_str());
        return;
    }
    for (auto& account : accounts)
        kh.set_Account(account);
    // Has to come before the copy below, which takes what is on disk and not what kh holds in
    // memory.
    kh.save_KHFile();
    writeFile(out, readFile(scratch));
    fs::remove(scratch);
}

// A file whose trailer holds every kind of enciphered item: an account's extras, its
// earlier versions, and a deleted account kept with its own.
void itemsFile(const fs::path& out)
{
    const fs::path scratch = out.string() + ".kh";
    QX_KH::KH kh;
    if (!kh.create_KHFile(scratch.string(), SeedPassword)) {
        std::fprintf(stderr, "cannot create %s\n", scratch.c_str());
        return;
    }
    QX_KH::Account account = filledAccount(QX_KH::Accounts::WebSite, "items");
    account.Extras.Fields = {{"PIN", "1234", true}, {"Question", "Answer", false}};
    account.Extras.TwoFactor = "otpauth://totp/Example:items?secret=JBSWY3DPEHPK3PXP";
    account.Extras.Attachments = {{"sheet.txt", std::string("a\0b", 3)}};
    account.Extras.AutoType = "{USERNAME}{TAB}{PASSWORD}{ENTER}";
    account.Extras.SecretService = true;
    kh.set_Account(account);
    account.Common.Credentials.SecretCode = "changed";
    kh.set_Account(account);
    QX_KH::Account gone = filledAccount(QX_KH::Accounts::Pin, "gone");
    kh.set_Account(gone);
    gone.Common.Notes = "edited before it went";
    kh.set_Account(gone);
    kh.delete_Account(gone.Common.ID, QX_KH::Accounts::Pin);
    kh.save_KHFile();
    writeFile(out, readFile(scratch));
    fs::remove(scratch);
}

// Seeds around the trailer that every save writes: none (the earlier form), one cut
// short, and one with a typed section of a kind this version does not know (its seal
// no longer matches, but the reader walks the section first).
void trailerVariants(const fs::path& dir, const std::string& saved)
{
    // Searches from the end, because an account text could contain the same characters further up.
    const size_t start = saved.rfind("KHSEAL\r\n");
    if (start == std::string::npos) {
        std::fprintf(stderr, "the saved file has no trailer\n");
        return;
    }
    writeFile(dir / "trailer-none", saved.substr(0, start));
    // Leaves 12 of the last 32 bytes, so the cut falls inside the closing block that the section
    // variant below copies whole.
    writeFile(dir / "trailer-cut", saved.substr(0, saved.size() - 20));
    std::string withSection = saved.substr(0, start + 64);
    // An array without a terminator, so sizeof is exactly the ten bytes listed; appending by
    // length also keeps the zeros among them.
    const char section[] = {'\xff', '\x7f', 4, 0, 0, 0, 'a', 'b', 'c', 'd'};
    withSection.append(section, sizeof section);
    // Counts the whole new trailer: 64 bytes kept, 10 of section, and 36 for the four length bytes
    // themselves plus the closing 32, which makes 110.
    const auto length = static_cast<uint32_t>(withSection.size() - start + 36);
    // Written low byte first by shifting, so the result does not depend on the machine: 110
    // becomes 6e 00 00 00.
    for (int i = 0; i < 4; ++i)
        withSection.push_back(static_cast<char>((length >> (8 * i)) & 0xff));
    withSection.append(saved.substr(saved.size() - 32));
    writeFile(dir / "trailer-section", withSection);
}

void passwordFiles(const fs::path& dir)
{
    fs::create_directories(dir);
    passwordFile(dir / "empty", {});
    std::vector<QX_KH::Account> all;
    for (const auto& kind : QX_KH::KindTable) {
        passwordFile(dir / ("kind-" + std::to_string(static_cast<int>(kind.Kind))), {filledAccount(kind.Kind, "x")});
        all.push_back(filledAccount(kind.Kind, "all"));
    }
    passwordFile(dir / "every-kind", all);

    QX_KH::Account texts = filledAccount(QX_KH::Accounts::WebSite, "\xc3\xa9\xe2\x82\xac\xf0\x9f\x94\x91 KH_MP// \"q\" ");
    texts.Common.Notes = std::string(600, 'n');
    texts.Common.Credentials.SecretCode = "";
    passwordFile(dir / "odd-texts", {texts});

    QX_KH::Account bare;
    bare.Type = QX_KH::Accounts::Pin;
    bare.Common.Credentials.AccountName = "pin";
    passwordFile(dir / "bare-account", {bare, bare});
    itemsFile(dir / "items");
    trailerVariants(dir, readFile(dir / "every-kind"));
}

// Numbers objects and languages from 1. Every third object is reserved and every second one has
// its flag set: with 6 objects, 3 and 6 are reserved and 2, 4 and 6 flagged. Translations pair
// each language with each object, so 3 languages and 6 objects make 18.
QX_Language::ConfigurationFile languageImage(int objects, int languages, bool withTranslations)
{
    QX_Language::ConfigurationFile image;
    for (int i = 1; i <= objects; ++i)
        image.indexes.push_back({i, i % 3 == 0 ? "#reserved" : "Keyhold.Main.Label" + std::to_string(i) + ".text",
                                 i % 2 == 0});
    for (int l = 1; l <= languages; ++l)
        image.Languages.push_back({l, l == 1 ? "English" : "Lingua" + std::to_string(l), false});
    if (withTranslations)
        for (const auto& language : image.Languages)
            for (const auto& object : image.indexes)
                image.Translations.push_back({language, object, false, language.Name + " \xc3\xa8 " + object.Name});
    return image;
}

// Saves small images of different shapes, then an excerpt of a real file. If that file cannot be
// read, decoded or encoded again, the excerpt is left out and the other seeds remain.
void languageFiles(const fs::path& dir, const fs::path& programFile)
{
    fs::create_directories(dir);
    const QX_Language::Admin admin;
    struct Shape {
        const char* name;
        int objects;
        int languages;
        bool translations;
    };
    for (const Shape& shape : {Shape{"absent-tables", 0, 0, false}, Shape{"indexes-only", 3, 0, false},
                               Shape{"no-translations", 2, 2, false}, Shape{"one-each", 1, 1, true},
                               Shape{"three-languages", 6, 3, true}}) {
        auto image = languageImage(shape.objects, shape.languages, shape.translations);
        // The image is saved under a .lan name and then renamed, so the seed ends up with the bare
        // shape name.
        image.LanguageFileName = (dir / (std::string(shape.name) + ".lan")).string();
        admin.save_LanguageFile(image);
        fs::rename(image.LanguageFileName, dir / shape.name);
    }
    // The program's own file, cut to its first objects so that the fuzzer stays quick.
    if (const auto bytes = QX_Language::LanguageFile::readFile(programFile.string())) {
        if (auto image = QX_Language::LanguageFile::decode(*bytes)) {
            auto& t = image->Translations;
            // The size is tested first, since begin() + 40 on a shorter list would be undefined.
            if (t.size() > 40)
                t.erase(t.begin() + 40, t.end());
            if (image->indexes.size() > 20)
                image->indexes.erase(image->indexes.begin() + 20, image->indexes.end());
            if (const auto encoded = QX_Language::LanguageFile::encode(*image))
                writeFile(dir / "keyhold-excerpt", std::string(encoded->begin(), encoded->end()));
        }
    }
}

void iniFiles(const fs::path& dir, const fs::path& programSource)
{
    fs::create_directories(dir);
    writeFile(dir / "empty", "");
    // Has CRLF line ends, entries from number to name and from name to number, a quoted value, and
    // a section whose case differs from the language listed.
    writeFile(dir / "indexes", "[Indexes]\r\n1=Keyhold.Main.Caption\r\nKeyhold.Main.Caption=1\r\n2=#reserved\r\n"
                               "5=Keyhold.Main.menu_open.text\r\n\r\n[Languages]\r\n1=English\r\n2=Italiano\r\n\r\n"
                               "[English]\r\n1=Keyhold\r\n2=\"Quoted text\"\r\n[italiano]\r\n1=Keyhold\r\n");
    // Plain LF line ends here, with a comment line and with spaces around some equals signs.
    writeFile(dir / "keywords", "; keyword lists\n[KeywordsInstr]\nNumber=2\n1=Alpha\n2=Beta\n"
                                "[KeywordsSeparated]\nNumber = 1\n1 = gamma \n");
    // Adds spaces inside the section brackets and around a key, and ends with a line that has no
    // equals sign.
    writeFile(dir / "info", "[QX_LanguageInfo]\nHP=https://example.org\nQX_Language=1.0.264\n"
                            "Lan file updated on=16/12/2026 09:30:00\n[ Spaced ]\n  key  =  value  \nnoequals\n");
    const std::string source = readFile(programSource);
    // Cuts at the first line end from offset 3000 on, so the excerpt closes with a whole line.
    writeFile(dir / "keyhold-excerpt", source.substr(0, source.find('\n', 3000) + 1));
}

}  // namespace

int main(int argc, char** argv)
{
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    std::fprintf(stderr, "kh_make_corpus: build it in the fuzzing build (build-fuzz), so that its files are cheap\n");
    return 2;
#endif
    if (argc != 4) {
        std::fprintf(stderr, "usage: kh_make_corpus <fuzz folder> <Keyhold.lan> <Keyhold.ini>\n");
        return 2;
    }
    const fs::path corpus = fs::path(argv[1]) / "corpus";
    passwordFiles(corpus / "kh_store_fuzz");
    languageFiles(corpus / "kh_language_file_fuzz", argv[2]);
    iniFiles(corpus / "kh_ini_fuzz", argv[3]);
    return 0;
}
