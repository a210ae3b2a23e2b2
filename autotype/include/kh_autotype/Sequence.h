// An auto-type sequence: what to type into the window that asks for an account's
// user name and password. It is text with placeholders in braces, KeePass style:
//   fields   {USERNAME} {PASSWORD} {URL} {NOTES} {TOTP} {TITLE}
//   keys     {TAB} {ENTER} {SPACE} {BACKSPACE} or {BS} {DELETE} or {DEL} {ESC}
//            {UP} {DOWN} {LEFT} {RIGHT} {HOME} {END}
//   pauses   {DELAY n}  waits n milliseconds once (0 to 10000)
//            {DELAY=n}  sets the pause between keystrokes from there on (0 to 1000)
//   braces   {{} types "{", {}} types "}"
// Names are case-insensitive; anything else is typed as it stands. The sequence is
// checked when it is saved, so that typing never meets a malformed one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace KhAutoType {

enum class Key { Tab, Enter, Space, Backspace, Delete, Escape, Up, Down, Left, Right, Home, End };

enum class Field { UserName, Password, Url, Notes, Totp, Title };

// Its text is wiped when it goes: once resolved it may hold a password.
struct TypeText {
    std::string text;  // UTF-8, never empty

    TypeText() = default;
    explicit TypeText(std::string value) : text(std::move(value)) {}
    TypeText(const TypeText&) = default;
    TypeText(TypeText&&) noexcept = default;
    TypeText& operator=(const TypeText&) = default;
    TypeText& operator=(TypeText&&) noexcept = default;
    ~TypeText();
    bool operator==(const TypeText& other) const { return text == other.text; }
};
struct PressKey {
    Key key;
    bool operator==(const PressKey&) const = default;
};
struct Pause {
    unsigned milliseconds;
    bool operator==(const Pause&) const = default;
};
struct SetKeyDelay {
    unsigned milliseconds;
    bool operator==(const SetKeyDelay&) const = default;
};
struct FieldRef {
    Field field;
    bool operator==(const FieldRef&) const = default;
};
using Action = std::variant<TypeText, PressKey, Pause, SetKeyDelay, FieldRef>;

inline constexpr std::string_view DefaultSequence = "{USERNAME}{TAB}{PASSWORD}{ENTER}";
inline constexpr size_t MaximumSequenceBytes = 1024;
inline constexpr unsigned MaximumPause = 10000;
inline constexpr unsigned MaximumKeyDelay = 1000;

enum class ParseReason {
    None,
    UnknownPlaceholder,  // {NAME} that is not one of the names above
    UnexpectedArgument,  // a number or '=' after a name that takes none: {TAB 3}
    UnclosedBrace,       // '{' without its '}' (or with another '{' before it)
    StrayClosingBrace,   // '}' outside a placeholder: write {}} for a literal one
    EmptyPlaceholder,    // {}
    DelayNotANumber,     // {DELAY}, {DELAY x}, {DELAY -5}
    DelayOutOfRange,     // above MaximumPause (MaximumKeyDelay for {DELAY=n})
    TooLong,             // more than MaximumSequenceBytes
    NotUtf8,             // the text is not valid UTF-8
};

struct ParseError {
    ParseReason reason = ParseReason::None;
    size_t position = 0;  // byte offset into the sequence: the '{' of the placeholder at fault
    bool operator==(const ParseError&) const = default;
};

struct ParsedSequence {
    std::vector<Action> actions;  // empty on error
    ParseError error;             // reason None when the sequence is good

    bool ok() const { return error.reason == ParseReason::None; }
};

// An empty sequence means the account has none of its own: the default is parsed.
[[nodiscard]] ParsedSequence parseSequence(std::string_view sequence);

// Whether the sequence refers to the field, so that a caller works out a value (the
// current two-factor code) only when it is typed.
[[nodiscard]] bool usesField(const std::vector<Action>& actions, Field field);

// "unknown-placeholder", "unclosed-brace", ...: for logs and kh-cli, not for the user's eyes.
[[nodiscard]] std::string_view reasonKey(ParseReason reason);

}  // namespace KhAutoType
