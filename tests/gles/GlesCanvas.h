// OpenGL ES 2 frames without a window for the GLES renderer's tests: one EGL display and context on
// Mesa's software driver (surfaceless platform) for the whole test program, a pbuffer per canvas, and
// pixel reads in frame pixels (y down), like the SDL render tests' canvas.
#pragma once

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GlesRenderer.h"
#include "RenderCanvas.h"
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
            ADD_FAILURE() << "no " << w << " x " << h << " pbuffer: EGL error 0x" << std::hex
                          << eglGetError();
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

// Skips the test (ctest counts it skipped) when this machine has no EGL context to give.
#define GLES_REQUIRE_CONTEXT()                                                                    \
    do {                                                                                          \
        if (!EglContext::instance().ok()) {                                                       \
            GTEST_SKIP() << "SKIPPED: no OpenGL ES context: " << EglContext::instance().reason(); \
        }                                                                                         \
    } while (0)

// RGBA8 pixels of a whole frame, rows top to bottom.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    Rgba at(int x, int y) const {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

// What the SDL software renderer drew.
inline Picture picture(const RenderCanvas& c) {
    Picture p{c.surface->w, c.surface->h, {}};
    p.rgba.resize(static_cast<size_t>(p.width) * p.height * 4);
    for (int y = 0; y < p.height; ++y) {
        const auto* row = static_cast<const uint8_t*>(c.surface->pixels) + y * c.surface->pitch;
        std::copy(row, row + p.width * 4, &p.rgba[static_cast<size_t>(y) * p.width * 4]);
    }
    return p;
}

// A frame drawn by the GLES renderer into a pbuffer of the context above.
class GlesCanvas {
public:
    GlesCanvas(int width, int height) : layout(computeFrameLayout(width, height)) {
        _surface = EglContext::instance().makeFrame(width, height);
        renderer = std::make_unique<GlesRenderer>();
    }
    ~GlesCanvas() {
        renderer.reset();
        EglContext::instance().dropFrame(_surface);
    }
    void begin() { renderer->beginFrame(layout); }
    void end() { renderer->endFrame(); }

    // The frame as GL holds it, turned so that rows run top to bottom.
    Picture read() const {
        Picture p{layout.frameWidth, layout.frameHeight, {}};
        std::vector<uint8_t> up(static_cast<size_t>(p.width) * p.height * 4);
        glReadPixels(0, 0, p.width, p.height, GL_RGBA, GL_UNSIGNED_BYTE, up.data());
        p.rgba.resize(up.size());
        const size_t row = static_cast<size_t>(p.width) * 4;
        for (int y = 0; y < p.height; ++y) {
            std::copy_n(&up[(p.height - 1 - static_cast<size_t>(y)) * row], row,
                        &p.rgba[static_cast<size_t>(y) * row]);
        }
        return p;
    }
    Rgba pixel(int x, int y) const {
        uint8_t p[4] = {};
        glReadPixels(x, layout.frameHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2], p[3]};
    }

    FrameLayout layout;
    std::unique_ptr<GlesRenderer> renderer;

private:
    EGLSurface _surface = EGL_NO_SURFACE;
};

}  // namespace eng::test
