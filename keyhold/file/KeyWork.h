#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace Keyhold {

// Runs work (a key derivation: KH::prepare_Key, KH::prepare_NewKey) on a thread of its
// own and returns when it is done. Meanwhile the window's controls are disabled under a
// busy cursor, a panel shows the working text over a moving bar, and the window keeps
// repainting; the input it would take waits. The store itself stays on the interface
// thread: work touches no KH object.
void runKeyWork(QWidget *window, const QString &working, const std::function<void()> &work);

} // namespace Keyhold
