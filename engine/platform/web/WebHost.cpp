#include "WebHost.h"

#include <GLES2/gl2.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "GlesRenderer.h"
#include "engine/Director.h"
#include "engine/FrameStep.h"
#include "engine/InputQueue.h"
#include "engine/Log.h"

namespace eng::web {

namespace {

// A frame after a long stall (a tab brought back, a debugger) advances the game by at most this much.
constexpr double kMaxFrameSeconds = 0.1;
// What the fast pace spends on steps in one animation frame before it draws.
constexpr double kFastBudgetMs = 25.0;

struct Host {
    std::string canvas;
    ApplicationDelegate* app = nullptr;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    std::unique_ptr<GlesRenderer> renderer;
    FrameLayout layout;
    bool sizeDirty = true;
    bool contextLost = false;
    bool hidden = false;
    bool mouseDown = false;
    bool drawn = false;

    Pace pace = Pace::RealTime;
    std::vector<double> shots;
    size_t nextShot = 0;
    MeasuredStep realStep{kMaxFrameSeconds};
    bool away = false;           // the page was hidden since the last real-time frame
    std::vector<float> frameMs;  // main-thread time of the latest browser frames (tick and draw)
    size_t frameAt = 0;
    uint64_t frames = 0;       // fixed steps the game ticked while animating
    double realSeconds = 0.0;  // RealTime: seconds the game ticked
};

Host& host() {
    static auto* h = new Host();  // lives as long as the page
    return *h;
}

// clang-format off
EM_JS(void, web_push_shot, (double seconds, const uint8_t* rgba, int width, int height), {
    const pixels = new Uint8ClampedArray(HEAPU8.subarray(rgba, rgba + width * height * 4));
    const canvas = document.createElement("canvas");
    canvas.width = width;
    canvas.height = height;
    canvas.getContext("2d").putImageData(new ImageData(pixels, width, height), 0, 0);
    const page = (window.toyworkshop = window.toyworkshop || {});
    (page.shots = page.shots || []).push({ t: seconds, png: canvas.toDataURL("image/png") });
});
// clang-format on

// Makes (or makes again, after a loss) the WebGL 1 context on the canvas.
bool makeContext() {
    Host& h = host();
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = EM_FALSE;  // the page behind never shows through
    attributes.depth = EM_FALSE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.premultipliedAlpha = EM_FALSE;
    attributes.preserveDrawingBuffer = EM_FALSE;
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    h.context = emscripten_webgl_create_context(h.canvas.c_str(), &attributes);
    if (h.context <= 0) {
        log("web: the browser gives no WebGL on %s (%d)", h.canvas.c_str(), static_cast<int>(h.context));
        h.context = 0;
        return false;
    }
    emscripten_webgl_make_context_current(h.context);
    if (!h.renderer) {
        h.renderer = std::make_unique<GlesRenderer>();
    }
    return true;
}

// The page's unsafe margins (a notch, rounded corners, system bars) in CSS pixels: left, top,
// right, bottom into `out`.
// clang-format off
EM_JS(void, web_safe_insets, (float* out), {
    let probe = document.getElementById("safe-area-probe");
    if (!probe) {
        probe = document.createElement("div");
        probe.id = "safe-area-probe";
        probe.style.cssText = "position:fixed;visibility:hidden;pointer-events:none;" +
            "padding:env(safe-area-inset-top) env(safe-area-inset-right) env(safe-area-inset-bottom) env(safe-area-inset-left)";
        document.body.appendChild(probe);
    }
    const style = getComputedStyle(probe);
    const px = function(v) { const n = parseFloat(v); return isFinite(n) ? n : 0; };
    HEAPF32[(out >> 2) + 0] = px(style.paddingLeft);
    HEAPF32[(out >> 2) + 1] = px(style.paddingTop);
    HEAPF32[(out >> 2) + 2] = px(style.paddingRight);
    HEAPF32[(out >> 2) + 3] = px(style.paddingBottom);
});
// clang-format on

// Follows the canvas's size on the page, in device pixels.
void relayoutIfNeeded() {
    Host& h = host();
    if (!h.sizeDirty) {
        return;
    }
    h.sizeDirty = false;
    double cssWidth = 0;
    double cssHeight = 0;
    emscripten_get_element_css_size(h.canvas.c_str(), &cssWidth, &cssHeight);
    const double ratio = std::max(emscripten_get_device_pixel_ratio(), 0.5);
    const int width = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
    const int height = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
    if (width == h.layout.frameWidth && height == h.layout.frameHeight) {
        return;
    }
    emscripten_set_canvas_element_size(h.canvas.c_str(), width, height);
    float css[4] = {0, 0, 0, 0};
    web_safe_insets(css);
    const auto px = [ratio](float v) { return static_cast<float>(v * ratio); };
    h.layout = computeFrameLayout(width, height, Insets{px(css[0]), px(css[1]), px(css[2]), px(css[3])});
    Director* d = Director::getInstance();
    d->setFrameSize(
        Size(static_cast<float>(h.layout.viewportWidth), static_cast<float>(h.layout.frameHeight)));
    // The margins in pixels of the picture (the bars beside a narrow picture are already safe).
    const auto bar = static_cast<float>(h.layout.viewportX);
    d->setFrameSafeInsets(
        {std::max(0.f, px(css[0]) - bar), px(css[1]), std::max(0.f, px(css[2]) - bar), px(css[3])});
}

// Where on the frame a page position (CSS pixels from the canvas's top-left) is, in screen points.
Vec2 toPoints(long cssX, long cssY) {
    const double ratio = emscripten_get_device_pixel_ratio();
    return frameToPoints(host().layout, static_cast<float>(cssX * ratio), static_cast<float>(cssY * ratio));
}

// Every finger on the canvas, in frame pixels, into web_touch. The page never scrolls or zooms
// from them, and no mouse events are made up from them (only a cancelable event can be held back).
// clang-format off
EM_JS(void, web_listen_touches, (const char* selector), {
    const canvas = document.querySelector(UTF8ToString(selector));
    const phases = { touchstart: 0, touchmove: 1, touchend: 2, touchcancel: 3 };
    const handler = function(e) {
        const rect = canvas.getBoundingClientRect();
        const ratio = window.devicePixelRatio || 1;
        for (const t of e.changedTouches) {
            _web_touch(phases[e.type], t.identifier, (t.clientX - rect.left) * ratio, (t.clientY - rect.top) * ratio);
        }
        if (e.cancelable) e.preventDefault();
    };
    for (const type in phases) canvas.addEventListener(type, handler, { passive: false });
});
// clang-format on

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void*) {
    Host& h = host();
    InputQueue* queue = Director::getInstance()->getInputQueue();
    const Vec2 at = toPoints(e->targetX, e->targetY);
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            if (e->button != 0 || h.mouseDown) {
                return EM_FALSE;
            }
            h.mouseDown = true;
            queue->pushDown(at);
            return EM_TRUE;
        case EMSCRIPTEN_EVENT_MOUSEMOVE:
            if (h.mouseDown) {
                queue->pushMove(at);
            }
            return EM_FALSE;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            if (e->button != 0 || !h.mouseDown) {
                return EM_FALSE;
            }
            h.mouseDown = false;
            queue->pushUp(at);
            return EM_TRUE;
        default:
            return EM_FALSE;
    }
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    Host& h = host();
    const bool hidden = e->hidden != 0;
    if (hidden == h.hidden || !h.app) {
        return EM_FALSE;
    }
    h.hidden = hidden;
    if (hidden) {
        h.app->applicationDidEnterBackground();
    } else {
        h.away = true;  // the time away is not the game's
        h.app->applicationWillEnterForeground();
    }
    return EM_FALSE;
}

EM_BOOL onResize(int, const EmscriptenUiEvent*, void*) {
    host().sizeDirty = true;
    return EM_FALSE;
}

EM_BOOL onContextLost(int, const void*, void*) {
    Host& h = host();
    log("web: the WebGL context was lost; waiting for the browser to give it back");
    h.contextLost = true;
    if (h.renderer) {
        h.renderer->contextLost();
    }
    return EM_TRUE;  // tells the browser we want it back
}

EM_BOOL onContextRestored(int, const void*, void*) {
    Host& h = host();
    log("web: the WebGL context is back; the textures upload again");
    if (h.context) {
        emscripten_webgl_destroy_context(h.context);
        h.context = 0;
    }
    h.contextLost = !makeContext();
    Director::getInstance()->requestRedraw();
    return EM_TRUE;
}

// Tells the page when the first picture is drawn (the time from navigation to it is the start's).
// clang-format off
EM_JS(void, web_report_first_frame, (), {
    const page = (window.toyworkshop = window.toyworkshop || {});
    page.firstFrame = performance.now();
});
// clang-format on

void draw() {
    Host& h = host();
    if (h.contextLost || !h.context || !h.renderer) {
        return;
    }
    h.renderer->beginFrame(h.layout);
    Director::getInstance()->drawScene(*h.renderer);
    h.renderer->endFrame();
    if (!h.drawn) {
        h.drawn = true;
        web_report_first_frame();
    }
}

// One fixed step of the game, counted while it animates (as the headless program counts); the
// caller draws when it wants a picture.
void tickFixed() {
    if (runFrame({static_cast<float>(fixedStep()), FrameDraw::Never}, nullptr).ticked) {
        ++host().frames;
    }
}

// Keeps the picture of each moment due before the next step (as the headless program does).
void takeDueShots() {
    Host& h = host();
    while (h.nextShot < h.shots.size() && h.shots[h.nextShot] <= simulatedSeconds() + 1e-9) {
        captureFrame(h.shots[h.nextShot++]);
    }
}

void noteFrameTime(double ms) {
    Host& h = host();
    constexpr size_t kKept = 240;
    if (h.frameMs.size() < kKept) {
        h.frameMs.push_back(static_cast<float>(ms));
    } else {
        h.frameMs[h.frameAt] = static_cast<float>(ms);
        h.frameAt = (h.frameAt + 1) % kKept;
    }
}

// One browser frame. Emscripten's main loop (not a bare animation-frame loop) calls it, because a
// frame may wait without blocking: the settings' flush to disk hands the file to IndexedDB and
// resumes when it is stored, and the main loop pauses and resumes around that.
void onAnimationFrame() {
    const double began = emscripten_get_now();
    Host& h = host();
    relayoutIfNeeded();
    Director* d = Director::getInstance();
    switch (h.pace) {
        case Pace::RealTime: {
            const double dt = h.realStep.next(began / 1000.0, !h.away);
            h.away = false;
            if (!d->isAnimating()) {
                return;
            }
            h.realSeconds += dt;
            // A still scene is not drawn: the canvas keeps showing the last frame.
            runFrame({static_cast<float>(dt), FrameDraw::WhenChanged}, draw);
            noteFrameTime(emscripten_get_now() - began);
            return;
        }
        case Pace::Fixed:
            takeDueShots();
            tickFixed();
            break;
        case Pace::Fast: {
            const double start = emscripten_get_now();
            do {
                takeDueShots();
                tickFixed();
            } while (emscripten_get_now() - start < kFastBudgetMs);
            break;
        }
    }
    draw();
    noteFrameTime(emscripten_get_now() - began);
}

// clang-format off
EM_JS(void, web_wait_for_animation_frame, (), {
    Asyncify.handleSleep(function(wakeUp) { requestAnimationFrame(function() { wakeUp(); }); });
});
// clang-format on

}  // namespace

bool startHost(const char* canvasSelector, ApplicationDelegate& app) {
    Host& h = host();
    h.canvas = canvasSelector;
    h.app = &app;
    if (!makeContext()) {
        return false;
    }
    const char* c = h.canvas.c_str();
    web_listen_touches(c);
    emscripten_set_mousedown_callback(c, nullptr, EM_TRUE, onMouse);
    // A drag that leaves the canvas still ends where the button comes up.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onMouse);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, onVisibility);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onResize);
    emscripten_set_webglcontextlost_callback(c, nullptr, EM_TRUE, onContextLost);
    emscripten_set_webglcontextrestored_callback(c, nullptr, EM_TRUE, onContextRestored);
    h.sizeDirty = true;
    relayoutIfNeeded();
    return true;
}

void setPace(Pace pace, std::vector<double> shotTimes) {
    Host& h = host();
    h.pace = pace;
    h.shots = std::move(shotTimes);
    std::sort(h.shots.begin(), h.shots.end());
    h.nextShot = 0;
}

void runBrowserLoop() {
    emscripten_set_main_loop(onAnimationFrame, 0, EM_FALSE);
}

void stepFrame(bool drawNow) {
    relayoutIfNeeded();
    takeDueShots();
    tickFixed();
    if (drawNow) {
        draw();
    }
}

void waitForAnimationFrame() {
    web_wait_for_animation_frame();
}

double fixedStep() {
    const double interval = Director::getInstance()->getAnimationInterval();
    return interval > 0 ? interval : 1.0 / 60.0;
}

void captureFrame(double seconds) {
    Host& h = host();
    if (h.contextLost || !h.context) {
        log("web: no picture at %.3f s: the WebGL context is lost", seconds);
        return;
    }
    draw();
    const int w = h.layout.frameWidth;
    const int height = h.layout.frameHeight;
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * height * 4);
    glReadPixels(0, 0, w, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL's rows run from the bottom up.
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < height / 2; ++y) {
        std::swap_ranges(rgba.begin() + y * row, rgba.begin() + (y + 1) * row,
                         rgba.begin() + (height - 1 - y) * row);
    }
    web_push_shot(seconds, rgba.data(), w, height);
}

const FrameLayout& currentLayout() {
    return host().layout;
}

std::vector<float> recentFrameMilliseconds() {
    Host& h = host();
    std::vector<float> ordered(h.frameMs.begin() + static_cast<long>(h.frameAt), h.frameMs.end());
    ordered.insert(ordered.end(), h.frameMs.begin(), h.frameMs.begin() + static_cast<long>(h.frameAt));
    return ordered;
}

Vec2 pointsToPage(const Vec2& points) {
    const FrameLayout& l = host().layout;
    const auto ratio = static_cast<float>(std::max(emscripten_get_device_pixel_ratio(), 0.5));
    return {(static_cast<float>(l.viewportX) + points.x * l.scale) / ratio,
            (static_cast<float>(l.frameHeight) - points.y * l.scale) / ratio};
}

double simulatedSeconds() {
    Host& h = host();
    return h.pace == Pace::RealTime ? h.realSeconds : static_cast<double>(h.frames) * fixedStep();
}

}  // namespace eng::web

// A finger from the page (0 down, 1 move, 2 up, 3 cancel), at frame pixels from the top-left.
extern "C" EMSCRIPTEN_KEEPALIVE void web_touch(int phase, int finger, float x, float y) {
    using eng::InputEvent;
    static constexpr InputEvent::Type kTypes[] = {InputEvent::Type::Down, InputEvent::Type::Move,
                                                  InputEvent::Type::Up, InputEvent::Type::Cancel};
    if (phase < 0 || phase > 3) {
        return;
    }
    eng::Director::getInstance()->getInputQueue()->push(
        kTypes[phase], eng::frameToPoints(eng::web::currentLayout(), x, y), finger);
}
