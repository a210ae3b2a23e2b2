#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The in-memory image of a language file and its three entry records. Texts are UTF-8.
// A table is either absent or holds at least one entry; an empty vector is the absent
// table, which is how the binary file stores it too.
namespace QX_Language {

// One translatable object: a window or control property, or a numbered message ("#reserved").
struct indexes {
    std::int32_t iniID = 0;
    std::string Name;
    bool modified = false;

    bool operator==(const indexes &) const = default;
};

// One language; its name is the key clients select it by.
struct Languages {
    std::int32_t iniID = 0;
    std::string Name;
    bool modified = false;

    bool operator==(const Languages &) const = default;
};

// One text of one object in one language; holds copies of its language and object.
struct Translations {
    QX_Language::Languages Language;
    QX_Language::indexes Object;
    bool modified = false;
    std::string value;

    bool operator==(const Translations &) const = default;
};

struct ConfigurationFile {
    std::string LanguageFileName;
    double UpdateDate = 0.0; // days since 1899-12-30, local time
    std::string version;
    std::vector<QX_Language::indexes> indexes;
    std::vector<QX_Language::Languages> Languages;
    std::vector<QX_Language::Translations> Translations;

    bool operator==(const ConfigurationFile &) const = default;
};

// Carries the record types only; kept for clients that name it.
class Types {};

} // namespace QX_Language
