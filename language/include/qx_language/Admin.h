#pragma once

#include <qx_language/Types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace QX_Language {

// Reads, validates and writes language files, looks texts up in an image and offers the
// editing operations that fill and maintain one. Holds one current image of its own, which
// only the file operations and set_ConfigurationFile change; every other operation works on
// the image it is given. No operation throws for bad input: trouble gives the empty text,
// 0, -1, false or the input image unchanged.
class Admin {
public:
    Admin() = default;

    ConfigurationFile delete_Index(std::int32_t iniID, const ConfigurationFile &MyDB) const;
    ConfigurationFile delete_Language(const std::string &Language, const ConfigurationFile &MyDB) const;
    std::string version() const;
    bool exists_Language(const std::string &Language, const ConfigurationFile &MyDB) const;
    bool exists_IndexIniID(const std::string &iniID, const ConfigurationFile &MyDB) const;
    std::string get_IndexesName(const ConfigurationFile &MyDB) const;
    bool exists_Translation(const std::string &Parameter, const std::string &LanguageToTranslate,
                            const ConfigurationFile &MyDB) const;
    std::string get_Translations(const ConfigurationFile &MyDB) const;
    bool exists_TranslationObjectIndex(std::int32_t ObjectIndex, const std::string &LanguageToTranslate,
                                       const ConfigurationFile &MyDB) const;
    std::int32_t get_FirstAvailableLanguageIniIndex(const ConfigurationFile &MyDB) const;
    // Writes MyDB (stamped with the date and version, then validated) to MyDB.LanguageFileName.
    // The file is replaced whole or not at all; a failure leaves the old file and says nothing.
    void save_LanguageFile(ConfigurationFile &MyDB) const;
    ConfigurationFile set_Language(const std::string &Language, ConfigurationFile &MyDB) const;
    ConfigurationFile append_Info(const std::string &VBProject, const std::string &VBComponent,
                                  const std::string &VBControl, const std::string &Property,
                                  const std::string &value, const std::string &Language,
                                  const ConfigurationFile &DBToAppend) const;
    ConfigurationFile set_Index(const std::string &Parameter, std::int32_t Index, ConfigurationFile &MyDB) const;
    std::int32_t get_ArrayUbound_Indexes(const std::vector<QX_Language::indexes> &MyArray) const;
    ConfigurationFile append_Slot(std::int32_t Slot, const std::string &value, const std::string &Language,
                                  const ConfigurationFile &DBToAppend) const;
    // As above; a blank Parameter becomes "#reserved", and the caller's variable receives it.
    ConfigurationFile append_Slot(std::int32_t Slot, const std::string &value, const std::string &Language,
                                  const ConfigurationFile &DBToAppend, std::string &Parameter) const;
    ConfigurationFile update_Slot(std::int32_t Slot, const std::string &value, const std::string &Language,
                                  ConfigurationFile &DBToAppend) const;
    std::string get_ParameterComponent(const std::string &VBProject, const std::string &VBComponent,
                                       const std::string &VBControl, const std::string &Property) const;
    QX_Language::indexes get_Index(const std::string &Parameter, const ConfigurationFile &MyDB) const;
    QX_Language::indexes get_IndexBYindex(std::int32_t iniID, const ConfigurationFile &MyDB) const;
    std::int32_t get_FirstAvailableIniIndex(const ConfigurationFile &MyDB) const;
    std::int32_t get_NumberOfLanguages(const ConfigurationFile &MyDB) const;
    std::int32_t get_NumberOfTranslations(const ConfigurationFile &MyDB) const;
    std::int32_t get_NumberOfIndexes(const ConfigurationFile &MyDB) const;
    std::string get_ObjectName(std::int32_t Index, const ConfigurationFile &MyDB) const;
    std::string get_LanguageName(std::int32_t Index, const ConfigurationFile &MyDB) const;
    std::string get_Translated(const std::string &Language, std::int32_t Index, const ConfigurationFile &MyDB,
                               bool GetDefaultLanguageValue = true) const;
    std::string get_DefaultLanguage(const ConfigurationFile &MyDB) const;
    std::int32_t get_TranslationIndex(std::int32_t ObjectIndex, const std::string &Language,
                                      const ConfigurationFile &MyDB) const;
    std::int32_t get_TranslationID(const std::string &Parameter, const std::string &Language,
                                   const ConfigurationFile &MyDB) const;
    bool IncludeProperty(const std::string &PropertyName) const;
    void load_LanguageFile(const std::string &LanguageFileName, bool ValidateLanguageFile = false);
    ConfigurationFile get_ConfigurationFile(const std::string &LanguageFileName = "",
                                            bool ValidateLanguageFile = false);
    void set_ConfigurationFile(const ConfigurationFile &setThis);
    std::string get_QXDeclarations() const;
    std::string get_QXDeclarationsModuleName() const;

private:
    ConfigurationFile validate_ConfigurationFile(const ConfigurationFile &V) const;

    ConfigurationFile image_;
};

} // namespace QX_Language
