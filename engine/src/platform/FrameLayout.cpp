#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/platform/PlatformWindow.h"

namespace eng {

FrameLayout computeFrameLayout(int frameWidth, int frameHeight) {
    return computeFrameLayout(frameWidth, frameHeight, Insets{});
}

FrameLayout computeFrameLayout(int frameWidth, int frameHeight, const Insets& safePixels) {
    const Director* director = Director::getInstance();
    FrameLayout l;
    l.frameWidth = std::max(frameWidth, 1);
    l.frameHeight = std::max(frameHeight, 1);
    const Size frame(static_cast<float>(l.frameWidth), static_cast<float>(l.frameHeight));
    // The backgrounds are only as wide as the design: a wider frame shows them centred between bars.
    const float scale = director->fitView(frame, safePixels).scale;
    const int maxWidth = static_cast<int>(std::lround(director->getDesignResolutionSize().width * scale));
    l.viewportWidth = std::min(l.frameWidth, std::max(maxWidth, 1));
    l.viewportX = (l.frameWidth - l.viewportWidth) / 2;
    // The picture is what the director is told the frame is, so scale and view come from its rule.
    const Director::ViewFit view =
        director->fitView(Size(static_cast<float>(l.viewportWidth), frame.height), safePixels);
    l.scale = view.scale;
    l.visibleSize = view.visible;
    return l;
}

Vec2 frameToPoints(const FrameLayout& layout, float px, float py) {
    return {(px - static_cast<float>(layout.viewportX)) / layout.scale,
            (static_cast<float>(layout.frameHeight) - py) / layout.scale};
}

}  // namespace eng
