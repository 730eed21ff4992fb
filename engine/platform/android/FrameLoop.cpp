#include "FrameLoop.h"

#include <EGL/egl.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "GlesRenderer.h"
#include "JniHelper.h"
#include "StartHook.h"
#include "engine/Director.h"
#include "engine/InputQueue.h"
#include "engine/Log.h"

namespace eng::android {

namespace {

using Clock = std::chrono::steady_clock;

// A frame after a long stall (a debugger, a slow device) advances the game by at most this much.
constexpr float kMaxFrameSeconds = 0.1f;

struct Command {
    enum class Kind { Surface, SurfaceGone, Pause, Resume } kind;
    ANativeWindow* window = nullptr;
    int width = 0;
    int height = 0;
    uint64_t seq = 0;
};

class FrameLoop {
public:
    static FrameLoop& get() {
        static auto* loop = new FrameLoop();  // runs until the process ends
        return *loop;
    }

    void start() {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_thread.joinable()) {
            _thread = std::thread([this] { run(); });
        }
    }

    uint64_t post(Command c) {
        std::lock_guard<std::mutex> lock(_mutex);
        c.seq = ++_posted;
        _commands.push_back(c);
        _wake.notify_all();
        return c.seq;
    }

    void waitFor(uint64_t seq) {
        std::unique_lock<std::mutex> lock(_mutex);
        _done.wait(lock, [&] { return _processed >= seq || !_thread.joinable(); });
    }

    void touch(int action, int pointerId, float x, float y) {
        FrameLayout layout;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (!_hasLayout) {
                return;
            }
            layout = _touchLayout;
        }
        static constexpr InputEvent::Type kTypes[] = {InputEvent::Type::Down, InputEvent::Type::Move,
                                                      InputEvent::Type::Up, InputEvent::Type::Cancel};
        if (action < 0 || action > 3) {
            return;
        }
        Director::getInstance()->getInputQueue()->push(kTypes[action], frameToPoints(layout, x, y),
                                                       pointerId);
    }

private:
    void run() {
        JniHelper::getEnv();  // game code may call Java (the platform answers) from this thread
        Director::getInstance();
        Clock::time_point last = Clock::now();
        for (;;) {
            std::deque<Command> commands;
            {
                std::unique_lock<std::mutex> lock(_mutex);
                _wake.wait(lock, [&] { return !_commands.empty() || canDraw(); });
                commands.swap(_commands);
            }
            for (const Command& c : commands) {
                handle(c, last);
                std::lock_guard<std::mutex> lock(_mutex);
                _processed = c.seq;
            }
            _done.notify_all();
            if (!canDraw()) {
                continue;
            }
            if (!_launched) {
                launch();
                last = Clock::now();
            }
            const Clock::time_point now = Clock::now();
            const float dt =
                std::clamp(std::chrono::duration<float>(now - last).count(), 0.f, kMaxFrameSeconds);
            last = now;
            drawFrame(dt);
        }
    }

    bool canDraw() const { return _surface != EGL_NO_SURFACE && !_paused; }

    void handle(const Command& c, Clock::time_point& last) {
        switch (c.kind) {
            case Command::Kind::Surface:
                if (c.window != _window) {
                    releaseSurface();
                    _window = c.window;
                } else {
                    ANativeWindow_release(c.window);  // the reference we already hold stays
                }
                relayout(c.width, c.height);
                makeSurface();
                break;
            case Command::Kind::SurfaceGone:
                releaseSurface();
                break;
            case Command::Kind::Pause:
                if (!_paused) {
                    _paused = true;
                    if (_launched) {
                        if (auto* app = getStartedApplication()) {
                            app->applicationDidEnterBackground();
                        }
                    }
                }
                break;
            case Command::Kind::Resume:
                if (_paused) {
                    _paused = false;
                    last = Clock::now();  // the time in the background does not count
                    if (_launched) {
                        if (auto* app = getStartedApplication()) {
                            app->applicationWillEnterForeground();
                        }
                    }
                }
                break;
        }
    }

    void relayout(int width, int height) {
        FrameLayout layout = computeFrameLayout(width, height);
        Director* d = Director::getInstance();
        d->setFrameSize(
            Size(static_cast<float>(layout.viewportWidth), static_cast<float>(layout.frameHeight)));
        d->setDesignResolutionSize(960.f, 1280.f, ResolutionPolicy::FixedHeight);
        _layout = layout;
        std::lock_guard<std::mutex> lock(_mutex);
        _touchLayout = layout;
        _hasLayout = true;
    }

    void launch() {
        ApplicationDelegate* app = getStartedApplication();
        if (!app) {
            return;  // the activity has not started the native side yet
        }
        _launched = true;
        if (!app->applicationDidFinishLaunching()) {
            log("android: the game did not start");
        }
    }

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

    void makeSurface() {
        if (!_window || _surface != EGL_NO_SURFACE || !makeContext()) {
            return;
        }
        _surface = eglCreateWindowSurface(_display, _config, _window, nullptr);
        if (_surface == EGL_NO_SURFACE) {
            log("android: no EGL surface on the window (0x%x)", eglGetError());
            return;
        }
        if (!eglMakeCurrent(_display, _surface, _surface, _context)) {
            log("android: the EGL context cannot be made current (0x%x)", eglGetError());
            eglDestroySurface(_display, _surface);
            _surface = EGL_NO_SURFACE;
            return;
        }
        eglSwapInterval(_display, 1);
        if (!_renderer) {
            _renderer = std::make_unique<GlesRenderer>();
        }
    }

    // Lets go of the window; the context (and the textures in it) stays for the next surface.
    void releaseSurface() {
        if (_surface != EGL_NO_SURFACE) {
            eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroySurface(_display, _surface);
            _surface = EGL_NO_SURFACE;
        }
        if (_window) {
            ANativeWindow_release(_window);
            _window = nullptr;
        }
    }

    void drawFrame(float dt) {
        Director* director = Director::getInstance();
        if (!director->isAnimating()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(16));  // stopped: do not spin
            return;
        }
        director->tick(dt);
        _renderer->beginFrame(_layout);
        director->drawScene(*_renderer);
        _renderer->endFrame();
        if (!eglSwapBuffers(_display, _surface)) {
            const EGLint error = eglGetError();
            if (error == EGL_CONTEXT_LOST) {
                // Everything in the context is gone: start a fresh one; textures upload again.
                log("android: the OpenGL ES context was lost; making a new one");
                _renderer->contextLost();
                ANativeWindow* window = _window;
                _window = nullptr;
                releaseSurface();
                eglDestroyContext(_display, _context);
                _context = EGL_NO_CONTEXT;
                _window = window;
                makeSurface();
            } else if (error == EGL_BAD_SURFACE || error == EGL_BAD_NATIVE_WINDOW) {
                log("android: the surface was lost (0x%x); waiting for a new one", error);
                ANativeWindow* window = _window;
                _window = nullptr;
                releaseSurface();
                _window = window;
                makeSurface();
            }
        }
    }

    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _done;
    std::deque<Command> _commands;
    uint64_t _posted = 0;
    uint64_t _processed = 0;
    std::thread _thread;
    FrameLayout _touchLayout;  // guarded by _mutex: touches arrive on the UI thread
    bool _hasLayout = false;

    // The loop thread's own.
    EGLDisplay _display = EGL_NO_DISPLAY;
    EGLConfig _config = nullptr;
    EGLContext _context = EGL_NO_CONTEXT;
    EGLSurface _surface = EGL_NO_SURFACE;
    ANativeWindow* _window = nullptr;
    FrameLayout _layout;
    std::unique_ptr<GlesRenderer> _renderer;
    bool _launched = false;
    bool _paused = true;  // until the activity's first resume
};

}  // namespace

void startFrameLoop() {
    FrameLoop::get().start();
}

void postSurface(ANativeWindow* window, int width, int height) {
    Command c{Command::Kind::Surface};
    c.window = window;
    c.width = width;
    c.height = height;
    FrameLoop::get().post(c);
}

void postSurfaceDestroyed() {
    FrameLoop& loop = FrameLoop::get();
    loop.waitFor(loop.post(Command{Command::Kind::SurfaceGone}));
}

void postPause() {
    FrameLoop::get().post(Command{Command::Kind::Pause});
}
void postResume() {
    FrameLoop::get().post(Command{Command::Kind::Resume});
}

void postTouch(int action, int pointerId, float x, float y) {
    FrameLoop::get().touch(action, pointerId, x, y);
}

}  // namespace eng::android
