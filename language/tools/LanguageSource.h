#pragma once

#include <qx_language/IniFile.h>
#include <qx_language/Types.h>

#include <optional>
#include <string>
#include <vector>

// Turns the INI form of a language file (sections "Indexes", "Languages" and one per
// language) into its binary image with the Admin operations, checking the source on the
// way: a source with errors gives no image.
namespace QX_Language::LanguageSource {

struct Report {
    std::vector<std::string> errors;   // the source is wrong; nothing is written
    std::vector<std::string> warnings; // written all the same
};

// The image for a file at outputPath, or std::nullopt when the source has errors. The
// document is read whole, without the 253-character cut of the profile functions, so that
// long texts compile whole.
std::optional<ConfigurationFile> compile(const IniDocument &source, const std::string &outputPath, Report &report);

// Compiles and saves; false (with the reasons in the report) when the source has errors or
// the saved file does not read back as the image.
bool compileFile(const std::string &sourcePath, const std::string &outputPath, Report &report);

} // namespace QX_Language::LanguageSource
