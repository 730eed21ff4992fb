// One picture of a sprite sheet: a texture, the rectangle of the trimmed picture in it (pixels, origin
// at the texture's top-left, size as displayed), whether it is stored turned 90 degrees clockwise (it
// then covers rect.height x rect.width pixels of the texture), the offset of the trimmed picture's
// centre from the original's centre (points, y up) and the original, untrimmed size.
#pragma once

#include "engine/Ref.h"
#include "engine/Texture2D.h"
#include "engine/Types.h"

namespace eng {

class SpriteFrame : public Ref {
public:
    // A frame of the whole rectangle, untrimmed; empty (logged) without a texture.
    static RefPtr<SpriteFrame> create(RefPtr<Texture2D> texture, const Rect& rect);
    // A frame with every field given; empty (logged) without a texture.
    static RefPtr<SpriteFrame> create(RefPtr<Texture2D> texture, const Rect& rect, bool rotated,
                                      const Vec2& offset, const Size& originalSize);

    Texture2D* getTexture() const { return _texture.get(); }
    const Rect& getRect() const { return _rect; }
    bool isRotated() const { return _rotated; }
    const Vec2& getOffset() const { return _offset; }
    const Size& getOriginalSize() const { return _originalSize; }
    // A copy that can be changed without touching the cached one.
    RefPtr<SpriteFrame> clone() const;
    ~SpriteFrame() override;

private:
    SpriteFrame() = default;
    RefPtr<Texture2D> _texture;
    Rect _rect;
    bool _rotated = false;
    Vec2 _offset;
    Size _originalSize;
};

}  // namespace eng
