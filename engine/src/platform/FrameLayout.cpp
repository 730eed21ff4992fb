#include <algorithm>
#include <cmath>

#include "engine/platform/PlatformWindow.h"

namespace eng {

FrameLayout computeFrameLayout(int frameWidth, int frameHeight, float designWidth, float designHeight) {
    return computeFrameLayout(frameWidth, frameHeight, Insets{}, designWidth, designHeight);
}

FrameLayout computeFrameLayout(int frameWidth, int frameHeight, const Insets& safePixels, float designWidth,
                               float designHeight) {
    FrameLayout l;
    l.frameWidth = std::max(frameWidth, 1);
    l.frameHeight = std::max(frameHeight, 1);
    // Fixed height down to 9:16; a narrower frame keeps the 9:16 width and shows more height. As in
    // the director, the height to fit leaves the larger top/bottom margin on both sides.
    const float narrowest = designHeight * 9.f / 16.f;
    const float margin = std::max({safePixels.top, safePixels.bottom, 0.f});
    const float frameHeightF = static_cast<float>(l.frameHeight);
    const float fitHeight = std::max(frameHeightF - 2.f * margin, frameHeightF / 2.f);
    l.scale = std::min(fitHeight / designHeight, static_cast<float>(l.frameWidth) / narrowest);
    // The backgrounds are only designWidth wide: a wider frame shows them centred between bars.
    int maxWidth = static_cast<int>(std::lround(designWidth * l.scale));
    l.viewportWidth = std::min(l.frameWidth, std::max(maxWidth, 1));
    l.viewportX = (l.frameWidth - l.viewportWidth) / 2;
    l.visibleSize =
        Size(std::ceil(static_cast<float>(l.viewportWidth) / l.scale - 1e-3f),
             std::max(std::ceil(static_cast<float>(l.frameHeight) / l.scale - 1e-3f), designHeight));
    return l;
}

Vec2 frameToPoints(const FrameLayout& layout, float px, float py) {
    return {(px - static_cast<float>(layout.viewportX)) / layout.scale,
            (static_cast<float>(layout.frameHeight) - py) / layout.scale};
}

}  // namespace eng
