/*
 * Actions that do their whole work in one update call: run a function, or change, place or remove
 * the target node. The time fraction passed to update is ignored, so a second call would repeat
 * the effect. Apart from CallFunc, which needs no node, they do nothing without a target. Both
 * clone and reverse build a fresh action through create from the stored settings, so running state
 * is not carried over; only Show and Hide reverse into each other.
 */
#include "engine/ActionInstant.h"

#include "engine/Log.h"

namespace eng {

RefPtr<CallFunc> CallFunc::create(std::function<void()> fn) {
    RefPtr<CallFunc> a(new CallFunc());
    a->_fn = std::move(fn);
    return a;
}

RefPtr<Action> CallFunc::clone() const {
    return CallFunc::create(_fn);
}
RefPtr<Action> CallFunc::reverse() const {
    return CallFunc::create(_fn);
}

void CallFunc::update(float /*t*/) {
    // Calling an empty std::function would throw, so an action made without one does nothing.
    if (_fn) {
        // The call may release this action (stopping it, removing its node): keep both alive for it.
        RefPtr<Action> self(this);
        _fn();
    }
}

RefPtr<CallFuncN> CallFuncN::create(std::function<void(Node*)> fn) {
    RefPtr<CallFuncN> a(new CallFuncN());
    a->_fn = std::move(fn);
    return a;
}

RefPtr<Action> CallFuncN::clone() const {
    return CallFuncN::create(_fn);
}
RefPtr<Action> CallFuncN::reverse() const {
    return CallFuncN::create(_fn);
}

void CallFuncN::update(float /*t*/) {
    if (_fn && _target) {
        RefPtr<Action> self(this);
        // The local reference keeps the pointer given to the call valid even if the call makes the
        // action let go of its target.
        RefPtr<Node> node = _target;
        _fn(node.get());
    }
}

RefPtr<Show> Show::create() {
    return RefPtr<Show>(new Show());
}
RefPtr<Action> Show::clone() const {
    return Show::create();
}
RefPtr<Action> Show::reverse() const {
    return Hide::create();
}
void Show::update(float /*t*/) {
    if (_target) {
        _target->setVisible(true);
    }
}

RefPtr<Hide> Hide::create() {
    return RefPtr<Hide>(new Hide());
}
RefPtr<Action> Hide::clone() const {
    return Hide::create();
}
RefPtr<Action> Hide::reverse() const {
    return Show::create();
}
void Hide::update(float /*t*/) {
    if (_target) {
        _target->setVisible(false);
    }
}

RefPtr<ToggleVisibility> ToggleVisibility::create() {
    return RefPtr<ToggleVisibility>(new ToggleVisibility());
}
RefPtr<Action> ToggleVisibility::clone() const {
    return ToggleVisibility::create();
}
// A second flip restores the first visibility, so the reverse is just another flip.
RefPtr<Action> ToggleVisibility::reverse() const {
    return ToggleVisibility::create();
}
void ToggleVisibility::update(float /*t*/) {
    if (_target) {
        _target->setVisible(!_target->isVisible());
    }
}

RefPtr<Place> Place::create(const Vec2& position) {
    RefPtr<Place> a(new Place());
    a->_position = position;
    return a;
}

RefPtr<Action> Place::clone() const {
    return Place::create(_position);
}
// The place the node came from is not recorded, so the reverse puts it at the same position.
RefPtr<Action> Place::reverse() const {
    return Place::create(_position);
}
void Place::update(float /*t*/) {
    if (_target) {
        _target->setPosition(_position);
    }
}

RefPtr<RemoveSelf> RemoveSelf::create(bool cleanup) {
    RefPtr<RemoveSelf> a(new RemoveSelf());
    a->_cleanup = cleanup;
    return a;
}

RefPtr<Action> RemoveSelf::clone() const {
    return RemoveSelf::create(_cleanup);
}
RefPtr<Action> RemoveSelf::reverse() const {
    return RemoveSelf::create(_cleanup);
}
void RemoveSelf::update(float /*t*/) {
    if (_target) {
        // With cleanup this stops us (and whatever sequence holds us) and may destroy the node.
        RefPtr<Action> self(this);
        RefPtr<Node> node = _target;
        node->removeFromParentAndCleanup(_cleanup);
    }
}

}  // namespace eng
