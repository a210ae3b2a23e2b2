/*
 * Edits and queries language images by plain linear search in their three tables, where the first
 * match wins. Each text carries copies of its language and object entries, so text lookups compare
 * those copies and do not consult the other two tables. Most editing operations work on a copy and
 * return it, but set_Index and set_Language change the image they are given and also return a copy
 * of it; the append operations build on this by calling them on their own copy. Loading decodes a
 * file into the held image, while saving stamps, validates and encodes the caller's image before
 * the file is replaced.
 */
#include <qx_language/Admin.h>

#include <qx_language/LanguageFile.h>

#include "Text.h"

#include <algorithm>
#include <array>
#include <limits>
#include <set>
#include <unordered_set>
#include <utility>
#include <string_view>

namespace QX_Language {
namespace {

// Numbered messages share this one name and are told apart by iniID alone, so a search by name
// cannot single one out.
constexpr std::string_view kReserved = "#reserved";

// Gives the highest identifier plus one; gaps are not refilled. Identifiers 1 and 5 give 6, and an
// empty table gives 1.
template <typename Entry>
std::int32_t firstAvailable(const std::vector<Entry> &table) {
    std::int32_t highest = 0;
    for (const Entry &e : table)
        highest = std::max(highest, e.iniID);
    // No identifier is left above the highest possible one; 0 names no entry.
    if (highest == std::numeric_limits<std::int32_t>::max())
        return 0;
    return highest + 1;
}

// Names must match exactly, letter case included. The result points into the table and becomes
// invalid when the table grows.
template <typename Entry>
const Entry *findByName(const std::vector<Entry> &table, const std::string &name) {
    for (const Entry &e : table)
        if (e.Name == name)
            return &e;
    return nullptr;
}

// The template serves both kinds of image: a const one gives a read-only pointer, a changeable one
// a pointer to write through. The return type only names an element's address without evaluating
// it, so an empty table is fine.
template <typename Image>
auto findTranslation(Image &db, std::int32_t objectId, const std::string &language) -> decltype(&db.Translations[0]) {
    for (auto &t : db.Translations)
        if (t.Object.iniID == objectId && t.Language.Name == language)
            return &t;
    return nullptr;
}

// Turns a pointer into a position in the table. 0 stands for the first entry as well as for no
// entry, so callers that need the difference must ask exists_TranslationObjectIndex first.
std::int32_t positionOf(const ConfigurationFile &db, const Translations *t) {
    return t == nullptr ? 0 : static_cast<std::int32_t>(t - db.Translations.data());
}

} // namespace

// Removes the object together with its texts in every language. The input comes back unchanged
// when the identifier is unknown or when either table would end up empty, because an empty table
// means an absent one.
ConfigurationFile Admin::delete_Index(std::int32_t iniID, const ConfigurationFile &MyDB) const {
    if (MyDB.indexes.empty() || MyDB.Translations.empty())
        return MyDB;
    ConfigurationFile out = MyDB;
    std::erase_if(out.indexes, [&](const indexes &e) { return e.iniID == iniID; });
    if (out.indexes.size() == MyDB.indexes.size() || out.indexes.empty())
        return MyDB;
    std::erase_if(out.Translations, [&](const Translations &t) { return t.Object.iniID == iniID; });
    if (out.Translations.empty())
        return MyDB;
    // Validation may change more than the deleted object, for example by dropping duplicates and
    // quotation marks.
    return validate_ConfigurationFile(out);
}

// The only remaining language cannot be deleted, nor one whose removal would leave no texts. The
// other texts stay exactly as they were, since the result is not validated.
ConfigurationFile Admin::delete_Language(const std::string &Language, const ConfigurationFile &MyDB) const {
    if (Text::isBlank(Language) || MyDB.Languages.size() == 1 || MyDB.Translations.empty())
        return MyDB;
    const Languages *language = findByName(MyDB.Languages, Language);
    if (language == nullptr)
        return MyDB;
    const std::int32_t id = language->iniID;
    ConfigurationFile out = MyDB;
    // Texts are matched by the language identifier in their own copy, the language entry itself by
    // name.
    std::erase_if(out.Translations, [&](const Translations &t) { return t.Language.iniID == id; });
    std::erase_if(out.Languages, [&](const Languages &l) { return l.Name == Language; });
    if (out.Translations.empty() || out.Languages.empty())
        return MyDB;
    return out;
}

std::string Admin::version() const {
    return "1.0.264";
}

bool Admin::exists_Language(const std::string &Language, const ConfigurationFile &MyDB) const {
    return findByName(MyDB.Languages, Language) != nullptr;
}

// The identifier arrives as text; anything that is not a number counts as missing.
bool Admin::exists_IndexIniID(const std::string &iniID, const ConfigurationFile &MyDB) const {
    const auto id = Text::toInt32(iniID);
    if (!id)
        return false;
    return std::any_of(MyDB.indexes.begin(), MyDB.indexes.end(), [&](const indexes &e) { return e.iniID == *id; });
}

std::string Admin::get_IndexesName(const ConfigurationFile &MyDB) const {
    std::vector<std::string> lines;
    for (const indexes &e : MyDB.indexes)
        lines.push_back(std::to_string(e.iniID) + ", " + e.Name);
    return Text::joinLines(lines);
}

bool Admin::exists_Translation(const std::string &Parameter, const std::string &LanguageToTranslate,
                               const ConfigurationFile &MyDB) const {
    return std::any_of(MyDB.Translations.begin(), MyDB.Translations.end(), [&](const Translations &t) {
        return t.Language.Name == LanguageToTranslate && t.Object.Name == Parameter;
    });
}

// Lists texts as "12, App.Form.Caption, English, Open" and leaves out the numbered messages.
std::string Admin::get_Translations(const ConfigurationFile &MyDB) const {
    std::vector<std::string> lines;
    for (const Translations &t : MyDB.Translations)
        if (t.Object.Name != kReserved)
            lines.push_back(std::to_string(t.Object.iniID) + ", " + t.Object.Name + ", " + t.Language.Name + ", " +
                            t.value);
    return Text::joinLines(lines);
}

bool Admin::exists_TranslationObjectIndex(std::int32_t ObjectIndex, const std::string &LanguageToTranslate,
                                          const ConfigurationFile &MyDB) const {
    return findTranslation(MyDB, ObjectIndex, LanguageToTranslate) != nullptr;
}

std::int32_t Admin::get_FirstAvailableLanguageIniIndex(const ConfigurationFile &MyDB) const {
    return firstAvailable(MyDB.Languages);
}

// The caller's image keeps the new date, version and validated tables even when writing fails. A
// text too long for the file format leaves bytes empty, and the file is then not touched.
void Admin::save_LanguageFile(ConfigurationFile &MyDB) const {
    MyDB.UpdateDate = LanguageFile::currentDate();
    MyDB.version = version();
    MyDB = validate_ConfigurationFile(MyDB);
    const auto bytes = LanguageFile::encode(MyDB);
    if (bytes)
        LanguageFile::replaceFile(MyDB.LanguageFileName, *bytes);
}

// Adds the language to the caller's image only when its name is new, so repeated calls create no
// duplicates.
ConfigurationFile Admin::set_Language(const std::string &Language, ConfigurationFile &MyDB) const {
    if (!exists_Language(Language, MyDB))
        MyDB.Languages.push_back({get_FirstAvailableLanguageIniIndex(MyDB), Language, false});
    return MyDB;
}

// Stores one property text under its composed name, adding the object and the language where they
// are missing and overwriting a text that already exists. An image without a file name or a blank
// value changes nothing.
ConfigurationFile Admin::append_Info(const std::string &VBProject, const std::string &VBComponent,
                                     const std::string &VBControl, const std::string &Property,
                                     const std::string &value, const std::string &Language,
                                     const ConfigurationFile &DBToAppend) const {
    if (DBToAppend.LanguageFileName.empty() || Text::isBlank(value))
        return DBToAppend;
    ConfigurationFile db = DBToAppend;
    const std::string name = get_ParameterComponent(VBProject, VBComponent, VBControl, Property);
    const indexes *existing = findByName(db.indexes, name);
    // The identifier is read out before set_Index runs, because adding an entry may move the table
    // that existing points into. A known name keeps its identifier.
    const std::int32_t id = existing != nullptr ? existing->iniID : get_FirstAvailableIniIndex(db);
    set_Index(name, id, db);
    set_Language(Language, db);

    Translations *target = nullptr;
    // The existence check has to come first, since get_TranslationID answers 0 for a missing text
    // and would select the first entry.
    if (exists_Translation(name, Language, db)) {
        target = &db.Translations[static_cast<std::size_t>(get_TranslationID(name, Language, db))];
    } else {
        db.Translations.emplace_back();
        target = &db.Translations.back();
    }
    // Both searches are dereferenced unchecked; they succeed because set_Index and set_Language
    // ran above.
    target->Language = *findByName(db.Languages, Language);
    target->value = value;
    target->Object = *findByName(db.indexes, name);
    return db;
}

// Gives a named entry a new identifier in place, or adds the entry. Only the index table is
// touched: texts that hold a copy of the entry keep the identifier they had.
ConfigurationFile Admin::set_Index(const std::string &Parameter, std::int32_t Index, ConfigurationFile &MyDB) const {
    // Reserved entries are not matched by name, otherwise a second message would renumber the
    // first instead of getting its own entry.
    if (Parameter != kReserved) {
        for (indexes &e : MyDB.indexes) {
            if (e.Name == Parameter) {
                e.iniID = Index;
                return MyDB;
            }
        }
    }
    MyDB.indexes.push_back({Index, Parameter, false});
    return MyDB;
}

// The last valid position, so -1 for an empty table.
std::int32_t Admin::get_ArrayUbound_Indexes(const std::vector<indexes> &MyArray) const {
    return static_cast<std::int32_t>(MyArray.size()) - 1;
}

ConfigurationFile Admin::append_Slot(std::int32_t Slot, const std::string &value, const std::string &Language,
                                     const ConfigurationFile &DBToAppend) const {
    std::string parameter(kReserved);
    return append_Slot(Slot, value, Language, DBToAppend, parameter);
}

// Adds a text without looking for an existing one. A second text for the same slot and language
// lands behind the first, which lookups and validation prefer; update_Slot is the operation that
// replaces a text.
ConfigurationFile Admin::append_Slot(std::int32_t Slot, const std::string &value, const std::string &Language,
                                     const ConfigurationFile &DBToAppend, std::string &Parameter) const {
    if (DBToAppend.LanguageFileName.empty() || Text::isBlank(value))
        return DBToAppend;
    if (Text::isBlank(Parameter))
        Parameter = kReserved;
    ConfigurationFile db = DBToAppend;
    set_Index(Parameter, Slot, db);
    set_Language(Language, db);
    Translations t;
    t.Language = *findByName(db.Languages, Language);
    t.value = value;
    // The search returns the first entry with this identifier, so if an older entry already uses
    // the slot, the text takes over that entry's name.
    t.Object = get_IndexBYindex(Slot, db);
    db.Translations.push_back(std::move(t));
    return db;
}

// Replaces the slot's text in one language, or adds it when another language already has the slot.
// Unlike in append_Slot, a blank value is accepted.
ConfigurationFile Admin::update_Slot(std::int32_t Slot, const std::string &value, const std::string &Language,
                                     ConfigurationFile &DBToAppend) const {
    if (DBToAppend.LanguageFileName.empty())
        return DBToAppend;
    // A missing language is added to the caller's image as well; the text goes only into the
    // returned copy.
    ConfigurationFile db = set_Language(Language, DBToAppend);
    const Languages language = *findByName(db.Languages, Language);

    if (Translations *own = findTranslation(db, Slot, Language)) {
        own->Language = language;
        own->value = value;
        return db;
    }
    // A new language inherits the object entry of the slot's text in the first language that has one.
    for (const Languages &l : db.Languages) {
        if (const Translations *pattern = findTranslation(db, Slot, l.Name)) {
            // Copied before push_back, which may move the entries that pattern points into.
            Translations copy = *pattern;
            copy.Language = language;
            copy.value = value;
            db.Translations.push_back(std::move(copy));
            return db;
        }
    }
    // No text of the slot anywhere: there is no object entry to inherit; append_Slot makes new slots.
    return db;
}

// "App", "Form", "Button", "Caption" give "App.Form.Button.Caption"; an empty control name drops
// its part and the dot, giving "App.Form.Caption" for a property of the window itself.
std::string Admin::get_ParameterComponent(const std::string &VBProject, const std::string &VBComponent,
                                          const std::string &VBControl, const std::string &Property) const {
    std::string name = VBProject + "." + VBComponent + ".";
    if (!VBControl.empty())
        name += VBControl + ".";
    name += Property;
    return Text::trimSpaces(name);
}

// A missing name gives a blank entry with iniID 0, which firstAvailable does not hand out as a
// usable identifier.
indexes Admin::get_Index(const std::string &Parameter, const ConfigurationFile &MyDB) const {
    const indexes *e = findByName(MyDB.indexes, Parameter);
    return e != nullptr ? *e : indexes{};
}

indexes Admin::get_IndexBYindex(std::int32_t iniID, const ConfigurationFile &MyDB) const {
    for (const indexes &e : MyDB.indexes)
        if (e.iniID == iniID)
            return e;
    return {};
}

std::int32_t Admin::get_FirstAvailableIniIndex(const ConfigurationFile &MyDB) const {
    return firstAvailable(MyDB.indexes);
}

std::int32_t Admin::get_NumberOfLanguages(const ConfigurationFile &MyDB) const {
    return static_cast<std::int32_t>(MyDB.Languages.size());
}

std::int32_t Admin::get_NumberOfTranslations(const ConfigurationFile &MyDB) const {
    return static_cast<std::int32_t>(MyDB.Translations.size());
}

std::int32_t Admin::get_NumberOfIndexes(const ConfigurationFile &MyDB) const {
    return static_cast<std::int32_t>(MyDB.indexes.size());
}

std::string Admin::get_ObjectName(std::int32_t Index, const ConfigurationFile &MyDB) const {
    return get_IndexBYindex(Index, MyDB).Name;
}

std::string Admin::get_LanguageName(std::int32_t Index, const ConfigurationFile &MyDB) const {
    for (const Languages &l : MyDB.Languages)
        if (l.iniID == Index)
            return l.Name;
    return {};
}

// A text found in the requested language is returned even when it is empty; the fallback applies
// only when there is no entry.
std::string Admin::get_Translated(const std::string &Language, std::int32_t Index, const ConfigurationFile &MyDB,
                                  bool GetDefaultLanguageValue) const {
    if (MyDB.Translations.empty())
        return {};
    if (const Translations *t = findTranslation(MyDB, Index, Language))
        return t->value;
    if (GetDefaultLanguageValue) {
        const std::string fallback = get_DefaultLanguage(MyDB);
        // Passing false ends the search after one fallback. If German lacks text 12 and English is
        // first in the table, the English text is returned, and if that is missing too, the empty
        // text.
        if (!fallback.empty())
            return get_Translated(fallback, Index, MyDB, false);
    }
    return {};
}

// The first table entry is the default, so the order of languages matters and deleting the first
// one changes the fallback.
std::string Admin::get_DefaultLanguage(const ConfigurationFile &MyDB) const {
    return MyDB.Languages.empty() ? std::string() : MyDB.Languages.front().Name;
}

std::int32_t Admin::get_TranslationIndex(std::int32_t ObjectIndex, const std::string &Language,
                                         const ConfigurationFile &MyDB) const {
    return positionOf(MyDB, findTranslation(MyDB, ObjectIndex, Language));
}

// Answers 0 both for the first entry and for no match, so ask exists_Translation beforehand. With
// "#reserved" it finds the language's first numbered message.
std::int32_t Admin::get_TranslationID(const std::string &Parameter, const std::string &Language,
                                      const ConfigurationFile &MyDB) const {
    for (std::size_t i = 0; i < MyDB.Translations.size(); ++i) {
        const Translations &t = MyDB.Translations[i];
        if (t.Language.Name == Language && t.Object.Name == Parameter)
            return static_cast<std::int32_t>(i);
    }
    return 0;
}

// Decides which properties hold translatable text, by two filters: whole names with exact letter
// case, then name parts in any case. "Key" is refused while "KeyPreview" passes, and "MaskPicture"
// is refused for containing "picture".
bool Admin::IncludeProperty(const std::string &PropertyName) const {
    // The size must match the list: with fewer names the rest would be empty entries, which match
    // an empty property name.
    static constexpr std::array<std::string_view, 31> excluded = {
        "Name",       "DataField",    "FontName",     "LinkTopic", "LinkItem", "Format",    "Left",
        "Top",        "Height",       "Width",        "Connect",   "Database", "DatabaseName",
        "RecordSource", "Path",       "Filename",     "Pattern",   "_Default", "Alignment", "BorderStyle",
        "TabIndex",   "Key",          "Index",        "BackColor", "ForeColor", "Enabled",  "Visible",
        "MousePointer", "MouseIcon",  "hWnd",         "ImageList"};
    if (std::find(excluded.begin(), excluded.end(), PropertyName) != excluded.end())
        return false;
    const std::string lower = Text::lowerAscii(PropertyName);
    for (const std::string_view part : {"picture", "connectionstring", "mouseicon", "oledbstring"})
        if (lower.find(part) != std::string::npos)
            return false;
    return true;
}

void Admin::load_LanguageFile(const std::string &LanguageFileName, bool ValidateLanguageFile) {
    const auto bytes = LanguageFile::readFile(LanguageFileName);
    if (!bytes)
        return;
    auto image = LanguageFile::decode(*bytes);
    // A damaged file is not half-loaded: the held image stays as it was.
    if (!image)
        return;
    // The path just used replaces the decoded name, so that a later save goes back to this file.
    image->LanguageFileName = LanguageFileName;
    image_ = ValidateLanguageFile ? validate_ConfigurationFile(*image) : std::move(*image);
}

// A blank name returns the held image without reading anything. After a failed load the caller
// receives the image held before, with its earlier file name.
ConfigurationFile Admin::get_ConfigurationFile(const std::string &LanguageFileName, bool ValidateLanguageFile) {
    if (!Text::isBlank(LanguageFileName))
        load_LanguageFile(LanguageFileName, ValidateLanguageFile);
    return image_;
}

void Admin::set_ConfigurationFile(const ConfigurationFile &setThis) {
    image_ = setThis;
}

std::string Admin::get_QXDeclarations() const {
    // The generated setup loads the file before it asks for the default language, because that
    // name comes from the loaded table.
    return Text::joinLines({
        "Option Explicit",
        "Public MyQX_Language As New QX_Language.Main, LanguageInUse As String",
        "Public Sub QX_Language_InitialSetup(ByVal ConfigurationFileName As String)",
        "MyQX_Language.load_LanguageFile ConfigurationFileName",
        "MyQX_Language.set_Language MyQX_Language.get_DefaultLanguage",
        "End Sub",
    });
}

std::string Admin::get_QXDeclarationsModuleName() const {
    return "QX_Language_shared";
}

// Keeps one entry per positive object identifier and one text per object and language, the first
// of each. If a table is empty or would become so, the whole input is returned untouched,
// quotation marks included. Languages are not examined, and texts whose identifier has no index
// entry stay.
ConfigurationFile Admin::validate_ConfigurationFile(const ConfigurationFile &V) const {
    if (V.indexes.empty() || V.Translations.empty())
        return V;
    ConfigurationFile out = V;

    out.indexes.clear();
    std::unordered_set<std::int32_t> ids;
    // Identifiers 3, 3, 0, 5 leave 3 and 5: insert reports false for a repeated one.
    for (const indexes &e : V.indexes)
        if (e.iniID > 0 && ids.insert(e.iniID).second)
            out.indexes.push_back(e);
    if (out.indexes.empty())
        return V;

    std::erase_if(out.Translations, [](const Translations &t) { return t.Object.iniID < 1; });
    if (out.Translations.empty())
        return V;

    // Quotation marks are removed anywhere in the text, not just around it: Say "Hi" becomes Say
    // Hi.
    for (Translations &t : out.Translations)
        std::erase(t.value, '"');

    std::vector<Translations> kept;
    kept.reserve(out.Translations.size());
    std::set<std::pair<std::int32_t, std::string>> seen;
    // File order is kept. Lookups return the first match anyway, so dropping later duplicates does
    // not change which text they find. The set holds its own copy of the language name, so moving
    // the entry out afterwards does not disturb it.
    for (Translations &t : out.Translations)
        if (seen.emplace(t.Object.iniID, t.Language.Name).second)
            kept.push_back(std::move(t));
    out.Translations = std::move(kept);
    return out;
}

} // namespace QX_Language
