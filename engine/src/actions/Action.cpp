#include "engine/Action.h"

#include "engine/ActionInstant.h"

namespace eng {

void Action::startWithTarget(Node* target) {
    _originalTarget = target;
    _target = target;
    ++_runs;
}

void Action::stop() {
    // Letting go may destroy the node; nothing below may touch it.
    _target = nullptr;
}

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _done = false;
}

void ActionInstant::step(float /*dt*/) {
    if (_done) {
        return;
    }
    _done = true;
    update(1.f);
}

}  // namespace eng
