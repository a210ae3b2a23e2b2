#pragma once

#include <QString>

class QLineEdit;

namespace Keyhold {

// Masks a secret's box with the character the user chose (the setting HiddenChar) instead
// of the style's own; an empty character shows the secret plainly.
void maskSecret(QLineEdit &box, const QString &maskChar);

} // namespace Keyhold
