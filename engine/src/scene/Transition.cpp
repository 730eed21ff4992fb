#include "engine/Transition.h"

#include <cmath>

#include "engine/Log.h"

namespace eng {

namespace {
// A sum of frame steps lands a hair short of the duration (18 x 1/60 < 0.3 in floats).
constexpr float kTimeSlack = 1e-4f;
}  // namespace

bool TransitionScene::initWithDuration(float duration, RefPtr<Scene> scene) {
    if (!scene) {
        log("Transition: no scene to show");
        return false;
    }
    if (!Scene::init()) {
        return false;
    }
    _duration = duration > 0.f ? duration : 0.f;
    _inScene = std::move(scene);
    return true;
}

float TransitionScene::getProgress() const {
    if (_duration <= 0.f || _elapsed + kTimeSlack >= _duration) {
        return 1.f;
    }
    return _elapsed / _duration;
}

bool TransitionScene::isDone() const {
    return _elapsed + kTimeSlack >= _duration;
}

RefPtr<TransitionCrossFade> TransitionCrossFade::create(float duration, RefPtr<Scene> scene) {
    RefPtr<TransitionCrossFade> t(new TransitionCrossFade());
    return t->initWithDuration(duration, std::move(scene)) ? t : nullptr;
}

void TransitionCrossFade::visit(RenderQueue& queue, const AffineTransform& parentTransform,
                                uint8_t parentOpacity, const Color3B& parentColor) {
    if (Scene* out = getOutScene()) {
        out->visit(queue, parentTransform, parentOpacity, parentColor);
    }
    if (Scene* in = getInScene()) {
        // The new scene is drawn whole into a layer that is blended as one picture, so overlapping
        // sprites inside it do not show through each other half-way.
        queue.beginLayer();
        in->visit(queue, parentTransform, parentOpacity, parentColor);
        queue.endLayer(static_cast<uint8_t>(std::lround(255.f * getProgress())));
    }
}

}  // namespace eng
