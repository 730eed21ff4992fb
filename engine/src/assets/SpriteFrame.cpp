/*
 * Builds frames, each a rect of a shared texture with its rotation, offset and original size;
 * create adds the frame to the texture's count of holders and the destructor takes it off again.
 */
#include "engine/SpriteFrame.h"

#include "engine/Log.h"

namespace eng {

RefPtr<SpriteFrame> SpriteFrame::create(RefPtr<Texture2D> texture, const Rect& rect) {
    return create(std::move(texture), rect, false, Vec2::ZERO, rect.size);
}

RefPtr<SpriteFrame> SpriteFrame::create(RefPtr<Texture2D> texture, const Rect& rect, bool rotated,
                                        const Vec2& offset, const Size& originalSize) {
    if (!texture) {
        log("SpriteFrame: no texture");
        return nullptr;
    }
    RefPtr<SpriteFrame> f(new SpriteFrame());
    f->_texture = std::move(texture);
    // TextureCache::makeRoom compares this count with the reference count to find textures that
    // frames alone hold.
    f->_texture->addFrameHolder();
    f->_rect = rect;
    f->_rotated = rotated;
    f->_offset = offset;
    f->_originalSize = originalSize;
    return f;
}

SpriteFrame::~SpriteFrame() {
    if (_texture) {
        _texture->removeFrameHolder();
    }
}

RefPtr<SpriteFrame> SpriteFrame::clone() const {
    return create(_texture, _rect, _rotated, _offset, _originalSize);
}

}  // namespace eng
