// Easings: plain functions of t (0..1) for custom code, and actions that run an inner interval action
// with eased progress. Every easing maps 0 to 0 and 1 to 1; elastic ones overshoot in between.
#pragma once

#include "engine/ActionInterval.h"

namespace eng {

namespace easing {
// 1 - cos(t pi / 2).
float sineIn(float t);
// sin(t pi / 2).
float sineOut(float t);
// -(cos(pi t) - 1) / 2.
float sineInOut(float t);
// Elastic with the given period (s = period / 4); t unchanged at 0 and 1.
float elasticIn(float t, float period = 0.3f);
float elasticOut(float t, float period = 0.3f);
float elasticInOut(float t, float period = 0.3f);
// Bounce landing at the end (four hops of falling height).
float bounceOut(float t);
// The time-mirror of bounceOut (1 - bounceOut(1 - t)).
float bounceIn(float t);
// t^rate.
float easeIn(float t, float rate);
// t^(1 / rate).
float easeOut(float t, float rate);
// 0.5 (2t)^rate below one half, else 1 - 0.5 (2 - 2t)^rate.
float easeInOut(float t, float rate);
}  // namespace easing

// Base of the easing actions: lasts as long as the inner action and drives it with eased progress.
class ActionEase : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void stop() override;
    // Applies ease(t) to the inner action.
    void update(float t) override;
    // The eased action.
    ActionInterval* getInnerAction() const { return _inner.get(); }
    // The easing curve.
    virtual float ease(float t) const = 0;

protected:
    bool initWithAction(RefPtr<ActionInterval> action);
    // The inner action reversed, or empty (with a log line).
    RefPtr<ActionInterval> reversedInner() const;
    // A copy of the inner action.
    RefPtr<ActionInterval> clonedInner() const;

    RefPtr<ActionInterval> _inner;
};

// Declares an easing action class with a factory taking only the inner action.
#define ENG_DECLARE_EASE(Name)                                     \
    class Name : public ActionEase {                               \
    public:                                                        \
        static RefPtr<Name> create(RefPtr<ActionInterval> action); \
        RefPtr<Action> clone() const override;                     \
        RefPtr<Action> reverse() const override;                   \
        float ease(float t) const override;                        \
    };

// Sine in; reverses to sine out.
ENG_DECLARE_EASE(EaseSineIn)
// Sine out; reverses to sine in.
ENG_DECLARE_EASE(EaseSineOut)
// Sine in-out; reverses to itself.
ENG_DECLARE_EASE(EaseSineInOut)
// Bounce out; reverses to bounce in.
ENG_DECLARE_EASE(EaseBounceOut)
// Bounce in; reverses to bounce out.
ENG_DECLARE_EASE(EaseBounceIn)
#undef ENG_DECLARE_EASE

// Base of the elastic easings: a period (default 0.3).
class EaseElastic : public ActionEase {
public:
    float getPeriod() const { return _period; }

protected:
    bool initWithAction(RefPtr<ActionInterval> action, float period);
    float _period = 0.3f;
};

#define ENG_DECLARE_ELASTIC(Name)                                                       \
    class Name : public EaseElastic {                                                   \
    public:                                                                             \
        static RefPtr<Name> create(RefPtr<ActionInterval> action, float period = 0.3f); \
        RefPtr<Action> clone() const override;                                          \
        RefPtr<Action> reverse() const override;                                        \
        float ease(float t) const override;                                             \
    };

// Elastic in; reverses to elastic out with the same period.
ENG_DECLARE_ELASTIC(EaseElasticIn)
// Elastic out; reverses to elastic in with the same period.
ENG_DECLARE_ELASTIC(EaseElasticOut)
// Elastic in-out; reverses to itself.
ENG_DECLARE_ELASTIC(EaseElasticInOut)
#undef ENG_DECLARE_ELASTIC

// Base of the rate easings.
class EaseRateAction : public ActionEase {
public:
    float getRate() const { return _rate; }

protected:
    bool initWithAction(RefPtr<ActionInterval> action, float rate);
    float _rate = 1.f;
};

#define ENG_DECLARE_RATE(Name)                                                 \
    class Name : public EaseRateAction {                                       \
    public:                                                                    \
        static RefPtr<Name> create(RefPtr<ActionInterval> action, float rate); \
        RefPtr<Action> clone() const override;                                 \
        RefPtr<Action> reverse() const override;                               \
        float ease(float t) const override;                                    \
    };

// t^rate; reverses to an ease-in with rate 1 / rate.
ENG_DECLARE_RATE(EaseIn)
// t^(1 / rate); reverses to an ease-out with rate 1 / rate.
ENG_DECLARE_RATE(EaseOut)
// Rate in-out; reverses to itself.
ENG_DECLARE_RATE(EaseInOut)
#undef ENG_DECLARE_RATE

}  // namespace eng
