// A sprite a child can tap: it makes its own touch listener when it enters the stage, claims (and
// swallows) a touch that begins inside its content rectangle, and hands the point to handleTouch.
// Moves, ends and cancels of the claimed touch are ignored. The listener follows scene-graph order,
// or the fixed priority 10 when a subclass clears the flag in its handleInit.
#pragma once

#include <string>

#include "engine/EventListenerTouch.h"
#include "engine/Sprite.h"

class ResponsiveSprite : public eng::Sprite {
public:
    static constexpr int kFixedTouchPriority = 10;

    ~ResponsiveSprite() override;

    // Subclass initialisation, run by the subclass factories; the base does nothing.
    virtual void handleInit() {}
    // The tap hook: `point` is in the sprite's own space (origin at its lower-left corner).
    virtual void handleTouch(const eng::Vec2& /*point*/) {}

    // Makes and registers a new listener (any older one is dropped) with the stored enabled state.
    void onEnter() override;
    // Unregisters the listener, so that a fixed-priority one hears nothing while off the stage.
    void onExit() override;

    // Stores the wanted state and applies it to the listener at once when there is one.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    // The listener of the last entrance, or nullptr before the first.
    eng::EventListenerTouchOneByOne* getTouchListener() const { return _touchListener.get(); }
    bool isSceneGraphPriority() const { return _sceneGraphPriority; }

protected:
    ResponsiveSprite() = default;
    // Sprite initialisation showing the cached frame; false (logged by the cache) when it is missing.
    bool initWithSpriteFrameName(const std::string& frameName);
    // Listen in scene-graph order (true) or at the fixed priority 10; read when entering the stage.
    void setSceneGraphPriority(bool sceneGraph) { _sceneGraphPriority = sceneGraph; }

private:
    bool onTouchBegan(eng::Touch* touch);
    void dropListener();

    bool _sceneGraphPriority = true;
    bool _touchEnabled = true;
    eng::RefPtr<eng::EventListenerTouchOneByOne> _touchListener;
};
