#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace QX_Language {

// What the translator needs of a window, so that the library knows no toolkit. A client
// adapts its windowing layer to this (the Qt adapter lives with the program).
class TranslationWindow {
public:
    virtual ~TranslationWindow() = default;

    // The window's name; std::nullopt when the object is not a usable window.
    virtual std::optional<std::string> name() const = 0;
    // False when the window refused the text.
    virtual bool setCaption(const std::string &text) = 0;
    virtual bool setTag(const std::string &text) = 0;

    // The controls, in the window's own order, addressed by position.
    virtual std::size_t controlCount() const = 0;
    virtual std::string controlName(std::size_t control) const = 0;
    // The control's index in its control array; std::nullopt when it is no array member.
    virtual std::optional<int> controlIndex(std::size_t control) const = 0;
    // Sets the named property; false when the control has no such property or refuses the text.
    virtual bool setControlProperty(std::size_t control, const std::string &property, const std::string &text) = 0;
};

} // namespace QX_Language
