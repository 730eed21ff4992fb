// The workshop's grabbing arm: a screen hangs a sprite on its hook, moves the arm with ordinary
// actions and hands the sprite on to another node without moving it on screen. The arm never moves
// by itself.
#pragma once

#include <cstdint>

#include "engine/Sprite.h"

class RobotArm : public eng::Sprite {
public:
    enum Orientation : int32_t {
        kArmFromRight = 1,
        kArmFromLeft = 2,
        kArmFromTop = 3,
        kArmFromTopLong = 4,
    };

    // An arm of `orientation` (0 keeps the creation look); empty when its frame is missing.
    static eng::RefPtr<RobotArm> create(int32_t orientation);
    ~RobotArm() override;

    // Switches the arm's look and places its hook; the same value again changes nothing. Values
    // other than 0, 1, 2 and 4 look like 3.
    void setOrientation(int32_t orientation);
    int32_t getOrientation() const { return _orientation; }
    eng::Sprite* getHook() const { return _hook; }
    // Hangs `sprite` (without a parent) on the hook by `anchor` (fractions of its size).
    void addItem(eng::RefPtr<eng::Sprite> sprite, const eng::Vec2& anchor);
    // The held sprite's world position (an item must be held).
    eng::Vec2 getItemOffset() const;
    // Hands the held sprite to `node` at z-order `z`, where it stays on screen; harmless when empty.
    void releaseItem(eng::Node* node, int z);
    eng::Sprite* getHeldItem() const { return _heldItem.get(); }

protected:
    RobotArm() = default;
    bool handleInit(int32_t orientation);

private:
    eng::Sprite* _hook = nullptr;  // a child
    eng::WeakPtr<eng::Sprite> _heldItem;
    int32_t _orientation = 0;
};
