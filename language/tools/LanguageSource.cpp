/*
 * Checks an INI source in three passes (languages, objects, then the texts of each language) and
 * builds the image only when none of them found an error. The passes depend on their order: the
 * language names say which sections to read, and the object table says which keys those sections
 * may hold. compileFile wraps this with loading, saving and a read-back comparison. Errors and
 * warnings collect in the caller's Report, which is added to and not cleared.
 */
#include "LanguageSource.h"

#include <qx_language/Admin.h>

#include <charconv>
#include <map>
#include <set>

namespace QX_Language::LanguageSource {
namespace {

constexpr const char *kReserved = "#reserved";

// Folds only A to Z, so the result does not depend on the locale; bytes outside ASCII must match
// exactly.
bool equalsIgnoreCase(const std::string &a, const std::string &b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// An empty value counts as blank, but one holding a tab does not.
bool isBlank(const std::string &s) {
    return s.find_first_not_of(' ') == std::string::npos;
}

// A positive decimal key such as "822"; std::nullopt for anything else.
std::optional<std::int32_t> numberKey(const std::string &key) {
    std::int32_t n = 0;
    // from_chars takes no leading space or plus sign and reports a number too large for 32 bits;
    // the end test then refuses trailing text such as "12a". Leading zeros pass, so "0822" and
    // "822" are the same key.
    const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), n);
    if (ec != std::errc() || end != key.data() + key.size() || n <= 0)
        return std::nullopt;
    return n;
}

// The entries of every section with this name (sections repeat when several people add to
// the same file; the INI rules would read only the first, so all are gathered and checked).
std::vector<IniDocument::Entry> entriesOf(const std::vector<IniDocument::Section> &sections, const std::string &name) {
    std::vector<IniDocument::Entry> out;
    for (const auto &s : sections)
        if (equalsIgnoreCase(s.name, name))
            out.insert(out.end(), s.entries.begin(), s.entries.end());
    return out;
}

} // namespace

std::optional<ConfigurationFile> compile(const IniDocument &source, const std::string &outputPath, Report &report) {
    const auto sections = source.sections();
    // Recording an error does not stop the checks, so one run reports the faults of all the
    // sections.
    const auto error = [&](const std::string &text) { report.errors.push_back(text); };

    std::map<std::int32_t, std::string> languages;
    for (const auto &e : entriesOf(sections, "Languages")) {
        const auto n = numberKey(e.key);
        if (!n)
            error("[Languages] key '" + e.key + "' is not a language number");
        else if (isBlank(e.value))
            error("[Languages] " + e.key + " has no name");
        else if (!languages.emplace(*n, e.value).second)
            error("[Languages] " + e.key + " is given twice");
    }
    if (languages.empty())
        error("[Languages] names no language");
    std::set<std::string> languageNames;
    for (const auto &[n, name] : languages) {
        if (!languageNames.insert(name).second)
            error("language '" + name + "' is named twice");
        // Texts are looked up by section name, so a language with one of these names would have
        // the table's own entries read as its texts.
        if (equalsIgnoreCase(name, "Indexes") || equalsIgnoreCase(name, "Languages"))
            error("language '" + name + "' would share its section with the object table");
    }

    std::map<std::int32_t, std::string> objects;
    // Holds each object name with its first identifier. The reserved name stays out, so several
    // identifiers may carry it.
    std::map<std::string, std::int32_t> byName;
    std::vector<IniDocument::Entry> reverse;
    for (const auto &e : entriesOf(sections, "Indexes")) {
        const auto n = numberKey(e.key);
        if (!n) {
            // Set aside until byName is complete, because such an entry may stand before the
            // numbered one it mirrors.
            reverse.push_back(e); // the name-to-identifier direction
            continue;
        }
        if (isBlank(e.value)) {
            error("[Indexes] " + e.key + " has no object name");
        } else if (!objects.emplace(*n, e.value).second) {
            error("[Indexes] " + e.key + " is given twice");
        } else if (e.value != kReserved && !byName.emplace(e.value, *n).second) {
            error("object '" + e.value + "' has two identifiers");
        }
    }
    for (const auto &e : reverse) {
        const auto it = byName.find(e.key);
        // A value that is no number gives an empty optional, which equals no identifier. With
        // 822=Open in the table, Open=822 passes, while Open=823 and Open=x are errors.
        if (it == byName.end() || numberKey(e.value) != it->second)
            error("[Indexes] " + e.key + "=" + e.value + " does not match the numbered entry of that object");
    }

    // texts[id][language number] = text
    std::map<std::int32_t, std::map<std::int32_t, std::string>> texts;
    for (const auto &[language, name] : languages) {
        // Kept apart from texts so that a key counts as seen even when its value is refused: a
        // blank text followed by a good one for the same key is still reported as given twice.
        std::set<std::int32_t> seen;
        for (const auto &e : entriesOf(sections, name)) {
            const auto n = numberKey(e.key);
            const std::string where = "[" + name + "] " + e.key;
            if (!n)
                error(where + " is not an object identifier");
            else if (!objects.count(*n))
                error(where + " has no object in [Indexes]");
            else if (!seen.insert(*n).second)
                error(where + " is given twice");
            else if (isBlank(e.value))
                error(where + " is blank");
            else if (e.value.find('"') != std::string::npos)
                error(where + " holds a double quote, which language files cannot keep");
            else if (e.value.size() > 65535)
                error(where + " is longer than a language file text can be");
            else
                texts[*n][language] = e.value;
        }
    }
    // A missing text is only a warning. The lookup also leaves an empty map for an object without
    // texts, so the loop that builds the image passes over it.
    for (const auto &[id, name] : objects)
        for (const auto &[language, languageName] : languages)
            if (!texts[id].count(language))
                report.warnings.push_back("object " + std::to_string(id) + " (" + name + ") has no text in " +
                                          languageName);
    if (!report.errors.empty())
        return std::nullopt;

    const Admin admin;
    ConfigurationFile db;
    db.LanguageFileName = outputPath;
    // The languages go in before any text, in ascending order of their numbers; only the name is
    // passed on.
    for (const auto &[language, name] : languages)
        admin.set_Language(name, db);
    for (const auto &[id, name] : objects) {
        for (const auto &[language, text] : texts[id]) {
            // The name in the map is const here, so each call gets its own modifiable copy.
            std::string parameter = name;
            db = admin.append_Slot(id, text, languages[language], db, parameter);
        }
    }
    return db;
}

bool compileFile(const std::string &sourcePath, const std::string &outputPath, Report &report) {
    const auto source = IniDocument::load(sourcePath);
    if (!source) {
        report.errors.push_back("cannot read " + sourcePath);
        return false;
    }
    auto image = compile(*source, outputPath, report);
    if (!image)
        return false;
    Admin admin;
    // Only the image is passed, so the output path travels inside it, in LanguageFileName.
    admin.save_LanguageFile(*image);
    // The save says nothing of a failure: reading the file back is the check.
    if (admin.get_ConfigurationFile(outputPath) != *image) {
        report.errors.push_back("cannot write " + outputPath);
        return false;
    }
    return true;
}

} // namespace QX_Language::LanguageSource
