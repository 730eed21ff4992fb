// One part of the robot-arm task (or the finished toy, or one of its characters): where it goes and
// how the arm and the guide arrows approach it. Filled by GameConfig.
#pragma once

#include <cstdint>

#include "engine/Ref.h"
#include "engine/Types.h"

class ItemDef : public eng::Ref {
public:
    // An empty record.
    static eng::RefPtr<ItemDef> create() { return eng::RefPtr<ItemDef>(new ItemDef()); }

    eng::Vec2 position;                 // in the reference node's space
    eng::Vec2 anchor;                   // fractions of the part's size
    eng::Vec2 armPosition{0.5f, 0.5f};  // fractions of the screen
    eng::Vec2 arrowStart;               // fractions of the background; (0, 0) means none
    eng::Vec2 arrowTarget;              // fractions of the background; (0, 0) means none
    int32_t armOrientation = 0;
    float scaleRect = 1.f;
    int32_t z = 0;

private:
    ItemDef() = default;
};
