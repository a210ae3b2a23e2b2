/*
 * Turns parsed actions into concrete steps for one account. resolveSequence takes the actions in
 * order, looks up each field reference with valueOf and hands its value, like the sequence's own
 * literal text, to appendText, which splits it into text and key steps. Keys, pauses and delays
 * pass through unchanged. The first field that cannot be resolved ends the work, leaving an error
 * and no steps.
 */
#include <kh_autotype/Resolve.h>

#include "Utf8.h"
#include "Wipe.h"

namespace KhAutoType {

AccountValues::~AccountValues()
{
    for (std::string* text : {&userName, &password, &url, &notes, &title})
        detail::wipe(*text);
    if (totp)
        detail::wipe(*totp);
}

namespace {

// Among the enumerators only Totp can give null, which resolveSequence reports as NoTwoFactor. An
// empty value still gives a pointer and simply adds no steps.
const std::string* valueOf(const AccountValues& values, Field field)
{
    switch (field) {
    case Field::UserName: return &values.userName;
    case Field::Password: return &values.password;
    case Field::Url: return &values.url;
    case Field::Notes: return &values.notes;
    case Field::Title: return &values.title;
    case Field::Totp: return values.totp ? &*values.totp : nullptr;
    }
    return nullptr;
}

// Appends the text as steps: runs of printable characters as text, a line break (CR LF,
// LF or CR) as Enter, a tab as Tab; other control characters (C0, DEL, C1) are dropped.
void appendText(std::vector<Step>& steps, std::string_view text)
{
    size_t runStart = 0;
    const auto endRun = [&](size_t at) {
        if (at > runStart)
            steps.emplace_back(TypeText{std::string(text.substr(runStart, at - runStart))});
    };
    // The text must be valid UTF-8: a decoded length of zero would never move at forward.
    for (size_t at = 0; at < text.size();) {
        const detail::Decoded d = detail::decodeAt(text, at);
        const char32_t c = d.codePoint;
        const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
        if (!control) {
            at += d.length;
            continue;
        }
        endRun(at);
        if (c == '\t')
            steps.emplace_back(PressKey{Key::Tab});
        else if (c == '\n' || c == '\r')
            steps.emplace_back(PressKey{Key::Enter});
        // CR LF counts as one break: "a\r\nb" gives a, Enter, b, with at going from 1 to 3.
        at += (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ? 2 : d.length;
        runStart = at;
    }
    endRun(text.size());
}

}  // namespace

ResolvedSequence resolveSequence(const std::vector<Action>& actions, const AccountValues& values)
{
    ResolvedSequence result;
    // Dropping the steps also wipes their text. result is captured by reference, so without
    // std::move the return would copy it.
    const auto fail = [&](ResolveReason reason, Field field) {
        result.steps.clear();
        result.error = {reason, field};
        return std::move(result);
    };
    for (const Action& action : actions) {
        if (const auto* text = std::get_if<TypeText>(&action)) {
            appendText(result.steps, text->text);
        } else if (const auto* ref = std::get_if<FieldRef>(&action)) {
            const std::string* value = valueOf(values, ref->field);
            if (!value)
                return fail(ResolveReason::NoTwoFactor, ref->field);
            if (!detail::isUtf8(*value))
                return fail(ResolveReason::NotUtf8, ref->field);
            appendText(result.steps, *value);
        } else if (const auto* key = std::get_if<PressKey>(&action)) {
            result.steps.emplace_back(*key);
        } else if (const auto* pause = std::get_if<Pause>(&action)) {
            result.steps.emplace_back(*pause);
        } else if (const auto* delay = std::get_if<SetKeyDelay>(&action)) {
            result.steps.emplace_back(*delay);
        }
    }
    return result;
}

}  // namespace KhAutoType
