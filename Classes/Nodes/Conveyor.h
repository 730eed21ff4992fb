// The workshop conveyor at the foot of the task screens and the selector: the frame, four turning
// cogs and an endless belt. A node handed to it rides in from beyond the right edge and stops where
// it was placed; the belt can also run a number of laps to carry things off, with a clatter a lap.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Sprite.h"

using ConveyorType = int32_t;

// The conveyor's centre stands this share of its own height above the background's bottom edge.
constexpr float kConveyorRelativeYPosition = 0.11f;
// Configured heights move by this share of the conveyor's height.
constexpr float kConveyorVerticalOffset = -0.315f;

class Conveyor : public eng::Sprite {
public:
    using Callback = std::function<void(eng::Node*)>;
    static constexpr float kLapDuration = 3.f;

    // The belt offset of a screen's toy positions: its conveyor's height times kConveyorVerticalOffset
    // (0 without a conveyor). Every configured y on that screen adds it.
    static float verticalOffsetOf(const Conveyor* conveyor) {
        return conveyor ? conveyor->getContentSize().height * kConveyorVerticalOffset : 0.f;
    }

    // A conveyor of `type` (1 everywhere); empty when its frame is missing.
    static eng::RefPtr<Conveyor> create(ConveyorType type);
    ~Conveyor() override;
    // Leaving the stage stops the belt's clatter (unless a delayed ride asked to keep it).
    void onExit() override;

    // Puts `node` (not yet in the scene graph, placed in `reference`'s space) onto the belt out of
    // sight to the right and runs the belt until it stands at its place; then, after `delay`
    // seconds, calls `callback` with the belt.
    void insertNode(eng::RefPtr<eng::Node> node, const eng::Node* reference, Callback callback, float delay);
    // Runs `laps` laps (at least one) to the left, or to the right when `reverse`; then waits
    // `delay` and calls `callback` with the belt. Returns the length of one lap (3 s).
    float runBelt(int laps, Callback callback, bool reverse, float delay);
    // Puts `node` on the belt exactly where the current node is and makes it the current node.
    void setCurrentNode(eng::RefPtr<eng::Node> node);
    // Moves a node (placed in world points) onto the conveyor itself, where later laps leave it.
    void addToBelt(eng::RefPtr<eng::Node> node);
    eng::Sprite* getBelt() const { return _belt; }
    eng::Node* getCurrentNode() const { return _currentNode.get(); }
    eng::Node* getPreviousNode() const { return _previousNode.get(); }
    const std::vector<eng::RefPtr<eng::Sprite>>& getCogs() const { return _cogs; }
    uint32_t getBeltSoundId() const { return _beltSoundId; }
    bool getStopSoundOnExit() const { return _stopSoundOnExit; }

protected:
    Conveyor() = default;
    bool handleInit(ConveyorType type);

private:
    void addCogs();
    void addCog(const eng::Vec2& point, float rotation);

    eng::Sprite* _belt = nullptr;
    eng::WeakPtr<eng::Node> _currentNode;
    eng::WeakPtr<eng::Node> _previousNode;
    std::vector<eng::RefPtr<eng::Sprite>> _cogs;
    ConveyorType _conveyorType = 1;
    uint32_t _beltSoundId = 0;
    bool _stopSoundOnExit = true;
};
