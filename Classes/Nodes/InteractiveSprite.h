// A sprite a child can tap: it owns one swallowing touch listener in scene-graph order, claims a touch
// that begins inside its hit area (so nothing behind it sees the touch) and calls handleTouch() when
// that touch lifts. A cancelled touch calls nothing. Base of the end-screen characters and balloons.
#pragma once

#include <cstdint>
#include <string>

#include "engine/EventListenerTouch.h"
#include "engine/Sprite.h"

class InteractiveSprite : public eng::Sprite {
public:
    ~InteractiveSprite() override;

    // Subclass initialisation, run by the subclass factories after the sprite is made; the base does
    // nothing.
    virtual void handleInit() {}
    // The tap hook.
    virtual void handleTouch() = 0;

    // While disabled the sprite ignores touches and they pass to what lies behind.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchListener && _touchListener->isEnabled(); }
    // Plays an effect once (pitch 1, pan 0) at `gain`; its id, or 0 when effects are off.
    static uint32_t playEffect(const char* file, float gain);

    // The rectangle a touch must begin in, in the sprite's own units: the content rectangle, cut down
    // by the scale where the sprite is drawn smaller than 1 (nearest the lower-left corner).
    eng::Rect getHitRect() const;
    eng::EventListenerTouchOneByOne* getTouchListener() const { return _touchListener.get(); }

protected:
    InteractiveSprite() = default;
    // Shows the loaded frame and registers the listener; false (nothing registered) without the frame.
    virtual bool initWithSpriteFrameName(const std::string& frameName);

private:
    bool touchBegan(eng::Touch* touch);

    eng::RefPtr<eng::EventListenerTouchOneByOne> _touchListener;
};
