#include "engine/Animation.h"

#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"

namespace eng {

RefPtr<Animation> Animation::create(float delayPerUnit) {
    RefPtr<Animation> a(new Animation());
    a->_delayPerUnit = delayPerUnit;
    return a;
}

RefPtr<Animation> Animation::createWithSpriteFrames(const std::vector<RefPtr<SpriteFrame>>& frames, float delayPerUnit,
                                                    unsigned loops) {
    RefPtr<Animation> a = create(delayPerUnit);
    for (const auto& f : frames) {
        a->addSpriteFrame(f);
    }
    a->setLoops(loops);
    return a;
}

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
    a->_frames = _frames;
    a->_loops = _loops;
    a->_restoreOriginalFrame = _restoreOriginalFrame;
    return a;
}

}  // namespace eng
