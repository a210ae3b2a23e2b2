/*
 * Looks up translated texts in one held language image, singly by identifier or for a whole window
 * at once. A load replaces image_, and set_Language sets the language for calls that name none.
 * The lookups pass image_ to a shared Admin, so a language file has to be loaded before they can
 * find its texts.
 */
#include <qx_language/Main.h>

#include "Text.h"

namespace QX_Language {

Main::Main() = default;
Main::~Main() = default;

Admin &Main::lookup() {
    if (!lookup_)
        lookup_ = std::make_unique<Admin>();
    return *lookup_;
}

// A const method cannot call lookup(), which may create the shared Admin, so a temporary one
// answers.
std::string Main::version() const {
    return Admin().version();
}

std::string Main::Translate(const std::string &Index, const std::string &LanguageToUse) {
    // The comparison is on the exact text "0"; " 0" or "+0" goes on to the number parser and is
    // looked up as 0.
    if (Index == "0")
        return {};
    std::string language = LanguageToUse;
    if (language.empty())
        language = languageInUse_;
    if (language.empty())
        language = lookup().get_DefaultLanguage(image_);
    const auto id = Text::toInt32(Index);
    if (!id)
        return {};
    return lookup().get_Translated(language, *id, image_, true);
}

void Main::set_Language(const std::string &LanguageToUse) {
    // A blank name keeps the language set before, so this call cannot clear it.
    if (!Text::isBlank(LanguageToUse))
        languageInUse_ = LanguageToUse;
}

std::string Main::get_LanguageInUse() const {
    return languageInUse_;
}

void Main::load_LanguageFile(const std::string &LanguageFileName, bool ValidateLanguageFile) {
    Admin &admin = lookup();
    admin.load_LanguageFile(LanguageFileName, ValidateLanguageFile);
    // Without this copy the lookups would go on using the image from before the load.
    image_ = admin.get_ConfigurationFile();
}

void Main::TranslateComponent(const std::string &ProjectName, TranslationWindow &FormToTranslate,
                              const std::string &LanguageToUse) {
    Admin &admin = lookup();
    const std::string controlLanguage = LanguageToUse.empty() ? languageInUse_ : LanguageToUse;

    const auto window = FormToTranslate.name();
    if (!window)
        return;

    // An entry with identifier 0 becomes "0", for which Translate returns the empty text, and the
    // property below is then left as it is.
    const auto ownText = [&](const char *property) {
        const indexes entry = admin.get_Index(admin.get_ParameterComponent(ProjectName, *window, "", property), image_);
        return Translate(std::to_string(entry.iniID), LanguageToUse);
    };
    // A refused caption or tag ends the whole call, so no control is translated either.
    if (const std::string caption = ownText("Caption"); !caption.empty() && !FormToTranslate.setCaption(caption))
        return;
    if (const std::string tag = ownText("Tag"); !tag.empty() && !FormToTranslate.setTag(tag))
        return;

    const std::int32_t last = admin.get_ArrayUbound_Indexes(image_.indexes);
    for (std::size_t c = 0; c < FormToTranslate.controlCount(); ++c) {
        std::string control = FormToTranslate.controlName(c);
        // Label1 with index 2 becomes "Label1(2)"; a missing or negative index leaves the plain
        // name.
        if (const auto index = FormToTranslate.controlIndex(c); index && *index >= 0)
            control.append("(").append(std::to_string(*index)).append(")");
        const std::string prefix = ProjectName + "." + *window + "." + control;

        for (std::int32_t i = 0; i <= last; ++i) {
            const indexes &entry = image_.indexes[static_cast<std::size_t>(i)];
            if (entry.Name.compare(0, prefix.size(), prefix) != 0)
                continue;
            // Every occurrence of the prefix goes, then the full stop after it; a longer
            // control name sharing the prefix (Text1 after Text) leaves a name that no
            // property has, so that entry fails below and is skipped.
            std::string property;
            // With prefix "Keyhold.Main.Label1", the entry "Keyhold.Main.Label1.Caption" leaves
            // ".Caption", and then "Caption".
            for (std::size_t pos = 0; pos < entry.Name.size();) {
                if (entry.Name.compare(pos, prefix.size(), prefix) == 0) {
                    pos += prefix.size();
                } else {
                    property += entry.Name[pos];
                    ++pos;
                }
            }
            if (!property.empty())
                property.erase(0, 1);
            // The text is passed on even when empty, and a control that refuses it does not stop
            // the loop.
            const std::string text = admin.get_Translated(controlLanguage, entry.iniID, image_, true);
            FormToTranslate.setControlProperty(c, property, text);
        }
    }
}

std::string Main::get_DefaultLanguage() {
    return lookup().get_DefaultLanguage(image_);
}

std::int32_t Main::get_NumberOfLanguages() {
    return lookup().get_NumberOfLanguages(image_);
}

std::string Main::get_LanguageName(std::int32_t Index) {
    return lookup().get_LanguageName(Index, image_);
}

} // namespace QX_Language
