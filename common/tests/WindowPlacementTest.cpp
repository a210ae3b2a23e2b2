/*
 * Tests placeOverOwner on real widgets: where a window not yet shown lands, what the call does to
 * the owner's other children, and that a visible window is left alone. The placement cases derive
 * their coordinates from the primary screen's available area, so they hold on differing screen
 * sizes.
 */
#include <kh_common/WindowPlacement.h>

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace Keyhold {
namespace {

// A window with a layout, of a size that fits the screen.
std::unique_ptr<QWidget> makeWindow()
{
    auto window = std::make_unique<QWidget>();
    auto *column = new QVBoxLayout(window.get());
    column->addWidget(new QLabel(QStringLiteral("Some text of a window"), window.get()));
    window->resize(300, 200);
    return window;
}

TEST(WindowPlacement, AWindowStandsOverItsOwnerOrTheScreensMiddleAndWhollyOnTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_GT(area.width(), 400);
    QWidget owner;
    owner.setGeometry(area.left() + 10, area.top() + 10, 400, 300);
    struct Case {
        const char *what;
        QWidget *owner;
        QPoint ownerAt;
    };
    const Case cases[] = {
        {"no owner: the screen's middle", nullptr, {}},
        {"over the owner", &owner, {area.left() + 50, area.top() + 50}},
        {"an owner at the bottom right: pulled onto the screen", &owner,
         {area.right() - 100, area.bottom() - 100}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.owner)
            c.owner->move(c.ownerAt);
        auto window = makeWindow();
        placeOverOwner(*window, c.owner);
        const QRect placed = window->frameGeometry();
        EXPECT_TRUE(area.contains(placed)) << placed.x() << "," << placed.y();
        const QPoint wanted = c.owner ? c.owner->frameGeometry().center() : area.center();
        QRect centred = placed;
        centred.moveCenter(wanted);
        if (area.contains(centred)) {
            // Halving whole-number sizes can shift the centre by a pixel on each axis, hence 2 in
            // total.
            EXPECT_LE((placed.center() - wanted).manhattanLength(), 2) << "centred where it fits";
        }
    }
}

// A window owned by another (an editor over the main window) leaves the owner's other
// children as they were: no native window each, which X11 would flicker with.
TEST(WindowPlacement, TheOwnersOtherChildrenStayPlainWidgets)
{
    QWidget owner;
    auto *column = new QVBoxLayout(&owner);
    auto *child = new QLabel(QStringLiteral("The owner's own text"), &owner);
    column->addWidget(child);
    owner.show();
    // Qt::Tool makes this a window of its own although the owner is its parent and deletes it.
    auto *window = new QWidget(&owner, Qt::Tool);
    new QVBoxLayout(window);
    placeOverOwner(*window, &owner);
    // Proves that the native window was created, without which the two checks below would show
    // nothing.
    EXPECT_TRUE(window->testAttribute(Qt::WA_WState_Created));
    EXPECT_FALSE(child->testAttribute(Qt::WA_NativeWindow));
    // internalWinId() only reads the handle; winId() would create one.
    EXPECT_FALSE(child->internalWinId());
}

TEST(WindowPlacement, AWindowAlreadyShownStaysWhereItIs)
{
    auto window = makeWindow();
    window->move(5, 7);
    window->show();
    // Read after show(), since a window manager may have moved the window.
    const QPoint before = window->pos();
    placeOverOwner(*window, nullptr);
    EXPECT_EQ(window->pos(), before);
}

} // namespace
} // namespace Keyhold
