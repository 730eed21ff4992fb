// The bunch of four balloons an end-screen character hangs from: the sprite is the first balloon,
// the other three are its children, and all four strings meet at the node's anchor. A tap on the
// first balloon goes to the owner; pop() bursts the four one after another with a pop sound.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "Nodes/InteractiveSprite.h"

using BalloonsType = int32_t;

class CharacterBalloonsNode : public InteractiveSprite {
public:
    static constexpr BalloonsType kVertical = 0;
    static constexpr int kBalloonCount = 4;
    static constexpr float kBurstFrameDuration = 0.1f;
    static constexpr float kBurstFadeDuration = 0.05f;
    // Anchor points of the vertical bunch's balloons: the bottom ends of their strings.
    static const std::array<eng::Vec2, kBalloonCount> kVerticalAnchors;
    // Centre of each balloon's burst, as shares of the balloon's size.
    static const std::array<eng::Vec2, kBalloonCount> kVerticalBalloonPositions;

    // A bunch built on "balloon_1.png"; empty when the frame is missing.
    static eng::RefPtr<CharacterBalloonsNode> create();

    void handleInit() override {}
    // Calls the touch callback, if any.
    void handleTouch() override;

    // Stores the type and builds its bunch (the vertical one for any type: it is the only shape).
    void setType(BalloonsType type);
    BalloonsType getType() const { return _type; }
    // Stores the callback of a tap on the bunch.
    void setOnTouch(std::function<void()> callback) { _onTouch = std::move(callback); }
    // Bursts every balloon: balloon 2 at once, each next one 0.08 to 0.16 s later, this node's own
    // balloon last, and plays the pop once. Only the first call does anything.
    void pop();
    bool isPopped() const { return _popped; }
    // The three child balloons (2, 3, 4), in their order.
    const std::array<eng::Sprite*, kBalloonCount - 1>& getBalloons() const { return _balloons; }

protected:
    CharacterBalloonsNode() = default;

private:
    void setVertical();
    void setOrientation(const std::array<eng::Vec2, kBalloonCount>& anchors);
    // Swaps the balloon for its burst at once; the burst plays after `delay`. `index` 0 is this node.
    void popBalloon(eng::Sprite* balloon, int index, float delay);

    std::function<void()> _onTouch;
    BalloonsType _type = kVertical;
    bool _popped = false;
    // Children of this node: the scene graph owns them.
    std::array<eng::Sprite*, kBalloonCount - 1> _balloons{};
};
