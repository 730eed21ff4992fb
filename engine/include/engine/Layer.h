// A layer is a full-screen node that can take touches: its content size is the visible size, its
// anchor the bottom-left corner at (0, 0), so its own space is screen points. setTouchEnabled
// registers a one-by-one listener bound to the layer (scene-graph order) whose callbacks are the four
// virtual handlers; subclasses override those.
#pragma once

#include "engine/EventListenerTouch.h"
#include "engine/Node.h"

namespace eng {

class Layer : public Node {
public:
    // A new layer of the visible size.
    static RefPtr<Layer> create();
    ~Layer() override;
    bool init() override;

    // Registers (or unregisters) the layer's own touch listener; it swallows when setSwallowsTouches.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchListener != nullptr; }
    // Whether the layer's own listener hides the touches it claims from those after it.
    void setSwallowsTouches(bool swallow);
    bool isSwallowsTouches() const { return _swallowsTouches; }

    // A touch began on the screen; return true to claim it. The base claims nothing.
    virtual bool onTouchBegan(Touch* /*touch*/, Event* /*event*/) { return false; }
    // The claimed touch moved.
    virtual void onTouchMoved(Touch* /*touch*/, Event* /*event*/) {}
    // The claimed touch lifted.
    virtual void onTouchEnded(Touch* /*touch*/, Event* /*event*/) {}
    // The claimed touch was taken away.
    virtual void onTouchCancelled(Touch* /*touch*/, Event* /*event*/) {}

protected:
    Layer() = default;

private:
    RefPtr<EventListenerTouchOneByOne> _touchListener;
    bool _swallowsTouches = false;
};

// A layer filled with one colour (drawn as one flat quad; opacity is the colour's alpha).
class LayerColor : public Layer {
public:
    // A layer of the visible size in `color`.
    static RefPtr<LayerColor> create(const Color4B& color);
    // A layer of the given size in `color`.
    static RefPtr<LayerColor> create(const Color4B& color, float width, float height);

    void draw(RenderQueue& queue, const AffineTransform& worldTransform, uint8_t opacity,
              const Color3B& color) override;

protected:
    LayerColor() = default;
};

}  // namespace eng
