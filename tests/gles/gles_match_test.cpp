// The GLES renderer against the SDL software renderer: the same scenes (sprites turned, scaled and
// flipped, opacity and tint, additive light, premultiplied textures, a cross-fade, bars, flat colour,
// a whole-screen background stored turned) drawn through both must give the same picture.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "GlesCanvas.h"
#include "engine/Director.h"
#include "engine/Image.h"
#include "engine/Layer.h"
#include "engine/ParticleSystem.h"
#include "engine/PngWriter.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/TextureCache.h"
#include "engine/Transition.h"

namespace eng::test {
namespace {

// A soft disc of `side` pixels, white fading out to its rim; premultiplied or straight.
RefPtr<Texture2D> glow(int side, Color3B colour, bool premultiplied) {
    std::vector<uint8_t> px(static_cast<size_t>(side * side) * 4);
    const float r = static_cast<float>(side) / 2.f;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            float d = std::hypot(static_cast<float>(x) + 0.5f - r, static_cast<float>(y) + 0.5f - r) / r;
            auto a = static_cast<uint8_t>(std::lround(255.f * std::clamp(1.f - d, 0.f, 1.f)));
            uint8_t* p = &px[static_cast<size_t>(y * side + x) * 4];
            p[0] = premultiplied ? premultiplyChannel(colour.r, a) : colour.r;
            p[1] = premultiplied ? premultiplyChannel(colour.g, a) : colour.g;
            p[2] = premultiplied ? premultiplyChannel(colour.b, a) : colour.b;
            p[3] = a;
        }
    }
    return Texture2D::createWithRGBA(std::move(px), side, side, premultiplied);
}

RefPtr<Sprite> sprite(RefPtr<Texture2D> texture, float x, float y, float scale, float rotation = 0.f) {
    auto s = Sprite::createWithTexture(std::move(texture));
    s->setPosition(x, y);
    s->setScale(scale);
    s->setRotation(rotation);
    return s;
}

void fill(RenderQueue& q, Color4B c, BlendMode blend = BlendMode::Normal) {
    auto quad = RenderCanvas::quad(0, 0, 960, 1280, c);
    q.submitQuads(nullptr, blend, quad.data(), 1);
}

void visit(RenderQueue& q, Node& node) {
    node.visit(q, AffineTransform::IDENTITY, 255, Color3B::WHITE);
}

// A whole-screen picture (960 x 1280, quadrants) kept turned a quarter clockwise in a bigger sheet,
// as the workshop background is.
RefPtr<Sprite> turnedBackground() {
    auto picture = quadrants(960, 1280);
    const int w = 960;
    const int h = 1280;
    const int sheetW = 1300;
    const int top = 20;
    std::vector<uint8_t> px(static_cast<size_t>(sheetW) * (w + 2 * top) * 4, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // picture (x, y) from the top sits in the sheet's row top + x, column h - 1 - y
            size_t from = (static_cast<size_t>(y) * w + x) * 4;
            size_t to = (static_cast<size_t>(top + x) * sheetW + static_cast<size_t>(h - 1 - y)) * 4;
            std::copy_n(&picture->getPixels()[from], 4, &px[to]);
        }
    }
    auto sheet = Texture2D::createWithRGBA(std::move(px), sheetW, w + 2 * top, false);
    auto s = Sprite::createWithSpriteFrame(
        SpriteFrame::create(sheet, Rect(0, top, w, h), true, Vec2::ZERO, Size(w, h)));
    s->setPosition(480, 640);
    s->setOpacity(220);  // over the black picture area: no pure colours
    return s;
}

struct Case {
    const char* name;
    int width, height;
    std::function<void(RenderQueue&)> draw;
};

// Scenes are built once and drawn through both renderers, so both see the very same quads.
std::vector<Case> scenes() {
    std::vector<Case> out;

    auto turned = sprite(quadrants(160, 80), 300, 900, 1.2f, 90.f);
    auto tilted = sprite(quadrants(200, 200), 520, 850, 1.1f, 30.f);
    auto flipped = sprite(quadrants(140, 140), 300, 400, 1.4f);
    flipped->setFlippedX(true);
    auto trimmed = Sprite::createWithSpriteFrame(SpriteFrame::create(
        solidTexture(10, 10, {255, 0, 255, 255}), Rect(0, 0, 10, 10), false, Vec2(12, 8), Size(40, 40)));
    trimmed->setPosition(560, 400);
    trimmed->setScale(5.f);
    out.push_back({"sprites turned, scaled and flipped", 720, 1280, [=](RenderQueue& q) {
                       fill(q, {20, 30, 60, 255});
                       for (auto* s : {turned.get(), tilted.get(), flipped.get(), trimmed.get()}) {
                           visit(q, *s);
                       }
                   }});

    auto half = sprite(solidTexture(8, 8, {255, 255, 255, 255}), 350, 640, 40.f);
    half->setOpacity(128);
    auto tinted = sprite(solidTexture(8, 8, {255, 255, 255, 255}), 650, 640, 30.f, 45.f);
    tinted->setColor(Color3B(40, 220, 90));
    tinted->setOpacity(200);
    auto red = sprite(quadrants(200, 200), 480, 300, 1.f);
    red->setColor(Color3B(255, 0, 0));
    red->setBlendMode(BlendMode::Additive);
    out.push_back({"opacity and tint", 480, 640, [=](RenderQueue& q) {
                       fill(q, {0, 0, 200, 255});
                       for (auto* s : {half.get(), tinted.get(), red.get()}) {
                           visit(q, *s);
                       }
                   }});

    seedRandom(7);
    auto sparks = ParticleSystem::createFireworks(400);
    sparks->setTexture(glow(12, Color3B(255, 230, 150), false));
    for (int i = 0; i < 90; ++i) {
        sparks->update(1.f / 60);
    }
    auto softAdd = sprite(glow(64, Color3B(80, 160, 255), true), 250, 300, 4.f);
    softAdd->setBlendMode(BlendMode::Additive);
    out.push_back({"additive light", 720, 1280, [=](RenderQueue& q) {
                       fill(q, {30, 20, 40, 255});
                       auto a = RenderCanvas::quad(100, 100, 600, 600, {0, 90, 0, 255});
                       auto b = RenderCanvas::quad(400, 400, 900, 900, {90, 0, 0, 160});
                       q.submitQuads(nullptr, BlendMode::Additive, a.data(), 1);
                       q.submitQuads(nullptr, BlendMode::Additive, b.data(), 1);
                       visit(q, *sparks);
                       visit(q, *softAdd);
                   }});

    auto discPre = sprite(glow(64, Color3B(255, 120, 40), true), 300, 800, 5.f);
    auto discStraight = sprite(glow(64, Color3B(255, 120, 40), false), 660, 800, 5.f);
    auto discFaded = sprite(glow(64, Color3B(60, 255, 200), true), 480, 360, 6.f, 20.f);
    discFaded->setOpacity(160);
    out.push_back({"premultiplied textures", 480, 640, [=](RenderQueue& q) {
                       fill(q, {40, 40, 120, 255});
                       for (auto* s : {discPre.get(), discStraight.get(), discFaded.get()}) {
                           visit(q, *s);
                       }
                   }});

    auto wide = sprite(quadrants(600, 200), 480, 640, 1.f, 10.f);
    wide->setScale(2.f);  // 1200 points across: past both edges of the picture
    out.push_back({"bars on a wide frame", 800, 450, [=](RenderQueue& q) {
                       fill(q, {90, 90, 90, 255});
                       visit(q, *wide);
                   }});

    out.push_back({"flat colour", 360, 640, [](RenderQueue& q) {
                       fill(q, {0, 0, 200, 255});
                       auto a = RenderCanvas::quad(100, 200, 700, 900, {255, 255, 255, 128});
                       q.submitQuads(nullptr, BlendMode::Normal, a.data(), 1);
                       auto b = RenderCanvas::quad(300, 500, 900, 1200, {0, 120, 40, 255});
                       q.submitQuads(nullptr, BlendMode::Additive, b.data(), 1);
                   }});

    auto background = turnedBackground();
    auto onTop = sprite(glow(64, Color3B(255, 255, 255), true), 480, 640, 6.f);
    out.push_back({"turned background and nested layers", 360, 640, [=](RenderQueue& q) {
                       visit(q, *background);
                       q.beginLayer();
                       fill(q, {0, 255, 0, 255});
                       q.beginLayer();
                       fill(q, {0, 0, 255, 255});
                       q.endLayer(0);
                       visit(q, *onTop);
                       q.endLayer(100);
                   }});
    return out;
}

// How two pictures of the same scene differ. The two rasterisers round edges differently, so an edge
// may fall a pixel apart; and SDL samples turned textures nearest, half a texel off, where GL
// interpolates between texels. Either way a right pixel's colour lies between the colours the other
// picture shows within two pixels of it (a pixel of edge rounding, half a texel of offset and a
// texel of interpolation, while a texel covers at most about a pixel and a half, as the game's art
// does at phone and tablet sizes; the scenes keep to that). So a differing pixel counts as explained
// when each of its channels is within the range of the other picture's 5 x 5 pixels around it, both
// ways. A sprite misplaced by more than two pixels, a wrong blend or a wrong colour is not explained.
struct Difference {
    int maxChannel = 0;   // largest difference of any channel anywhere
    int differing = 0;    // pixels off by more than kChannelTolerance in some channel
    int unexplained = 0;  // differing pixels outside the range around them
    int pixels = 0;
};

// Blending in 8 bits rounds differently on each side: SDL's software blitter divides by 256 where GL
// divides by 255, and chains of blends add up.
constexpr int kChannelTolerance = 6;

int channelDistance(Rgba a, Rgba b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

constexpr int kNeighbourhood = 2;

// Whether `want` lies, channel by channel, within the range of `in` around (x, y).
bool withinRange(const Picture& in, int x, int y, Rgba want) {
    Rgba lo{255, 255, 255, 0};
    Rgba hi{0, 0, 0, 0};
    for (int ny = std::max(y - kNeighbourhood, 0); ny <= std::min(y + kNeighbourhood, in.height - 1); ++ny) {
        for (int nx = std::max(x - kNeighbourhood, 0); nx <= std::min(x + kNeighbourhood, in.width - 1);
             ++nx) {
            Rgba p = in.at(nx, ny);
            lo = {std::min(lo.r, p.r), std::min(lo.g, p.g), std::min(lo.b, p.b), 0};
            hi = {std::max(hi.r, p.r), std::max(hi.g, p.g), std::max(hi.b, p.b), 0};
        }
    }
    auto inside = [](int v, int l, int h) {
        return v >= l - kChannelTolerance && v <= h + kChannelTolerance;
    };
    return inside(want.r, lo.r, hi.r) && inside(want.g, lo.g, hi.g) && inside(want.b, lo.b, hi.b);
}

Difference compare(const Picture& a, const Picture& b) {
    Difference d;
    d.pixels = a.width * a.height;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            int dist = channelDistance(a.at(x, y), b.at(x, y));
            d.maxChannel = std::max(d.maxChannel, dist);
            if (dist <= kChannelTolerance) {
                continue;
            }
            ++d.differing;
            if (!withinRange(b, x, y, a.at(x, y)) || !withinRange(a, x, y, b.at(x, y))) {
                ++d.unexplained;
            }
        }
    }
    return d;
}

void save(const Picture& p, const std::string& path) {
    std::vector<uint8_t> opaque = p.rgba;
    for (size_t i = 3; i < opaque.size(); i += 4) {
        opaque[i] = 255;
    }
    writePng(path, opaque.data(), p.width, p.height, p.width * 4);
}

std::string fileName(std::string name) {
    for (char& c : name) {
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return std::string(GLES_OUTPUT_DIR) + "/" + name;
}

class GlesMatch : public ::testing::Test {
protected:
    void SetUp() override {
        GLES_REQUIRE_CONTEXT();
        Director::getInstance()->reset();
    }

    // Draws `draw` on both renderers and checks the pictures agree; writes both as PNGs when they
    // do not (or when asked).
    void expectSamePicture(const char* name, int width, int height,
                           const std::function<void(RenderQueue&)>& draw, bool keepPictures = false) {
        SCOPED_TRACE(name);
        RenderCanvas sdl(width, height);
        sdl.begin();
        draw(*sdl.renderer);
        sdl.end();
        GlesCanvas gles(width, height);
        gles.begin();
        draw(*gles.renderer);
        gles.end();
        Picture a = picture(sdl);
        Picture b = gles.read();
        Difference d = compare(a, b);
        double share = static_cast<double>(d.differing) / d.pixels;
        double unexplained = static_cast<double>(d.unexplained) / d.pixels;
        std::printf("%-40s %4d x %-4d max channel %3d, differing %.3f%%, unexplained %.3f%%\n", name, width,
                    height, d.maxChannel, 100 * share, 100 * unexplained);
        EXPECT_LE(share, 0.02) << d.differing << " of " << d.pixels << " pixels differ";
        EXPECT_LE(unexplained, 0.002)
            << d.unexplained << " of " << d.pixels << " pixels differ beyond an edge";
        if (keepPictures || HasFailure()) {
            save(a, fileName(name) + "_sdl.png");
            save(b, fileName(name) + "_gles.png");
        }
    }
};

TEST_F(GlesMatch, ScenesLookTheSameThroughBothRenderers) {
    for (const Case& s : scenes()) {
        expectSamePicture(s.name, s.width, s.height, s.draw, s.name == std::string("additive light"));
    }
}

TEST_F(GlesMatch, CrossFadeHalfWayOnAWideFrame) {
    Director* d = Director::getInstance();
    d->setFrameSize(Size(1000, 640));
    d->setDesignResolutionSize(960, 1280, ResolutionPolicy::FixedHeight);
    auto from = Scene::create();
    from->addChild(LayerColor::create({200, 40, 40, 255}));
    from->addChild(sprite(quadrants(240, 240), 300, 700, 1.f, 15.f));
    auto to = Scene::create();
    to->addChild(LayerColor::create({30, 60, 220, 255}));
    to->addChild(sprite(glow(64, Color3B(255, 240, 120), true), 600, 500, 6.f));
    d->runWithScene(from);
    d->replaceScene(TransitionCrossFade::create(1.f, to));
    for (int i = 0; i < 30; ++i) {
        d->tick(1.f / 60);
    }
    expectSamePicture(
        "cross-fade half way", 1000, 640, [d](RenderQueue& q) { d->drawScene(q); }, true);
}

// A straight picture as a packer writes it: a red disc with a soft rim, transparent texels black.
RefPtr<Texture2D> straightDiscThroughTheCache(int side) {
    std::vector<uint8_t> px(static_cast<size_t>(side * side) * 4, 0);
    const float r = static_cast<float>(side) / 2.f;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            float d = std::hypot(static_cast<float>(x) + 0.5f - r, static_cast<float>(y) + 0.5f - r);
            float cover = std::clamp(r - 2.f - d, 0.f, 1.f);
            if (cover > 0.f) {
                uint8_t* p = &px[static_cast<size_t>(y * side + x) * 4];
                p[0] = 200;
                p[1] = 40;
                p[2] = 40;
                p[3] = static_cast<uint8_t>(std::lround(255.f * cover));
            }
        }
    }
    Image image;
    EXPECT_TRUE(image.initWithRGBA(std::move(px), side, side, false));
    return TextureCache::getInstance()->addImage(std::move(image), "straight disc");
}

// Scaled up on a light background, the disc's rim blends from red to the background on both
// renderers, never through a darker ring (black transparent texels filtered into the edge).
TEST_F(GlesMatch, AScaledPictureOnALightBackgroundHasNoDarkFringe) {
    RefPtr<Texture2D> disc = straightDiscThroughTheCache(32);
    ASSERT_TRUE(disc->hasPremultipliedAlpha());  // the cache made it so, once
    auto big = sprite(disc, 480, 640, 24.f);
    auto draw = [&](RenderQueue& q) {
        fill(q, {235, 235, 235, 255});
        visit(q, *big);
    };
    expectSamePicture("scaled picture on a light background", 480, 640, draw);
    RenderCanvas sdl(480, 640);
    sdl.begin();
    draw(*sdl.renderer);
    sdl.end();
    GlesCanvas gles(480, 640);
    gles.begin();
    draw(*gles.renderer);
    gles.end();
    const Picture pictures[] = {picture(sdl), gles.read()};
    for (const Picture& p : pictures) {
        // Across the rim on the middle row: no pixel darker than the disc's own red.
        int darkest = 3 * 255;
        for (int x = 0; x < p.width; ++x) {
            const Rgba c = p.at(x, p.height / 2);
            darkest = std::min(darkest, c.r + c.g + c.b);
        }
        EXPECT_GE(darkest, 200 + 40 + 40 - 9);
    }
    TextureCache::getInstance()->removeAllTextures();
}

}  // namespace
}  // namespace eng::test
