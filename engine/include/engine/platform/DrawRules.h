// What every drawing backend does the same way, so that the SDL and the OpenGL ES renderers show the
// same picture: where world points land in the frame, the bar colour, how a tint is premultiplied,
// how a quad splits into triangles and which blend factors each blending uses.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/RenderQueue.h"
#include "engine/Types.h"
#include "engine/platform/PlatformWindow.h"

namespace eng {

// The colour of the bars beside a picture narrower than the frame.
inline constexpr Color4B kFrameBarColor{18, 16, 24, 255};

// World points (y up, origin at the picture's bottom-left) to frame pixels (y down, origin at the
// frame's top-left).
struct PixelMapping {
    float scale = 1.f;
    float originX = 0.f;  // the picture's left edge in the frame
    float frameHeight = 1.f;
    float toPixelX(float x) const { return originX + x * scale; }
    float toPixelY(float y) const { return frameHeight - y * scale; }
};

// The mapping of a frame layout.
inline PixelMapping pixelMapping(const FrameLayout& layout) {
    return {layout.scale, static_cast<float>(layout.viewportX), static_cast<float>(layout.frameHeight)};
}

// The world points that land in the picture, with a pixel to spare all round so that no rounding
// of a rasteriser can make a quad left out touch the picture.
inline Rect visibleArea(const FrameLayout& layout) {
    const float pixel = 1.f / layout.scale;
    return {-pixel, -pixel, static_cast<float>(layout.viewportWidth) / layout.scale + 2 * pixel,
            static_cast<float>(layout.frameHeight) / layout.scale + 2 * pixel};
}

// A tint channel weighted by its alpha, rounded: what a premultiplied texture is multiplied by.
constexpr uint8_t premultiplyChannel(uint8_t c, uint8_t a) {
    return static_cast<uint8_t>((c * a + 127) / 255);
}

// Fills the indices of quads [from, to) into `out` (6 a quad, from out[6 * from]): the triangles
// (bottom-left, bottom-right, top-left) and (top-left, bottom-right, top-right).
template <class Index>
void writeQuadIndices(Index* out, size_t from, size_t to) {
    for (size_t q = from; q < to; ++q) {
        auto b = static_cast<Index>(q * 4);
        Index* i = out + q * 6;
        i[0] = b;
        i[1] = static_cast<Index>(b + 1);
        i[2] = static_cast<Index>(b + 2);
        i[3] = static_cast<Index>(b + 2);
        i[4] = static_cast<Index>(b + 1);
        i[5] = static_cast<Index>(b + 3);
    }
}

enum class BlendFactor : uint8_t { Zero, One, SrcAlpha, OneMinusSrcAlpha };

// result = src * srcFactor + dst * dstFactor, for the colour channels and for alpha.
struct BlendRule {
    BlendFactor srcColor, dstColor, srcAlpha, dstAlpha;
};

// The factors of a blending over a texture with straight or premultiplied colour. Straight normal and
// additive are SDL's own BLEND and ADD modes; additive light never changes the coverage (alpha) below.
constexpr BlendRule blendRule(BlendMode blend, bool premultiplied) {
    using F = BlendFactor;
    F src = premultiplied ? F::One : F::SrcAlpha;
    if (blend == BlendMode::Additive) {
        return {src, F::One, F::Zero, F::One};
    }
    return {src, F::OneMinusSrcAlpha, F::One, F::OneMinusSrcAlpha};
}

}  // namespace eng
