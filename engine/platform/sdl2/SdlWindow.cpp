/*
 * Opens an SDL window, feeds its mouse and finger events to the director's input queue, and draws
 * and paces frames. create builds the window, the SDL renderer and the engine renderer in that
 * order, and the destructor undoes them in reverse. relayout keeps _layout in step with the
 * drawable size; touch and both drawing methods rely on it. A frame goes through processEvents,
 * perhaps drawFrame, then waitForNextFrame, which reads the _presented flag that drawing sets to
 * choose between trusting vsync and sleeping.
 */
#include "SdlWindow.h"

#include <cmath>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/PngWriter.h"

namespace eng {

namespace {

// A desktop has no cutout; --safe-insets pretends one, in points at the scale the frame would have
// without margins (the margins themselves change the scale).
Insets desktopInsetPixels(int frameWidth, int frameHeight) {
    const float scale = computeFrameLayout(frameWidth, frameHeight).scale;
    const Insets& pts = getLaunchOptions().safeInsets;
    return {pts.left * scale, pts.top * scale, pts.right * scale, pts.bottom * scale};
}

}  // namespace

// Lays the frame out twice: the first pass, without margins, gives the scale that turns the inset
// points into pixels, and the second fits the picture inside those margins. At a first-pass scale
// of 2, an inset of 10 points becomes 20 pixels.
FrameLayout desktopFrameLayout(int frameWidth, int frameHeight) {
    return computeFrameLayout(frameWidth, frameHeight, desktopInsetPixels(frameWidth, frameHeight));
}

// The margins are worked out again from the frame size rather than read from the layout, so pass a
// layout made by desktopFrameLayout for the two to agree.
void applyFrameLayout(const FrameLayout& layout) {
    Director* d = Director::getInstance();
    d->setFrameSize(Size(static_cast<float>(layout.viewportWidth), static_cast<float>(layout.frameHeight)));
    d->setFrameSafeInsets(desktopInsetPixels(layout.frameWidth, layout.frameHeight));
}

std::unique_ptr<SdlWindow> SdlWindow::create(const std::string& title, int width, int height,
                                             Callbacks callbacks) {
    // One finger is one touch: SDL must not also turn it into mouse events.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // A failure here returns before an SdlWindow exists, so its destructor does not quit
    // subsystems that never started.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log("SdlWindow: cannot start SDL video: %s", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<SdlWindow> w(new SdlWindow());
    w->_callbacks = std::move(callbacks);
    w->_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                  height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    // From here on an early return destroys w, and its destructor skips the handles that are still
    // null but gives the subsystems back.
    if (!w->_window) {
        log("SdlWindow: cannot open a window: %s", SDL_GetError());
        return nullptr;
    }
    // Vsync paces the loop only when the display's refresh matches the animation interval.
    double interval = Director::getInstance()->getAnimationInterval();
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(w->_window), &mode) == 0 &&
        mode.refresh_rate > 0 && interval > 0.0) {
        // The rate is a whole number in SDL, so a 59.94 Hz display may read 59; the tolerance
        // accepts that for an interval of 1/60 (a difference of 1) but turns down 75 Hz, where
        // vsync would run the loop too fast.
        w->_vsync = std::fabs(mode.refresh_rate - 1.0 / interval) < 1.5;
    }
    w->_sdlRenderer = Renderer::createForWindow(w->_window, w->_vsync);
    if (!w->_sdlRenderer) {
        return nullptr;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(w->_sdlRenderer, &info) == 0) {
        // Asking for vsync does not guarantee it; when the renderer reports none, the flag is
        // dropped so that waitForNextFrame sleeps instead of spinning.
        w->_vsync = w->_vsync && (info.flags & SDL_RENDERER_PRESENTVSYNC);
        log("SdlWindow: drawing with %s%s", info.name, w->_vsync ? ", vsync" : "");
    }
    w->_renderer = std::make_unique<Renderer>(w->_sdlRenderer);
    w->relayout();
    return w;
}

// The engine renderer goes first because it draws through _sdlRenderer, which in turn must go
// before its window. Left to the member's own destructor, it would outlive both.
SdlWindow::~SdlWindow() {
    _renderer.reset();
    if (_sdlRenderer) {
        SDL_DestroyRenderer(_sdlRenderer);
    }
    if (_window) {
        SDL_DestroyWindow(_window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlWindow::relayout() {
    int pw = 0;
    int ph = 0;
    SDL_GetRendererOutputSize(_sdlRenderer, &pw, &ph);  // drawable pixels, more than window units on high DPI
    _layout = desktopFrameLayout(pw, ph);
    applyFrameLayout(_layout);
}

// Takes window units and scales them to frame pixels before converting to points. In a window 800
// units wide with a frame of 1600 pixels, x = 200 becomes pixel 400. The floor of 1 avoids
// dividing by zero.
void SdlWindow::touch(InputEvent::Type type, float windowX, float windowY) {
    int ww = 1;
    int wh = 1;
    SDL_GetWindowSize(_window, &ww, &wh);
    float px = windowX * static_cast<float>(_layout.frameWidth) / static_cast<float>(std::max(ww, 1));
    float py = windowY * static_cast<float>(_layout.frameHeight) / static_cast<float>(std::max(wh, 1));
    Director::getInstance()->getInputQueue()->push(type, frameToPoints(_layout, px, py));
}

// Drains the whole queue even after a quit event, so the events behind it are still handled. At
// most one press is open at a time, from the mouse or from one finger, and the flags make sure
// that a move or an up is passed on only after its down.
bool SdlWindow::processEvents() {
    SDL_Event e;
    bool keepGoing = true;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                keepGoing = false;
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        relayout();
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        // Minimising and hiding can both be reported for one change; the flag lets
                        // the callback run once.
                        if (!_background) {
                            _background = true;
                            // The release may never reach a window that is out of sight, so the
                            // open touch is cancelled. With the flags cleared, a late release is
                            // ignored.
                            if (_mouseDown || _fingerDown) {
                                _mouseDown = _fingerDown = false;
                                Director::getInstance()->getInputQueue()->push(InputEvent::Type::Cancel,
                                                                               Vec2());
                            }
                            if (_callbacks.background) {
                                _callbacks.background();
                            }
                        }
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_EXPOSED:
                        Director::getInstance()->requestRedraw();  // what was shown may be gone
                        // These events can arrive while the window is still minimised or hidden,
                        // so its actual state decides whether it is back.
                        if (_background &&
                            !(SDL_GetWindowFlags(_window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN))) {
                            _background = false;
                            if (_callbacks.foreground) {
                                _callbacks.foreground();
                            }
                        }
                        break;
                    default:
                        break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT &&
                    !_fingerDown) {
                    _mouseDown = true;
                    touch(InputEvent::Type::Down, static_cast<float>(e.button.x),
                          static_cast<float>(e.button.y));
                }
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID && _mouseDown) {
                    touch(InputEvent::Type::Move, static_cast<float>(e.motion.x),
                          static_cast<float>(e.motion.y));
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && _mouseDown) {
                    _mouseDown = false;
                    touch(InputEvent::Type::Up, static_cast<float>(e.button.x),
                          static_cast<float>(e.button.y));
                }
                break;
            case SDL_FINGERDOWN:
                if (!_fingerDown && !_mouseDown) {  // only the first finger is a touch
                    _fingerDown = true;
                    _finger = e.tfinger.fingerId;
                    // SDL gives finger positions as fractions of the window, 0 to 1, while touch
                    // expects window units: 0.25 across a window of 800 becomes 200.
                    touch(InputEvent::Type::Down, e.tfinger.x * static_cast<float>(windowWidth()),
                          e.tfinger.y * static_cast<float>(windowHeight()));
                }
                break;
            case SDL_FINGERMOTION:
                if (_fingerDown && e.tfinger.fingerId == _finger) {
                    touch(InputEvent::Type::Move, e.tfinger.x * static_cast<float>(windowWidth()),
                          e.tfinger.y * static_cast<float>(windowHeight()));
                }
                break;
            case SDL_FINGERUP:
                if (_fingerDown && e.tfinger.fingerId == _finger) {
                    _fingerDown = false;
                    touch(InputEvent::Type::Up, e.tfinger.x * static_cast<float>(windowWidth()),
                          e.tfinger.y * static_cast<float>(windowHeight()));
                }
                break;
            default:
                break;
        }
    }
    return keepGoing;
}

int SdlWindow::windowWidth() const {
    int w = 1;
    SDL_GetWindowSize(_window, &w, nullptr);
    return w;
}

int SdlWindow::windowHeight() const {
    int h = 1;
    SDL_GetWindowSize(_window, nullptr, &h);
    return h;
}

void SdlWindow::drawFrame() {
    _renderer->beginFrame(_layout);
    Director::getInstance()->drawScene(*_renderer);
    _renderer->endFrame();
    SDL_RenderPresent(_sdlRenderer);
    _presented = true;
}

bool SdlWindow::saveScreenshot(const std::string& path) {
    // The back buffer is undefined after presenting: draw the frame again and read it before showing it.
    _renderer->beginFrame(_layout);
    Director::getInstance()->drawScene(*_renderer);
    _renderer->endFrame();
    bool ok = saveRendererPng(_sdlRenderer, path);
    SDL_RenderPresent(_sdlRenderer);
    _presented = true;
    return ok;
}

// Sleeps against a running schedule, not for a fixed time, so the work done in a frame is taken
// off its wait. With a 20 ms interval and a deadline just passed at 32 ms, a call at 37 ms moves
// the deadline to 52 ms and sleeps 15 ms.
void SdlWindow::waitForNextFrame(double interval) {
    const Uint64 freq = SDL_GetPerformanceFrequency();
    const Uint64 now = SDL_GetPerformanceCounter();
    const bool presented = _presented;
    _presented = false;
    // A frame that was not drawn, or a window in the background, gives no present to wait on, so
    // those cases sleep even with vsync.
    if (_vsync && !_background && presented) {
        _nextFrame = now;  // the present already waited
        return;
    }
    const auto step = static_cast<Uint64>(interval * static_cast<double>(freq));
    // Up to four steps late, the old schedule stands and the next calls return without sleeping
    // until it has caught up. Beyond that, 80 ms at a 20 ms interval, it restarts from now.
    if (_nextFrame == 0 || now > _nextFrame + 4 * step) {
        _nextFrame = now;  // first frame, or far behind (a stall): do not rush to catch up
    }
    _nextFrame += step;
    if (_nextFrame > now) {
        // The division rounds down to whole milliseconds, so the requested sleep never runs past
        // the deadline.
        SDL_Delay(static_cast<Uint32>((_nextFrame - now) * 1000 / freq));
    }
}

}  // namespace eng
