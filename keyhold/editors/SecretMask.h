#pragma once

#include <QString>

class QLineEdit;

namespace Keyhold {

// Masks a secret's box with the character the user chose (the setting HiddenChar) instead
// of the style's own; an empty character shows the secret plainly.
void maskSecret(QLineEdit &box, const QString &maskChar);
// The character of a secret that stays masked until the user asks to see it (a past secret
// code, a protected field), whatever the setting: the user's mask character, '#' for a user
// who shows secret codes plainly.
QChar alwaysMaskedBy(const QString &maskChar);

} // namespace Keyhold
