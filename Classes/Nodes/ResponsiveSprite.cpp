/*
 * Ties a touch listener to the sprite's time on the stage: entering registers a fresh one, leaving
 * unregisters it but keeps the pointer, and the destructor or the next entrance lets it go. A
 * touch is tested in the sprite's own space, and a hit goes on to handleTouch.
 */
#include "Nodes/ResponsiveSprite.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/SpriteFrameCache.h"

using namespace eng;

ResponsiveSprite::~ResponsiveSprite() {
    dropListener();
}

bool ResponsiveSprite::initWithSpriteFrameName(const std::string& frameName) {
    RefPtr<SpriteFrame> frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame || !Sprite::init()) {
        return false;
    }
    setSpriteFrame(frame);
    return true;
}

void ResponsiveSprite::onEnter() {
    Sprite::onEnter();
    // onExit leaves the old pointer set, so a second entrance has to drop that listener before
    // making its replacement.
    dropListener();
    _touchListener = EventListenerTouchOneByOne::create();
    _touchListener->setSwallowTouches(true);
    _touchListener->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (_sceneGraphPriority) {
        dispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
    } else {
        dispatcher->addEventListenerWithFixedPriority(_touchListener, kFixedTouchPriority);
    }
    // setTouchEnabled may have been called before there was a listener; the stored flag takes
    // effect here.
    _touchListener->setEnabled(_touchEnabled);
}

void ResponsiveSprite::onExit() {
    if (_touchListener) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(_touchListener.get());
    }
    Sprite::onExit();
}

void ResponsiveSprite::setTouchEnabled(bool enabled) {
    _touchEnabled = enabled;
    if (_touchListener) {
        _touchListener->setEnabled(enabled);
    }
}

bool ResponsiveSprite::onTouchBegan(Touch* touch) {
    const Vec2 point = convertToNodeSpace(touch->getLocation());
    const Size& s = getContentSize();
    // The point is already in node space, so the rectangle starts at 0,0 whatever the sprite's
    // position.
    if (!Rect(0.f, 0.f, s.width, s.height).containsPoint(point)) {
        return false;
    }
    handleTouch(point);
    return true;
}

void ResponsiveSprite::dropListener() {
    if (!_touchListener) {
        return;
    }
    Director::getInstance()->getEventDispatcher()->removeEventListener(_touchListener.get());
    _touchListener = nullptr;
}
