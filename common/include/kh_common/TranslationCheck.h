#pragma once

#include <kh_common/ShownTexts.h>

#include <QRegularExpression>

#include <map>
#include <set>

namespace Keyhold {

// The texts of a program's windows: window name -> where a text stands -> the text.
using WindowTexts = std::map<QString, std::map<QString, ShownText>>;

// Every text of each language of a compiled language file, by language name.
std::map<QString, std::set<QString>> languageFileTexts(const QString &path);

// Test expectations for the windows shown in one language, against the same windows in
// English: every text fits its control; a text with a word in it is one of the language's
// entries (or an entry followed by a count) and, unless the language is English or the
// word is the same in every language, differs from the English one. Texts whose place
// matches `composed` (a caption with a file name, a version) are only checked for fit.
void expectTranslated(const WindowTexts &windows, const WindowTexts &english, const std::set<QString> &entries,
                      bool isEnglish, const QRegularExpression &composed);

} // namespace Keyhold
