/*
 * Owns the running scene and steps it frame by frame: a tick announces a changed view, hands out
 * queued input, runs actions and timers, advances a cross-fade and switches scenes last. A
 * replacement is parked in next until applyPendingScene takes it at the end of the tick, while the
 * first scene enters at once. During a cross-fade the TransitionScene is the running scene and
 * holds the two real ones. Scale, view and safe area are computed by fitView from the frame,
 * insets and design whenever asked for.
 */
#include "engine/Director.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <typeinfo>
#include <vector>

#include "engine/ActionManager.h"
#include "engine/EventDispatcher.h"
#include "engine/EventLog.h"
#include "engine/InputQueue.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Transition.h"

namespace eng {

namespace {
constexpr Size kDefaultFrame{960.f, 1280.f};
constexpr Size kDefaultDesign{960.f, 1280.f};
// The narrowest view, width over height: a 9:16 phone's.
constexpr float kNarrowestAspect = 9.f / 16.f;

std::string demangledClassName(const Node& node) {
    const char* raw = typeid(node).name();
    int status = 0;
    char* name = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    std::string out = (status == 0 && name) ? name : raw;
    // __cxa_demangle allocates with malloc, so the name is released with free, which also accepts
    // the null of a failed call.
    std::free(name);
    return out;
}
}  // namespace

struct Director::Impl {
    std::unique_ptr<Scheduler> scheduler = std::make_unique<Scheduler>();
    std::unique_ptr<ActionManager> actionManager = std::make_unique<ActionManager>();
    std::unique_ptr<EventDispatcher> dispatcher = std::make_unique<EventDispatcher>();
    std::unique_ptr<InputQueue> input = std::make_unique<InputQueue>();
    std::vector<InputEvent> inputScratch;
    RefPtr<Scene> running;
    // The scene waiting to take over, or null. A second replaceScene before the switch overwrites
    // it.
    RefPtr<Scene> next;
    double totalTime = 0.0;
    uint64_t totalFrames = 0;
    Size frameSize = kDefaultFrame;
    Insets safeInsets;   // frame pixels
    Size announcedView;  // the view and safe area the running scene was last laid out for
    Rect announcedSafe;
    Size designSize = kDefaultDesign;
    ResolutionPolicy policy = ResolutionPolicy::FixedHeight;
    double animationInterval = 1.0 / 60.0;
    bool animating = true;
    bool redraw = true;                   // the next stepFrame draws whether or not the scene is still
    bool touchesBeforeTransition = true;  // the dispatcher's state to restore when a transition ends

    // Null when nothing runs or the running scene is an ordinary one.
    TransitionScene* transition() const { return dynamic_cast<TransitionScene*>(running.get()); }
};

Director* Director::getInstance() {
    static Director* director = new Director();  // lives for the whole process
    return director;
}

Director::Director() : _impl(std::make_unique<Impl>()) {}
Director::~Director() = default;

Scheduler* Director::getScheduler() const {
    return _impl->scheduler.get();
}
ActionManager* Director::getActionManager() const {
    return _impl->actionManager.get();
}
EventDispatcher* Director::getEventDispatcher() const {
    return _impl->dispatcher.get();
}
InputQueue* Director::getInputQueue() const {
    return _impl->input.get();
}

void Director::runWithScene(RefPtr<Scene> scene) {
    if (!scene) {
        log("runWithScene: no scene given");
        return;
    }
    if (_impl->running) {
        log("runWithScene: a scene is already running; replacing it");
        replaceScene(std::move(scene));
        return;
    }
    _impl->next = std::move(scene);
    applyPendingScene();
    _impl->redraw = true;
}

void Director::replaceScene(RefPtr<Scene> scene) {
    if (!scene) {
        log("replaceScene: no scene given");
        return;
    }
    // runWithScene and replaceScene hand over to each other on opposite states of running, so they
    // cannot loop.
    if (!_impl->running) {
        runWithScene(std::move(scene));
        return;
    }
    if (scene == _impl->running) {
        log("replaceScene: the scene is already running; ignored");
        return;
    }
    _impl->next = std::move(scene);
}

Scene* Director::getRunningScene() const {
    return _impl->running.get();
}
bool Director::isInTransition() const {
    return _impl->transition() != nullptr;
}

void Director::recordScene(Scene* scene) {
    if (!EventLog::enabled()) {
        return;
    }
    std::string name = scene->getName();
    if (name.empty()) {
        // An unnamed scene is recorded under the class of its child tagged 100, if it has one, and
        // under its own class otherwise.
        const Node* screen = scene->getChildByTag(100);
        name = demangledClassName(screen ? *screen : *scene);
    }
    EventLog::record("scene", {{"name", name}});
}

void Director::enterScene(RefPtr<Scene> scene) {
    // A scene is built for the view of its time: only later changes are announced to it.
    _impl->announcedView = getVisibleSize();
    _impl->announcedSafe = getSafeArea();
    // Set before the callbacks, so getRunningScene already returns the new scene inside onEnter.
    _impl->running = std::move(scene);
    Scene* s = _impl->running.get();
    s->onEnter();
    s->onEnterTransitionDidFinish();
    recordScene(s);
}

// The end of a cross-fade: the old scene leaves, the new one is told its entrance finished.
void Director::finishTransition() {
    // This reference keeps the transition alive once running is overwritten, as its onExit and
    // cleanup are still to come.
    RefPtr<TransitionScene> t(_impl->transition());
    RefPtr<Scene> out = t->takeOutScene();
    RefPtr<Scene> in = t->takeInScene();
    _impl->running = in;
    // There is no old scene when the cross-fade began with nothing running.
    if (out) {
        out->onExit();
        out->cleanup();
    }
    t->onExit();
    t->cleanup();
    // Restored before the entrance callback, so a change the new scene makes to the dispatcher
    // there is not undone.
    _impl->dispatcher->setEnabled(_impl->touchesBeforeTransition);
    in->onEnterTransitionDidFinish();
    recordScene(in.get());
}

void Director::applyPendingScene() {
    Impl& d = *_impl;
    // A scene requested in the middle of a cross-fade ends it early: the incoming scene completes
    // its entrance first and is then replaced like any other.
    if (TransitionScene* t = d.transition(); t && (t->isDone() || d.next)) {
        finishTransition();
    }
    if (!d.next) {
        return;
    }
    RefPtr<Scene> incoming = std::move(d.next);
    RefPtr<Scene> old = std::move(d.running);
    if (auto* t = dynamic_cast<TransitionScene*>(incoming.get())) {
        // Both scenes stay on the stage while the transition draws them; touches are off meanwhile.
        d.dispatcher->cancelActiveTouch();
        // Read before the dispatcher is switched off, so one that was already disabled stays
        // disabled after the cross-fade.
        d.touchesBeforeTransition = d.dispatcher->isEnabled();
        d.dispatcher->setEnabled(false);
        if (old) {
            // The old scene is still drawn, so its onExit waits for finishTransition.
            old->onExitTransitionDidStart();
        }
        t->begin(std::move(old));
        d.running = incoming;
        t->onEnter();
        t->getInScene()->onEnter();
        if (t->isDone()) {
            finishTransition();  // a zero-length fade changes over at once
        }
        return;
    }
    if (old) {
        old->onExitTransitionDidStart();
        old->onExit();
        old->cleanup();
    }
    enterScene(std::move(incoming));
}

void Director::tick(float dt) {
    Impl& d = *_impl;
    if (!d.animating) {
        return;
    }
    // Comes before the input, so touches are handled in the new layout.
    announceViewChange();
    d.input->drain(d.inputScratch);
    for (const InputEvent& e : d.inputScratch) {
        d.dispatcher->handleInputEvent(e);
    }
    d.actionManager->update(dt);
    d.scheduler->update(dt);
    if (TransitionScene* t = d.transition()) {
        t->advance(dt);
    }
    applyPendingScene();
    d.totalTime += dt;
    ++d.totalFrames;
}

bool Director::isStill() const {
    const Impl& d = *_impl;
    if (!d.animating) {
        // A stopped director is still whatever is queued, because tick then does nothing.
        return true;
    }
    return d.input->size() == 0 && !d.next && !d.transition() && !d.actionManager->hasUnpausedActions() &&
           d.scheduler->isIdleFor(static_cast<float>(d.animationInterval));
}

double Director::getTimeToNextTimer() const {
    return _impl->scheduler->getTimeToNextTimer();
}

bool Director::stepFrame(float dt) {
    Impl& d = *_impl;
    if (!d.animating) {
        return false;
    }
    // Decided before the tick, which uses up the input and the pending scene that isStill looks
    // at. The flag is cleared before it too, so a requestRedraw made during the tick counts for
    // the next frame.
    const bool draw = d.redraw || !isStill();
    d.redraw = false;
    tick(dt);
    return draw;
}

void Director::requestRedraw() {
    _impl->redraw = true;
}

void Director::drawScene(RenderQueue& queue) {
    if (_impl->running) {
        _impl->running->visit(queue, AffineTransform::IDENTITY, 255, Color3B::WHITE);
    }
}

double Director::getTotalTime() const {
    return _impl->totalTime;
}
uint64_t Director::getTotalFrames() const {
    return _impl->totalFrames;
}

void Director::setFrameSize(const Size& pixels) {
    // The negated comparisons refuse NaN as well as zero and negative sizes.
    if (!(pixels.width > 0.f) || !(pixels.height > 0.f)) {
        log("setFrameSize: %f x %f is not a frame; keeping %f x %f", pixels.width, pixels.height,
            _impl->frameSize.width, _impl->frameSize.height);
        return;
    }
    // The running scene is not told here: the next tick finds that the view differs from the
    // announced one.
    _impl->frameSize = pixels;
    _impl->redraw = true;
}
Size Director::getFrameSize() const {
    return _impl->frameSize;
}

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (!(width > 0.f) || !(height > 0.f)) {
        log("setDesignResolutionSize: %f x %f is not a size; ignored", width, height);
        return;
    }
    _impl->designSize = Size(width, height);
    _impl->policy = policy;
}

Size Director::getDesignResolutionSize() const {
    return _impl->designSize;
}

// Works on the frame and margins it is given and changes no state, so computeFrameLayout can try
// frames that were never set.
Director::ViewFit Director::fitView(const Size& framePixels, const Insets& safePixels) const {
    const Impl& d = *_impl;
    // In double, and with a little slack before rounding up: 768 / (1024 / 1280) must give 960, not 961.
    auto ceilOf = [](double v) { return static_cast<float>(std::ceil(v - 1e-4)); };
    if (d.policy == ResolutionPolicy::FixedWidth) {
        // With a design 960 wide, a 1920 x 1080 frame gives scale 2 and a view of 960 x 540.
        const float scale = framePixels.width / d.designSize.width;
        return {scale, {d.designSize.width, ceilOf(framePixels.height / double(scale))}};
    }
    // Fixed height down to 9:16; a narrower frame keeps the 9:16 width and shows more height. The
    // height to fit leaves the larger of the top and bottom margins on both sides, so the design box
    // centred in the view stays clear of system bars and cutouts.
    auto margin = [](float v) { return v > 0.f && std::isfinite(v) ? v : 0.f; };
    const float edge = std::max(margin(safePixels.top), margin(safePixels.bottom));
    // A frame 1280 high with margins of 40 and 20 leaves 1280 - 80 = 1200 to fit. The floor of
    // half the frame keeps the scale above zero under huge margins.
    const float fitHeight = std::max(framePixels.height - 2.f * edge, framePixels.height / 2.f);
    // For a design height of 1280 the narrowest view is 720 points. A 1080 x 2400 frame without
    // margins gives min(1.875, 1.5) = 1.5, so a view of 720 x 1600.
    const float scale = std::min(fitHeight / d.designSize.height,
                                 framePixels.width / (d.designSize.height * kNarrowestAspect));
    const double narrowest = double(d.designSize.height) * kNarrowestAspect;
    const double width = framePixels.width / double(scale);
    return {scale,
            {width >= narrowest - 1e-4 ? ceilOf(width) : static_cast<float>(narrowest),
             std::max(ceilOf(framePixels.height / double(scale)), d.designSize.height)}};
}

float Director::getContentScale() const {
    return fitView(_impl->frameSize, _impl->safeInsets).scale;
}

Size Director::getVisibleSize() const {
    return fitView(_impl->frameSize, _impl->safeInsets).visible;
}

Vec2 Director::getVisibleOrigin() const {
    return Vec2::ZERO;
}
Size Director::getWinSize() const {
    return getVisibleSize();
}

void Director::announceViewChange() {
    Impl& d = *_impl;
    const Size view = getVisibleSize();
    const Rect safe = getSafeArea();
    // A cross-fade finishes in the old view first: its scenes hear of the change after it.
    if ((view == d.announcedView && safe == d.announcedSafe) || d.transition()) {
        return;
    }
    d.announcedView = view;
    d.announcedSafe = safe;
    // enterScene records the view again when a scene arrives.
    if (!d.running) {
        return;
    }
    // A scene is centred on the view by its middle.
    d.running->setContentSize(view);
    d.running->setPosition(view.width / 2, view.height / 2);
    // Posted last, so listeners find the scene already resized and moved.
    NotificationCenter::getInstance()->post(kViewResizedNotification);
}

void Director::setFrameSafeInsets(const Insets& framePixels) {
    // Negative, infinite and NaN margins become 0, so the safe area is computed from finite
    // values.
    auto margin = [](float v) { return v > 0.f && std::isfinite(v) ? v : 0.f; };
    _impl->safeInsets = {margin(framePixels.left), margin(framePixels.top), margin(framePixels.right),
                         margin(framePixels.bottom)};
}

Rect Director::getSafeArea() const {
    const Insets& in = _impl->safeInsets;
    const float scale = getContentScale();
    const Size visible = getVisibleSize();
    // Margins wider than the view leave an empty area at the middle rather than a negative one.
    const float left = std::min(in.left / scale, visible.width);
    // Points count upwards, so the bottom margin moves the origin and the top one only shortens
    // the height. At scale 1.5 a margin of 60 pixels takes 40 points.
    const float bottom = std::min(in.bottom / scale, visible.height);
    const float width = std::max(visible.width - left - in.right / scale, 0.f);
    const float height = std::max(visible.height - bottom - in.top / scale, 0.f);
    return {left, bottom, width, height};
}

Vec2 Director::convertFramePixelToPoint(const Vec2& pixel) const {
    float scale = getContentScale();
    // Pixels count down from the top edge and points up from the bottom: in a frame 1280 high at
    // scale 2, pixel (200, 80) becomes point (100, 600).
    return {pixel.x / scale, (_impl->frameSize.height - pixel.y) / scale};
}

void Director::setAnimationInterval(double seconds) {
    if (!(seconds > 0.0)) {
        log("setAnimationInterval: %f s is not an interval; keeping %f", seconds, _impl->animationInterval);
        return;
    }
    _impl->animationInterval = seconds;
}
double Director::getAnimationInterval() const {
    return _impl->animationInterval;
}
void Director::stopAnimation() {
    _impl->animating = false;
}
void Director::startAnimation() {
    _impl->animating = true;
    // Makes the first frame after a stop draw even if the scene is still.
    _impl->redraw = true;
}
bool Director::isAnimating() const {
    return _impl->animating;
}

// Scenes leave first, while the actions, timers and listeners their exit callbacks may want to
// undo still exist. The manager objects are emptied rather than replaced, so pointers handed out
// by the getters stay valid.
void Director::reset() {
    Impl& d = *_impl;
    // A pending scene was never entered, so it gets no exit callbacks.
    d.next = nullptr;
    if (TransitionScene* t = d.transition()) {
        RefPtr<TransitionScene> keep(t);
        // Only the two inner scenes exit here. The transition itself is still the running scene
        // and exits in the block below.
        for (RefPtr<Scene> s : {t->takeOutScene(), t->takeInScene()}) {
            if (s) {
                s->onExit();
                s->cleanup();
            }
        }
    }
    if (d.running) {
        RefPtr<Scene> old = std::move(d.running);
        old->onExit();
        old->cleanup();
    }
    d.actionManager->removeAllActions();
    d.scheduler->unscheduleAll();
    d.dispatcher->removeAllEventListeners();
    d.dispatcher->setEnabled(true);
    d.touchesBeforeTransition = true;
    d.input->clear();
    NotificationCenter::getInstance()->removeEverything();
    d.totalTime = 0.0;
    d.totalFrames = 0;
    d.animating = true;
    d.redraw = true;
    d.animationInterval = 1.0 / 60.0;
    d.frameSize = kDefaultFrame;
    d.safeInsets = Insets{};
    d.announcedView = Size();
    d.announcedSafe = Rect();
    d.designSize = kDefaultDesign;
    d.policy = ResolutionPolicy::FixedHeight;
}

}  // namespace eng
