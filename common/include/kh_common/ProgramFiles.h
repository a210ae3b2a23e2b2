#pragma once

#include <QString>

namespace Keyhold {

// The folder of Keyhold's settings (KH.ini and the list layout): beside the program when
// a KH.ini already stands there (portable use), otherwise the user's configuration folder.
QString settingsFolder();

// The language file: beside the program, else ../share/keyhold/Keyhold.lan as installed;
// the path beside the program when neither exists.
QString languageFile();

// The language named in KH.ini; empty when none is.
QString languageInSettings();

} // namespace Keyhold
