/*
 * Draws a rectangle of a texture as a quad, including trimmed and rotated atlas frames. The
 * setters store the texture, rectangle, offset and flags and mark the cached local quad dirty;
 * updateLocalQuad rebuilds it in the node's own space. Drawing then supplies the world transform,
 * colour and opacity, so moving or fading a sprite does not need a rebuild. Code that changes an
 * input of the quad has to set the dirty flag.
 */
#include "engine/Sprite.h"

#include <utility>

#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace eng {

std::array<Vertex, 4> computeSpriteQuad(const SpriteQuadParams& p, const AffineTransform& nodeToWorld) {
    // The trimmed rectangle inside the content, centred on the original's centre plus the offset.
    // A flip mirrors the whole picture, so the offset flips with it.
    float offsetX = p.flippedX ? -p.offset.x : p.offset.x;
    float offsetY = p.flippedY ? -p.offset.y : p.offset.y;
    // The first term moves the rectangle, the second centres it. With an original width of 100, a
    // trimmed width of 60 and an offset of 5, x runs from 25 to 85; flipped, from 15 to 75, the
    // exact mirror image within the 100.
    float x1 = offsetX + (p.originalSize.width - p.rect.size.width) * 0.5f;
    float y1 = offsetY + (p.originalSize.height - p.rect.size.height) * 0.5f;
    float x2 = x1 + p.rect.size.width;
    float y2 = y1 + p.rect.size.height;

    // uv of the picture's corners: bottom-left, bottom-right, top-left, top-right.
    Vec2 uv[4];
    // Without a texture size there is nothing to divide by, so the uv step is skipped and just the
    // positions are worked out.
    if (p.textureSize.width > 0.f && p.textureSize.height > 0.f) {
        float tw = p.textureSize.width;
        float th = p.textureSize.height;
        if (p.rotated) {
            // Turned 90 degrees clockwise: the picture's left edge runs along the stored top edge.
            float left = p.rect.origin.x / tw;
            // The rectangle keeps the picture's upright size, so width and height trade places in
            // the texture. A 30 x 50 picture stored at (10, 20) in a 100 x 100 texture spans u
            // from 0.1 to 0.6 and v from 0.2 to 0.5.
            float right = (p.rect.origin.x + p.rect.size.height) / tw;
            float top = p.rect.origin.y / th;
            float bottom = (p.rect.origin.y + p.rect.size.width) / th;
            uv[0] = {left, top};
            uv[1] = {left, bottom};
            uv[2] = {right, top};
            uv[3] = {right, bottom};
        } else {
            float left = p.rect.origin.x / tw;
            float right = (p.rect.origin.x + p.rect.size.width) / tw;
            float top = p.rect.origin.y / th;
            float bottom = (p.rect.origin.y + p.rect.size.height) / th;
            uv[0] = {left, bottom};
            uv[1] = {right, bottom};
            uv[2] = {left, top};
            uv[3] = {right, top};
        }
        // Flips exchange the uv between picture corners, after rotation has been dealt with, so
        // the same swaps serve both cases. With both flips set, each corner gets the uv of the one
        // diagonally opposite.
        if (p.flippedX) {
            std::swap(uv[0], uv[1]);
            std::swap(uv[2], uv[3]);
        }
        if (p.flippedY) {
            std::swap(uv[0], uv[2]);
            std::swap(uv[1], uv[3]);
        }
    }

    // Same corner order as uv, since the loop pairs the two by index.
    const Vec2 corners[4] = {{x1, y1}, {x2, y1}, {x1, y2}, {x2, y2}};
    std::array<Vertex, 4> quad;
    for (int i = 0; i < 4; ++i) {
        Vec2 w = nodeToWorld.apply(corners[i]);
        quad[i].x = w.x;
        quad[i].y = w.y;
        quad[i].r = p.color.r;
        quad[i].g = p.color.g;
        quad[i].b = p.color.b;
        quad[i].a = p.color.a;
        quad[i].u = uv[i].x;
        quad[i].v = uv[i].y;
    }
    return quad;
}

RefPtr<Sprite> Sprite::create() {
    RefPtr<Sprite> s(new Sprite());
    return s->init() ? s : nullptr;
}

RefPtr<Sprite> Sprite::create(const std::string& filename) {
    RefPtr<Texture2D> texture = TextureCache::getInstance()->addImage(filename);
    if (!texture) {
        log("Sprite: %s: no picture", filename.c_str());
        return nullptr;
    }
    return createWithTexture(std::move(texture));
}

RefPtr<Sprite> Sprite::createWithSpriteFrameName(const std::string& frameName) {
    RefPtr<SpriteFrame> frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) {
        return nullptr;  // the cache logged the name
    }
    return createWithSpriteFrame(std::move(frame));
}

RefPtr<Sprite> Sprite::createWithSpriteFrame(RefPtr<SpriteFrame> frame) {
    if (!frame) {
        log("Sprite: no sprite frame");
        return nullptr;
    }
    RefPtr<Sprite> s = create();
    if (s) {
        s->setSpriteFrame(std::move(frame));
    }
    return s;
}

RefPtr<Sprite> Sprite::createWithTexture(RefPtr<Texture2D> texture) {
    if (!texture) {
        log("Sprite: no texture");
        return nullptr;
    }
    // The size has to be read here, before the next statement moves the texture away.
    Rect rect(Vec2::ZERO, texture->getContentSize());
    return createWithTexture(std::move(texture), rect, false);
}

RefPtr<Sprite> Sprite::createWithTexture(RefPtr<Texture2D> texture, const Rect& rect, bool rotated) {
    if (!texture) {
        log("Sprite: no texture");
        return nullptr;
    }
    RefPtr<Sprite> s = create();
    if (s) {
        s->setTexture(std::move(texture));
        // On a new sprite setTexture has just chosen the whole texture, so the wanted rectangle
        // must be set after it. Passing rect.size as the untrimmed size means that nothing counts
        // as trimmed.
        s->setTextureRect(rect, rotated, rect.size);
    }
    return s;
}

bool Sprite::init() {
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

void Sprite::setSpriteFrame(RefPtr<SpriteFrame> frame) {
    if (!frame) {
        log("Sprite: setSpriteFrame without a frame; the picture stays");
        return;
    }
    // Assigned directly and not through setTexture, whose fallback to the whole texture is of no
    // use when the frame brings its own rectangle.
    _texture = frame->getTexture();
    takeTexture();
    _offset = frame->getOffset();
    _localQuadDirty = true;
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
    // The frame is moved last because the lines above still read from it.
    _spriteFrame = std::move(frame);
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    RefPtr<SpriteFrame> frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (frame) {
        setSpriteFrame(std::move(frame));
    }
}

// Compares everything the quad takes from a frame, not just the pointer, so an equal frame counts
// as displayed and a sprite changed since then does not.
bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const {
    return frame != nullptr && frame->getTexture() == _texture.get() && frame->getRect() == _rect &&
           frame->isRotated() == _rotated && frame->getOffset() == _offset &&
           frame->getOriginalSize() == getContentSize();
}

RefPtr<SpriteFrame> Sprite::getSpriteFrame() const {
    // setTexture and setTextureRect leave the stored frame in place, so it may be out of date. It
    // is returned only if it still matches; otherwise a new frame is built from the current state.
    if (_spriteFrame && isFrameDisplayed(_spriteFrame.get())) {
        return _spriteFrame;
    }
    if (!_texture) {
        return nullptr;
    }
    return SpriteFrame::create(_texture, _rect, _rotated, _offset, getContentSize());
}

void Sprite::takeTexture() {
    // A texture the cache evicted while only frames held it comes back now, before it is drawn.
    if (_texture) {
        _texture->makeResident();
        _texture->markUsed();
    }
}

void Sprite::setTexture(RefPtr<Texture2D> texture) {
    // Read before anything changes: a sprite that already has a rectangle keeps it when its
    // texture is exchanged, and only one without a rectangle takes the whole new texture.
    bool hadRect = _rect.size.width > 0.f || _rect.size.height > 0.f;
    _texture = std::move(texture);
    takeTexture();
    _localQuadDirty = true;
    if (_texture && !hadRect) {
        setTextureRect(Rect(Vec2::ZERO, _texture->getContentSize()));
    }
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    _rect = rect;
    _rotated = rotated;
    _localQuadDirty = true;
    // The content size holds the untrimmed size. updateLocalQuad reads it back as originalSize to
    // place the trimmed rectangle.
    setContentSize(untrimmedSize);
}

void Sprite::setContentSize(const Size& size) {
    Node::setContentSize(size);
    // The trimmed rectangle is centred in the content, so a new content size shifts the quad even
    // though the rectangle keeps its size.
    _localQuadDirty = true;
}

void Sprite::updateLocalQuad() const {
    SpriteQuadParams p;
    p.rect = _rect;
    p.rotated = _rotated;
    p.offset = _offset;
    p.originalSize = getContentSize();
    p.textureSize = _texture ? _texture->getContentSize() : Size::ZERO;
    p.flippedX = _flippedX;
    p.flippedY = _flippedY;
    // The identity transform keeps the vertices in local space. No colour is set in the
    // parameters, as colour and opacity are supplied when the quad is mapped or submitted.
    _localQuad = computeSpriteQuad(p, AffineTransform::IDENTITY);
    _localQuadDirty = false;
}

std::array<Vertex, 4> Sprite::computeQuad(const AffineTransform& worldTransform, uint8_t opacity,
                                          const Color3B& color) const {
    const std::array<Vertex, 4>& local = localQuad();
    const Color4B c(color.r, color.g, color.b, opacity);
    std::array<Vertex, 4> quad;
    for (size_t k = 0; k < 4; ++k) {
        quad[k] = RenderQueue::mapVertex(local[k], worldTransform, c);
    }
    return quad;
}

void Sprite::draw(RenderQueue& queue, const AffineTransform& worldTransform, uint8_t opacity,
                  const Color3B& color) {
    // A sprite without a texture or with an empty rectangle submits nothing, so such a state is
    // valid and simply invisible.
    if (!_texture || _rect.size.width <= 0.f || _rect.size.height <= 0.f) {
        return;
    }
    queue.submitQuad(_texture.get(), _blend, localQuad().data(), worldTransform,
                     Color4B(color.r, color.g, color.b, opacity));
}

}  // namespace eng
