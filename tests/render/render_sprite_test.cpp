// Sprites and scenes drawn through the SDL renderer on the software rasteriser, read back at known
// pixels: the whole transform, opacity, flips, frames stored rotated or trimmed, the cross-fade.
#include <gtest/gtest.h>

#include "RenderCanvas.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Transition.h"

namespace eng::test {
namespace {

constexpr int kTol = 4;

// At 960 x 1280 one point is one pixel; this reads the world point (x, y).
Rgba at(const RenderCanvas& c, float x, float y) {
    return c.pixel(static_cast<int>(x), static_cast<int>(1280.f - y));
}

void draw(RenderCanvas& c, Node& node, Color4B background = {0, 0, 0, 255}) {
    c.begin();
    c.fill(background);
    node.visit(*c.renderer, AffineTransform::IDENTITY, 255, Color3B::WHITE);
    c.end();
}

class RenderSprite : public ::testing::Test {
protected:
    void SetUp() override { Director::getInstance()->reset(); }
    RenderCanvas canvas{960, 1280};
};

TEST_F(RenderSprite, RotatedAndScaledCornersLandWhereTheTransformPutsThem) {
    auto sprite = Sprite::createWithTexture(quadrants(20, 20));
    ASSERT_TRUE(sprite);
    sprite->setPosition(480, 640);
    sprite->setScale(8.f, 4.f);  // 160 wide, 80 tall
    sprite->setRotation(90.f);   // clockwise: now 80 wide, 160 tall
    draw(canvas, *sprite);
    // Quarter turn clockwise: top left goes to top right, top right to bottom right, and so on.
    EXPECT_RGB_NEAR(at(canvas, 500, 700), 255, 0, 0, kTol);    // red, top right
    EXPECT_RGB_NEAR(at(canvas, 500, 580), 0, 255, 0, kTol);    // green, bottom right
    EXPECT_RGB_NEAR(at(canvas, 460, 580), 255, 255, 0, kTol);  // yellow, bottom left
    EXPECT_RGB_NEAR(at(canvas, 460, 700), 0, 0, 255, kTol);    // blue, top left
    EXPECT_RGB_NEAR(at(canvas, 443, 717), 0, 0, 255, kTol);    // just inside the corner (440, 720)
    EXPECT_RGB_NEAR(at(canvas, 435, 640), 0, 0, 0, 0);         // just outside the 80-wide extent
    EXPECT_RGB_NEAR(at(canvas, 480, 725), 0, 0, 0, 0);         // just above the 160-tall extent
}

TEST_F(RenderSprite, OpacityAndColourBlendOverWhatIsBelow) {
    auto sprite = Sprite::createWithTexture(solidTexture(8, 8, {255, 255, 255, 255}));
    sprite->setPosition(480, 640);
    sprite->setScale(20.f);
    sprite->setOpacity(128);
    draw(canvas, *sprite, {0, 0, 200, 255});
    EXPECT_RGB_NEAR(at(canvas, 480, 640), 128, 128, 228, kTol);

    sprite->setOpacity(255);
    sprite->setColor(Color3B(255, 0, 0));
    sprite->setBlendMode(BlendMode::Additive);
    draw(canvas, *sprite, {0, 100, 100, 255});
    EXPECT_RGB_NEAR(at(canvas, 480, 640), 255, 100, 100, kTol);
}

TEST_F(RenderSprite, FlippedFramesMirror) {
    auto sprite = Sprite::createWithTexture(quadrants(20, 20));
    sprite->setPosition(480, 640);
    sprite->setScale(8.f);
    sprite->setFlippedX(true);
    draw(canvas, *sprite);
    EXPECT_RGB_NEAR(at(canvas, 440, 680), 0, 255, 0, kTol);  // green now top left
    EXPECT_RGB_NEAR(at(canvas, 520, 600), 0, 0, 255, kTol);  // blue now bottom right
    sprite->setFlippedX(false);
    sprite->setFlippedY(true);
    draw(canvas, *sprite);
    EXPECT_RGB_NEAR(at(canvas, 440, 680), 0, 0, 255, kTol);  // blue now top left
    EXPECT_RGB_NEAR(at(canvas, 520, 600), 0, 255, 0, kTol);  // green now bottom right
}

TEST_F(RenderSprite, FrameStoredRotatedInItsSheetShowsUpright) {
    // The frame is 20 wide and 10 tall, red on its left half and green on its right; the sheet keeps
    // it turned a quarter clockwise at (4, 2): 10 wide and 20 tall, red on top, green below.
    const int w = 16;
    const int h = 24;
    std::vector<uint8_t> px(static_cast<size_t>(w * h) * 4, 0);
    for (int y = 2; y < 22; ++y) {
        for (int x = 4; x < 14; ++x) {
            uint8_t* p = &px[static_cast<size_t>(y * w + x) * 4];
            p[y < 12 ? 0 : 1] = 255;
            p[3] = 255;
        }
    }
    auto sheet = Texture2D::createWithRGBA(std::move(px), w, h, false);
    auto frame = SpriteFrame::create(sheet, Rect(4, 2, 20, 10), true, Vec2::ZERO, Size(20, 10));
    auto sprite = Sprite::createWithSpriteFrame(frame);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->getContentSize(), Size(20, 10));
    sprite->setPosition(480, 640);
    sprite->setScale(10.f);  // 200 x 100
    draw(canvas, *sprite);
    EXPECT_RGB_NEAR(at(canvas, 420, 640), 255, 0, 0, kTol);
    EXPECT_RGB_NEAR(at(canvas, 540, 640), 0, 255, 0, kTol);
    EXPECT_RGB_NEAR(at(canvas, 420, 680), 255, 0, 0, kTol);
    EXPECT_RGB_NEAR(at(canvas, 480, 695), 0, 0, 0, 0);  // above the 100-tall picture
}

TEST_F(RenderSprite, LargeFrameStoredRotatedFillsTheScreenUpright) {
    // A whole-screen picture (960 x 1280) kept turned in a big sheet, as the workshop background is:
    // every quadrant must show its own colour, in both triangles of the quad.
    const int side = 2048;
    const int w = 960;
    const int h = 1280;
    const int top = 70;
    std::vector<uint8_t> px(static_cast<size_t>(side) * side * 4, 0);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = px[i + 2] = px[i + 3] = 255;  // magenta around the frame
    }
    for (int sy = top; sy < top + w; ++sy) {
        for (int sx = 0; sx < h; ++sx) {
            int x = sy - top;    // picture column
            int y = h - 1 - sx;  // picture row, from the top
            bool right = x >= w / 2;
            bool bottom = y >= h / 2;
            uint8_t* p = &px[(static_cast<size_t>(sy) * side + static_cast<size_t>(sx)) * 4];
            p[0] = (!bottom && !right) || (bottom && right) ? 255 : 0;
            p[1] = right ? 255 : 0;
            p[2] = bottom && !right ? 255 : 0;
            p[3] = 255;
        }
    }
    auto sheet = Texture2D::createWithRGBA(std::move(px), side, side, false);
    auto frame = SpriteFrame::create(sheet, Rect(0, top, w, h), true, Vec2::ZERO, Size(w, h));
    auto sprite = Sprite::createWithSpriteFrame(frame);
    ASSERT_TRUE(sprite);
    sprite->setPosition(480, 640);
    draw(canvas, *sprite);
    const struct {
        float x, y;
        int r, g, b;
    } cases[] = {
        {60, 1220, 255, 0, 0},  {300, 900, 255, 0, 0},    // top left, deep in the upper triangle
        {900, 1220, 0, 255, 0}, {540, 700, 0, 255, 0},    // top right
        {60, 60, 0, 0, 255},    {420, 580, 0, 0, 255},    // bottom left
        {900, 60, 255, 255, 0}, {660, 380, 255, 255, 0},  // bottom right, deep in the lower triangle
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "at " << c.x << ", " << c.y);
        EXPECT_RGB_NEAR(at(canvas, c.x, c.y), c.r, c.g, c.b, kTol);
    }
}

TEST_F(RenderSprite, TrimmedFrameSitsAtItsOffset) {
    // A 40 x 40 picture trimmed to its 10 x 10 opaque part, whose centre is 12 right and 8 up of the
    // picture's centre.
    auto frame = SpriteFrame::create(solidTexture(10, 10, {255, 0, 255, 255}), Rect(0, 0, 10, 10), false,
                                     Vec2(12, 8), Size(40, 40));
    auto sprite = Sprite::createWithSpriteFrame(frame);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->getContentSize(), Size(40, 40));
    sprite->setPosition(480, 640);
    sprite->setScale(4.f);
    draw(canvas, *sprite);
    EXPECT_RGB_NEAR(at(canvas, 528, 672), 255, 0, 255, kTol);  // (480 + 48, 640 + 32)
    EXPECT_RGB_NEAR(at(canvas, 510, 654), 255, 0, 255, kTol);  // near its lower left (508, 652)
    EXPECT_RGB_NEAR(at(canvas, 505, 672), 0, 0, 0, 0);         // left of it
    EXPECT_RGB_NEAR(at(canvas, 480, 640), 0, 0, 0, 0);         // the untrimmed centre stays empty
}

TEST_F(RenderSprite, CrossFadeShowsBothScenesHalfWay) {
    Director* d = Director::getInstance();
    d->setFrameSize(Size(960, 1280));
    d->setDesignResolutionSize(960, 1280, ResolutionPolicy::FixedHeight);
    auto from = Scene::create();
    from->addChild(LayerColor::create({255, 0, 0, 255}));
    auto to = Scene::create();
    to->addChild(LayerColor::create({0, 0, 255, 255}));
    d->runWithScene(from);
    d->replaceScene(TransitionCrossFade::create(1.f, to));
    for (int i = 0; i < 30; ++i) {
        d->tick(1.f / 60);
    }
    canvas.begin();
    d->drawScene(*canvas.renderer);
    canvas.end();
    EXPECT_RGB_NEAR(at(canvas, 480, 640), 128, 0, 127, 12);
    for (int i = 0; i < 40; ++i) {
        d->tick(1.f / 60);
    }
    canvas.begin();
    d->drawScene(*canvas.renderer);
    canvas.end();
    EXPECT_RGB_NEAR(at(canvas, 480, 640), 0, 0, 255, 0);
}

}  // namespace
}  // namespace eng::test
