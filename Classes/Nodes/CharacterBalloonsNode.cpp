/*
 * Shows a bunch of balloons and bursts them one after another. The node is itself the first
 * balloon and the others are its children, joined at its anchor point. setType() builds the bunch,
 * and pop() then hides the balloons and plays a burst on each, once per build. Slot i of _balloons
 * holds balloon i + 1, and that number also picks the anchor and burst position; number 0 is the
 * node.
 */
#include "Nodes/CharacterBalloonsNode.h"

#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/Log.h"
#include "engine/Random.h"

using namespace eng;

// Each balloon is pinned by its own anchor to one common point, so different x values along the
// bottom edge spread the bunch sideways.
const std::array<Vec2, CharacterBalloonsNode::kBalloonCount> CharacterBalloonsNode::kVerticalAnchors = {
    Vec2(1.f, 0.f), Vec2(0.737f, 0.f), Vec2(0.381f, 0.f), Vec2(0.f, 0.f)};
const std::array<Vec2, CharacterBalloonsNode::kBalloonCount>
    CharacterBalloonsNode::kVerticalBalloonPositions = {Vec2(0.482f, 0.764f), Vec2(0.542f, 0.738f),
                                                        Vec2(0.512f, 0.792f), Vec2(0.526f, 0.769f)};

namespace {
const char* const kFirstBalloonFrame = "balloon_1.png";
const char* const kPopSound = "sounds/bubble_pop.ogg";
}  // namespace

RefPtr<CharacterBalloonsNode> CharacterBalloonsNode::create() {
    RefPtr<CharacterBalloonsNode> node(new CharacterBalloonsNode());
    if (!node->initWithSpriteFrameName(kFirstBalloonFrame)) {
        return nullptr;
    }
    node->handleInit();
    return node;
}

void CharacterBalloonsNode::handleTouch() {
    if (_onTouch) {
        // A copy: the callback may replace itself or take this node away.
        std::function<void()> callback = _onTouch;
        callback();
    }
}

void CharacterBalloonsNode::setType(BalloonsType type) {
    // The type is stored as given, even when the vertical bunch stands in for it.
    _type = type;
    if (type != kVertical) {
        log("CharacterBalloonsNode: unknown bunch type %d, the vertical bunch is used", type);
    }
    setVertical();
}

void CharacterBalloonsNode::setVertical() {
    setOrientation(kVerticalAnchors);
}

void CharacterBalloonsNode::setOrientation(const std::array<Vec2, kBalloonCount>& anchors) {
    removeAllChildrenWithCleanup(true);
    // The slots are plain pointers to children that the node owns, so they must be emptied once
    // the children are removed.
    _balloons.fill(nullptr);
    _popped = false;
    setSpriteFrame(kFirstBalloonFrame);
    setAnchorPoint(anchors[0]);
    // Read only after the frame and anchor are set, since the point in question depends on both
    // the picture's size and the anchor.
    const Vec2 meet = getAnchorPointInPoints();
    for (int i = 1; i < kBalloonCount; ++i) {
        RefPtr<Sprite> balloon = Sprite::createWithSpriteFrameName(formatString("balloon_%d.png", i + 1));
        if (!balloon) {
            continue;  // the frame cache has logged the name; the bunch shows one balloon fewer
        }
        balloon->setAnchorPoint(anchors[static_cast<size_t>(i)]);
        balloon->setPosition(meet);
        _balloons[static_cast<size_t>(i - 1)] = balloon.get();
        addChild(balloon, 0);
    }
}

void CharacterBalloonsNode::pop() {
    if (_popped) {
        return;
    }
    _popped = true;
    // Invisible balloons must not catch the taps meant for what lies behind them.
    setTouchEnabled(false);
    float delay = 0.f;
    for (size_t i = 0; i < _balloons.size(); ++i) {
        if (_balloons[i]) {
            popBalloon(_balloons[i], static_cast<int>(i) + 1, delay);
        }
        // Adds 4 to 8 fiftieths of a second, 0.08 to 0.16 s, between bursts. A missing balloon
        // still takes its turn in the delay.
        delay += static_cast<float>(random32() % 5 + 4) / 50.f;
    }
    // The node's own burst comes last, after the summed delays of the others.
    popBalloon(this, 0, delay);
    playEffect(kPopSound, 1.f);
}

void CharacterBalloonsNode::popBalloon(Sprite* balloon, int index, float delay) {
    if (!balloon || index < 0 || index >= kBalloonCount) {
        return;
    }
    RefPtr<Sprite> burst = Sprite::createWithSpriteFrameName("balloon_boom1.png");
    if (!burst) {
        balloon->setOpacity(0);
        return;
    }
    // The burst sits at a fraction of the balloon's size: number 0 on a 100 by 200 picture gives
    // (48.2, 152.8).
    const Vec2 p = kVerticalBalloonPositions[static_cast<size_t>(index)];
    const Size size = balloon->getContentSize();
    burst->setPosition(p.x * size.width, p.y * size.height);
    RefPtr<Animation> animation = Animation::create(kBurstFrameDuration);
    animation->addSpriteFrameWithName("balloon_boom1.png");
    animation->addSpriteFrameWithName("balloon_boom2.png");
    animation->addSpriteFrameWithName("balloon_boom3.png");
    // Keeps the last burst picture in place for the fade that follows.
    animation->setRestoreOriginalFrame(false);
    balloon->setOpacity(0);
    Sprite* b = burst.get();
    balloon->addChild(burst, 0);
    // The node's own burst is left attached, invisible after its fade, until setOrientation()
    // removes the children; the other bursts remove themselves.
    if (index == 0) {
        b->runAction(Sequence::create(DelayTime::create(delay), Animate::create(animation),
                                      FadeTo::create(kBurstFadeDuration, 0)));
    } else {
        b->runAction(Sequence::create(DelayTime::create(delay), Animate::create(animation),
                                      FadeTo::create(kBurstFadeDuration, 0), RemoveSelf::create(true)));
    }
}
