/*
 * Joins the rules of FrameLoopCore to the real EGL calls, the renderer and one detached thread.
 * The post functions fill a FrameCommand and queue it in the core, while postTouch goes straight
 * to core.touch; the loop thread handles the queue, then draws through core, keeper and client in
 * turn. One Loop, built on first use, holds the shared state, so a command posted before
 * startFrameLoop waits in the queue until the thread runs.
 */
#include "FrameLoop.h"

#include <EGL/egl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "EglKeeper.h"
#include "FrameLoopCore.h"
#include "GlesRenderer.h"
#include "JniHelper.h"
#include "StartHook.h"
#include "engine/Director.h"
#include "engine/FrameStep.h"
#include "engine/Log.h"

namespace eng::android {

namespace {

using Clock = std::chrono::steady_clock;

// A frame after a long stall (a debugger, a slow device) advances the game by at most this much.
constexpr float kMaxFrameSeconds = 0.1f;
static_assert(kMaxIdleWait < kMaxFrameSeconds, "an idle sleep must not cost the game time");

// The renderer in the keeper's context, made once the first context is current.
class RendererClient final : public EglClient {
public:
    void contextReady() override {
        if (!_renderer) {
            _renderer = std::make_unique<GlesRenderer>();
        }
    }
    void contextLost() override {
        if (_renderer) {
            _renderer->contextLost();
        }
    }
    void draw(const FrameLayout& layout) override {
        _renderer->beginFrame(layout);
        Director::getInstance()->drawScene(*_renderer);
        _renderer->endFrame();
    }

private:
    std::unique_ptr<GlesRenderer> _renderer;
};

// The entries follow the member order of EglCalls, since they are matched by position alone.
const EglCalls kDeviceEgl = {
    [] { return eglGetDisplay(EGL_DEFAULT_DISPLAY); },
    [](EGLDisplay d) { return eglInitialize(d, nullptr, nullptr); },
    [](EGLDisplay d, const EGLint* a, EGLConfig* c, EGLint* n) { return eglChooseConfig(d, a, c, 1, n); },
    [](EGLDisplay d, EGLConfig c, const EGLint* a) { return eglCreateContext(d, c, EGL_NO_CONTEXT, a); },
    eglDestroyContext,
    [](EGLDisplay d, EGLConfig c, void* w) {
        return eglCreateWindowSurface(d, c, static_cast<ANativeWindow*>(w), nullptr);
    },
    eglDestroySurface,
    eglMakeCurrent,
    eglSwapBuffers,
    eglSwapInterval,
    eglGetError,
    [](void* w) { ANativeWindow_release(static_cast<ANativeWindow*>(w)); },
};

// The order of the first three members matters: the keeper holds a reference to the renderer, and
// the core one to the keeper.
struct Loop {
    RendererClient renderer;
    EglKeeper surface{kDeviceEgl, renderer};
    FrameLoopCore core{surface, [] { return getStartedApplication(); }};
    std::once_flag started;
    std::atomic<bool> running{false};

    void run() {
        JniHelper::getEnv();  // game code calls Java (the platform answers) from this thread
        Director::getInstance();
        MeasuredStep step(kMaxFrameSeconds);
        for (;;) {
            core.waitForWork();
            // Read before the commands change it: after 30 s paused, a Resume wakes the loop with
            // this still false, while canDraw() after handleCommands() could say true and the
            // pause would count as frame time.
            const bool wasDrawing = core.canDraw();
            core.handleCommands();
            // Time spent without frames (in the background, without a surface) does not count.
            const auto dt = static_cast<float>(step.next(
                std::chrono::duration<double>(Clock::now().time_since_epoch()).count(), wasDrawing));
            if (core.canDraw() && !core.frame(dt)) {
                core.waitIdle(core.idleWait());  // stopped or still: sleep until a timer or a touch
            }
        }
    }
};

Loop& loop() {
    // Never deleted, because the detached thread goes on using it while the process shuts down.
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
    // The caller's reference travels with the command; the keeper gives it back on detach, or at
    // once when the same window comes again with a new size.
    c.window = window;
    c.width = width;
    c.height = height;
    loop().core.post(c);
}

void postSurfaceDestroyed() {
    Loop& l = loop();
    FrameCommand c;
    c.kind = FrameCommand::Kind::SurfaceGone;
    // Blocks the caller so that the window outlives its last use by the loop. Before
    // startFrameLoop no thread would handle the command and the wait would not end; running is
    // false then, so it returns at once.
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

void postBack() {
    FrameCommand c;
    c.kind = FrameCommand::Kind::Back;
    loop().core.post(c);
}

void postSafeInsets(int left, int top, int right, int bottom) {
    FrameCommand c;
    c.kind = FrameCommand::Kind::SafeInsets;
    c.insets = {static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                static_cast<float>(bottom)};
    loop().core.post(c);
}

void postTrimMemory(int level) {
    FrameCommand c;
    c.kind = FrameCommand::Kind::TrimMemory;
    c.level = level;
    loop().core.post(c);
}

void postTouch(int action, int pointerId, float x, float y) {
    loop().core.touch(action, pointerId, x, y);
}

}  // namespace eng::android
