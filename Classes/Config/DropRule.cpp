#include "Config/DropRule.h"

#include <limits>

using namespace eng;

Drop judgeDrop(const std::vector<SuccessArea>& areas, int32_t number, const Rect& box, const Vec2& point) {
    Drop drop;
    for (size_t i = 0; i < areas.size(); ++i) {
        const SuccessArea& area = areas[i];
        if (!box.intersectsRect(area.rect) && !area.rect.containsPoint(point)) {
            continue;
        }
        if (!area.wants(number) || area.targetPositions.empty()) {
            drop.kind = Drop::Kind::Wrong;
            continue;
        }
        size_t chosen = 0;
        if (!area.ordered) {
            float best = std::numeric_limits<float>::max();
            for (size_t j = 0; j < area.targetPositions.size(); ++j) {
                const float d = point.distance(area.targetPositions[j]);
                if (d < best) {
                    best = d;
                    chosen = j;
                }
            }
        }
        return Drop{Drop::Kind::Right, i, chosen};
    }
    return drop;
}

std::optional<Drop> placeFor(const std::vector<SuccessArea>& areas, int32_t number) {
    for (size_t i = 0; i < areas.size(); ++i) {
        if (areas[i].wants(number) && !areas[i].targetPositions.empty()) {
            return Drop{Drop::Kind::Right, i, 0};
        }
    }
    return std::nullopt;
}

Vec2 applyDrop(std::vector<SuccessArea>& areas, const Drop& drop) {
    SuccessArea& area = areas.at(drop.area);
    const Vec2 landing = area.targetPositions.at(drop.landing);
    area.targetPositions.erase(area.targetPositions.begin() + static_cast<std::ptrdiff_t>(drop.landing));
    if (area.ordered && !area.acceptedItems.empty()) {
        area.acceptedItems.erase(area.acceptedItems.begin());
    }
    return landing;
}
