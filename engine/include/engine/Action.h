// Base of every action. An action runs on a target node through the action manager; it holds its
// target while it runs. Tags find and stop actions.
#pragma once

#include "engine/Node.h"
#include "engine/Ref.h"

namespace eng {

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // A copy that has not started.
    virtual RefPtr<Action> clone() const = 0;
    // The action that undoes this one (a copy where there is nothing to undo).
    virtual RefPtr<Action> reverse() const = 0;
    // Called when the action begins on `target`.
    virtual void startWithTarget(Node* target);
    // Called when the action ends or is stopped; lets go of the target.
    virtual void stop();
    // Whether the action has finished.
    virtual bool isDone() const { return true; }
    // Advances the action by dt seconds.
    virtual void step(float dt) {}
    // Applies progress t (0..1).
    virtual void update(float t) {}

    Node* getTarget() const { return _target.get(); }
    // The node the action was started on (kept while the action is paused).
    Node* getOriginalTarget() const { return _originalTarget; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

protected:
    Action() = default;

    RefPtr<Node> _target;
    Node* _originalTarget = nullptr;
    int _tag = kInvalidTag;
};

}  // namespace eng
