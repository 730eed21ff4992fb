#include "Nodes/InteractiveSprite.h"

#include <algorithm>

#include "Utils/AudioEngine.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/SpriteFrameCache.h"

using namespace eng;

InteractiveSprite::~InteractiveSprite() {
    if (_touchListener) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(_touchListener.get());
        _touchListener = nullptr;
    }
}

bool InteractiveSprite::initWithSpriteFrameName(const std::string& frameName) {
    RefPtr<SpriteFrame> frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame || !Sprite::init()) {
        return false;
    }
    setSpriteFrame(frame);
    _touchListener = EventListenerTouchOneByOne::create();
    _touchListener->setSwallowTouches(true);
    _touchListener->onTouchBegan = [this](Touch* touch, Event*) { return touchBegan(touch); };
    // The tap counts when the finger lifts, wherever it lifts: the characters move under the finger.
    // The hook may remove and destroy this sprite, so nothing follows it.
    _touchListener->onTouchEnded = [this](Touch*, Event*) { handleTouch(); };
    _touchListener->onTouchCancelled = [](Touch*, Event*) {};
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_touchListener,
                                                                                          this);
    return true;
}

void InteractiveSprite::setTouchEnabled(bool enabled) {
    if (_touchListener) {
        _touchListener->setEnabled(enabled);
    }
}

uint32_t InteractiveSprite::playEffect(const char* file, float gain) {
    return AudioEngine::getInstance()->playEffect(file, false, 1.f, 0.f, gain);
}

Rect InteractiveSprite::getHitRect() const {
    const Size& size = getContentSize();
    return Rect(0.f, 0.f, size.width * std::min(getScaleX(), 1.f), size.height * std::min(getScaleY(), 1.f));
}

bool InteractiveSprite::touchBegan(Touch* touch) {
    const Vec2 p = convertToNodeSpace(touch->getLocation());
    // Edges count: a finger exactly on the right or top border is inside.
    return getHitRect().containsPoint(p);
}
