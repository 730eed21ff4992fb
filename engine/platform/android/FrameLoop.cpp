#include "FrameLoop.h"

#include <EGL/egl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "FrameLoopCore.h"
#include "GlesRenderer.h"
#include "JniHelper.h"
#include "StartHook.h"
#include "engine/Director.h"
#include "engine/Log.h"

namespace eng::android {

namespace {

using Clock = std::chrono::steady_clock;

// A frame after a long stall (a debugger, a slow device) advances the game by at most this much.
constexpr float kMaxFrameSeconds = 0.1f;

// An EGL window surface on the activity's ANativeWindow, with one context kept across surfaces so
// that the textures uploaded stay.
class EglSurface final : public FrameSurface {
public:
    bool attach(void* handle) override {
        auto* window = static_cast<ANativeWindow*>(handle);
        if (window == _window) {
            ANativeWindow_release(window);  // the reference already held stays
        } else {
            detach();
            _window = window;
        }
        return makeSurface();
    }

    void detach() override {
        dropSurface();
        if (_window) {
            ANativeWindow_release(_window);
            _window = nullptr;
        }
    }

    bool drawAndPresent(const FrameLayout& layout) override {
        _renderer->beginFrame(layout);
        Director::getInstance()->drawScene(*_renderer);
        _renderer->endFrame();
        if (eglSwapBuffers(_display, _surface)) {
            return true;
        }
        const EGLint error = eglGetError();
        dropSurface();
        if (error == EGL_CONTEXT_LOST) {
            // Everything in the context is gone: a fresh one, and the textures upload again.
            log("android: the OpenGL ES context was lost; making a new one");
            _renderer->contextLost();
            eglDestroyContext(_display, _context);
            _context = EGL_NO_CONTEXT;
        } else {
            log("android: the surface failed (0x%x); making it again", error);
        }
        return makeSurface();
    }

private:
    bool makeContext() {
        if (_display == EGL_NO_DISPLAY) {
            _display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
            if (_display == EGL_NO_DISPLAY || !eglInitialize(_display, nullptr, nullptr)) {
                log("android: EGL did not start (0x%x)", eglGetError());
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
            return eglChooseConfig(_display, wanted, &_config, 1, &count) && count > 0;
        };
        if (!choose(8, 24, 8) && !choose(0, 0, 0)) {
            log("android: no EGL config for OpenGL ES 2 (0x%x)", eglGetError());
            return false;
        }
        const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
        _context = eglCreateContext(_display, _config, EGL_NO_CONTEXT, attributes);
        if (_context == EGL_NO_CONTEXT) {
            log("android: no OpenGL ES 2 context (0x%x)", eglGetError());
            return false;
        }
        return true;
    }

    bool makeSurface() {
        if (!_window) {
            return false;
        }
        if (_surface != EGL_NO_SURFACE) {
            return true;
        }
        if (!makeContext()) {
            return false;
        }
        _surface = eglCreateWindowSurface(_display, _config, _window, nullptr);
        if (_surface == EGL_NO_SURFACE) {
            log("android: no EGL surface on the window (0x%x)", eglGetError());
            return false;
        }
        if (!eglMakeCurrent(_display, _surface, _surface, _context)) {
            log("android: the EGL context cannot be made current (0x%x)", eglGetError());
            dropSurface();
            return false;
        }
        eglSwapInterval(_display, 1);
        if (!_renderer) {
            _renderer = std::make_unique<GlesRenderer>();
        }
        return true;
    }

    void dropSurface() {
        if (_surface != EGL_NO_SURFACE) {
            eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroySurface(_display, _surface);
            _surface = EGL_NO_SURFACE;
        }
    }

    EGLDisplay _display = EGL_NO_DISPLAY;
    EGLConfig _config = nullptr;
    EGLContext _context = EGL_NO_CONTEXT;
    EGLSurface _surface = EGL_NO_SURFACE;
    ANativeWindow* _window = nullptr;
    std::unique_ptr<GlesRenderer> _renderer;
};

struct Loop {
    EglSurface surface;
    FrameLoopCore core{surface, [] { return getStartedApplication(); }};
    std::once_flag started;
    std::atomic<bool> running{false};

    void run() {
        JniHelper::getEnv();  // game code calls Java (the platform answers) from this thread
        Director::getInstance();
        Clock::time_point last = Clock::now();
        for (;;) {
            core.waitForWork();
            const bool wasDrawing = core.canDraw();
            core.handleCommands();
            const Clock::time_point now = Clock::now();
            // Time spent without frames (in the background, without a surface) does not count.
            const float dt =
                wasDrawing ? std::min(std::chrono::duration<float>(now - last).count(), kMaxFrameSeconds)
                           : 0.f;
            last = now;
            if (core.canDraw() && !core.frame(dt)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(16));  // stopped or still: do not spin
            }
        }
    }
};

Loop& loop() {
    static auto* l = new Loop();  // runs until the process ends
    return *l;
}

}  // namespace

void startFrameLoop() {
    Loop& l = loop();
    std::call_once(l.started, [&l] {
        l.running = true;
        std::thread([&l] { l.run(); }).detach();
    });
}

void postSurface(ANativeWindow* window, int width, int height) {
    FrameCommand c;
    c.kind = FrameCommand::Kind::Surface;
    c.window = window;
    c.width = width;
    c.height = height;
    loop().core.post(c);
}

void postSurfaceDestroyed() {
    Loop& l = loop();
    FrameCommand c;
    c.kind = FrameCommand::Kind::SurfaceGone;
    l.core.waitUntilHandled(l.core.post(c), [&l] { return !l.running.load(); });
}

void postPause() {
    FrameCommand c;
    c.kind = FrameCommand::Kind::Pause;
    loop().core.post(c);
}

void postResume() {
    FrameCommand c;
    c.kind = FrameCommand::Kind::Resume;
    loop().core.post(c);
}

void postTouch(int action, int pointerId, float x, float y) {
    loop().core.touch(action, pointerId, x, y);
}

}  // namespace eng::android
