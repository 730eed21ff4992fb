/*
 * Plays the movements of a draggable part as engine actions. moveToFunc() builds a flight and
 * reports its seconds, so that unpick() and moveToTargetPosition() can scale and turn the part
 * over the same time before they call back. Both fly to positions the owner must have set
 * beforehand. The shadow is a child made on first use.
 */
#include "Nodes/GameObject.h"

#include <algorithm>
#include <cmath>

#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/SpriteFrameCache.h"

using namespace eng;

RefPtr<GameObject> GameObject::create(const std::string& frameName) {
    RefPtr<GameObject> part(new GameObject());
    return part->initWithFrameName(frameName) ? part : nullptr;
}

bool GameObject::initWithFrameName(const std::string& frameName) {
    RefPtr<SpriteFrame> frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame || !Sprite::init()) {
        return false;
    }
    setSpriteFrame(frame);
    _frameName = frameName;
    return true;
}

// The home position, the choice and the automatic wobble are not copied either. The result is null
// when the frame cannot be found.
RefPtr<GameObject> GameObject::clone(bool) const {
    RefPtr<GameObject> copy = create(_frameName);
    if (copy) {
        copy->setPosition(_targetPosition);
        copy->setAnchorPoint(getAnchorPoint());
        copy->setRotation(0.f);
        copy->setScale(1.f);
        copy->setTargetZ(_targetZ);
    }
    return copy;
}

void GameObject::pick() {
    // This also cuts short a flight under way, whose callback then never runs.
    stopAllActions();
    setShadowVisible(true, true);
    setRotation(0.f);
    runAction(ScaleTo::create(0.2f, 1.15f));
}

// The time follows the length: (30, 40) is 50 points and takes 0.085 s.
void GameObject::pan(const Vec2& delta) {
    runAction(MoveTo::create(delta.length() * kMoveDurationFactor, getPosition() + delta));
}

// Only builds the action; the caller runs it. 1000 points take 1.2 s eased and 2.55 s otherwise.
RefPtr<FiniteTimeAction> GameObject::moveToFunc(const Vec2& target, bool eased, float* duration) const {
    const float d = getPosition().distance(target);
    if (eased) {
        *duration = d * kEasedMoveDurationFactor;
        return EaseSineOut::create(MoveTo::create(*duration, target));
    }
    *duration = d * kMoveDurationFactor * 1.5f;
    return MoveTo::create(*duration, target);
}

bool GameObject::moveToInitPosition(bool /*animated*/, Callback callback, bool /*alongCurve*/) {
    return unpick(std::move(callback), true);
}

bool GameObject::unpick(Callback callback, bool eased) {
    stopAllActions();
    setShadowVisible(false, true);
    float t = 0.f;
    RefPtr<FiniteTimeAction> move = moveToFunc(_initPosition, eased, &t);
    const Size& s = getContentSize();
    const float larger = std::max(s.width, s.height);
    // Measured before the flight starts, since the answer is returned at once and not on arrival.
    const bool far = getPosition().distance(_initPosition) > larger;
    // A part caught half-way through a spin home keeps its tilt; the next flight home makes up for
    // it, or the tilted part's box would grow over its neighbours and take their touches.
    const float tilt = std::remainder(getRotation(), 360.f);
    // A part stopped at 90 degrees with home far to the right turns 360 - 90 = 270 and ends
    // upright at 360; close to home it just turns back by 90.
    const float turn = (!far ? 0.f : (_initPosition.x > getPosition().x ? 360.f : -360.f)) - tilt;
    RefPtr<ActionInterval> together = Spawn::create(move, ScaleTo::create(t, 1.f), RotateBy::create(t, turn));
    // The wobble starts before the callback, which can therefore still stop it.
    runAction(Sequence::create(EaseIn::create(together, t), CallFunc::create([this] {
                                   if (_autoStartRotation) {
                                       startRotation();
                                   }
                               }),
                               CallFunc::create([this, callback] {
                                   if (callback) {
                                       callback(this);
                                   }
                               })));
    return far;
}

void GameObject::moveToTargetPosition(bool /*animated*/, Callback callback) {
    // Left running, the wobble would work against the turn to 0. Other actions go on, and the
    // shadow stays as it is.
    stopRotation();
    float t = 0.f;
    RefPtr<FiniteTimeAction> move = moveToFunc(_targetPosition, false, &t);
    runAction(Sequence::create(Spawn::create(move, ScaleTo::create(t, 1.f), RotateTo::create(t, 0.f)),
                               CallFunc::create([this, callback] {
                                   if (callback) {
                                       callback(this);
                                   }
                               })));
}

void GameObject::startRotation() {
    RefPtr<Action> wobble =
        RepeatForever::create(Sequence::create(RotateTo::create(0.4f, -2.f), RotateTo::create(0.4f, 0.f),
                                               RotateTo::create(0.4f, 2.f), RotateTo::create(0.4f, 0.f)));
    // The tag lets stopRotation() end the wobble without touching a move or a scale.
    wobble->setTag(kRotationActionTag);
    runAction(wobble);
}

void GameObject::stopRotation() {
    stopActionByTag(kRotationActionTag);
}

void GameObject::ensureShadow() {
    if (_shadow) {
        return;
    }
    RefPtr<Sprite> shadow = Sprite::createWithSpriteFrame(getSpriteFrame());
    if (!shadow) {
        return;
    }
    shadow->setColor(Color3B::BLACK);
    shadow->setOpacity(0);
    const Size& s = getContentSize();
    // Slightly below the centre: at height 200 it sits at 94, not 100.
    shadow->setPosition(s.width / 2, s.height * 0.47f);
    _shadow = shadow.get();
    addChild(shadow, -1);
}

void GameObject::setShadowVisible(bool visible, bool animated) {
    ensureShadow();
    if (!_shadow) {
        return;
    }
    // An unfinished fade would otherwise overwrite the new opacity.
    _shadow->stopAllActions();
    const uint8_t o = visible ? kShadowOpacity : 0;
    if (animated) {
        _shadow->runAction(FadeTo::create(0.1f, o));
    } else {
        _shadow->setOpacity(o);
    }
}

void GameObject::setSpriteFrameNameSuffix(const std::string& suffix) {
    // Starts from the stored name, not the frame now shown, so suffixes don't pile up: "a.png"
    // with "_on" gives "a_on.png". Without a dot the suffix goes at the end.
    std::string name = _frameName;
    const size_t dot = name.rfind('.');
    name.insert(dot == std::string::npos ? name.size() : dot, suffix);
    setSpriteFrame(name);
}
