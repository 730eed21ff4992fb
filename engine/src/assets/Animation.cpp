/*
 * Plays a list of sprite frames on a sprite over a set time. Animation holds the frames, their
 * delay and the loop count; Animate is the interval action that turns its progress from 0 to 1
 * into a frame index and sets that frame when the index changes. Starting resets the index and may
 * save the sprite's current frame, which stop() puts back.
 */
#include "engine/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

namespace eng {

RefPtr<Animation> Animation::create(float delayPerUnit) {
    RefPtr<Animation> a(new Animation());
    a->_delayPerUnit = delayPerUnit;
    return a;
}

RefPtr<Animation> Animation::createWithSpriteFrames(const std::vector<RefPtr<SpriteFrame>>& frames,
                                                    float delayPerUnit, unsigned loops) {
    RefPtr<Animation> a = create(delayPerUnit);
    for (const auto& f : frames) {
        a->addSpriteFrame(f);
    }
    a->setLoops(loops);
    return a;
}

// A null frame is skipped, so the list may end up shorter than the one passed in, and update() can
// use its entries unchecked.
void Animation::addSpriteFrame(RefPtr<SpriteFrame> frame) {
    if (frame) {
        _frames.push_back(std::move(frame));
    }
}

void Animation::addSpriteFrameWithName(const std::string& frameName) {
    RefPtr<SpriteFrame> frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) {
        log("Animation: frame \"%s\" skipped", frameName.c_str());
        return;
    }
    _frames.push_back(std::move(frame));
}

RefPtr<Animation> Animation::clone() const {
    RefPtr<Animation> a = create(_delayPerUnit);
    // Copies the list but shares the sprite frames themselves, so adding to one animation leaves
    // the other alone.
    a->_frames = _frames;
    a->_loops = _loops;
    a->_restoreOriginalFrame = _restoreOriginalFrame;
    return a;
}

RefPtr<Animate> Animate::create(RefPtr<Animation> animation) {
    if (!animation) {
        log("Animate: no animation");
        return nullptr;
    }
    RefPtr<Animate> a(new Animate());
    // The duration is read before the move below empties the pointer.
    a->initWithDuration(animation->getDuration());
    a->_animation = std::move(animation);
    return a;
}

RefPtr<Action> Animate::clone() const {
    return Animate::create(_animation->clone());
}

RefPtr<Action> Animate::reverse() const {
    std::vector<RefPtr<SpriteFrame>> frames(_animation->getFrames().rbegin(), _animation->getFrames().rend());
    RefPtr<Animation> a =
        Animation::createWithSpriteFrames(frames, _animation->getDelayPerUnit(), _animation->getLoops());
    // createWithSpriteFrames does not take this setting, so it has to be carried over separately.
    a->setRestoreOriginalFrame(_animation->getRestoreOriginalFrame());
    return Animate::create(a);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No real index is -1, so the first update sets a frame even when the action is run again.
    _shownIndex = -1;
    _originalFrame = nullptr;
    auto* sprite = dynamic_cast<Sprite*>(target);
    if (!sprite) {
        log("Animate: the target is not a sprite; nothing is shown");
        return;
    }
    if (_animation->getRestoreOriginalFrame()) {
        _originalFrame = sprite->getSpriteFrame();
    }
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(getTarget());
    const auto& frames = _animation->getFrames();
    if (!sprite || frames.empty()) {
        return;
    }
    const long count = long(frames.size());
    const long units = count * long(_animation->getLoops());
    // Frame i is due from i x delay on; the small slack keeps a frame that lands exactly on a step from
    // slipping to the next one through rounding of the summed steps.
    long index = long(std::floor(double(t) * double(units) + 1e-4));
    // With 4 frames and 2 loops there are 8 units: t = 0.5 gives unit 4, which is frame 0 of the
    // second loop, while t = 1 gives 8 and is held at 7, the last frame.
    index = std::clamp(index, 0L, units - 1);
    if (index != _shownIndex) {
        _shownIndex = index;
        sprite->setSpriteFrame(frames[size_t(index % count)]);
    }
}

// The frame goes back before the base class stops, while the target can still be asked for. Both
// the saved frame and the setting are needed, so switching it on midway restores nothing.
void Animate::stop() {
    auto* sprite = dynamic_cast<Sprite*>(getTarget());
    if (sprite && _originalFrame && _animation->getRestoreOriginalFrame()) {
        sprite->setSpriteFrame(_originalFrame);
    }
    _originalFrame = nullptr;
    ActionInterval::stop();
}

}  // namespace eng
