/*
 * Builds Santa as a body picture with separate child sprites on it and animates these children.
 * Creation stores the look before it adds a piece, because the look chooses the picture names, and
 * places the pieces by fractions of the body's size. The movement methods then work on the child
 * pointers kept from creation. The hat's jump is only built here and handed out, while the other
 * movements start as soon as they are called.
 */
#include "Nodes/SantaNode.h"

#include "Utils/Utils.h"
#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/SpriteFrameCache.h"

using namespace eng;

RefPtr<SantaNode> SantaNode::create(Look look) {
    RefPtr<SantaNode> santa(new SantaNode());
    santa->_look = look;
    RefPtr<SpriteFrame> body = SpriteFrameCache::getInstance()->getSpriteFrameByName(
        look == kBuilder ? "santa_builder.png" : "santa_holding_gift.png");
    if (!body || !santa->init()) {
        return nullptr;
    }
    santa->setSpriteFrame(body);
    const Size s = santa->getContentSize();
    const Vec2 centre(s.width / 2, s.height / 2);
    if (look == kBuilder) {
        // Behind the body, each turning about its shoulder.
        const Vec2 shoulders[] = {{0.504f, 0.56f}, {0.57f, 0.501f}};
        for (int i = 0; i < 2; ++i) {
            santa->_arms[i] = santa->addPart(i == 0 ? "arm1" : "arm2", centre, -1);
            if (santa->_arms[i]) {
                Utils::setAnchor(santa->_arms[i], shoulders[i]);
            }
        }
        santa->_eyes = santa->addPart("eyes", centre, 0);
        santa->_hat = santa->addPart("hat", Vec2(s.width * 0.625f, s.height * 0.8974358974358975f), 0);
    } else {
        santa->_eyes = santa->addPart("eyes", centre, 0);
        santa->_hat = santa->addPart("hat", Vec2(s.width * 0.67f, s.height * 0.885f), 0);
    }
    if (santa->_hat) {
        santa->_hat->setTag(kHatTag);
    }
    return santa;
}

// The two looks join their names differently: "eyes" gives "santa_builder-eyes.png" or
// "santa_holding_gift_eyes.png".
std::string SantaNode::frame(const char* part) const {
    return std::string(_look == kBuilder ? "santa_builder-" : "santa_holding_gift_") + part + ".png";
}

Sprite* SantaNode::addPart(const char* part, const Vec2& at, int z) {
    RefPtr<Sprite> sprite = Sprite::createWithSpriteFrameName(frame(part));
    if (!sprite) {
        return nullptr;
    }
    sprite->setPosition(at);
    addChild(sprite, z);
    // The raw pointer stays good after the local reference ends, because the child list now holds
    // the sprite.
    return sprite.get();
}

RefPtr<FiniteTimeAction> SantaNode::hatJump() const {
    if (!_hat) {
        return nullptr;
    }
    // A hat 100 points high rises 70 and falls the same 70, so its place does not drift. The spin
    // ends at 0.13 + 0.5 = 0.63 s, just before the landing at 0.7 s, and leaves the hat turned 10
    // degrees further.
    const float lift = 0.7f * _hat->getContentSize().height;
    return Spawn::create(Sequence::create(DelayTime::create(0.13f), RotateBy::create(0.5f, 370.f)),
                         Sequence::create(EaseSineOut::create(MoveBy::create(0.35f, Vec2(0.f, lift))),
                                          EaseSineIn::create(MoveBy::create(0.35f, Vec2(0.f, -lift)))));
}

void SantaNode::tipHat() {
    if (_hat) {
        _hat->runAction(EaseSineOut::create(RotateBy::create(0.6f, 25.f)));
    }
}

void SantaNode::waveArms(float delay) {
    // The arms turn in opposite directions, and each turns back by its own amount, so a wave ends
    // where it began.
    const float turns[] = {-10.f, 10.f};
    for (int i = 0; i < 2; ++i) {
        if (!_arms[i]) {
            continue;
        }
        _arms[i]->runAction(Sequence::create(
            DelayTime::create(delay),
            EaseElasticInOut::create(
                Sequence::create(RotateBy::create(0.7f, turns[i]), RotateBy::create(0.7f, -turns[i])),
                1.2f)));
    }
}

void SantaNode::blinkOnce(float delay) {
    Sprite* e = _eyes;
    if (!e) {
        return;
    }
    // Both names are copied into the callbacks, which run after this method has returned.
    const std::string open = frame("eyes"), closed = frame("blink");
    e->runAction(Sequence::create(
        DelayTime::create(delay), CallFunc::create([e, closed] { e->setSpriteFrame(closed); }),
        DelayTime::create(0.2f), CallFunc::create([e, open] { e->setSpriteFrame(open); })));
}

void SantaNode::keepBlinking(float pause, float closed) {
    Utils::alternateSprite(_eyes, frame("eyes"), frame("blink"), pause, closed);
}
