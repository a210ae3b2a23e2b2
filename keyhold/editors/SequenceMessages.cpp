#include "SequenceMessages.h"

#include <algorithm>

namespace Keyhold::SequenceMessages {

Place placeOf(std::string_view sequence, size_t byteOffset)
{
    size_t end = std::min(byteOffset, sequence.size());
    // Back to the start of the character the offset falls in (a length bound may cut one).
    while (end > 0 && end < sequence.size() && (static_cast<unsigned char>(sequence[end]) & 0xC0) == 0x80)
        --end;
    const std::string_view before = sequence.substr(0, end);
    const QString text = QString::fromUtf8(before.data(), static_cast<qsizetype>(before.size()));
    return {static_cast<int>(text.size()), static_cast<int>(text.toUcs4().size()) + 1};
}

QString refusal(const std::function<QString(int)> &translate, std::string_view sequence,
                const KhAutoType::ParseError &error)
{
    const int reason = static_cast<int>(error.reason);
    if (reason <= 0)
        return {};
    return translate(TextFirstParseReason + reason - 1).arg(placeOf(sequence, error.position).character);
}

} // namespace Keyhold::SequenceMessages
