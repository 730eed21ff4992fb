// What drawing nodes hand to the renderer: textured quads in world points (the visible area, y up).
// The backend maps them to pixels and batches quads that share texture and blending.
#pragma once

#include <cstdint>
#include <limits>

#include "engine/Types.h"

namespace eng {

class Texture2D;

// One corner of a quad. The layout matches the SDL vertex (position, colour, texture coordinate), so
// the SDL backend can pass quads on without copying them field by field.
struct Vertex {
    float x = 0.f, y = 0.f;                      // world points, y up
    uint8_t r = 255, g = 255, b = 255, a = 255;  // straight (not premultiplied) colour and opacity
    float u = 0.f, v = 0.f;  // texture coordinates, 0..1, v down from the texture's top row
};

// How a quad combines with what is under it. The texture's own premultiplied flag is applied on top.
enum class BlendMode : uint8_t { Normal, Additive };

// Receiver of draw calls during one frame's traversal.
class RenderQueue {
public:
    virtual ~RenderQueue() = default;
    // Draws `quadCount` quads of 4 vertices each (bottom-left, bottom-right, top-left, top-right).
    // A null texture draws flat colour.
    virtual void submitQuads(const Texture2D* texture, BlendMode blend, const Vertex* vertices,
                             int quadCount) = 0;
    // Draws one quad whose corners are in node space, mapped through `world`, all in `color` (the
    // corners' own colour is not used). The same as mapping the corners and calling submitQuads; a
    // backend may do both in one pass.
    virtual void submitQuad(const Texture2D* texture, BlendMode blend, const Vertex* local,
                            const AffineTransform& world, Color4B color) {
        Vertex quad[4];
        for (int k = 0; k < 4; ++k) {
            quad[k] = mapVertex(local[k], world, color);
        }
        submitQuads(texture, blend, quad, 1);
    }
    // A node-space corner mapped through `world`, in `color`.
    static Vertex mapVertex(const Vertex& local, const AffineTransform& world, Color4B color) {
        Vec2 w = world.apply(Vec2(local.x, local.y));
        return {w.x, w.y, color.r, color.g, color.b, color.a, local.u, local.v};
    }
    // The part of the world, in points, that can show in this frame. A quad wholly outside it draws
    // nothing, so a node with many quads may leave those out. The default is the whole plane.
    virtual Rect getVisibleArea() const { return kWholePlane; }
    static constexpr float kFar = std::numeric_limits<float>::max() / 4;
    static constexpr Rect kWholePlane{-kFar, -kFar, 2 * kFar, 2 * kFar};
    // Starts a group drawn offscreen and composited as one picture (a cross-fade's scene).
    virtual void beginLayer() {}
    // Ends the group begun last and blends it over what is below with the given opacity.
    virtual void endLayer(uint8_t /*opacity*/) {}
};

}  // namespace eng
