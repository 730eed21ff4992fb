/*
 * Changes the pace of an interval action without changing what it does. ActionEase holds the inner
 * action, takes over its duration, and passes it each progress value bent by ease(), which the
 * concrete classes supply from the curves in the easing namespace. The curves depend only on their
 * arguments and lead from 0 to 1, though the elastic ones swing outside that range on the way. The
 * macros at the end generate create, clone, reverse and ease for each class, and create returns
 * null when initialisation fails.
 */
#include "engine/ActionEase.h"

#include <cmath>

#include "engine/Log.h"

namespace eng {

namespace easing {

// Starts slowly: halfway through the time it gives 1 - cos(45°), about 0.29, where sineOut gives
// about 0.71.
float sineIn(float t) {
    return 1.f - std::cos(t * kPi / 2.f);
}
float sineOut(float t) {
    return std::sin(t * kPi / 2.f);
}
// Slow at both ends: a quarter of the way gives about 0.15, the middle 0.5.
float sineInOut(float t) {
    return -(std::cos(kPi * t) - 1.f) / 2.f;
}

float elasticIn(float t, float period) {
    // The ends are returned exactly because the formula can leave a remainder: with a period of
    // 0.3 it gives about -0.0005 at t = 0, and the action would begin slightly off.
    if (t == 0.f || t == 1.f) {
        return t;
    }
    // A quarter-period shift puts the sine at an extreme when u reaches 0, which is what brings
    // the curve to 1 at the end. The period is a divisor here and must not be 0.
    float s = period / 4.f;
    float u = t - 1.f;
    return -std::pow(2.f, 10.f * u) * std::sin((u - s) * kPi * 2.f / period);
}

// Swings past the goal and settles: with a period of 0.3, t = 0.15 gives 2^-1.5 * sin(90°) + 1,
// about 1.35.
float elasticOut(float t, float period) {
    if (t == 0.f || t == 1.f) {
        return t;
    }
    float s = period / 4.f;
    return std::pow(2.f, -10.f * t) * std::sin((t - s) * kPi * 2.f / period) + 1.f;
}

float elasticInOut(float t, float period) {
    if (t == 0.f || t == 1.f) {
        return t;
    }
    float s = period / 4.f;
    // Stretches t to the range -1 to 1, so that each half of the time gets its own swing. Both
    // branches give 0.5 at u = 0, so the halves join without a jump.
    float u = 2.f * t - 1.f;
    if (u < 0.f) {
        return -0.5f * std::pow(2.f, 10.f * u) * std::sin((u - s) * kPi * 2.f / period);
    }
    return 0.5f * std::pow(2.f, -10.f * u) * std::sin((u - s) * kPi * 2.f / period) + 1.f;
}

// Four arcs of the same parabola, with time counted in parts of 1/2.75. Each later arc is centred
// by shifting t and dips less deeply, to 0.75, 0.9375 and 0.984375, and touches 1 at its ends. For
// t = 0.5 the second arc applies: t becomes about -0.045 and the result is about 0.766.
float bounceOut(float t) {
    if (t < 1.f / 2.75f) {
        return 7.5625f * t * t;
    }
    if (t < 2.f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// bounceOut turned around in both time and value: t = 0.5 gives 1 - 0.766, about 0.234.
float bounceIn(float t) {
    return 1.f - bounceOut(1.f - t);
}

// A rate above 1 starts slowly: with rate 2, t = 0.5 gives 0.25. A rate of 1 leaves the progress
// unchanged.
float easeIn(float t, float rate) {
    return std::pow(t, rate);
}
// Undoes easeIn of the same rate: with rate 2, 0.25 becomes 0.5 again. The rate must not be 0.
float easeOut(float t, float rate) {
    return std::pow(t, 1.f / rate);
}

// Two mirrored halves that meet at 0.5: with rate 2, t = 0.25 gives 0.125 and t = 0.75 gives
// 0.875.
float easeInOut(float t, float rate) {
    if (t < 0.5f) {
        return 0.5f * std::pow(2.f * t, rate);
    }
    return 1.f - 0.5f * std::pow(2.f - 2.f * t, rate);
}

}  // namespace easing

// --- ActionEase -----------------------------------------------------------------------------------

bool ActionEase::initWithAction(RefPtr<ActionInterval> action) {
    if (!action) {
        log("ActionEase: no action to ease");
        return false;
    }
    // The duration has to be read before the action is moved into _inner, which leaves `action`
    // empty.
    initWithDuration(action->getDuration());
    _inner = std::move(action);
    return true;
}

// The inner action gets the same target, but it is not stepped from here: only its update is
// called, with progress from this action's clock.
void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void ActionEase::stop() {
    // The target is set only between start and stop, so the inner action is not stopped if it
    // never started, nor stopped twice. It goes first, before the base class lets go of the
    // target.
    if (_target) {
        _inner->stop();
    }
    ActionInterval::stop();
}

// The eased value may lie below 0 or above 1 with an elastic curve, so the inner action must be
// able to handle such progress.
void ActionEase::update(float t) {
    if (_target) {
        _inner->update(ease(t));
    }
}

// Gives null when the inner action has no reverse or its reverse is not an interval action; the
// reverse methods below then return null as well.
RefPtr<ActionInterval> ActionEase::reversedInner() const {
    RefPtr<ActionInterval> r = dynamicRefCast<ActionInterval>(_inner->reverse());
    if (!r) {
        log("ActionEase::reverse: the eased action cannot be reversed");
    }
    return r;
}

// The copy gets its own inner action, so the original and the clone can run at the same time on
// different targets.
RefPtr<ActionInterval> ActionEase::clonedInner() const {
    return dynamicRefCast<ActionInterval>(_inner->clone());
}

bool EaseElastic::initWithAction(RefPtr<ActionInterval> action, float period) {
    // Zero or a negative period becomes 0.3, since the elastic curves divide by it.
    _period = period > 0.f ? period : 0.3f;
    return ActionEase::initWithAction(std::move(action));
}

bool EaseRateAction::initWithAction(RefPtr<ActionInterval> action, float rate) {
    // The rate is kept as given, so callers must pass a positive one: easeOut divides by it, and
    // so do the reversals of EaseIn and EaseOut.
    _rate = rate;
    return ActionEase::initWithAction(std::move(action));
}

// Plain easings: create, clone, reverse (into `Reverse`) and the curve.
#define ENG_DEFINE_EASE(Name, Reverse, curve)                               \
    RefPtr<Name> Name::create(RefPtr<ActionInterval> action) {              \
        RefPtr<Name> a(new Name());                                         \
        return a->initWithAction(std::move(action)) ? a : nullptr;          \
    }                                                                       \
    RefPtr<Action> Name::clone() const {                                    \
        return Name::create(clonedInner());                                 \
    }                                                                       \
    RefPtr<Action> Name::reverse() const {                                  \
        RefPtr<ActionInterval> r = reversedInner();                         \
        return r ? RefPtr<Action>(Reverse::create(std::move(r))) : nullptr; \
    }                                                                       \
    float Name::ease(float t) const {                                       \
        return curve(t);                                                    \
    }

// Reversing swaps In and Out because motion played backwards ends the way it used to begin. An
// InOut curve is its own mirror image, so it reverses into its own class.
ENG_DEFINE_EASE(EaseSineIn, EaseSineOut, easing::sineIn)
ENG_DEFINE_EASE(EaseSineOut, EaseSineIn, easing::sineOut)
ENG_DEFINE_EASE(EaseSineInOut, EaseSineInOut, easing::sineInOut)
ENG_DEFINE_EASE(EaseBounceOut, EaseBounceIn, easing::bounceOut)
ENG_DEFINE_EASE(EaseBounceIn, EaseBounceOut, easing::bounceIn)
#undef ENG_DEFINE_EASE

#define ENG_DEFINE_ELASTIC(Name, Reverse, curve)                                     \
    RefPtr<Name> Name::create(RefPtr<ActionInterval> action, float period) {         \
        RefPtr<Name> a(new Name());                                                  \
        return a->initWithAction(std::move(action), period) ? a : nullptr;           \
    }                                                                                \
    RefPtr<Action> Name::clone() const {                                             \
        return Name::create(clonedInner(), _period);                                 \
    }                                                                                \
    RefPtr<Action> Name::reverse() const {                                           \
        RefPtr<ActionInterval> r = reversedInner();                                  \
        return r ? RefPtr<Action>(Reverse::create(std::move(r), _period)) : nullptr; \
    }                                                                                \
    float Name::ease(float t) const {                                                \
        return curve(t, _period);                                                    \
    }

ENG_DEFINE_ELASTIC(EaseElasticIn, EaseElasticOut, easing::elasticIn)
ENG_DEFINE_ELASTIC(EaseElasticOut, EaseElasticIn, easing::elasticOut)
ENG_DEFINE_ELASTIC(EaseElasticInOut, EaseElasticInOut, easing::elasticInOut)
#undef ENG_DEFINE_ELASTIC

// Rate easings; `reverseRate` is the rate of the reversed action.
#define ENG_DEFINE_RATE(Name, reverseRate, curve)                                     \
    RefPtr<Name> Name::create(RefPtr<ActionInterval> action, float rate) {            \
        RefPtr<Name> a(new Name());                                                   \
        return a->initWithAction(std::move(action), rate) ? a : nullptr;              \
    }                                                                                 \
    RefPtr<Action> Name::clone() const {                                              \
        return Name::create(clonedInner(), _rate);                                    \
    }                                                                                 \
    RefPtr<Action> Name::reverse() const {                                            \
        RefPtr<ActionInterval> r = reversedInner();                                   \
        return r ? RefPtr<Action>(Name::create(std::move(r), reverseRate)) : nullptr; \
    }                                                                                 \
    float Name::ease(float t) const {                                                 \
        return curve(t, _rate);                                                       \
    }

ENG_DEFINE_RATE(EaseIn, 1.f / _rate, easing::easeIn)
ENG_DEFINE_RATE(EaseOut, 1.f / _rate, easing::easeOut)
ENG_DEFINE_RATE(EaseInOut, _rate, easing::easeInOut)
#undef ENG_DEFINE_RATE

}  // namespace eng
