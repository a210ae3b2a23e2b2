#include <kh_common/WindowPlacement.h>

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace Keyhold {

void placeOverOwner(QWidget &window, const QWidget *owner)
{
    if (window.isVisible())
        return;
    const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame's size is known once the window exists on the platform (with some window
    // managers only once it has been shown). Asking for its winId() would make every other
    // child of its owner a native window of its own too, unless told not to.
    const bool siblingsKept = QCoreApplication::testAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, true);
    window.winId();
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, siblingsKept);
    const QSize border = window.frameGeometry().size() - window.geometry().size();
    // The layout takes its minimum size on the first show; place the window at that size.
    window.ensurePolished();
    if (QLayout *layout = window.layout())
        layout->activate();
    window.resize(window.size().expandedTo(window.minimumSizeHint()).boundedTo(area.size() - border));
    const QSize size = window.size() + border;
    QRect frame(QPoint(), size);
    frame.moveCenter(owner ? owner->frameGeometry().center() : area.center());
    const int x = std::clamp(frame.x(), area.left(), area.right() - size.width() + 1);
    const int y = std::clamp(frame.y(), area.top(), area.bottom() - size.height() + 1);
    window.move(x, y);
}

} // namespace Keyhold
