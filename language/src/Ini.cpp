/*
 * Looks up and maintains the numbered lists of a language INI file, with objects in one section
 * and languages in another, each number being a key. Most Ini methods are thin fronts to shared
 * helpers that probe the keys one after another through Functions::read_IniValue. Nothing is
 * cached, so each probe loads the file again and sees the latest state. Keyword lists are bounded
 * by a stored Number key instead of a scan. Where a number is returned, 0 stands for nothing
 * found.
 */
#include <qx_language/Ini.h>

#include <qx_language/Functions.h>

#include "LocalTime.h"
#include "Text.h"

#include <chrono>
#include <ctime>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>

namespace QX_Language {
namespace {

constexpr const char *kIndexes = "Indexes";
constexpr const char *kLanguages = "Languages";
constexpr const char *kReserved = "#reserved";
constexpr const char *kDefaultHomePage = "https://keyhold.example.org/";
// A scan over numbered keys gives up at this many blank keys, counted over the whole scan.
constexpr int kBlankLimit = 1001;

// A missing key and an unreadable file both come back as an empty text, so the scans cannot tell
// them from a key with no value.
bool blankAt(const std::string &file, const char *section, std::int64_t key) {
    return Text::isBlank(Functions::read_IniValue(file, section, std::to_string(key)));
}

// Calls found(k) for each non-blank numbered key from `first` up, until found returns
// false or the scan meets its 1001st blank key.
template <typename Found>
void scanNumbered(const std::string &file, const char *section, std::int64_t first, Found found) {
    int blanks = 0;
    // The counter is 64 bits wide so that stepping past the largest 32-bit key ends the loop
    // instead of overflowing.
    for (std::int64_t k = first; k <= std::numeric_limits<std::int32_t>::max(); ++k) {
        if (blankAt(file, section, k)) {
            // With only keys 1 and 1002 present, 1000 blanks lie between them and 1002 is still
            // found; with 1 and 1003 the blank at 1002 is the 1001st and ends the scan.
            if (++blanks >= kBlankLimit)
                return;
        } else if (!found(static_cast<std::int32_t>(k))) {
            return;
        }
    }
}

std::int32_t countNumbered(const std::string &file, const char *section) {
    std::int32_t count = 0;
    scanNumbered(file, section, 1, [&](std::int32_t) {
        ++count;
        return true;
    });
    return count;
}

std::int32_t nextNumbered(std::int32_t last, const std::string &file, const char *section) {
    // Widened before adding: a last of 2147483647 gives 2147483648, the scan loop does not run and
    // the result is 0.
    std::int64_t first = static_cast<std::int64_t>(last) + 1;
    // Numbering starts at 1, so a last of 0 or below begins the walk there.
    if (first <= 0)
        first = 1;
    std::int32_t next = 0;
    scanNumbered(file, section, first, [&](std::int32_t k) {
        next = k;
        // Returning false stops the scan at the first key in use.
        return false;
    });
    return next;
}

std::int32_t firstGap(const std::string &file, const char *section) {
    // Has no blank limit, since the first blank ends it. A file that cannot be read yields 1,
    // because its first key already reads as blank.
    for (std::int64_t k = 1; k < std::numeric_limits<std::int32_t>::max(); ++k)
        if (blankAt(file, section, k))
            return static_cast<std::int32_t>(k);
    return 0;
}

std::int32_t readNumber(const std::string &file, const std::string &section, const std::string &key) {
    // A missing value and one that does not convert both become 0, the same as a stored 0.
    return Text::toInt32(Functions::read_IniValue(file, section, key)).value_or(0);
}

bool existsKeyword(const std::string &keyword, const std::string &file, const char *section) {
    // The stored Number bounds the search: a keyword under a higher key is not seen, and a missing
    // Number means no match.
    const std::int32_t n = readNumber(file, section, "Number");
    const std::string wanted = Text::lowerAscii(keyword);
    for (std::int32_t k = 1; k <= n; ++k)
        if (Text::lowerAscii(Functions::read_IniValue(file, section, std::to_string(k))) == wanted)
            return true;
    return false;
}

std::string localDateTimeText() {
    const std::tm local = localNow();
    std::ostringstream out;
    try {
        out.imbue(std::locale("")); // the user's regional format
    } catch (const std::exception &) {
        // An unknown locale in the environment: the classic format serves.
    }
    // %x and %X follow the stream's locale, so the text differs between users and is meant for
    // display rather than for parsing.
    out << std::put_time(&local, "%x %X");
    return out.str();
}

} // namespace

Ini::Ini() : homePage_(kDefaultHomePage) {}
Ini::~Ini() = default;

Admin &Ini::admin() {
    // Created on first request and then reused, so later calls get the same Admin.
    if (!admin_)
        admin_ = std::make_unique<Admin>();
    return *admin_;
}

void Ini::set_HomePage(const std::string &address) {
    homePage_ = address;
}

std::string Ini::get_HomePage() const {
    return homePage_;
}

void Ini::writeQXLanguageInfos(const std::string &LanguageFileName) {
    // Each call loads, changes and replaces the whole file by itself, so the three entries are not
    // written as one step.
    Functions::write_IniValue(LanguageFileName, "QX_LanguageInfo", "HP", homePage_);
    Functions::write_IniValue(LanguageFileName, "QX_LanguageInfo", "QX_Language", admin().version());
    Functions::write_IniValue(LanguageFileName, "QX_LanguageInfo", "Lan file updated on", localDateTimeText());
}

std::int32_t Ini::get_NumberOfObjects(const std::string &LanguageFileName) {
    return countNumbered(LanguageFileName, kIndexes);
}

// To walk the list, start with 0 and pass each result back in until 0 is returned.
std::int32_t Ini::get_NextObject(std::int32_t Last, const std::string &LanguageFileName) {
    return nextNumbered(Last, LanguageFileName, kIndexes);
}

std::int32_t Ini::get_NextLanguage(std::int32_t Last, const std::string &LanguageFileName) {
    return nextNumbered(Last, LanguageFileName, kLanguages);
}

std::int32_t Ini::get_NumberOfLanguages(const std::string &LanguageFileName) {
    return countNumbered(LanguageFileName, kLanguages);
}

// Fills holes rather than appending: with keys 1, 2 and 4 in use this gives 3, while get_LastIndex
// gives 4.
std::int32_t Ini::get_FirstAvailableIndex(const std::string &LanguageFileName) {
    return firstGap(LanguageFileName, kIndexes);
}

std::int32_t Ini::get_LastIndex(const std::string &LanguageFileName) {
    std::int32_t last = 0;
    // Going on after each hit lets the scan cross gaps, but it then has to meet its blank limit,
    // so a call costs over a thousand file reads.
    scanNumbered(LanguageFileName, kIndexes, 1, [&](std::int32_t k) {
        last = k;
        return true;
    });
    return last;
}

std::int32_t Ini::get_FirstAvailableLanguageIndex(const std::string &LanguageFileName) {
    return firstGap(LanguageFileName, kLanguages);
}

bool Ini::exists_KeywordInstr(const std::string &Keyword, const std::string &ConfigIniFileName) {
    return existsKeyword(Keyword, ConfigIniFileName, "KeywordsInstr");
}

std::int32_t Ini::get_KeywordsNumberInstr(const std::string &ConfigIniFileName) {
    return readNumber(ConfigIniFileName, "KeywordsInstr", "Number");
}

bool Ini::exists_KeywordSeparated(const std::string &Keyword, const std::string &ConfigIniFileName) {
    return existsKeyword(Keyword, ConfigIniFileName, "KeywordsSeparated");
}

std::int32_t Ini::get_KeywordsNumberSeparated(const std::string &ConfigIniFileName) {
    return readNumber(ConfigIniFileName, "KeywordsSeparated", "Number");
}

std::string Ini::get_ObjectName(std::int32_t Index, const std::string &LanguageFileName) {
    return Functions::read_IniValue(LanguageFileName, kIndexes, std::to_string(Index));
}

// Relies on the name-to-number entries that set_Index keeps in the same section as the numbered
// ones.
std::int32_t Ini::get_ObjectIndex(const std::string &ObjectName, const std::string &LanguageFileName) {
    return readNumber(LanguageFileName, kIndexes, ObjectName);
}

std::string Ini::get_LanguageName(std::int32_t Index, const std::string &LanguageFileName) {
    return Functions::read_IniValue(LanguageFileName, kLanguages, std::to_string(Index));
}

// Each language has a section of its own, keyed by the object's index.
std::string Ini::get_Value(const std::string &LanguageFileName, const std::string &Language, std::int32_t Index) {
    return Functions::read_IniValue(LanguageFileName, Language, std::to_string(Index));
}

void Ini::set_Index(const std::string &Parameter, std::int32_t Index, const std::string &LanguageFileName) {
    // An ordinary name is stored in both directions: Title with 7 gives Title=7 and 7=Title. A
    // reserved index gets only 7=#reserved, since one name key could not hold several numbers;
    // being non-blank, that entry keeps the index from being offered as available.
    if (Parameter != kReserved)
        Functions::write_IniValue(LanguageFileName, kIndexes, Parameter, std::to_string(Index));
    Functions::write_IniValue(LanguageFileName, kIndexes, std::to_string(Index), Parameter);
}

void Ini::delete_(const std::string &LanguageFileName, const std::string &Application, const std::string &Parameter) {
    if (!Application.empty() && !Parameter.empty())
        Functions::delete_IniKey(LanguageFileName, Application, Parameter);
}

} // namespace QX_Language
