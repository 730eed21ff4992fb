/*
 * Decides where a released part or choice belongs, by plain geometry on boxes and points.
 * judgeDrop and placeFor only read the areas and answer with indexes into them; applyDrop uses
 * those indexes to consume a landing point, so an answer holds only until the next change to the
 * areas.
 */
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
            // The search goes on after a refusal, so a later overlapping area can still take the
            // part.
            drop.kind = Drop::Kind::Wrong;
            continue;
        }
        size_t chosen = 0;
        if (!area.ordered) {
            float best = std::numeric_limits<float>::max();
            for (size_t j = 0; j < area.targetPositions.size(); ++j) {
                const float d = point.distance(area.targetPositions[j]);
                // With distances 30, 12 and 12 the index is 1: the strict comparison keeps the
                // earlier of equals.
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
    // The checked at() throws on a stale index instead of erasing the wrong point.
    SuccessArea& area = areas.at(drop.area);
    const Vec2 landing = area.targetPositions.at(drop.landing);
    area.targetPositions.erase(area.targetPositions.begin() + static_cast<std::ptrdiff_t>(drop.landing));
    if (area.ordered && !area.acceptedItems.empty()) {
        area.acceptedItems.erase(area.acceptedItems.begin());
    }
    return landing;
}

bool deliveryLands(const Rect& r, const Vec2& target, float backgroundWidth, float scaleRect) {
    const float f = r.size.width < backgroundWidth * 0.15f ? 0.95f : 0.5f;
    // A part 100 wide on a background 1000 wide is under 150, so with scaleRect 1 its box starts
    // 47.5 further left and is 195 wide.
    const float k = f * scaleRect;
    const Rect tolerance(r.origin.x - r.size.width * k / 2, r.origin.y - r.size.height * k / 2,
                         r.size.width + r.size.width * k, r.size.height + r.size.height * k);
    return tolerance.containsPoint(target);
}

bool choiceOnBox(const Rect& present, const Rect& choice) {
    return present.intersectsRect(choice);
}
