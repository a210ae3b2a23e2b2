#pragma once

class QWidget;

namespace Keyhold {

// A window that opens for the first time stands over its owner (with none, in the middle of
// the primary screen) and wholly on that screen, whatever the window manager would choose.
// A window already shown stays where the user put it.
void placeOverOwner(QWidget &window, const QWidget *owner);

} // namespace Keyhold
