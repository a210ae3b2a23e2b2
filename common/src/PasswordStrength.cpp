#include <kh_common/PasswordStrength.h>

#include <algorithm>

namespace Keyhold {

namespace {

constexpr qint64 BitsPerCharacter = 8;
constexpr qint64 ReferenceBits = 128;

} // namespace

qint16 passwordStrengthOfLength(qint64 length)
{
    if (length <= 0)
        return 0;
    // Integer form of floor(L x 8 / 128 x 100); any length past the reference rates 100.
    const qint64 capped = std::min<qint64>(length, ReferenceBits);
    return qint16(std::min<qint64>(capped * BitsPerCharacter * 100 / ReferenceBits, 100));
}

qint16 get_PasswordStrength(const QString &Text)
{
    return passwordStrengthOfLength(Text.size());
}

qint16 get_PasswordBits(const QString &Text)
{
    const qint64 bits = qint64(Text.size()) * BitsPerCharacter;
    return bits > INT16_MAX ? 0 : qint16(bits);
}

} // namespace Keyhold
