#pragma once

#include <qx_language/TranslationWindow.h>

#include <QPointer>

#include <vector>

class QObject;
class QWidget;

namespace Keyhold {

// Lets the translator walk a Qt window: the window is a QWidget, its controls are its named
// descendant objects (widgets, actions, menus) in tree order, a control array member carries
// the int property "index", and a text is set through a declared, writable Qt property
// (never a new dynamic one). Child windows other than menus belong to themselves and are
// left out. The control list is taken when the adapter is made.
class QtTranslationWindow final : public QX_Language::TranslationWindow {
public:
    // Anything but a QWidget (or null) is not a window: the translator then changes nothing.
    explicit QtTranslationWindow(QObject *window);

    std::optional<std::string> name() const override;
    bool setCaption(const std::string &text) override;
    // The window's tag is its property "Tag" (declared or dynamic).
    bool setTag(const std::string &text) override;
    std::size_t controlCount() const override;
    std::string controlName(std::size_t control) const override;
    std::optional<int> controlIndex(std::size_t control) const override;
    bool setControlProperty(std::size_t control, const std::string &property, const std::string &text) override;

private:
    void collect(QObject *parent);

    QPointer<QWidget> window_;
    std::vector<QPointer<QObject>> controls_;
};

} // namespace Keyhold
