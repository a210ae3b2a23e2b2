#pragma once

#include <kh_autotype/Sequence.h>

#include <QString>

#include <functional>
#include <string_view>

// What the program says of an auto-type sequence: the caption and tip of the editor's box,
// and why a sequence is refused, with the character where the fault lies. The editor's
// box and the main window's auto-type (for a sequence stored by another program) share
// them. The main window's other auto-type texts are in keyhold/app/Texts.h.
namespace Keyhold::SequenceMessages {

inline constexpr int TextSequenceCaption = 1630;
inline constexpr int TextSequenceToolTip = 1631;
inline constexpr int TextSequencePlaceholder = 1632;
// One text per ParseReason after None, in the enumeration's order; %1 is the character.
inline constexpr int TextFirstParseReason = 1620;

// Where a byte offset of the UTF-8 sequence falls in its text: in UTF-16 units (for a
// text box's caret) and in characters counted from 1 (for the user's eyes).
struct Place {
    int caret = 0;
    int character = 1;
};
[[nodiscard]] Place placeOf(std::string_view sequence, size_t byteOffset);

// The refusal of a sequence in the language in use: the reason, naming its character.
[[nodiscard]] QString refusal(const std::function<QString(int)> &translate, std::string_view sequence,
                              const KhAutoType::ParseError &error);

} // namespace Keyhold::SequenceMessages
