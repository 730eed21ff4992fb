#include "FrameLoopCore.h"

#include <algorithm>
#include <chrono>

#include "engine/BackButton.h"
#include "engine/Director.h"
#include "engine/FrameStep.h"
#include "engine/InputQueue.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/TextureCache.h"

namespace eng::android {

namespace {

// ComponentCallbacks2's levels.
constexpr int kTrimRunningModerate = 5;
constexpr int kTrimRunningLow = 10;
constexpr int kTrimRunningCritical = 15;  // UI_HIDDEN (20) counts the same: the game is not seen
constexpr int kTrimBackground = 40;
// Enough for the home screen's or a task's sheets at once.
constexpr size_t kTrimmedBudgetFloor = size_t(24) << 20;

}  // namespace

Insets viewportInsets(const FrameLayout& layout, const Insets& px) {
    const float rightBar = static_cast<float>(layout.frameWidth - layout.viewportX - layout.viewportWidth);
    return {std::max(0.f, px.left - static_cast<float>(layout.viewportX)), std::max(0.f, px.top),
            std::max(0.f, px.right - rightBar), std::max(0.f, px.bottom)};
}

size_t trimmedTextureBudget(size_t untrimmed, int level) {
    size_t budget = untrimmed;
    if (level >= kTrimBackground) {
        budget = untrimmed / 4;  // in the background, the next to be killed: keep little
    } else if (level >= kTrimRunningCritical) {
        budget = untrimmed / 2;
    } else if (level >= kTrimRunningLow) {
        budget = untrimmed * 3 / 4;
    } else if (level >= kTrimRunningModerate) {
        budget = untrimmed * 7 / 8;
    }
    return std::min(untrimmed, std::max(budget, kTrimmedBudgetFloor));
}

FrameLoopCore::FrameLoopCore(FrameSurface& surface, AppSource app)
    : _surface(surface), _app(std::move(app)) {}

uint64_t FrameLoopCore::post(const FrameCommand& command) {
    std::lock_guard<std::mutex> lock(_mutex);
    _queue.push_back(command);
    _wake.notify_all();
    // Numbers follow queue order, so a plain count tells what is done: the third command posted
    // gets 3 and is handled once _handledUpTo reaches 3.
    return ++_posted;
}

void FrameLoopCore::waitUntilHandled(uint64_t number, const std::function<bool()>& stopped) {
    std::unique_lock<std::mutex> lock(_mutex);
    _handled.wait(lock, [&] { return _handledUpTo >= number || stopped(); });
}

void FrameLoopCore::touch(int action, int pointerId, float x, float y) {
    static constexpr InputEvent::Type kTypes[] = {InputEvent::Type::Down, InputEvent::Type::Move,
                                                  InputEvent::Type::Up, InputEvent::Type::Cancel};
    if (action < 0 || action > 3) {
        return;
    }
    FrameLayout layout;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_hasLayout) {
            return;
        }
        layout = _touchLayout;
    }
    Director::getInstance()->getInputQueue()->push(kTypes[action], frameToPoints(layout, x, y), pointerId);
    std::lock_guard<std::mutex> lock(_mutex);
    _touched = true;
    _wake.notify_all();
}

void FrameLoopCore::waitForWork() {
    std::unique_lock<std::mutex> lock(_mutex);
    _wake.wait(lock, [&] { return !_queue.empty() || canDraw(); });
}

double FrameLoopCore::idleWait() const {
    const Director* d = Director::getInstance();
    if (!d->isAnimating()) {
        return kMaxIdleWait;  // in the background: only a command brings the game back
    }
    if (!d->isStill()) {
        return 0.0;
    }
    const double untilTimer = d->getTimeToNextTimer() - d->getAnimationInterval();
    return std::clamp(untilTimer, 0.0, kMaxIdleWait);
}

bool FrameLoopCore::waitIdle(double seconds) {
    std::unique_lock<std::mutex> lock(_mutex);
    const bool woken = _wake.wait_for(lock, std::chrono::duration<double>(std::max(seconds, 0.0)),
                                      [&] { return !_queue.empty() || _touched; });
    _touched = false;
    return woken;
}

void FrameLoopCore::handleCommands() {
    for (;;) {
        FrameCommand c;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_queue.empty()) {
                break;
            }
            c = _queue.front();
            _queue.pop_front();
        }
        // Runs without _mutex held: relayout locks it again, which would deadlock here, and other
        // threads can still post meanwhile. The count rises only after this returns, so a waiter
        // on SurfaceGone wakes after detach has finished.
        handle(c);
        std::lock_guard<std::mutex> lock(_mutex);
        ++_handledUpTo;
        _handled.notify_all();
    }
}

void FrameLoopCore::handle(const FrameCommand& c) {
    ApplicationDelegate* app = _launched ? _app() : nullptr;
    switch (c.kind) {
        case FrameCommand::Kind::Surface:
            relayout(c.width, c.height);
            _hasSurface = _surface.attach(c.window);
            Director::getInstance()->requestRedraw();  // a new surface shows nothing yet
            break;
        case FrameCommand::Kind::SurfaceGone:
            _surface.detach();
            _hasSurface = false;
            break;
        case FrameCommand::Kind::Pause:
            if (!_paused) {
                _paused = true;
                if (app) {
                    app->applicationDidEnterBackground();
                }
                // A paused app may be ended without another word: what was saved must be on disk.
                Settings::getInstance()->flush();
            }
            break;
        case FrameCommand::Kind::Resume:
            if (_paused) {
                _paused = false;
                if (_untrimmedBudget) {
                    // Back in front: the system says again if it is still short of memory.
                    TextureCache::getInstance()->setResidentBudget(_untrimmedBudget);
                    _untrimmedBudget = 0;
                }
                if (app) {
                    app->applicationWillEnterForeground();
                }
            }
            break;
        case FrameCommand::Kind::Back:
            if (app) {
                pressShownBackButton();
            }
            break;
        case FrameCommand::Kind::SafeInsets:
            _surfaceInsets = c.insets;
            // The margins change the scale too, not only the safe area.
            if (_layout.frameWidth > 0) {
                relayout(_layout.frameWidth, _layout.frameHeight);
            } else {
                applySafeInsets();
            }
            break;
        case FrameCommand::Kind::TrimMemory:
            trimMemory(c.level);
            break;
    }
}

void FrameLoopCore::applySafeInsets() {
    if (_layout.frameWidth > 0) {
        Director* d = Director::getInstance();
        d->setFrameSafeInsets(viewportInsets(_layout, _surfaceInsets));
        d->requestRedraw();  // what follows the safe area may have moved
    }
}

void FrameLoopCore::trimMemory(int level) {
    TextureCache* cache = TextureCache::getInstance();
    if (!_untrimmedBudget) {
        _untrimmedBudget = cache->getResidentBudget();
    }
    if (_untrimmedBudget == 0) {
        return;  // no budget set: nothing to shrink
    }
    const size_t budget = std::min(cache->getResidentBudget(), trimmedTextureBudget(_untrimmedBudget, level));
    if (budget != cache->getResidentBudget()) {
        log("android: the system asks for memory (level %d); texture budget %zu MiB", level, budget >> 20);
        cache->setResidentBudget(budget);
    }
    cache->makeRoom(0);  // down to the new budget now, not at the next picture
}

void FrameLoopCore::relayout(int width, int height) {
    _layout = computeFrameLayout(width, height, _surfaceInsets);
    Director* d = Director::getInstance();
    d->setFrameSize(Size(static_cast<float>(_layout.viewportWidth), static_cast<float>(_layout.frameHeight)));
    applySafeInsets();
    std::lock_guard<std::mutex> lock(_mutex);
    _touchLayout = _layout;
    _hasLayout = true;
}

bool FrameLoopCore::frame(float dt) {
    if (!canDraw()) {
        return false;
    }
    if (!_launched) {
        ApplicationDelegate* app = _app();
        if (!app) {
            return false;  // the activity has not started the native side yet
        }
        _launched = true;
        if (!app->applicationDidFinishLaunching()) {
            log("android: the game did not start");
        }
        dt = 0.f;  // the launch's own time is not the game's
    }
    // A still scene is not drawn: the surface keeps its last frame.
    return runFrame({dt, FrameDraw::WhenChanged}, [this] { _hasSurface = _surface.drawAndPresent(_layout); })
        .drew;
}

}  // namespace eng::android
