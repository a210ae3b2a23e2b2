#pragma once

#include <QString>

namespace Keyhold {

// The strength rating 0..100 of a password: floor(6.25 x its length), so that 16 characters
// (128 bits at 8 bits a character) rate 100. Only the length counts.
qint16 get_PasswordStrength(const QString &Text);
// The rating that a password of the given length gets (0 for 0 or less).
qint16 passwordStrengthOfLength(qint64 length);
// The length of Text in bits, 8 a character; 0 when that does not fit 16 bits.
qint16 get_PasswordBits(const QString &Text);

} // namespace Keyhold
