#include "FrameLoopCore.h"

#include "engine/Director.h"
#include "engine/InputQueue.h"
#include "engine/Log.h"

namespace eng::android {

FrameLoopCore::FrameLoopCore(FrameSurface& surface, AppSource app)
    : _surface(surface), _app(std::move(app)) {}

uint64_t FrameLoopCore::post(const FrameCommand& command) {
    std::lock_guard<std::mutex> lock(_mutex);
    _queue.push_back(command);
    _wake.notify_all();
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
}

void FrameLoopCore::waitForWork() {
    std::unique_lock<std::mutex> lock(_mutex);
    _wake.wait(lock, [&] { return !_queue.empty() || canDraw(); });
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
            }
            break;
        case FrameCommand::Kind::Resume:
            if (_paused) {
                _paused = false;
                if (app) {
                    app->applicationWillEnterForeground();
                }
            }
            break;
    }
}

void FrameLoopCore::relayout(int width, int height) {
    _layout = computeFrameLayout(width, height);
    Director* d = Director::getInstance();
    d->setFrameSize(Size(static_cast<float>(_layout.viewportWidth), static_cast<float>(_layout.frameHeight)));
    d->setDesignResolutionSize(960.f, 1280.f, ResolutionPolicy::FixedHeight);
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
    // A still scene is ticked but not drawn: the surface keeps its last frame.
    if (!Director::getInstance()->stepFrame(dt)) {
        return false;
    }
    _hasSurface = _surface.drawAndPresent(_layout);
    return true;
}

}  // namespace eng::android
