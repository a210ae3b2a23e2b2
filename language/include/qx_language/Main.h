#pragma once

#include <qx_language/Admin.h>
#include <qx_language/TranslationWindow.h>
#include <qx_language/Types.h>

#include <cstdint>
#include <memory>
#include <string>

namespace QX_Language {

// The run-time translator: loads a language file once, keeps the language in use, and
// hands out message texts by index and translates whole windows in place. Nothing it does
// throws; a missing file or text gives the empty text and windows keep their own texts.
class Main {
public:
    Main();
    ~Main();
    Main(const Main &) = delete;
    Main &operator=(const Main &) = delete;

    std::string version() const;
    std::string Translate(const std::string &Index, const std::string &LanguageToUse = "");
    void set_Language(const std::string &LanguageToUse);
    std::string get_LanguageInUse() const;
    void load_LanguageFile(const std::string &LanguageFileName, bool ValidateLanguageFile = false);
    void TranslateComponent(const std::string &ProjectName, TranslationWindow &FormToTranslate,
                            const std::string &LanguageToUse = "");
    std::string get_DefaultLanguage();
    std::int32_t get_NumberOfLanguages();
    std::string get_LanguageName(std::int32_t Index);

private:
    Admin &lookup();

    std::string languageInUse_;
    std::unique_ptr<Admin> lookup_;
    ConfigurationFile image_;
};

} // namespace QX_Language
