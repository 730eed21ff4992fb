#include "Actions/DeepFade.h"

#include <vector>

#include "engine/Log.h"

using namespace eng;

RefPtr<DeepFadeTo> DeepFadeTo::create(float duration, uint8_t opacity) {
    RefPtr<DeepFadeTo> action(new DeepFadeTo());
    action->initWithDuration(duration);
    action->_toOpacity = opacity;
    return action;
}

RefPtr<Action> DeepFadeTo::clone() const {
    return create(getDuration(), _toOpacity);
}

RefPtr<Action> DeepFadeTo::reverse() const {
    log("Assert failed: reverse() not supported in DeepFadeTo (Classes/Actions/DeepFade, function reverse)");
    return nullptr;
}

void DeepFadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (Node* t = getTarget()) {
        _fromOpacity = t->getOpacity();
    }
}

void DeepFadeTo::update(float t) {
    Node* target = getTarget();
    if (!target) {
        return;
    }
    const float value = static_cast<float>(_fromOpacity) +
                        (static_cast<float>(_toOpacity) - static_cast<float>(_fromOpacity)) * t;
    const auto o = static_cast<uint8_t>(clampValue(value, 0.f, 255.f));
    target->setOpacity(o);
    // By index, without copying the list every step: the size is read again each time, so a child
    // whose opacity hook changed the list cannot be stepped past its end.
    const std::vector<RefPtr<Node>>& children = target->getChildren();
    for (size_t i = 0; i < children.size(); ++i) {
        children[i]->setOpacity(o);
    }
}
