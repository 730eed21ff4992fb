/*
 * Judges a dropped part by place first, then by its integer tag.
 */
#include "Config/SuccessArea.h"

#include <algorithm>

#include "Nodes/GameObject.h"
#include "Utils/Utils.h"

using namespace eng;

int32_t SuccessArea::check(const GameObject* part, const Vec2& point, bool testGeometry) {
    // Either an overlapping box or a contained point is enough.
    if (testGeometry && !part->getBoundingBox().intersectsRect(rect) && !rect.containsPoint(point)) {
        return 0;
    }
    const int n = Utils::userObjectAsInteger(part);
    const bool matches =
        ordered ? (!acceptedItems.empty() && acceptedItems.front() == n)
                : std::find(acceptedItems.begin(), acceptedItems.end(), n) != acceptedItems.end();
    if (!matches) {
        return -1;
    }
    if (ordered && testGeometry) {
        // With {3, 5}, accepting 3 leaves {5}, so 5 comes next.
        acceptedItems.erase(acceptedItems.begin());
    }
    return 1;
}
