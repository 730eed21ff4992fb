/*
 * Works out positions from the director's visible size and safe area, asked afresh on each call,
 * so nothing here goes stale when the view changes. Heights build on beyondDesignBox(), corners on
 * safeArea() and inParent(). Utils::designResolution must be set before the height functions are
 * used.
 */
#include "Utils/ScreenLayout.h"

#include <algorithm>

#include "Utils/Utils.h"
#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

using namespace eng;

namespace ScreenLayout {

namespace {
// The continuations tuck this far under the picture, so that no seam shows at fractional scales.
constexpr float kOverlap = 2.f;

Vec2 inParent(const Vec2& screen, const Node* parent) {
    return parent ? parent->convertToNodeSpace(screen) : screen;
}
}  // namespace

Size view() {
    return Director::getInstance()->getVisibleSize();
}

Rect safeArea() {
    return Director::getInstance()->getSafeArea();
}

float beyondDesignBox() {
    // A view 1560 high over a 1280 box gives (1560 - 1280) / 2 = 140 at each end, and
    // boxHeight(0.5) is then 140 + 640 = 780. A view lower than the box gives 0, not a negative
    // margin.
    return std::max(0.f, (view().height - Utils::designResolution.height) / 2.f);
}

float boxHeight(float share) {
    return beyondDesignBox() + share * Utils::designResolution.height;
}

void extendScenery(Node* picture, const std::string& above, const std::string& below) {
    if (!picture) {
        return;
    }
    const Size s = picture->getContentSize();
    if (!above.empty()) {
        if (RefPtr<Sprite> top = Sprite::createWithSpriteFrameName(above)) {
            top->setAnchorPoint(Vec2(0.5f, 0.f));
            // In the picture's own space: for one 1280 high, the upper piece starts at 1278 and
            // the lower one ends at 2. As children, both follow the picture when it moves or
            // scales.
            top->setPosition(s.width / 2, s.height - kOverlap);
            picture->addChild(top, -1);
        }
    }
    if (!below.empty()) {
        if (RefPtr<Sprite> bottom = Sprite::createWithSpriteFrameName(below)) {
            bottom->setAnchorPoint(Vec2(0.5f, 1.f));
            bottom->setPosition(s.width / 2, kOverlap);
            picture->addChild(bottom, -1);
        }
    }
}

Vec2 topLeft(float fromLeft, float fromTop, const Node* parent) {
    const Rect safe = safeArea();
    return inParent(Vec2(safe.getMinX() + fromLeft, safe.getMaxY() - fromTop), parent);
}

Vec2 bottomRight(float fromRight, float fromBottom, const Node* parent) {
    const Rect safe = safeArea();
    return inParent(Vec2(safe.getMaxX() - fromRight, safe.getMinY() + fromBottom), parent);
}

}  // namespace ScreenLayout
