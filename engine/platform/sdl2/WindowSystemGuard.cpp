#include "WindowSystemGuard.h"

#include <unistd.h>

#include <atomic>

#include "engine/Log.h"
#include "engine/Settings.h"

#ifdef ENGINE_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace eng {

namespace {

std::function<void()>& connectionLost() {
    static std::function<void()> callback;
    return callback;
}

std::atomic<bool> windowLost{false};

#ifdef ENGINE_HAVE_X11
// An error about a window or drawable means ours was destroyed under us: end like a close. Other
// errors are logged and played through, as Xlib's default would only end the game for them.
int onXError(Display*, XErrorEvent* e) {
    log("window system: X error %d on request %d", static_cast<int>(e->error_code),
        static_cast<int>(e->request_code));
    if (e->error_code == BadWindow || e->error_code == BadDrawable) {
        windowLost = true;
    }
    return 0;
}

// Xlib ends the process as soon as this returns, so the end is made here, with status 0, once the
// settings' writes still on their way are on disk.
int onXConnectionLost(Display*) {
    log("window system: the connection to the display is gone; ending");
    if (connectionLost()) {
        connectionLost()();
    }
    Settings::getInstance()->flush();
    _exit(0);
}
#endif

}  // namespace

void installWindowSystemGuard(std::function<void()> onConnectionLost) {
    connectionLost() = std::move(onConnectionLost);
#ifdef ENGINE_HAVE_X11
    XSetErrorHandler(onXError);
    XSetIOErrorHandler(onXConnectionLost);
#endif
}

bool windowSystemLostTheWindow() {
    return windowLost;
}

}  // namespace eng
