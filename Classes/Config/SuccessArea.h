// One drop area of an assembly step as the screen plays it: the parts it still accepts (for an
// ordered area, those still to come, next first) and the landing points still free. The screen holds
// its own copies; the toy's configuration is never changed by play.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Types.h"

struct SuccessArea {
    eng::Rect rect;  // in the reference node's space
    bool ordered = false;
    std::vector<int32_t> acceptedItems;
    std::vector<eng::Vec2> targetPositions;
    int32_t z = 0;

    // Whether part `number` belongs here now: for an ordered area only the next one does. Free
    // landing points are not asked.
    bool wants(int32_t number) const;
};
