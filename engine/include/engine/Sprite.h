// A node that draws one textured rectangle: a sprite-sheet frame, a whole image file or a part of a
// texture. Its content size is the frame's original (untrimmed) size; the trimmed picture sits inside
// it at the frame's offset. The anchor point starts at the centre. draw() submits one quad.
#pragma once

#include <array>
#include <string>

#include "engine/Node.h"
#include "engine/RenderQueue.h"
#include "engine/SpriteFrame.h"

namespace eng {

class Texture2D;

// What a sprite's quad is made from.
struct SpriteQuadParams {
    Rect rect;             // trimmed picture in texture pixels (origin top-left, size as displayed)
    bool rotated = false;  // stored turned 90 degrees clockwise in the texture
    Vec2 offset;           // trimmed centre minus original centre, points, y up
    Size originalSize;     // untrimmed size = the node's content size
    Size textureSize;      // texture size in pixels (0 for a flat-colour quad)
    bool flippedX = false;
    bool flippedY = false;
    Color4B color{255, 255, 255, 255};  // displayed colour and opacity
};

// The four corners (bottom-left, bottom-right, top-left, top-right) of a sprite's quad: node-space
// corners of the trimmed rectangle mapped through `nodeToWorld`, with the uv of the texture rectangle
// (honouring rotation and flips; a flip also mirrors the offset) and the colour.
std::array<Vertex, 4> computeSpriteQuad(const SpriteQuadParams& params, const AffineTransform& nodeToWorld);

class Sprite : public Node {
public:
    // An empty sprite (no texture, draws nothing until given one).
    static RefPtr<Sprite> create();
    // A sprite of a whole image file (through the texture cache); empty (logged) when it cannot load.
    static RefPtr<Sprite> create(const std::string& filename);
    // A sprite of a frame in the sprite-frame cache; empty (logged) when the frame is not loaded.
    static RefPtr<Sprite> createWithSpriteFrameName(const std::string& frameName);
    // A sprite of a frame; empty (logged) without one.
    static RefPtr<Sprite> createWithSpriteFrame(RefPtr<SpriteFrame> frame);
    // A sprite of a whole texture; empty (logged) without one.
    static RefPtr<Sprite> createWithTexture(RefPtr<Texture2D> texture);
    // A sprite of a rectangle of a texture (pixels, origin top-left).
    static RefPtr<Sprite> createWithTexture(RefPtr<Texture2D> texture, const Rect& rect,
                                            bool rotated = false);

    bool init() override;

    // Shows a frame; its texture, rectangle, offset and size replace the current ones.
    void setSpriteFrame(RefPtr<SpriteFrame> frame);
    // Shows the cached frame of that name; a missing one is logged and the picture stays.
    void setSpriteFrame(const std::string& frameName);
    // The frame shown now (made from the texture and rectangle when the sprite was not given one).
    RefPtr<SpriteFrame> getSpriteFrame() const;
    // Whether the frame's texture, rectangle, rotation and offset are those shown.
    bool isFrameDisplayed(const SpriteFrame* frame) const;

    // Texture and the rectangle of it that is shown (pixels, origin top-left).
    void setTexture(RefPtr<Texture2D> texture);
    Texture2D* getTexture() const { return _texture.get(); }
    // Shows a rectangle of the texture, untrimmed; the content size becomes its size.
    void setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }
    // Shows a rectangle, rotated or not, as part of a picture of `untrimmedSize` (the content size).
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rotated; }
    // Offset of the trimmed picture's centre from the content's centre (before flips).
    const Vec2& getOffsetPosition() const { return _offset; }

    // Mirrors the picture left-right / top-bottom.
    void setFlippedX(bool flipped) {
        _flippedX = flipped;
        _localQuadDirty = true;
    }
    bool isFlippedX() const { return _flippedX; }
    void setFlippedY(bool flipped) {
        _flippedY = flipped;
        _localQuadDirty = true;
    }
    bool isFlippedY() const { return _flippedY; }
    // How the sprite blends (Normal by default).
    void setBlendMode(BlendMode mode) { _blend = mode; }
    BlendMode getBlendMode() const { return _blend; }

    // The quad draw() would submit for this world transform, opacity and colour.
    std::array<Vertex, 4> computeQuad(const AffineTransform& worldTransform, uint8_t opacity,
                                      const Color3B& color) const;
    void setContentSize(const Size& size) override;
    void draw(RenderQueue& queue, const AffineTransform& worldTransform, uint8_t opacity,
              const Color3B& color) override;

protected:
    Sprite() = default;

private:
    // The quad in node space, made again only when the picture changes: a frame maps just its corners.
    const std::array<Vertex, 4>& localQuad() const {
        if (_localQuadDirty) {
            updateLocalQuad();
        }
        return _localQuad;
    }
    void updateLocalQuad() const;
    void takeTexture();

    RefPtr<Texture2D> _texture;
    RefPtr<SpriteFrame> _spriteFrame;
    Rect _rect;
    bool _rotated = false;
    Vec2 _offset;
    bool _flippedX = false;
    bool _flippedY = false;
    BlendMode _blend = BlendMode::Normal;
    mutable std::array<Vertex, 4> _localQuad;
    mutable bool _localQuadDirty = true;
};

}  // namespace eng
