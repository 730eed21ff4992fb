/*
 * Animates a node over time: simple actions move, jump, turn, scale, fade or tint it, and
 * containers run other actions in order, together or repeatedly. ActionInterval::step adds frame
 * time to _elapsed and hands update a fraction from 0 to 1. Sequence, Spawn and Repeat turn that
 * fraction back into seconds and drive their children through update, so a child's own _elapsed
 * does not advance there. Start values are read in startWithTarget, which must therefore come
 * before update. Containers compare _runs around a child's update, because a call made inside it
 * may stop or restart them. RepeatForever has no end and keeps its own clock.
 */
#include "engine/ActionInterval.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/Log.h"

namespace eng {

namespace {

float clamp01(float t) {
    return std::clamp(t, 0.f, 1.f);
}

// Reversed child as a finite action, or empty (with a log line naming who asked).
RefPtr<FiniteTimeAction> reversedChild(const FiniteTimeAction* action, const char* owner) {
    RefPtr<FiniteTimeAction> r = dynamicRefCast<FiniteTimeAction>(action->reverse());
    // Empty both when the action has no reverse and when its reverse is not a FiniteTimeAction.
    if (!r) {
        log("%s::reverse: an inner action cannot be reversed", owner);
    }
    return r;
}

// The result is empty if the copy is not a FiniteTimeAction; the create methods of the containers
// then log it and return null.
RefPtr<FiniteTimeAction> clonedChild(const FiniteTimeAction* action) {
    return dynamicRefCast<FiniteTimeAction>(action->clone());
}

// Actions that store only an end value do not know where they began until they run. The null
// returned here travels up through reversedChild, so a container holding such an action has no
// reverse either.
RefPtr<Action> cannotReverse(const char* name) {
    log("%s::reverse: a move, turn, scale, fade or tint \"to\" a value cannot be reversed", name);
    return nullptr;
}

}  // namespace

// --- ActionInterval -------------------------------------------------------------------------------

bool ActionInterval::initWithDuration(float duration) {
    // Negative, NaN and infinite durations become 0, which makes the action complete in its first
    // step.
    _duration = (duration > 0.f && std::isfinite(duration)) ? duration : 0.f;
    return true;
}

// Resets the clock, so the same action object can be run again from the beginning.
void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0.0;
    _firstTick = true;
}

// Clearing _firstTick must come first: isDone stays false while it is set, and a zero duration
// would then reach the division below. A negative or NaN dt adds no time but still causes an
// update.
void ActionInterval::step(float dt) {
    _firstTick = false;
    if (dt > 0.f) {
        _elapsed += dt;
    }
    float t = 1.f;
    // A finished action gets exactly 1, even if it ended slightly early within the tolerance. With
    // a duration of 2 and 0.5 elapsed, t is 0.25.
    if (!isDone()) {
        t = clamp01(static_cast<float>(_elapsed / _duration));
    }
    update(t);
}

bool ActionInterval::isDone() const {
    // The _firstTick test guarantees at least one step, without which a zero-length action would
    // count as done before it had any effect.
    return !_firstTick && _elapsed >= _duration - detail::timeEpsilon(_duration);
}

float ActionInterval::getLeftover() const {
    // Time by which the last step overshot the end: 1.25 elapsed of 1 gives 0.25. The max covers
    // an action that finished within the tolerance, just before its nominal end.
    return isDone() ? static_cast<float>(std::max(0.0, _elapsed - _duration)) : 0.f;
}

// --- MoveBy / MoveTo ------------------------------------------------------------------------------

RefPtr<MoveBy> MoveBy::create(float duration, const Vec2& delta) {
    RefPtr<MoveBy> a(new MoveBy());
    a->initWithDuration(duration);
    // RepeatForever::notePart copies this kind when the action is the running part of a plain
    // sequence. Actions such as MoveTo and JumpBy leave it at its default here.
    a->_plainKind = detail::PlainKind::MoveBy;
    a->_positionDelta = delta;
    return a;
}

RefPtr<Action> MoveBy::clone() const {
    return MoveBy::create(_duration, _positionDelta);
}
RefPtr<Action> MoveBy::reverse() const {
    return MoveBy::create(_duration, -_positionDelta);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Both begin at the same point, so that no outside movement is assumed before the first
    // update.
    _startPosition = _previousPosition = target->getPosition();
}

RefPtr<MoveTo> MoveTo::create(float duration, const Vec2& position) {
    RefPtr<MoveTo> a(new MoveTo());
    a->initWithDuration(duration);
    a->_endPosition = position;
    return a;
}

RefPtr<Action> MoveTo::clone() const {
    return MoveTo::create(_duration, _endPosition);
}
RefPtr<Action> MoveTo::reverse() const {
    return cannotReverse("MoveTo");
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    _initialPosition = target->getPosition();
    // The distance is known only now, since the node may have moved after create. In a sequence it
    // is measured from where the earlier parts left the node.
    _positionDelta = _endPosition - _initialPosition;
}

void MoveTo::update(float t) {
    MoveBy::update(t);
    // start + (end - start) need not round back to end; land exactly when nothing else moved us.
    if (t == 1.f && _target && _startPosition == _initialPosition) {
        _target->setPosition(_endPosition);
        // Must match the position just set, as it stands for the last place this action put the
        // node.
        _previousPosition = _endPosition;
    }
}

// --- JumpBy / JumpTo ------------------------------------------------------------------------------

RefPtr<JumpBy> JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    RefPtr<JumpBy> a(new JumpBy());
    a->initWithDuration(duration);
    a->_delta = delta;
    a->_height = height;
    // A negative count becomes 0, which leaves a straight move without any arc.
    a->_jumps = std::max(jumps, 0);
    return a;
}

RefPtr<Action> JumpBy::clone() const {
    return JumpBy::create(_duration, _delta, _height, _jumps);
}
RefPtr<Action> JumpBy::reverse() const {
    return JumpBy::create(_duration, -_delta, _height, _jumps);
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startPosition = _previousPosition = target->getPosition();
}

// Adds an arc to a straight move, and lets other actions move the node at the same time by
// shifting the start point along with it.
void JumpBy::update(float t) {
    Node* node = _target.get();
    if (!node) {
        return;
    }
    // Fraction of the current hop. With 2 jumps and t 0.25 it is 0.5, where 4 * 0.5 * 0.5 = 1
    // gives the full height; at t 1 it is 0, so the node lands exactly on the height offset of
    // _delta.
    float frac = std::fmod(t * static_cast<float>(_jumps), 1.f);
    float y = _height * 4.f * frac * (1.f - frac) + _delta.y * t;
    float x = _delta.x * t;
    Vec2 current = node->getPosition();
    // Whatever moved the node since the last update goes into the start point. If this action left
    // it at x 5 and it is now at 7, the start shifts by 2 instead of the change being overwritten.
    _startPosition += current - _previousPosition;
    Vec2 next = _startPosition + Vec2(x, y);
    node->setPosition(next);
    _previousPosition = next;
}

RefPtr<JumpTo> JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    RefPtr<JumpTo> a(new JumpTo());
    a->initWithDuration(duration);
    a->_endPosition = position;
    a->_height = height;
    a->_jumps = std::max(jumps, 0);
    return a;
}

RefPtr<Action> JumpTo::clone() const {
    return JumpTo::create(_duration, _endPosition, _height, _jumps);
}
RefPtr<Action> JumpTo::reverse() const {
    return cannotReverse("JumpTo");
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    // JumpBy::update works from _delta, so the end position has to be turned into a distance for
    // each run.
    _delta = _endPosition - target->getPosition();
}

// --- rotation -------------------------------------------------------------------------------------

RefPtr<RotateTo> RotateTo::create(float duration, float degrees) {
    RefPtr<RotateTo> a(new RotateTo());
    a->initWithDuration(duration);
    a->_plainKind = detail::PlainKind::RotateTo;
    a->_dstAngle = degrees;
    return a;
}

RefPtr<Action> RotateTo::clone() const {
    return RotateTo::create(_duration, _dstAngle);
}
RefPtr<Action> RotateTo::reverse() const {
    return cannotReverse("RotateTo");
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startAngle = target->getRotation();
    // The short way round: the difference folded into [-180, 180].
    float diff = std::fmod(_dstAngle - _startAngle, 360.f);
    // Going from 350 to 10 gives -340, which becomes a turn of +20; from 10 to 350 gives 340 and
    // becomes -20. A difference of exactly 180 or -180 keeps its sign.
    if (diff > 180.f) {
        diff -= 360.f;
    } else if (diff < -180.f) {
        diff += 360.f;
    }
    _diffAngle = diff;
}

RefPtr<RotateBy> RotateBy::create(float duration, float degrees) {
    RefPtr<RotateBy> a(new RotateBy());
    a->initWithDuration(duration);
    a->_plainKind = detail::PlainKind::RotateBy;
    a->_deltaAngle = degrees;
    return a;
}

RefPtr<Action> RotateBy::clone() const {
    return RotateBy::create(_duration, _deltaAngle);
}
RefPtr<Action> RotateBy::reverse() const {
    return RotateBy::create(_duration, -_deltaAngle);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startAngle = target->getRotation();
}

// --- scale ----------------------------------------------------------------------------------------

RefPtr<ScaleTo> ScaleTo::create(float duration, float scale) {
    return create(duration, scale, scale);
}

RefPtr<ScaleTo> ScaleTo::create(float duration, float scaleX, float scaleY) {
    RefPtr<ScaleTo> a(new ScaleTo());
    a->initWithDuration(duration);
    a->_plainKind = detail::PlainKind::ScaleTo;
    a->_endScaleX = scaleX;
    a->_endScaleY = scaleY;
    return a;
}

RefPtr<Action> ScaleTo::clone() const {
    return ScaleTo::create(_duration, _endScaleX, _endScaleY);
}
RefPtr<Action> ScaleTo::reverse() const {
    return cannotReverse("ScaleTo");
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startScaleX = target->getScaleX();
    _startScaleY = target->getScaleY();
    // The end values are copied, not used directly, so that ScaleBy can store its computed result
    // in _finalScale and keep its factors in _endScale.
    _finalScaleX = _endScaleX;
    _finalScaleY = _endScaleY;
    _deltaX = _finalScaleX - _startScaleX;
    _deltaY = _finalScaleY - _startScaleY;
}

RefPtr<ScaleBy> ScaleBy::create(float duration, float scale) {
    return create(duration, scale, scale);
}

RefPtr<ScaleBy> ScaleBy::create(float duration, float scaleX, float scaleY) {
    RefPtr<ScaleBy> a(new ScaleBy());
    a->initWithDuration(duration);
    // Shares the kind of ScaleTo: once started, both are described by the same start and delta
    // fields.
    a->_plainKind = detail::PlainKind::ScaleTo;
    a->_endScaleX = scaleX;
    a->_endScaleY = scaleY;
    return a;
}

RefPtr<Action> ScaleBy::clone() const {
    return ScaleBy::create(_duration, _endScaleX, _endScaleY);
}

// The reverse multiplies by the reciprocals, so a factor of 4 becomes 0.25. A zero on either axis
// has no reciprocal and yields null.
RefPtr<Action> ScaleBy::reverse() const {
    if (_endScaleX == 0.f || _endScaleY == 0.f) {
        log("ScaleBy::reverse: a scale by 0 cannot be undone");
        return nullptr;
    }
    return ScaleBy::create(_duration, 1.f / _endScaleX, 1.f / _endScaleY);
}

// Here _endScale holds factors. The base call reads the start scales but also sets the final ones
// as if they were absolute, so the products must be stored after it: a start of 2 and a factor of
// 1.5 give a final 3 and a delta of 1. The factors stay untouched for clone, reverse and later
// runs.
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    _finalScaleX = _startScaleX * _endScaleX;
    _finalScaleY = _startScaleY * _endScaleY;
    _deltaX = _finalScaleX - _startScaleX;
    _deltaY = _finalScaleY - _startScaleY;
}

// --- fade / tint ----------------------------------------------------------------------------------

RefPtr<FadeTo> FadeTo::create(float duration, uint8_t opacity) {
    RefPtr<FadeTo> a(new FadeTo());
    a->initWithDuration(duration);
    a->_plainKind = detail::PlainKind::FadeTo;
    a->_toOpacity = opacity;
    return a;
}

RefPtr<Action> FadeTo::clone() const {
    return FadeTo::create(_duration, _toOpacity);
}
RefPtr<Action> FadeTo::reverse() const {
    return cannotReverse("FadeTo");
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The fade begins at the opacity the node has at this moment; FadeIn does not force it to 0
    // first, nor FadeOut to 255.
    _fromOpacity = target->getOpacity();
}

RefPtr<FadeIn> FadeIn::create(float duration) {
    RefPtr<FadeIn> a(new FadeIn());
    a->initWithDuration(duration);
    a->_plainKind = detail::PlainKind::FadeTo;
    a->_toOpacity = 255;
    return a;
}

RefPtr<Action> FadeIn::clone() const {
    return FadeIn::create(_duration);
}
// Possible although FadeTo has no reverse, because the opposite end is fixed. It fades to 0
// whatever the opacity was before the fade in.
RefPtr<Action> FadeIn::reverse() const {
    return FadeOut::create(_duration);
}

RefPtr<FadeOut> FadeOut::create(float duration) {
    RefPtr<FadeOut> a(new FadeOut());
    a->initWithDuration(duration);
    a->_plainKind = detail::PlainKind::FadeTo;
    a->_toOpacity = 0;
    return a;
}

RefPtr<Action> FadeOut::clone() const {
    return FadeOut::create(_duration);
}
RefPtr<Action> FadeOut::reverse() const {
    return FadeIn::create(_duration);
}

RefPtr<TintTo> TintTo::create(float duration, const Color3B& color) {
    RefPtr<TintTo> a(new TintTo());
    a->initWithDuration(duration);
    a->_to = color;
    return a;
}

RefPtr<Action> TintTo::clone() const {
    return TintTo::create(_duration, _to);
}
RefPtr<Action> TintTo::reverse() const {
    return cannotReverse("TintTo");
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getColor();
}

void TintTo::update(float t) {
    if (!_target) {
        return;
    }
    // Works in float from the colour saved at the start, so byte rounding does not build up
    // between updates. From 200 to 100, t 0.5 gives 150.
    auto mix = [t](uint8_t a, uint8_t b) {
        float fa = a;
        return detail::toByte(fa + (static_cast<float>(b) - fa) * t);
    };
    _target->setColor(Color3B(mix(_from.r, _to.r), mix(_from.g, _to.g), mix(_from.b, _to.b)));
}

RefPtr<TintBy> TintBy::create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue) {
    RefPtr<TintBy> a(new TintBy());
    a->initWithDuration(duration);
    a->_deltaR = deltaRed;
    a->_deltaG = deltaGreen;
    a->_deltaB = deltaBlue;
    return a;
}

RefPtr<Action> TintBy::clone() const {
    return TintBy::create(_duration, _deltaR, _deltaG, _deltaB);
}

// Negating an int16_t gives an int, hence the casts back to the parameter type.
RefPtr<Action> TintBy::reverse() const {
    return TintBy::create(_duration, static_cast<int16_t>(-_deltaR), static_cast<int16_t>(-_deltaG),
                          static_cast<int16_t>(-_deltaB));
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getColor();
}

void TintBy::update(float t) {
    if (!_target) {
        return;
    }
    // The channel is computed from the starting colour and not from the current one, so repeated
    // updates do not add the delta more than once. Start 100 with delta -40 gives 80 at t 0.5.
    auto add = [t](uint8_t a, int16_t d) {
        return detail::toByte(static_cast<float>(a) + static_cast<float>(d) * t);
    };
    _target->setColor(Color3B(add(_from.r, _deltaR), add(_from.g, _deltaG), add(_from.b, _deltaB)));
}

// --- DelayTime ------------------------------------------------------------------------------------

RefPtr<DelayTime> DelayTime::create(float duration) {
    RefPtr<DelayTime> a(new DelayTime());
    a->initWithDuration(duration);
    a->_plainKind = detail::PlainKind::Delay;
    return a;
}

RefPtr<Action> DelayTime::clone() const {
    return DelayTime::create(_duration);
}
// A pause has no direction, so its reverse is an equal pause.
RefPtr<Action> DelayTime::reverse() const {
    return DelayTime::create(_duration);
}

// --- Sequence -------------------------------------------------------------------------------------

RefPtr<Sequence> Sequence::create(std::initializer_list<RefPtr<FiniteTimeAction>> actions) {
    return create(std::vector<RefPtr<FiniteTimeAction>>(actions));
}

RefPtr<Sequence> Sequence::create(const std::vector<RefPtr<FiniteTimeAction>>& actions) {
    RefPtr<Sequence> a(new Sequence());
    // The half-built sequence is released when an action is missing, and the caller gets null.
    return a->initWithActions(actions) ? a : nullptr;
}

// Stores with each action the time at which it ends, counted from the start of the sequence.
// Durations 1, 0 and 2 give ends 1, 1 and 3. An empty list is accepted and gives a sequence of
// duration 0.
bool Sequence::initWithActions(const std::vector<RefPtr<FiniteTimeAction>>& actions) {
    double total = 0.0;
    _parts.clear();
    _parts.reserve(actions.size());
    for (const auto& action : actions) {
        if (!action) {
            log("Sequence::create: one of the actions is missing");
            return false;
        }
        total += action->getDuration();
        _parts.push_back({action, total});
    }
    initWithDuration(static_cast<float>(total));
    return true;
}

// Copies the children too, because an action holds running state and two sequences must not drive
// the same objects.
RefPtr<Action> Sequence::clone() const {
    std::vector<RefPtr<FiniteTimeAction>> copies;
    copies.reserve(_parts.size());
    for (const auto& part : _parts) {
        copies.push_back(clonedChild(part.action.get()));
    }
    return Sequence::create(copies);
}

// Reverses both the order and the actions: A then B becomes reversed B then reversed A. One action
// without a reverse makes the whole result null.
RefPtr<Action> Sequence::reverse() const {
    std::vector<RefPtr<FiniteTimeAction>> reversed;
    reversed.reserve(_parts.size());
    for (auto it = _parts.rbegin(); it != _parts.rend(); ++it) {
        RefPtr<FiniteTimeAction> r = reversedChild(it->action.get(), "Sequence");
        if (!r) {
            return nullptr;
        }
        reversed.push_back(std::move(r));
    }
    return Sequence::create(reversed);
}

// The first action is not started here but in update, when its turn comes, as is the case for
// later ones.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _current = 0;
    _currentStarted = false;
}

void Sequence::stop() {
    // Only the running action needs stopping: earlier ones were stopped on completion and later
    // ones have not started. The flag is cleared before the call so that a nested stop does not
    // reach the same action twice.
    if (_currentStarted && _current < _parts.size()) {
        _currentStarted = false;
        _parts[_current].action->stop();
    }
    ActionInterval::stop();
}

void Sequence::update(float t) {
    if (!_target) {
        return;
    }
    // Remembered so that isSameRun can tell after a child's update whether this run still goes on.
    const unsigned run = _runs;
    const bool finish = t >= 1.f;
    const double now = static_cast<double>(clamp01(t)) * _duration;
    const double eps = detail::timeEpsilon(_duration);
    // One clock for the whole sequence: every action whose end has been reached completes now, so
    // leftover time flows on and zero-length actions complete in the step that reaches them.
    while (_current < _parts.size()) {
        // Started only when reached, so that the action reads the state its predecessors left
        // behind. A MoveTo after a MoveBy measures its distance from the moved position.
        if (!_currentStarted) {
            _currentStarted = true;
            _currentAction = _parts[_current].action.get();
            // An action begins where the one before it ends, and the first begins at 0.
            _currentStart = _current > 0 ? _parts[_current - 1].end : 0.0;
            _currentEnd = _parts[_current].end;
            _nextInner = _currentAction;
            _currentAction->startWithTarget(_target.get());
        }
        FiniteTimeAction* action = _currentAction;
        // With ends 1, 1 and 3, t 0.5 means 1.5 seconds: the first two complete and the third gets
        // (1.5 - 1) / 2 = 0.25. The finish test completes the rest at t 1 even if rounding the
        // float duration left now short of the last end.
        if (finish || now >= _currentEnd - eps) {
            action->update(1.f);
            if (!isSameRun(run)) {
                return;  // a call-back stopped (or restarted) us
            }
            // Cleared before stop, for the same reason as in Sequence::stop.
            _currentStarted = false;
            action->stop();
            ++_current;
            continue;
        }
        // A zero-length action has already completed above, so the divisor is not 0. The max is
        // needed because the previous action may have ended within the tolerance, leaving now just
        // before this start.
        action->update(
            static_cast<float>(std::max(0.0, (now - _currentStart) / (_currentEnd - _currentStart))));
        return;
    }
}

// --- Spawn ----------------------------------------------------------------------------------------

RefPtr<Spawn> Spawn::create(std::initializer_list<RefPtr<FiniteTimeAction>> actions) {
    return create(std::vector<RefPtr<FiniteTimeAction>>(actions));
}

RefPtr<Spawn> Spawn::create(const std::vector<RefPtr<FiniteTimeAction>>& actions) {
    RefPtr<Spawn> a(new Spawn());
    return a->initWithActions(actions) ? a : nullptr;
}

// The spawn lasts as long as its longest action, and an empty list gives 0. The members are set
// only after the whole list has been checked.
bool Spawn::initWithActions(const std::vector<RefPtr<FiniteTimeAction>>& actions) {
    float longest = 0.f;
    for (const auto& action : actions) {
        if (!action) {
            log("Spawn::create: one of the actions is missing");
            return false;
        }
        longest = std::max(longest, action->getDuration());
    }
    _actions = actions;
    _finished.assign(actions.size(), 0);
    initWithDuration(longest);
    return true;
}

RefPtr<Action> Spawn::clone() const {
    std::vector<RefPtr<FiniteTimeAction>> copies;
    copies.reserve(_actions.size());
    for (const auto& action : _actions) {
        copies.push_back(clonedChild(action.get()));
    }
    return Spawn::create(copies);
}

// The list order is kept, since the actions run side by side. Each reversed action starts at once,
// so a shorter one still finishes early instead of being delayed to the end.
RefPtr<Action> Spawn::reverse() const {
    std::vector<RefPtr<FiniteTimeAction>> reversed;
    reversed.reserve(_actions.size());
    for (const auto& action : _actions) {
        RefPtr<FiniteTimeAction> r = reversedChild(action.get(), "Spawn");
        if (!r) {
            return nullptr;
        }
        reversed.push_back(std::move(r));
    }
    return Spawn::create(reversed);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The flags must be cleared before a new run, or update would skip the actions that finished
    // in the last one.
    std::fill(_finished.begin(), _finished.end(), 0);
    for (auto& action : _actions) {
        action->startWithTarget(target);
    }
}

void Spawn::stop() {
    for (size_t i = 0; i < _actions.size(); ++i) {
        // Actions that ended early were stopped in update and must not be stopped again.
        if (!_finished[i]) {
            _finished[i] = 1;
            _actions[i]->stop();
        }
    }
    ActionInterval::stop();
}

void Spawn::update(float t) {
    if (!_target) {
        return;
    }
    const unsigned run = _runs;
    const bool finish = t >= 1.f;
    const double now = static_cast<double>(clamp01(t)) * _duration;
    const double eps = detail::timeEpsilon(_duration);
    for (size_t i = 0; i < _actions.size(); ++i) {
        if (_finished[i]) {
            continue;
        }
        FiniteTimeAction* action = _actions[i].get();
        double length = action->getDuration();
        // Each action runs on its own length: with lengths 1 and 4 and now at 2, the first ends
        // and the second gets 0.5. Length 0 ends at once, which also avoids dividing by it.
        bool ends = finish || now >= length - eps;
        action->update(ends ? 1.f : static_cast<float>(now / length));
        // A call inside the update may have stopped this spawn or started it anew, so the flags
        // and actions no longer belong to this loop.
        if (!isSameRun(run)) {
            return;
        }
        if (ends) {
            _finished[i] = 1;
            action->stop();
        }
    }
}

// --- Repeat ---------------------------------------------------------------------------------------

RefPtr<Repeat> Repeat::create(RefPtr<FiniteTimeAction> action, unsigned times) {
    if (!action) {
        log("Repeat::create: no action given");
        return nullptr;
    }
    RefPtr<Repeat> a(new Repeat());
    // The product is formed in double and rounded to float once. A count of 0 gives duration 0,
    // and the inner action is then not started at all.
    a->initWithDuration(static_cast<float>(static_cast<double>(action->getDuration()) * times));
    a->_inner = std::move(action);
    a->_times = times;
    return a;
}

RefPtr<Action> Repeat::clone() const {
    return Repeat::create(clonedChild(_inner.get()), _times);
}

RefPtr<Action> Repeat::reverse() const {
    RefPtr<FiniteTimeAction> r = reversedChild(_inner.get(), "Repeat");
    // Reversing the inner action is enough, because the rounds are identical.
    return r ? Repeat::create(std::move(r), _times) : nullptr;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _completed = 0;
    // The inner action is started by update, so that a count of 0 leaves it untouched.
    _innerRunning = false;
}

void Repeat::stop() {
    if (_innerRunning) {
        _innerRunning = false;
        _inner->stop();
    }
    ActionInterval::stop();
}

// One step may complete several rounds. With a length of 2 and 3 rounds, t 0.5 means 3 seconds:
// round one completes, and round two starts and gets (3 - 2) / 2 = 0.5. Restarting makes the inner
// action read its start values again, so a repeated MoveBy goes on from where it stopped.
void Repeat::update(float t) {
    if (!_target) {
        return;
    }
    const unsigned run = _runs;
    const bool finish = t >= 1.f;
    const double length = _inner->getDuration();
    const double now = static_cast<double>(clamp01(t)) * _duration;
    const double eps = detail::timeEpsilon(_duration);
    while (_completed < _times) {
        if (!_innerRunning) {
            _innerRunning = true;
            _inner->startWithTarget(_target.get());
        }
        // Computed from the round number instead of adding up lengths, so rounding errors do not
        // accumulate. For length 0 it is 0, and all the rounds complete in the same update.
        double end = (_completed + 1) * length;
        if (finish || now >= end - eps) {
            _inner->update(1.f);
            if (!isSameRun(run)) {
                return;
            }
            _innerRunning = false;
            _inner->stop();
            ++_completed;
            continue;
        }
        _inner->update(static_cast<float>(std::max(0.0, (now - _completed * length) / length)));
        return;
    }
}

// --- RepeatForever --------------------------------------------------------------------------------

RefPtr<RepeatForever> RepeatForever::create(RefPtr<FiniteTimeAction> action) {
    if (!action) {
        log("RepeatForever::create: no action given");
        return nullptr;
    }
    RefPtr<RepeatForever> a(new RepeatForever());
    a->_endless = true;
    a->_nextInner = action.get();
    // Only a plain sequence: a derived one may step its parts its own way.
    const Action& plain = *action;
    // A null _sequence makes notePart record no part, so other inner actions are driven as a
    // whole.
    if (typeid(plain) == typeid(Sequence)) {
        a->_sequence = static_cast<Sequence*>(action.get());
    }
    // Moving empties the parameter, so the pointers above have to be taken first.
    a->_inner = std::move(action);
    return a;
}

RefPtr<Action> RepeatForever::clone() const {
    return RepeatForever::create(clonedChild(_inner.get()));
}

RefPtr<Action> RepeatForever::reverse() const {
    RefPtr<FiniteTimeAction> r = reversedChild(_inner.get(), "RepeatForever");
    return r ? RepeatForever::create(std::move(r)) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _cycleTime = 0.0;
    _part = nullptr;
    _nextInner = _inner.get();
    // Started here, unlike in Repeat, because step expects a running inner action from its first
    // call.
    _inner->startWithTarget(target);
}

void RepeatForever::stop() {
    _part = nullptr;
    // The inner action runs for as long as there is a target, so this is checked before the base
    // stop ends the run.
    if (_target) {
        _inner->stop();
    }
    Action::stop();
}

// Records the running part of the inner sequence, in seconds from the start of the round, for use
// by later steps. For parts of 1 and 3 seconds at time 2, the start is 1, the span 3 and the due
// time just under 4.
void RepeatForever::notePart() {
    _part = nullptr;
    _nextInner = _inner.get();
    const Sequence* s = _sequence;
    // Between parts, or past the last one, there is nothing to record, and _nextInner stays on the
    // whole inner action.
    if (!s || !s->_target || !s->_currentStarted || s->_current >= s->_parts.size()) {
        return;
    }
    _part = s->_currentAction;
    _partKind = _part->_plainKind;
    _partStart = s->_currentStart;
    // Uses the tolerance of the whole sequence, as Sequence::update does, so both agree on when
    // the part ends.
    _partDue = s->_currentEnd - detail::timeEpsilon(s->_duration);
    _partSpan = s->_currentEnd - s->_currentStart;
    _nextInner = _part;
}

void RepeatForever::step(float dt) {
    if (!_target) {
        return;
    }
    // When this returns true the step is complete; otherwise the code below advances the round
    // clock and updates the whole inner action. A negative or NaN dt is passed as 0.
    if (stepWithinPart(dt > 0.f ? dt : 0.0)) {
        return;
    }
    const unsigned run = _runs;
    const double length = _inner->getDuration();
    _length = length;
    _roundDue = length - detail::timeEpsilon(length);
    if (length <= 0.0) {
        // Zero-length rounds: one a step, or this would never end.
        _part = nullptr;
        _inner->update(1.f);
        // A restart is allowed only if the update did not end this run, since otherwise a stopped
        // action would come to life again.
        if (isSameRun(run)) {
            _inner->stop();
            _inner->startWithTarget(_target.get());
        }
        return;
    }
    if (dt > 0.f) {
        _cycleTime += dt;
    }
    // Limits the loop below to about 1000 rounds in one step. Calls made by actions in the dropped
    // rounds do not happen.
    if (_cycleTime > length * 1000.0) {
        _cycleTime = std::fmod(_cycleTime, length);  // a very long pause; the lost rounds do not matter
    }
    const double eps = detail::timeEpsilon(length);
    // Time past the end of a round goes into the next, so rounds keep their phase.
    while (_cycleTime >= length - eps) {
        _inner->update(1.f);
        if (!isSameRun(run)) {
            return;
        }
        // Stopping and starting again between rounds makes the inner action read fresh start
        // values from the node.
        _inner->stop();
        _inner->startWithTarget(_target.get());
        // With length 2 and 4.5 on the clock, two rounds complete and 0.5 remains, giving 0.25
        // below. The max handles a round that ended slightly early within the tolerance.
        _cycleTime = std::max(0.0, _cycleTime - length);
    }
    _inner->update(static_cast<float>(_cycleTime / length));
    // The part is noted after the update, which may have moved the sequence on to another one, and
    // not at all if a call ended this run.
    if (isSameRun(run)) {
        notePart();
    }
}

}  // namespace eng
