// One EGL display and OpenGL ES 2 context on Mesa's software driver (the surfaceless platform, no
// window) for a whole test or bench program, with pbuffer frames of any size.
#pragma once

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <string>

#include "engine/Log.h"

namespace eng::test {

class EglContext {
public:
    // The program's one context, made on first use.
    static EglContext& instance() {
        static EglContext c;
        return c;
    }
    bool ok() const { return _context != EGL_NO_CONTEXT; }
    // Why there is no context.
    const std::string& reason() const { return _reason; }

    // A pbuffer frame of w x h pixels, current from now on (EGL_NO_SURFACE when EGL refuses).
    EGLSurface makeFrame(int w, int h) {
        const EGLint size[] = {EGL_WIDTH, w, EGL_HEIGHT, h, EGL_NONE};
        EGLSurface s = eglCreatePbufferSurface(_display, _config, size);
        if (s == EGL_NO_SURFACE || !eglMakeCurrent(_display, s, s, _context)) {
            log("EglContext: no %d x %d pbuffer: EGL error 0x%x", w, h, eglGetError());
            return EGL_NO_SURFACE;
        }
        _current = s;
        return s;
    }
    void dropFrame(EGLSurface s) {
        if (s == _current) {
            eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, _context);
            _current = EGL_NO_SURFACE;
        }
        eglDestroySurface(_display, s);
    }
    // Throws the context and every GL object in it away and makes a new one, current on the same
    // frame: what an Android device does to an app that was paused.
    bool replaceContext() {
        eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(_display, _context);
        _context = createContext();
        return _context != EGL_NO_CONTEXT && eglMakeCurrent(_display, _current, _current, _context);
    }

private:
    // The display is never terminated: Mesa leaks a little when its driver is unloaded, and the
    // process ends soon after anyway.
    EglContext() {
        _display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0;
        EGLint minor = 0;
        if (_display == EGL_NO_DISPLAY || !eglInitialize(_display, &major, &minor)) {
            _reason = formatString("EGL finds no surfaceless display (error 0x%x): no Mesa EGL driver here?",
                                   eglGetError());
            return;
        }
        const EGLint want[] = {EGL_SURFACE_TYPE,
                               EGL_PBUFFER_BIT,
                               EGL_RENDERABLE_TYPE,
                               EGL_OPENGL_ES2_BIT,
                               EGL_RED_SIZE,
                               8,
                               EGL_GREEN_SIZE,
                               8,
                               EGL_BLUE_SIZE,
                               8,
                               EGL_ALPHA_SIZE,
                               8,
                               EGL_NONE};
        EGLint found = 0;
        if (!eglBindAPI(EGL_OPENGL_ES_API) || !eglChooseConfig(_display, want, &_config, 1, &found) ||
            found < 1) {
            _reason = formatString("EGL %d.%d offers no RGBA8 pbuffer for OpenGL ES 2", major, minor);
            return;
        }
        _context = createContext();
        if (_context == EGL_NO_CONTEXT) {
            _reason = formatString("EGL cannot make an OpenGL ES 2 context (error 0x%x)", eglGetError());
        }
    }
    EGLContext createContext() {
        const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
        return eglCreateContext(_display, _config, EGL_NO_CONTEXT, attributes);
    }

    EGLDisplay _display = EGL_NO_DISPLAY;
    EGLConfig _config = nullptr;
    EGLContext _context = EGL_NO_CONTEXT;
    EGLSurface _current = EGL_NO_SURFACE;
    std::string _reason;
};

}  // namespace eng::test
