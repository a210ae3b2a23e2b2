// Windows as auto-type sees them: the active one (the window manager's
// _NET_ACTIVE_WINDOW, or the input focus where no window manager says), their titles
// (_NET_WM_NAME, else WM_NAME) and bringing one back to the front.
#pragma once

#include "Connection.h"

#include <string>

namespace KhAutoType::x11 {

// 0 when no window is active.
Window activeWindow(const Connection& connection);
// UTF-8, bounded; empty when the window has no title (or is gone).
std::string windowTitle(const Connection& connection, Window window);
bool windowExists(const Connection& connection, Window window);
void activateWindow(const Connection& connection, Window window);

}  // namespace KhAutoType::x11
