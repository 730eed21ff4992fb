// A repeating train of small arrows sliding from a start point to an end point: where a part must
// be dragged.
#pragma once

#include <vector>

#include "engine/Node.h"
#include "engine/Sprite.h"

class ArrowsNode : public eng::Node {
public:
    static constexpr int kArrowCount = 7;
    static constexpr float kStagger = 0.125f;
    static constexpr float kTravelTime = 1.75f;
    static constexpr float kGrowTime = 0.03f;
    // Each arrow fades over the last part of its own slide, so that it reaches the target.
    static constexpr float kFadeDelay = 1.45f;
    static constexpr float kFadeTime = kTravelTime - kFadeDelay;
    // One cycle of the train: every arrow's slide, then a short rest.
    static constexpr float kCycle = kTravelTime + kStagger * (kArrowCount - 1) + 0.45f;

    // An idle node (no arrows).
    static eng::RefPtr<ArrowsNode> create();
    ~ArrowsNode() override;

    // Builds a train from the node's own place to `target` (a world point). Place the node at the
    // start first.
    void show(const eng::Vec2& target);
    // Runs the train forever: every kCycle seconds each arrow in turn (kStagger apart) pops up at the
    // start and slides the whole way to the target, fading as it arrives. Nothing before show().
    void startAnimation();
    // Fades the arrows out over 0.3 s and forgets them; the node can show again.
    void clear();

    const std::vector<eng::RefPtr<eng::Sprite>>& getArrowSprites() const { return _arrowSprites; }
    const eng::Vec2& getPathStart() const { return _pathStart; }
    const eng::Vec2& getPathEnd() const { return _pathEnd; }
    // The arrows' rotation in degrees for a train from `start` to `end` (the picture points down).
    static float rotationFor(const eng::Vec2& start, const eng::Vec2& end);

protected:
    ArrowsNode() = default;
    bool handleInit();

private:
    void addArrows();
    void addArrow(const eng::Vec2& point, float rotation);

    std::vector<eng::RefPtr<eng::Sprite>> _arrowSprites;
    eng::Vec2 _pathStart;
    eng::Vec2 _pathEnd;
};
