#include "engine/Director.h"

#include <cmath>

#include "engine/ActionManager.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"

namespace eng {

struct Director::Impl {
    std::unique_ptr<Scheduler> scheduler = std::make_unique<Scheduler>();
    std::unique_ptr<ActionManager> actionManager = std::make_unique<ActionManager>();
    RefPtr<Scene> running;
    RefPtr<Scene> next;
    double totalTime = 0.0;
    uint64_t totalFrames = 0;
    Size frameSize{960.f, 1280.f};
    Size designSize{960.f, 1280.f};
    ResolutionPolicy policy = ResolutionPolicy::FixedHeight;
    double animationInterval = 1.0 / 60.0;
    bool animating = true;
};

Director* Director::getInstance() {
    static Director* director = new Director();  // lives for the whole process
    return director;
}

Director::Director() : _impl(std::make_unique<Impl>()) {}
Director::~Director() = default;

Scheduler* Director::getScheduler() const { return _impl->scheduler.get(); }
ActionManager* Director::getActionManager() const { return _impl->actionManager.get(); }

void Director::runWithScene(RefPtr<Scene> scene) {
    if (_impl->running) {
        log("runWithScene: a scene is already running; replacing it");
        replaceScene(std::move(scene));
        return;
    }
    _impl->running = std::move(scene);
    if (_impl->running) {
        _impl->running->onEnter();
        _impl->running->onEnterTransitionDidFinish();
    }
}

void Director::replaceScene(RefPtr<Scene> scene) {
    if (!_impl->running) {
        runWithScene(std::move(scene));
        return;
    }
    _impl->next = std::move(scene);
}

Scene* Director::getRunningScene() const { return _impl->running.get(); }

void Director::tick(float dt) {
    if (!_impl->animating) {
        return;
    }
    _impl->actionManager->update(dt);
    _impl->scheduler->update(dt);
    if (_impl->next) {
        RefPtr<Scene> old = std::move(_impl->running);
        _impl->running = std::move(_impl->next);
        if (old) {
            old->onExitTransitionDidStart();
            old->onExit();
            old->cleanup();
        }
        _impl->running->onEnter();
        _impl->running->onEnterTransitionDidFinish();
    }
    _impl->totalTime += dt;
    ++_impl->totalFrames;
}

void Director::drawScene(RenderQueue& queue) {
    if (_impl->running) {
        _impl->running->visit(queue, AffineTransform::IDENTITY, 255, Color3B::WHITE);
    }
}

double Director::getTotalTime() const { return _impl->totalTime; }
uint64_t Director::getTotalFrames() const { return _impl->totalFrames; }

void Director::setFrameSize(const Size& pixels) { _impl->frameSize = pixels; }
Size Director::getFrameSize() const { return _impl->frameSize; }

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    _impl->designSize = Size(width, height);
    _impl->policy = policy;
}

Size Director::getDesignResolutionSize() const { return _impl->designSize; }

float Director::getContentScale() const {
    const Impl& d = *_impl;
    if (d.designSize.height <= 0.f || d.designSize.width <= 0.f) {
        return 1.f;
    }
    if (d.policy == ResolutionPolicy::FixedWidth) {
        return d.frameSize.width / d.designSize.width;
    }
    return d.frameSize.height / d.designSize.height;
}

Size Director::getVisibleSize() const {
    const Impl& d = *_impl;
    float scale = getContentScale();
    if (scale <= 0.f) {
        return d.designSize;
    }
    if (d.policy == ResolutionPolicy::FixedWidth) {
        return {d.designSize.width, std::ceil(d.frameSize.height / scale)};
    }
    return {std::ceil(d.frameSize.width / scale), d.designSize.height};
}

Vec2 Director::getVisibleOrigin() const { return Vec2::ZERO; }
Size Director::getWinSize() const { return getVisibleSize(); }

void Director::setAnimationInterval(double seconds) { _impl->animationInterval = seconds; }
double Director::getAnimationInterval() const { return _impl->animationInterval; }
void Director::stopAnimation() { _impl->animating = false; }
void Director::startAnimation() { _impl->animating = true; }
bool Director::isAnimating() const { return _impl->animating; }

void Director::reset() {
    if (_impl->running) {
        _impl->running->onExit();
        _impl->running->cleanup();
    }
    _impl->running = nullptr;
    _impl->next = nullptr;
    _impl->actionManager->removeAllActions();
    _impl->scheduler->unscheduleAll();
    _impl->totalTime = 0.0;
    _impl->totalFrames = 0;
    _impl->animating = true;
    _impl->animationInterval = 1.0 / 60.0;
}

}  // namespace eng
