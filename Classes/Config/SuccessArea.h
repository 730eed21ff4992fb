// One drop area of an assembly step, with its play state: the parts it still accepts (for an
// ordered area, those still to come, next first) and the landing points still free.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

class GameObject;

class SuccessArea : public eng::Ref {
public:
    // An empty record.
    static eng::RefPtr<SuccessArea> create() { return eng::RefPtr<SuccessArea>(new SuccessArea()); }

    // 1: the part belongs here now; 0: the drop is not on this area; -1: on it, but the part does
    // not belong here (or not yet). With `testGeometry` false only membership is asked, nothing is
    // consumed. An accepted drop on an ordered area moves its list on to the next part.
    int32_t check(const GameObject* part, const eng::Vec2& point, bool testGeometry);

    eng::Rect rect;  // in the reference node's space
    bool ordered = false;
    std::vector<int32_t> acceptedItems;
    std::vector<eng::Vec2> targetPositions;
    int32_t z = 0;

private:
    SuccessArea() = default;
};
