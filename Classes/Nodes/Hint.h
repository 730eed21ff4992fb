// The hint hand: for an idle child, a hand slides up to a part that should be placed, picks up a
// see-through copy, drags it to its place and fades away. It runs on a timer a limited number of
// times and asks its host screen for everything it shows.
#pragma once

#include <cstdint>
#include <vector>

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
};

class Hint : public eng::Ref {
public:
    enum HintModes : int32_t { kHintModeDrag = 0 };
    static constexpr float kHandMoveFactor = 0.0015f;  // s per point
    static constexpr int kExampleTag = 1;

    // A hint for `host` (not owned: the host owns the hint).
    static eng::RefPtr<Hint> create(HintHost* host, HintModes mode);
    ~Hint() override;

    // Demonstrates every `interval` seconds from now on, at most `limit` times (0 or less: forever).
    void start(float interval, int32_t limit);
    // Cancels the timer and hides the hand.
    void stop();
    // One timer call: the next demonstration, or stop once the limit is passed.
    void tick(float elapsed);
    // Fades the hand (and what it carries) out over 0.2 s.
    void hide();

    int32_t getTicks() const { return _ticks; }
    bool isRunning() const { return _running; }
    // The hand on screen now, or nullptr.
    eng::Sprite* getHand() const { return _hand.get(); }

private:
    explicit Hint(HintHost* host, HintModes mode) : _host(host), _mode(mode) {}
    bool createHand();
    void showDrag();

    HintHost* _host;
    int32_t _ticks = 0;
    int32_t _limit = 0;
    HintModes _mode;
    bool _running = false;
    eng::WeakPtr<eng::Sprite> _hand;
    // Every hand still on screen: an earlier one goes on with its own demonstration.
    std::vector<eng::WeakPtr<eng::Sprite>> _hands;
};
