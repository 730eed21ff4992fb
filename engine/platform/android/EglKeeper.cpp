#include "EglKeeper.h"

#include "engine/Log.h"

namespace eng::android {

bool EglKeeper::attach(void* window) {
    if (window == _window) {
        _egl.releaseWindow(window);  // the reference already held stays
    } else {
        detach();
        _window = window;
    }
    return makeSurface();
}

void EglKeeper::detach() {
    dropSurface();
    if (_window) {
        _egl.releaseWindow(_window);
        _window = nullptr;
    }
}

bool EglKeeper::drawAndPresent(const FrameLayout& layout) {
    _client.draw(layout);
    if (_egl.swapBuffers(_display, _surface)) {
        return true;
    }
    const EGLint error = _egl.getError();
    dropSurface();
    if (error == EGL_CONTEXT_LOST) {
        log("android: the OpenGL ES context was lost while showing a frame; making a new one");
        loseContext();
    } else {
        log("android: the surface failed (0x%x); making it again", error);
    }
    if (!makeSurface()) {
        return false;
    }
    // The new surface shows nothing yet, and a still scene would not draw again: this frame once more.
    _client.draw(layout);
    return _egl.swapBuffers(_display, _surface) || makeSurface();
}

void EglKeeper::loseContext() {
    _client.contextLost();
    if (_context != EGL_NO_CONTEXT) {
        _egl.destroyContext(_display, _context);
        _context = EGL_NO_CONTEXT;
    }
}

bool EglKeeper::makeContext() {
    if (_display == EGL_NO_DISPLAY) {
        _display = _egl.getDisplay();
        if (_display == EGL_NO_DISPLAY || !_egl.initialize(_display)) {
            log("android: EGL did not start (0x%x)", _egl.getError());
            _display = EGL_NO_DISPLAY;
            return false;
        }
    }
    if (_context != EGL_NO_CONTEXT) {
        return true;
    }
    // The drawing surface's attributes of the application object: 8-bit RGBA, 24-bit depth,
    // 8-bit stencil; a device without depth and stencil in that format gets a config without.
    const auto choose = [this](EGLint alpha, EGLint depth, EGLint stencil) {
        // One attribute and its value a pair.
        // clang-format off
        const EGLint wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, EGL_WINDOW_BIT,
                                 EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, alpha,
                                 EGL_DEPTH_SIZE, depth, EGL_STENCIL_SIZE, stencil, EGL_NONE};
        // clang-format on
        EGLint count = 0;
        return _egl.chooseConfig(_display, wanted, &_config, &count) && count > 0;
    };
    if (!choose(8, 24, 8) && !choose(0, 0, 0)) {
        log("android: no EGL config for OpenGL ES 2 (0x%x)", _egl.getError());
        return false;
    }
    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    _context = _egl.createContext(_display, _config, attributes);
    if (_context == EGL_NO_CONTEXT) {
        log("android: no OpenGL ES 2 context (0x%x)", _egl.getError());
        return false;
    }
    return true;
}

bool EglKeeper::makeSurface() {
    // A context lost on the way is made again once; lost again at once, the next surface the
    // activity gives tries anew (no loop on a driver that keeps losing it).
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (makeSurfaceOnce()) {
            return true;
        }
        if (_context != EGL_NO_CONTEXT || !_window) {
            return false;  // failed for another reason than a lost context
        }
    }
    return false;
}

bool EglKeeper::makeSurfaceOnce() {
    if (!_window) {
        return false;
    }
    if (_surface != EGL_NO_SURFACE) {
        return true;
    }
    const bool fresh = _context == EGL_NO_CONTEXT;
    if (!makeContext()) {
        return false;
    }
    _surface = _egl.createWindowSurface(_display, _config, _window);
    if (_surface == EGL_NO_SURFACE) {
        log("android: no EGL surface on the window (0x%x)", _egl.getError());
        return false;
    }
    if (!_egl.makeCurrent(_display, _surface, _surface, _context)) {
        const EGLint error = _egl.getError();
        dropSurface();
        if (error == EGL_CONTEXT_LOST) {
            // As after a lost swap: forget the context; the caller makes a new one.
            log("android: the OpenGL ES context was lost when made current; making a new one");
            loseContext();
        } else {
            log("android: the EGL context cannot be made current (0x%x)", error);
        }
        return false;
    }
    _egl.swapInterval(_display, 1);
    if (fresh) {
        _client.contextReady();
    }
    return true;
}

void EglKeeper::dropSurface() {
    if (_surface != EGL_NO_SURFACE) {
        _egl.makeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        _egl.destroySurface(_display, _surface);
        _surface = EGL_NO_SURFACE;
    }
}

}  // namespace eng::android
