/*
 * Presents a widget window to the translation code as a flat list of named objects, addressed by
 * position. The tree is walked once, in the constructor, so objects added later are not listed and
 * positions stay stable. A position out of range or an entry whose object is gone yields an empty
 * result or false.
 */
#include <kh_common/QtTranslationWindow.h>

#include <QMenu>
#include <QMetaProperty>
#include <QVariant>
#include <QWidget>

namespace Keyhold {

// An object that is no widget leaves window_ null; the list then stays empty and the window's own
// methods report failure.
QtTranslationWindow::QtTranslationWindow(QObject *window) : window_(qobject_cast<QWidget *>(window)) {
    if (window_)
        collect(window_);
}

// Goes depth first, a parent before its children. An unnamed object is not listed, but its
// children are still visited; a skipped window is left out with its whole subtree.
void QtTranslationWindow::collect(QObject *parent) {
    for (QObject *child : parent->children()) {
        // Another window (a dialog owned by this one) translates itself; menus pop up as
        // windows but are part of this one.
        if (const auto *widget = qobject_cast<QWidget *>(child); widget && widget->isWindow() &&
                                                                  !qobject_cast<const QMenu *>(widget))
            continue;
        // Qt's own helper objects (qt_scrollarea_viewport and the like) are no controls.
        const QString name = child->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
            controls_.emplace_back(child);
        collect(child);
    }
}

std::optional<std::string> QtTranslationWindow::name() const {
    if (!window_)
        return std::nullopt;
    return window_->objectName().toStdString();
}

bool QtTranslationWindow::setCaption(const std::string &text) {
    if (!window_)
        return false;
    window_->setWindowTitle(QString::fromStdString(text));
    return true;
}

bool QtTranslationWindow::setTag(const std::string &text) {
    if (!window_)
        return false;
    // The result of setProperty is not used, because it is false whenever "Tag" is a dynamic
    // property, even though the value was stored.
    window_->setProperty("Tag", QString::fromStdString(text));
    return true;
}

std::size_t QtTranslationWindow::controlCount() const {
    return controls_.size();
}

std::string QtTranslationWindow::controlName(std::size_t control) const {
    const QObject *o = control < controls_.size() ? controls_[control].data() : nullptr;
    return o ? o->objectName().toStdString() : std::string();
}

std::optional<int> QtTranslationWindow::controlIndex(std::size_t control) const {
    const QObject *o = control < controls_.size() ? controls_[control].data() : nullptr;
    if (!o)
        return std::nullopt;
    // An object without this property gives an invalid variant, and a value that is no number
    // clears ok; both mean that the control has no index.
    const QVariant index = o->property("index");
    bool ok = false;
    const int value = index.toInt(&ok);
    if (!index.isValid() || !ok)
        return std::nullopt;
    return value;
}

bool QtTranslationWindow::setControlProperty(std::size_t control, const std::string &property,
                                             const std::string &text) {
    QObject *o = control < controls_.size() ? controls_[control].data() : nullptr;
    if (!o || property.empty())
        return false;
    const QMetaObject *meta = o->metaObject();
    // Looks for declared properties only. QObject::setProperty would quietly create a dynamic
    // property for an unknown name.
    const int at = meta->indexOfProperty(property.c_str());
    if (at < 0)
        return false;
    const QMetaProperty declared = meta->property(at);
    return declared.isWritable() && declared.write(o, QVariant(QString::fromStdString(text)));
}

} // namespace Keyhold
