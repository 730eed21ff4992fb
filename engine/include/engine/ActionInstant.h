// Actions that happen at once (length 0): call-backs, show / hide, place, remove-self. Run alone they
// act on the first step; in a sequence they act in the step that reaches them.
#pragma once

#include <functional>

#include "engine/Action.h"
#include "engine/Types.h"

namespace eng {

class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    // Done after its first step.
    bool isDone() const override { return _done; }
    // Applies the action (update(1)) once.
    void step(float dt) override;

protected:
    bool _done = false;
};

class CallFunc : public ActionInstant {
public:
    // Calls `fn`; it may stop this action, remove the node or destroy it.
    static RefPtr<CallFunc> create(std::function<void()> fn);
    RefPtr<Action> clone() const override;
    // A copy.
    RefPtr<Action> reverse() const override;
    void update(float t) override;

protected:
    std::function<void()> _fn;
};

class CallFuncN : public ActionInstant {
public:
    // Calls `fn` with the node the action runs on.
    static RefPtr<CallFuncN> create(std::function<void(Node*)> fn);
    RefPtr<Action> clone() const override;
    // A copy.
    RefPtr<Action> reverse() const override;
    void update(float t) override;

protected:
    std::function<void(Node*)> _fn;
};

class Show : public ActionInstant {
public:
    // Makes the node visible.
    static RefPtr<Show> create();
    RefPtr<Action> clone() const override;
    // A Hide.
    RefPtr<Action> reverse() const override;
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    // Makes the node invisible.
    static RefPtr<Hide> create();
    RefPtr<Action> clone() const override;
    // A Show.
    RefPtr<Action> reverse() const override;
    void update(float t) override;
};

class ToggleVisibility : public ActionInstant {
public:
    // Flips the node's visibility.
    static RefPtr<ToggleVisibility> create();
    RefPtr<Action> clone() const override;
    // A copy.
    RefPtr<Action> reverse() const override;
    void update(float t) override;
};

class Place : public ActionInstant {
public:
    // Puts the node at `position`.
    static RefPtr<Place> create(const Vec2& position);
    RefPtr<Action> clone() const override;
    // A copy.
    RefPtr<Action> reverse() const override;
    void update(float t) override;

protected:
    Vec2 _position;
};

class RemoveSelf : public ActionInstant {
public:
    // Removes the node from its parent; with `cleanup` its actions and timers stop for good.
    static RefPtr<RemoveSelf> create(bool cleanup = true);
    RefPtr<Action> clone() const override;
    // A copy.
    RefPtr<Action> reverse() const override;
    void update(float t) override;

protected:
    bool _cleanup = true;
};

}  // namespace eng
