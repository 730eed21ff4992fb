// The frame surface on the device: an EGL window surface on the activity's window, with one context
// kept across surfaces so that what was uploaded stays. A context lost anywhere EGL can report it
// (making it current on a new surface, or showing a frame) is forgotten and made again, and the
// renderer uploads everything again; a surface that fails otherwise is made again on the same window.
// EGL is reached through a table of calls so that the frame loop's test can stand in for the driver.
#pragma once

#include <EGL/egl.h>

#include "FrameLoopCore.h"

namespace eng::android {

// The EGL calls the keeper makes (the real ones on the device), and the window's reference.
struct EglCalls {
    EGLDisplay (*getDisplay)();
    EGLBoolean (*initialize)(EGLDisplay);
    EGLBoolean (*chooseConfig)(EGLDisplay, const EGLint* attributes, EGLConfig* config, EGLint* count);
    EGLContext (*createContext)(EGLDisplay, EGLConfig, const EGLint* attributes);
    EGLBoolean (*destroyContext)(EGLDisplay, EGLContext);
    EGLSurface (*createWindowSurface)(EGLDisplay, EGLConfig, void* window);
    EGLBoolean (*destroySurface)(EGLDisplay, EGLSurface);
    EGLBoolean (*makeCurrent)(EGLDisplay, EGLSurface draw, EGLSurface read, EGLContext);
    EGLBoolean (*swapBuffers)(EGLDisplay, EGLSurface);
    EGLBoolean (*swapInterval)(EGLDisplay, EGLint);
    EGLint (*getError)();
    void (*releaseWindow)(void* window);  // gives back the one reference the loop was handed
};

// What draws into the surface: the renderer, made once a context is current.
class EglClient {
public:
    virtual ~EglClient() = default;
    // A context is current (the first one, or a new one after a loss).
    virtual void contextReady() = 0;
    // The context and everything uploaded into it are gone.
    virtual void contextLost() = 0;
    // Draws the running scene with `layout` into the current surface.
    virtual void draw(const FrameLayout& layout) = 0;
};

class EglKeeper final : public FrameSurface {
public:
    EglKeeper(const EglCalls& calls, EglClient& client) : _egl(calls), _client(client) {}

    bool attach(void* window) override;
    void detach() override;
    bool drawAndPresent(const FrameLayout& layout) override;

    bool hasContext() const { return _context != EGL_NO_CONTEXT; }
    bool hasSurface() const { return _surface != EGL_NO_SURFACE; }

private:
    bool makeContext();
    bool makeSurface();
    bool makeSurfaceOnce();
    void dropSurface();
    void loseContext();

    EglCalls _egl;
    EglClient& _client;
    EGLDisplay _display = EGL_NO_DISPLAY;
    EGLConfig _config = nullptr;
    EGLContext _context = EGL_NO_CONTEXT;
    EGLSurface _surface = EGL_NO_SURFACE;
    void* _window = nullptr;
};

}  // namespace eng::android
