// What the program does when the window system takes the window away: an X server that destroys the
// window (an X error about it) or closes the connection would otherwise end the process with status 1
// from inside Xlib. With the guard the program ends its frame loop, or, when the connection is gone
// and Xlib cannot go on, calls `onConnectionLost` and ends with status 0 at once.
#pragma once

#include <functional>

namespace eng {

// Installs the guard before the window system is first used (does nothing without X11 support).
void installWindowSystemGuard(std::function<void()> onConnectionLost);
// Whether the window system reported the window gone since the guard was installed.
bool windowSystemLostTheWindow();

}  // namespace eng
