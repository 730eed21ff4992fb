// Actions that take time: moves, jumps, rotations, scales, fades, tints, delays, and the composites
// (sequence, spawn, repeat, repeat forever).
//
// A custom action derives from ActionInterval and overrides startWithTarget (call the base first),
// update(t), clone and reverse; step() is the base's and maps elapsed time to t.
//
// Moves stack: a move (or jump) adds its own displacement to wherever others have put the node, so
// two moves running together add up.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/Action.h"
#include "engine/Types.h"

namespace eng {

namespace detail {
// A colour or opacity channel from a float, truncated and kept within 0..255.
inline uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.f, 255.f));
}
}  // namespace detail

class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    // Adds dt to the elapsed time and applies the progress (clamped to 0..1).
    void step(float dt) override;
    // Done once the elapsed time reaches the duration.
    bool isDone() const override;
    // Seconds counted since the start.
    float getElapsed() const { return static_cast<float>(_elapsed); }
    // Time counted past the end (0 until done): what a repeat carries into its next round.
    float getLeftover() const;
    // Whether the action has not been stepped since it started.
    bool isFirstTick() const { return _firstTick; }

protected:
    // Sets the duration (negative becomes 0).
    bool initWithDuration(float duration);

    double _elapsed = 0.0;
    bool _firstTick = true;
};

// --- motion ----------------------------------------------------------------------------------------

class MoveBy : public ActionInterval {
public:
    // Moves the node by `delta` over `duration` seconds.
    static RefPtr<MoveBy> create(float duration, const Vec2& delta);
    RefPtr<Action> clone() const override;
    // A move by the opposite delta.
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 _positionDelta;
    Vec2 _startPosition;
    Vec2 _previousPosition;
};

class MoveTo : public MoveBy {
public:
    // Moves the node to `position` over `duration` seconds (stacking like MoveBy).
    static RefPtr<MoveTo> create(float duration, const Vec2& position);
    RefPtr<Action> clone() const override;
    // Cannot be undone: empty.
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    // Lands exactly on the position unless another action moved the node meanwhile.
    void update(float t) override;

protected:
    Vec2 _endPosition;
    Vec2 _initialPosition;
};

class JumpBy : public ActionInterval {
public:
    // Moves the node by `delta` in `jumps` parabolic hops of `height` points over `duration`.
    static RefPtr<JumpBy> create(float duration, const Vec2& delta, float height, int jumps);
    RefPtr<Action> clone() const override;
    // A jump by the opposite delta.
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 _delta;
    float _height = 0.f;
    int _jumps = 1;
    Vec2 _startPosition;
    Vec2 _previousPosition;
};

class JumpTo : public JumpBy {
public:
    // Jumps the node to `position`.
    static RefPtr<JumpTo> create(float duration, const Vec2& position, float height, int jumps);
    RefPtr<Action> clone() const override;
    // Cannot be undone: empty.
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    Vec2 _endPosition;
};

class RotateTo : public ActionInterval {
public:
    // Turns the node to `degrees` the short way round; ends at exactly `degrees`.
    static RefPtr<RotateTo> create(float duration, float degrees);
    RefPtr<Action> clone() const override;
    // Cannot be undone: empty.
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float _dstAngle = 0.f;
    float _startAngle = 0.f;
    float _diffAngle = 0.f;
};

class RotateBy : public ActionInterval {
public:
    // Turns the node by `degrees` (positive clockwise).
    static RefPtr<RotateBy> create(float duration, float degrees);
    RefPtr<Action> clone() const override;
    // A turn by the opposite angle.
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float _deltaAngle = 0.f;
    float _startAngle = 0.f;
};

class ScaleTo : public ActionInterval {
public:
    // Scales the node to `scale` (both axes).
    static RefPtr<ScaleTo> create(float duration, float scale);
    // Scales the node to (`scaleX`, `scaleY`).
    static RefPtr<ScaleTo> create(float duration, float scaleX, float scaleY);
    RefPtr<Action> clone() const override;
    // Cannot be undone: empty.
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float _endScaleX = 1.f;
    float _endScaleY = 1.f;
    float _startScaleX = 1.f;
    float _startScaleY = 1.f;
    float _deltaX = 0.f;
    float _deltaY = 0.f;
    float _finalScaleX = 1.f;
    float _finalScaleY = 1.f;
};

class ScaleBy : public ScaleTo {
public:
    // Multiplies the node's scale by `scale`.
    static RefPtr<ScaleBy> create(float duration, float scale);
    static RefPtr<ScaleBy> create(float duration, float scaleX, float scaleY);
    RefPtr<Action> clone() const override;
    // A scale by the inverse factors.
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
};

// --- look ------------------------------------------------------------------------------------------

class FadeTo : public ActionInterval {
public:
    // Changes the node's opacity to `opacity`; each step's value is truncated to an integer.
    static RefPtr<FadeTo> create(float duration, uint8_t opacity);
    RefPtr<Action> clone() const override;
    // Cannot be undone: empty.
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t _toOpacity = 255;
    uint8_t _fromOpacity = 255;
};

class FadeIn : public FadeTo {
public:
    // Fades the node to opacity 255.
    static RefPtr<FadeIn> create(float duration);
    RefPtr<Action> clone() const override;
    // A FadeOut of the same length.
    RefPtr<Action> reverse() const override;
};

class FadeOut : public FadeTo {
public:
    // Fades the node to opacity 0.
    static RefPtr<FadeOut> create(float duration);
    RefPtr<Action> clone() const override;
    // A FadeIn of the same length.
    RefPtr<Action> reverse() const override;
};

class TintTo : public ActionInterval {
public:
    // Changes the node's colour to `color`, channels truncated to integers.
    static RefPtr<TintTo> create(float duration, const Color3B& color);
    RefPtr<Action> clone() const override;
    // Cannot be undone: empty.
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Color3B _to;
    Color3B _from;
};

class TintBy : public ActionInterval {
public:
    // Adds (dr, dg, db) to the node's colour, each channel kept within 0..255.
    static RefPtr<TintBy> create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);
    RefPtr<Action> clone() const override;
    // A tint by the opposite deltas.
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    int16_t _deltaR = 0;
    int16_t _deltaG = 0;
    int16_t _deltaB = 0;
    Color3B _from;
};

class DelayTime : public ActionInterval {
public:
    // Does nothing for `duration` seconds.
    static RefPtr<DelayTime> create(float duration);
    RefPtr<Action> clone() const override;
    // A delay of the same length.
    RefPtr<Action> reverse() const override;
};

// --- composites ------------------------------------------------------------------------------------

class Sequence : public ActionInterval {
public:
    // Runs the actions one after the other; empty (with a log line) when one of them is missing.
    // Zero-length actions complete in the step that reaches them, and time left over by one action
    // goes to the next.
    static RefPtr<Sequence> create(std::initializer_list<RefPtr<FiniteTimeAction>> actions);
    static RefPtr<Sequence> create(const std::vector<RefPtr<FiniteTimeAction>>& actions);
    // Sequence::create(a, b, c, ...).
    template <typename... Ts>
    static RefPtr<Sequence> create(const RefPtr<Ts>&... actions) {
        return create({RefPtr<FiniteTimeAction>(actions)...});
    }
    RefPtr<Action> clone() const override;
    // The reversed actions in the opposite order; empty when one of them cannot be reversed.
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    bool initWithActions(const std::vector<RefPtr<FiniteTimeAction>>& actions);

    struct Part {
        RefPtr<FiniteTimeAction> action;
        double end = 0.0;  // when it ends, from the start of the sequence
    };
    std::vector<Part> _parts;
    size_t _current = 0;
    bool _currentStarted = false;
    // The running part, copied out of _parts so that a step reads only this object.
    FiniteTimeAction* _currentAction = nullptr;
    double _currentStart = 0.0;
    double _currentEnd = 0.0;

    friend class RepeatForever;
};

class Spawn : public ActionInterval {
public:
    // Runs the actions together; lasts as long as the longest. Empty when one is missing.
    static RefPtr<Spawn> create(std::initializer_list<RefPtr<FiniteTimeAction>> actions);
    static RefPtr<Spawn> create(const std::vector<RefPtr<FiniteTimeAction>>& actions);
    // Spawn::create(a, b, c, ...).
    template <typename... Ts>
    static RefPtr<Spawn> create(const RefPtr<Ts>&... actions) {
        return create({RefPtr<FiniteTimeAction>(actions)...});
    }
    RefPtr<Action> clone() const override;
    // The reversed actions together; empty when one of them cannot be reversed.
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    bool initWithActions(const std::vector<RefPtr<FiniteTimeAction>>& actions);

    std::vector<RefPtr<FiniteTimeAction>> _actions;
    std::vector<uint8_t> _finished;
};

class Repeat : public ActionInterval {
public:
    // Runs `action` `times` times in a row (0: does nothing); empty without an action.
    static RefPtr<Repeat> create(RefPtr<FiniteTimeAction> action, unsigned times);
    RefPtr<Action> clone() const override;
    // The reversed action repeated as often; empty when it cannot be reversed.
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    // The repeated action.
    FiniteTimeAction* getInnerAction() const { return _inner.get(); }

protected:
    RefPtr<FiniteTimeAction> _inner;
    unsigned _times = 0;
    unsigned _completed = 0;
    bool _innerRunning = false;
};

class RepeatForever : public Action {
public:
    // Runs `action` again and again, carrying leftover time into the next round; empty without one.
    static RefPtr<RepeatForever> create(RefPtr<FiniteTimeAction> action);
    RefPtr<Action> clone() const override;
    // The reversed action repeated forever; empty when it cannot be reversed.
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    // Never done (stop it, or remove its node).
    bool isDone() const final { return false; }
    void step(float dt) final;
    // The common case of step(): while the inner sequence's running part has time left, steps that
    // part directly with the values the sequence would work out. False when the full step must run.
    // `forward` is the step in seconds, 0 where it is not positive.
    bool stepWithinPart(double forward) {
        FiniteTimeAction* part = _part;
        if (!part) {
            return false;
        }
        const double cycle = _cycleTime + forward;
        if (!(cycle < _roundDue)) {
            return false;
        }
        // The same arithmetic as the full step and the sequence, in the same order: the same bits.
        // (The round's time is never negative, so neither is t.)
        const float t = static_cast<float>(cycle / _length);
        const double now = static_cast<double>(t) * _length;
        if (!(t < 1.f && now < _partDue)) {
            return false;
        }
        _cycleTime = cycle;
        const double p = (now - _partStart) / _partSpan;
        const float progress = static_cast<float>(p > 0.0 ? p : 0.0);
        // The plain actions' own update, called directly so that it is inlined here.
        using detail::PlainKind;
        const PlainKind kind = _partKind;
        if (kind == PlainKind::MoveBy) {
            static_cast<MoveBy*>(part)->MoveBy::update(progress);
        } else if (kind == PlainKind::FadeTo) {
            static_cast<FadeTo*>(part)->FadeTo::update(progress);
        } else if (kind == PlainKind::RotateTo) {
            static_cast<RotateTo*>(part)->RotateTo::update(progress);
        } else if (kind == PlainKind::RotateBy) {
            static_cast<RotateBy*>(part)->RotateBy::update(progress);
        } else if (kind == PlainKind::ScaleTo) {
            static_cast<ScaleTo*>(part)->ScaleTo::update(progress);
        } else if (kind != PlainKind::Delay) {
            part->update(progress);
        }
        return true;
    }
    // The repeated action.
    FiniteTimeAction* getInnerAction() const { return _inner.get(); }

protected:
    // Copies the inner sequence's running part for the next step, or clears the copy.
    void notePart();

    // Repeating a sequence is the common case: while the sequence's running part has time left, a
    // step goes straight to that part. What the sequence would work out is copied here, so such a
    // step touches neither the sequence nor its list of parts. What that step reads comes first,
    // close together.
    detail::PlainKind _partKind = detail::PlainKind::Other;
    double _cycleTime = 0.0;
    FiniteTimeAction* _part = nullptr;  // null: the next step takes the full path
    double _length = 0.0;               // the inner action's length
    double _roundDue = 0.0;             // the length less the slack: the round ends here
    double _partStart = 0.0;            // the part's start and end within a round
    double _partDue = 0.0;              // its end, less the slack: from here on the full path
    double _partSpan = 0.0;
    RefPtr<FiniteTimeAction> _inner;
    Sequence* _sequence = nullptr;  // the inner action, when it is a plain sequence
};

// The plain actions' updates sit here so that a repeated sequence's common step inlines them.

inline void MoveBy::update(float t) {
    Node* node = _target.get();
    if (!node) {
        return;
    }
    // Whatever moved the node since our last step (another move, a drag) is kept: moves add up.
    // (Read everything first: the compiler cannot tell the node's fields from ours.)
    const Vec2 current = node->getPosition();
    const Vec2 start = _startPosition + (current - _previousPosition);
    const Vec2 next = start + _positionDelta * t;
    _startPosition = start;
    _previousPosition = next;
    node->setPosition(next);
}

inline void RotateTo::update(float t) {
    if (!_target) {
        return;
    }
    // Ends on the asked angle itself (not 370 for 10), which looks the same.
    _target->setRotation(t == 1.f ? _dstAngle : _startAngle + _diffAngle * t);
}

inline void RotateBy::update(float t) {
    if (_target) {
        _target->setRotation(_startAngle + _deltaAngle * t);
    }
}

inline void ScaleTo::update(float t) {
    if (!_target) {
        return;
    }
    if (t == 1.f) {
        _target->setScale(_finalScaleX, _finalScaleY);
    } else {
        _target->setScale(_startScaleX + _deltaX * t, _startScaleY + _deltaY * t);
    }
}

inline void FadeTo::update(float t) {
    if (_target) {
        // Single precision, truncated: 255 -> 0 reads 127 halfway.
        float from = _fromOpacity;
        _target->setOpacity(detail::toByte(from + (static_cast<float>(_toOpacity) - from) * t));
    }
}

}  // namespace eng
