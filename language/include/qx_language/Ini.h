#pragma once

#include <qx_language/Admin.h>

#include <cstdint>
#include <memory>
#include <string>

namespace QX_Language {

// Reads a language file kept in the INI form (sections "Indexes", "Languages", one per
// language) and two keyword lists, key by key through Functions; writes object entries and
// the information section. Numbered scans tolerate up to 1000 blank keys.
class Ini {
public:
    Ini();
    ~Ini();
    Ini(const Ini &) = delete;
    Ini &operator=(const Ini &) = delete;

    void writeQXLanguageInfos(const std::string &LanguageFileName);
    std::int32_t get_NumberOfObjects(const std::string &LanguageFileName);
    std::int32_t get_NextObject(std::int32_t Last, const std::string &LanguageFileName);
    std::int32_t get_NextLanguage(std::int32_t Last, const std::string &LanguageFileName);
    std::int32_t get_NumberOfLanguages(const std::string &LanguageFileName);
    std::int32_t get_FirstAvailableIndex(const std::string &LanguageFileName);
    std::int32_t get_LastIndex(const std::string &LanguageFileName);
    std::int32_t get_FirstAvailableLanguageIndex(const std::string &LanguageFileName);
    bool exists_KeywordInstr(const std::string &Keyword, const std::string &ConfigIniFileName);
    std::int32_t get_KeywordsNumberInstr(const std::string &ConfigIniFileName);
    bool exists_KeywordSeparated(const std::string &Keyword, const std::string &ConfigIniFileName);
    std::int32_t get_KeywordsNumberSeparated(const std::string &ConfigIniFileName);
    std::string get_ObjectName(std::int32_t Index, const std::string &LanguageFileName);
    std::int32_t get_ObjectIndex(const std::string &ObjectName, const std::string &LanguageFileName);
    std::string get_LanguageName(std::int32_t Index, const std::string &LanguageFileName);
    std::string get_Value(const std::string &LanguageFileName, const std::string &Language, std::int32_t Index);
    void set_Index(const std::string &Parameter, std::int32_t Index, const std::string &LanguageFileName);
    void delete_(const std::string &LanguageFileName, const std::string &Application, const std::string &Parameter);

    // The address written under "HP" by writeQXLanguageInfos.
    void set_HomePage(const std::string &address);
    std::string get_HomePage() const;

private:
    Admin &admin();

    std::unique_ptr<Admin> admin_;
    std::string homePage_;
};

} // namespace QX_Language
