// The hint hand: for an idle child, a hand slides up to a part that should be placed, picks up a
// see-through copy, drags it to its place and fades away. It waits for a child who is idle: it
// watches every touch, never shows while a finger is down (a hand on screen then fades at once), and
// counts the idle time from the last touch. After `limit` demonstrations in a row it rests for
// kRestFactor intervals and begins again, so help never ends for good. It asks its host screen for
// everything it shows.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/EventListenerTouch.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

class GameObject;

// What a screen offers the hint. Every point is in the host layer's space.
class HintHost {
public:
    virtual ~HintHost() = default;
    // The node the hand is added to.
    virtual eng::Node* getHostLayer() = 0;
    // Where the example part lies now.
    virtual eng::Vec2 getExampleInitPosition() = 0;
    // A new part to carry (the hint owns it), or none.
    virtual eng::RefPtr<GameObject> getExample() = 0;
    // Where the example belongs.
    virtual eng::Vec2 getExampleTargetPosition() = 0;
    // Subtracted from the target position to give the end of the drag.
    virtual eng::Vec2 getExampleTargetOffset() = 0;
    // Whether there is something to show now (a part free to be placed, input open); a due
    // demonstration is passed over, uncounted, while there is not.
    virtual bool canDemonstrate() { return true; }
};

class Hint : public eng::Ref {
public:
    enum HintModes : int32_t { kHintModeDrag = 0 };
    static constexpr float kHandMoveFactor = 0.0015f;  // s per point
    static constexpr int kExampleTag = 1;
    // After `limit` demonstrations the next one waits this many intervals.
    static constexpr float kRestFactor = 3.f;
    // Ahead of every other touch listener; it only watches (claims without swallowing).
    static constexpr int kTouchPriority = -1000;

    // A hint for `host` (not owned: the host owns the hint).
    static eng::RefPtr<Hint> create(HintHost* host, HintModes mode);
    ~Hint() override;

    // Demonstrates after every `interval` seconds without a touch, from now on: `limit` times in a
    // row (0 or less: no rest), then after a rest of kRestFactor intervals `limit` times again.
    void start(float interval, int32_t limit);
    // Stops counting and hides the hand.
    void stop();
    // One demonstration (what the idle count calls when it is due).
    void tick(float elapsed);
    // Fades the hand (and what it carries) out over 0.2 s.
    void hide();

    int32_t getTicks() const { return _ticks; }
    bool isRunning() const { return _running; }
    // Seconds since the last touch (or the start) that count towards the next demonstration.
    double getIdleTime() const { return _idle; }
    bool isFingerDown() const { return _fingerDown; }
    // The hand on screen now, or nullptr.
    eng::Sprite* getHand() const { return _hand.get(); }

private:
    explicit Hint(HintHost* host, HintModes mode) : _host(host), _mode(mode) {}
    void watchTouches();
    void touched(bool fingerDown);
    void idleStep(float dt);
    bool createHand();
    void showDrag();

    HintHost* _host;
    int32_t _ticks = 0;
    int32_t _limit = 0;
    float _interval = 0.f;
    double _idle = 0.0;  // a double: 1800 float steps of 1/60 s fall short of 30 s
    bool _fingerDown = false;
    eng::RefPtr<eng::EventListenerTouchOneByOne> _listener;
    [[maybe_unused]] HintModes _mode;  // one mode today (the drag); kept for the factory's callers
    bool _running = false;
    eng::WeakPtr<eng::Sprite> _hand;
    // Every hand still on screen: an earlier one goes on with its own demonstration.
    std::vector<eng::WeakPtr<eng::Sprite>> _hands;
};
