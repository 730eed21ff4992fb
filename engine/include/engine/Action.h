// Base of every action. An action runs on a target node through the action manager; it holds its
// target while it runs and lets go of it when it stops. Tags find and stop actions.
//
// Time: an action started during a frame begins counting on the next step, and that step counts in
// full (a 0.3 s action at 60 steps a second is done on the 18th step). Composite actions keep one
// clock for all their parts, so leftover time passes from one part to the next.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/Node.h"
#include "engine/Ref.h"

namespace eng {

namespace detail {
// The plain actions (exactly these classes, nothing derived from them) that a repeated sequence
// applies as its running part without a virtual call.
enum class PlainKind : uint8_t { Other, MoveBy, RotateBy, RotateTo, ScaleTo, FadeTo, Delay };
}  // namespace detail

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // A copy that has not started.
    virtual RefPtr<Action> clone() const = 0;
    // The action that undoes this one; a copy where there is nothing to undo (instant actions,
    // delays); empty, with a log line, where it cannot be undone (moves "to" a place, say).
    virtual RefPtr<Action> reverse() const = 0;
    // Called when the action begins on `target` (records the starting state).
    virtual void startWithTarget(Node* target);
    // Called when the action ends or is stopped; lets go of the target.
    virtual void stop();
    // Whether the action has finished.
    virtual bool isDone() const { return true; }
    // Advances the action by dt seconds.
    virtual void step(float /*dt*/) {}
    // Applies progress t (0..1; easings may overshoot a little).
    virtual void update(float /*t*/) {}

    // The node the action runs on, or nullptr once it has stopped.
    Node* getTarget() const { return _target.get(); }
    // The node the action was started on (kept after it stops; not owned).
    Node* getOriginalTarget() const { return _originalTarget; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

    // Actions come from pools of equal-sized slots, so that the actions a frame steps sit densely
    // in memory instead of scattered among other allocations. Main thread only.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

protected:
    Action() = default;

    // Whether the run that had number `run` still goes on (a call-back may stop or restart it).
    bool isSameRun(unsigned run) const { return _target && _runs == run; }

    RefPtr<Node> _target;
    Node* _originalTarget = nullptr;
    int _tag = kInvalidTag;
    unsigned _runs = 0;  // counts starts, so a composite notices being restarted from a call-back
    // The inner action the next step will touch (composites set it), so the manager can fetch it
    // into the cache ahead of time.
    Action* _nextInner = nullptr;
    // Set by RepeatForever only: never done, so the manager need not ask after every step, and its
    // common step can be taken inline.
    bool _endless = false;
    // Set by the create functions of the plain actions only.
    detail::PlainKind _plainKind = detail::PlainKind::Other;

    friend class ActionManager;
    friend class RepeatForever;
};

// An action with a known length in seconds (interval actions, instant actions of length 0).
class FiniteTimeAction : public Action {
public:
    // Length in seconds.
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }

protected:
    FiniteTimeAction() = default;

    float _duration = 0.f;
};

namespace detail {
// Slack for comparing accumulated frame times with durations, so that 18 steps of 1/60 s count as
// 0.3 s however the floats round.
inline double timeEpsilon(double duration) {
    return duration > 1.0 ? duration * 1e-6 : 1e-6;
}
}  // namespace detail

}  // namespace eng
