/*
 * Provides screen-sized nodes that can take touches, and a variant that draws a flat coloured
 * rectangle. Enabling touches registers a listener with the director's dispatcher that forwards to
 * the layer's own handlers. Its callbacks hold a raw this, so disabling touches or destroying the
 * layer must unregister it.
 */
#include "engine/Layer.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"

namespace eng {

RefPtr<Layer> Layer::create() {
    RefPtr<Layer> layer(new Layer());
    return layer->init() ? layer : nullptr;
}

Layer::~Layer() {
    if (_touchListener) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(_touchListener.get());
    }
}

bool Layer::init() {
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    setPosition(Vec2::ZERO);
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

void Layer::setTouchEnabled(bool enabled) {
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (!enabled) {
        if (_touchListener) {
            dispatcher->removeEventListener(_touchListener.get());
            _touchListener = nullptr;
        }
        return;
    }
    // Enabling twice keeps the first listener; overwriting it would lose the handle needed to
    // unregister it.
    if (_touchListener) {
        return;
    }
    _touchListener = EventListenerTouchOneByOne::create();
    _touchListener->setSwallowTouches(_swallowsTouches);
    // The listener lives no longer than this layer: the destructor unregisters it.
    _touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    _touchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    _touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    _touchListener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    dispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
}

// The flag is stored even without a listener, so it can be set before touches are enabled;
// setTouchEnabled copies it into the listener it creates.
void Layer::setSwallowsTouches(bool swallow) {
    _swallowsTouches = swallow;
    if (_touchListener) {
        _touchListener->setSwallowTouches(swallow);
    }
}

RefPtr<LayerColor> LayerColor::create(const Color4B& color) {
    Size s = Director::getInstance()->getVisibleSize();
    return create(color, s.width, s.height);
}

RefPtr<LayerColor> LayerColor::create(const Color4B& color, float width, float height) {
    RefPtr<LayerColor> layer(new LayerColor());
    if (!layer->init()) {
        return nullptr;
    }
    // Replaces the visible size that init has just set.
    layer->setContentSize(Size(width, height));
    layer->setColor(Color3B(color.r, color.g, color.b));
    layer->setOpacity(color.a);
    return layer;
}

// Fill colour and opacity are the values passed in by the caller, not read back from the node.
void LayerColor::draw(RenderQueue& queue, const AffineTransform& worldTransform, uint8_t opacity,
                      const Color3B& color) {
    const Size& s = getContentSize();
    // The order is row by row, bottom then top, not around the outline.
    const Vec2 corners[4] = {{0.f, 0.f}, {s.width, 0.f}, {0.f, s.height}, {s.width, s.height}};
    Vertex quad[4];
    for (int i = 0; i < 4; ++i) {
        // Transforming each corner separately carries rotation and skew into the quad, which a
        // transformed origin and size could not.
        Vec2 p = worldTransform.apply(corners[i]);
        quad[i].x = p.x;
        quad[i].y = p.y;
        quad[i].r = color.r;
        quad[i].g = color.g;
        quad[i].b = color.b;
        quad[i].a = opacity;
    }
    queue.submitQuads(nullptr, BlendMode::Normal, quad, 1);
}

}  // namespace eng
