#include <algorithm>
#include <cmath>

#include "PlatformWindow.h"

namespace eng {

FrameLayout computeFrameLayout(int frameWidth, int frameHeight, float designWidth, float designHeight) {
    FrameLayout l;
    l.frameWidth = std::max(frameWidth, 1);
    l.frameHeight = std::max(frameHeight, 1);
    // Fixed height down to 9:16; a narrower frame keeps the 9:16 width and shows more height.
    const float narrowest = designHeight * 9.f / 16.f;
    l.scale = std::min(static_cast<float>(l.frameHeight) / designHeight,
                       static_cast<float>(l.frameWidth) / narrowest);
    // The backgrounds are only designWidth wide: a wider frame shows them centred between bars.
    int maxWidth = static_cast<int>(std::lround(designWidth * l.scale));
    l.viewportWidth = std::min(l.frameWidth, std::max(maxWidth, 1));
    l.viewportX = (l.frameWidth - l.viewportWidth) / 2;
    l.visibleSize = Size(std::ceil(static_cast<float>(l.viewportWidth) / l.scale - 1e-3f),
                         std::max(std::ceil(static_cast<float>(l.frameHeight) / l.scale - 1e-3f), designHeight));
    return l;
}

// Pixel rows count down from the top, points up from the bottom.
Vec2 frameToPoints(const FrameLayout& layout, float px, float py) {
    return {(px - static_cast<float>(layout.viewportX)) / layout.scale,
            (static_cast<float>(layout.frameHeight) - py) / layout.scale};
}

}  // namespace eng
