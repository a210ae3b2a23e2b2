/*
 * Parses sequence text into actions in a single pass from left to right. Parser::run gathers
 * literal bytes in pending_ and leaves each '{' to placeholder(), which looks the name up in Names
 * or passes a delay to delay(). Each finished action goes through add(), which first turns the
 * gathered text into an action of its own, so the order of the text is kept. The first error ends
 * the parse, and the result then holds only a reason and a position.
 */
#include <kh_autotype/Sequence.h>

#include "Utf8.h"
#include "Wipe.h"

#include <algorithm>
#include <array>
#include <optional>

namespace KhAutoType {

namespace {

struct Name {
    std::string_view name;
    Action action;
};

// The size must equal the number of entries: a spare slot would have an empty name, which {=5}
// would match. DELAY is absent because it takes an argument and is handled before the lookup.
const std::array<Name, 20> Names = {{
    {"USERNAME", FieldRef{Field::UserName}},
    {"PASSWORD", FieldRef{Field::Password}},
    {"URL", FieldRef{Field::Url}},
    {"NOTES", FieldRef{Field::Notes}},
    {"TOTP", FieldRef{Field::Totp}},
    {"TITLE", FieldRef{Field::Title}},
    {"TAB", PressKey{Key::Tab}},
    {"ENTER", PressKey{Key::Enter}},
    {"SPACE", PressKey{Key::Space}},
    {"BACKSPACE", PressKey{Key::Backspace}},
    {"BS", PressKey{Key::Backspace}},
    {"DELETE", PressKey{Key::Delete}},
    {"DEL", PressKey{Key::Delete}},
    {"ESC", PressKey{Key::Escape}},
    {"UP", PressKey{Key::Up}},
    {"DOWN", PressKey{Key::Down}},
    {"LEFT", PressKey{Key::Left}},
    {"RIGHT", PressKey{Key::Right}},
    {"HOME", PressKey{Key::Home}},
    {"END", PressKey{Key::End}},
}};

constexpr std::string_view DelayName = "DELAY";

// Changes ASCII letters only, whatever the locale; other bytes must match exactly.
char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool sameName(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return upper(x) == upper(y); });
}

std::optional<Action> named(std::string_view name)
{
    for (const Name& entry : Names)
        if (sameName(entry.name, name))
            return entry.action;
    return std::nullopt;
}

// A decimal number of at most five digits, nothing else.
std::optional<unsigned> number(std::string_view text)
{
    // Five digits cover both limits and keep the value at 99999 or less, so the sum cannot
    // overflow. Leading zeros count as digits.
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    unsigned value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

class Parser {
public:
    explicit Parser(std::string_view sequence) : text_(sequence) {}

    ParsedSequence run()
    {
        ParsedSequence result;
        // The position reported is the first byte past the limit.
        if (text_.size() > MaximumSequenceBytes)
            return failed(ParseReason::TooLong, MaximumSequenceBytes);
        // Once the text is known to be valid, the loop can go byte by byte: in UTF-8 no byte of a
        // multi-byte character equals a brace.
        if (!detail::isUtf8(text_))
            return failed(ParseReason::NotUtf8, firstInvalidByte());
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '}')
                return failed(ParseReason::StrayClosingBrace, at_);
            if (c != '{') {
                pending_ += c;
                ++at_;
                continue;
            }
            if (const ParseError error = placeholder(); error.reason != ParseReason::None)
                return failed(error.reason, error.position);
        }
        flushText();
        result.actions = std::move(actions_);
        return result;
    }

private:
    // The placeholder that starts at the '{' under at_.
    ParseError placeholder()
    {
        const size_t open = at_;
        const std::string_view rest = text_.substr(open);
        // Tested before the search for '}', which would take {{} for an unclosed brace and {}} for
        // an empty placeholder. The brace joins the surrounding text, so "a{{}b" becomes the one
        // text "a{b".
        if (rest.starts_with("{{}") || rest.starts_with("{}}")) {
            pending_ += rest[1];
            at_ += 3;
            return {};
        }
        const size_t close = text_.find('}', open + 1);
        const size_t nextOpen = text_.find('{', open + 1);
        // In "{TAB{ENTER}" close is 10 and nextOpen is 4, so the brace at 0 is unclosed. With no
        // further '{' nextOpen is npos, the largest value, and the comparison is false.
        if (close == std::string_view::npos || nextOpen < close)
            return {ParseReason::UnclosedBrace, open};
        // at_ moves past the placeholder before its content is checked, so the errors below report
        // open.
        at_ = close + 1;
        std::string_view inside = text_.substr(open + 1, close - open - 1);
        if (inside.find_first_not_of(' ') == std::string_view::npos)
            return {ParseReason::EmptyPlaceholder, open};
        // Without this the blank in "{TAB }" would count as an argument. Leading blanks stay: "{
        // TAB}" has an empty name and is unknown.
        inside = inside.substr(0, inside.find_last_not_of(' ') + 1);

        // The name ends at the first blank or '='. With neither, nameEnd is npos and the name is
        // all of inside; for "TAB 3" it is 3, which marks an argument.
        const size_t nameEnd = std::min(inside.find(' '), inside.find('='));
        const std::string_view name = inside.substr(0, nameEnd);
        if (sameName(name, DelayName))
            return delay(inside.substr(name.size()), open);
        const std::optional<Action> action = named(name);
        if (!action)
            return {ParseReason::UnknownPlaceholder, open};
        if (nameEnd != std::string_view::npos)
            return {ParseReason::UnexpectedArgument, open};
        add(*action);
        return {};
    }

    // What follows DELAY: " n" (one or more blanks) for a pause, "=n" for the key delay.
    ParseError delay(std::string_view argument, size_t open)
    {
        // For "{DELAY 500}" the argument is " 500", digits is 1 and a Pause of 500 is added; for
        // "{DELAY=20}" it is "=20" and the key delay becomes 20. "{DELAY=}" leaves number() an
        // empty text, which it refuses.
        const bool setsKeyDelay = argument.starts_with('=');
        const size_t digits = setsKeyDelay ? 1 : argument.find_first_not_of(' ');
        if (argument.empty() || digits == std::string_view::npos || (!setsKeyDelay && digits == 0))
            return {ParseReason::DelayNotANumber, open};
        const std::optional<unsigned> value = number(argument.substr(digits));
        if (!value)
            return {ParseReason::DelayNotANumber, open};
        if (*value > (setsKeyDelay ? MaximumKeyDelay : MaximumPause))
            return {ParseReason::DelayOutOfRange, open};
        if (setsKeyDelay)
            add(SetKeyDelay{*value});
        else
            add(Pause{*value});
        return {};
    }

    void add(Action action)
    {
        // Text gathered before the placeholder must go in first, or it would be typed after it.
        flushText();
        actions_.push_back(std::move(action));
    }

    void flushText()
    {
        if (!pending_.empty())
            actions_.push_back(TypeText{std::move(pending_)});
        // A moved-from string has an unspecified value, so it is cleared before more text is
        // gathered.
        pending_.clear();
    }

    // Called once isUtf8 has refused the text; a decoded length of zero marks the spot.
    size_t firstInvalidByte() const
    {
        size_t at = 0;
        while (at < text_.size()) {
            const detail::Decoded d = detail::decodeAt(text_, at);
            if (d.length == 0)
                break;
            at += d.length;
        }
        return at;
    }

    static ParsedSequence failed(ParseReason reason, size_t position)
    {
        ParsedSequence result;
        result.error = {reason, position};
        return result;
    }

    // A view, so the caller's text must outlive the parser; parseSequence uses it up within one
    // expression.
    std::string_view text_;
    size_t at_ = 0;
    std::string pending_;
    std::vector<Action> actions_;
};

}  // namespace

TypeText::~TypeText()
{
    detail::wipe(text);
}

ParsedSequence parseSequence(std::string_view sequence)
{
    // Only a sequence of no bytes gets the default; a single blank is typed as a blank.
    return Parser(sequence.empty() ? DefaultSequence : sequence).run();
}

bool usesField(const std::vector<Action>& actions, Field field)
{
    return std::any_of(actions.begin(), actions.end(), [&](const Action& action) {
        const auto* ref = std::get_if<FieldRef>(&action);
        return ref && ref->field == field;
    });
}

std::string_view reasonKey(ParseReason reason)
{
    switch (reason) {
    case ParseReason::None: return "none";
    case ParseReason::UnknownPlaceholder: return "unknown-placeholder";
    case ParseReason::UnexpectedArgument: return "unexpected-argument";
    case ParseReason::UnclosedBrace: return "unclosed-brace";
    case ParseReason::StrayClosingBrace: return "stray-closing-brace";
    case ParseReason::EmptyPlaceholder: return "empty-placeholder";
    case ParseReason::DelayNotANumber: return "delay-not-a-number";
    case ParseReason::DelayOutOfRange: return "delay-out-of-range";
    case ParseReason::TooLong: return "too-long";
    case ParseReason::NotUtf8: return "not-utf8";
    }
    return "unknown";
}

}  // namespace KhAutoType
