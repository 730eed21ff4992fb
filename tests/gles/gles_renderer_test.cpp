// The GLES renderer's own life: textures freed with the engine's texture or the renderer, everything
// made again after a lost context without touching the new context's objects, frames with nothing in
// them, runs longer than one draw call takes, textures the GPU refuses, batching and layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "GlesCanvas.h"
#include "engine/Image.h"
#include "engine/TextureCache.h"
#include "engine/platform/TexturePieces.h"

namespace eng::test {
namespace {

constexpr int kTol = 3;

// Texture names alive in the current context, among the first few hundred (GL hands them out from 1).
int liveGlTextures() {
    int n = 0;
    for (GLuint name = 1; name < 256; ++name) {
        n += glIsTexture(name) ? 1 : 0;
    }
    return n;
}

class GlesRendererTest : public ::testing::Test {
protected:
    void SetUp() override { GLES_REQUIRE_CONTEXT(); }
    void draw(GlesCanvas& c, const Texture2D* texture) {
        auto q = RenderCanvas::quad(0, 0, 960, 1280);
        c.renderer->submitQuads(texture, BlendMode::Normal, q.data(), 1);
    }
};

TEST_F(GlesRendererTest, WorldPointsLandOnTheirPixels) {
    struct Case {
        int w, h;
        Vec2 inside[2], outside[2];  // frame pixels on either side of the bottom-left quarter's edges
    } cases[] = {
        {600, 800, {{0, 799}, {299, 400}}, {{300, 799}, {0, 399}}},          // scale 0.625
        {1200, 1200, {{150, 1199}, {599, 600}}, {{149, 1199}, {600, 599}}},  // bars of 150 pixels
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.w << " x " << k.h);
        GlesCanvas c(k.w, k.h);
        c.begin();
        auto q = RenderCanvas::quad(0, 0, 480, 640, {255, 0, 0, 255});  // bottom-left quarter
        c.renderer->submitQuads(nullptr, BlendMode::Normal, q.data(), 1);
        c.end();
        for (Vec2 p : k.inside) {
            EXPECT_RGB_NEAR(c.pixel(static_cast<int>(p.x), static_cast<int>(p.y)), 255, 0, 0, 0);
        }
        for (Vec2 p : k.outside) {
            Rgba px = c.pixel(static_cast<int>(p.x), static_cast<int>(p.y));
            EXPECT_NE(px.r, 255) << p.x << ", " << p.y;
        }
    }
}

TEST_F(GlesRendererTest, TranslucentLayerContentKeepsItsColour) {
    // Half-transparent white drawn in a layer, the layer put on whole over blue: the same as drawing
    // the white straight onto the blue (a layer composited as straight colour would darken it).
    GlesCanvas c(60, 80);
    c.begin();
    auto blue = RenderCanvas::quad(0, 0, 960, 1280, {0, 0, 200, 255});
    c.renderer->submitQuads(nullptr, BlendMode::Normal, blue.data(), 1);
    c.renderer->beginLayer();
    auto white = RenderCanvas::quad(0, 0, 960, 1280, {255, 255, 255, 128});
    c.renderer->submitQuads(nullptr, BlendMode::Normal, white.data(), 1);
    c.renderer->endLayer(255);
    c.end();
    EXPECT_RGB_NEAR(c.pixel(30, 40), 128, 128, 228, kTol);
}

TEST_F(GlesRendererTest, TexturesAreFreedWithTheEngineTextureOrTheRenderer) {
    auto kept = solidTexture(4, 4, {0, 255, 0, 255});
    {
        GlesCanvas c(30, 40);
        auto dropped = solidTexture(4, 4, {255, 0, 0, 255});
        c.begin();
        draw(c, kept.get());
        draw(c, dropped.get());
        const int live = liveGlTextures();
        EXPECT_EQ(c.renderer->getTextureCount(), 2);
        dropped = nullptr;  // dies with the run still pointing at it: the run goes out first
        EXPECT_EQ(c.renderer->getTextureCount(), 1);
        EXPECT_EQ(liveGlTextures(), live - 1);
        c.end();
        EXPECT_RGB_NEAR(c.pixel(15, 20), 255, 0, 0, kTol);

        c.renderer.reset();  // the renderer goes first: its GL textures go with it
        EXPECT_EQ(liveGlTextures(), 0);
    }
    // The texture outlived its renderer; a new one uploads it again, and dropping it touches neither.
    GlesCanvas c(30, 40);
    c.begin();
    draw(c, kept.get());
    c.end();
    EXPECT_RGB_NEAR(c.pixel(15, 20), 0, 255, 0, kTol);
    EXPECT_EQ(c.renderer->getUploadCount(), 1);
    kept = nullptr;
    EXPECT_EQ(c.renderer->getTextureCount(), 0);
}

TEST_F(GlesRendererTest, LostContextIsForgottenAndEverythingIsMadeAgain) {
    ASSERT_TRUE(EglContext::instance().replaceContext());  // a fresh context numbers its objects from 1
    auto tex = solidTexture(4, 4, {255, 0, 0, 255});
    auto c = std::make_unique<GlesCanvas>(30, 40);
    c->begin();
    c->renderer->beginLayer();  // a layer target exists too
    draw(*c, tex.get());
    c->renderer->endLayer(255);
    c->end();
    ASSERT_EQ(c->renderer->getUploadCount(), 1);

    ASSERT_TRUE(EglContext::instance().replaceContext());
    // The new context hands out the old names again; these are somebody else's and must survive.
    GLuint others[8] = {};
    glGenTextures(8, others);
    for (GLuint name : others) {
        glBindTexture(GL_TEXTURE_2D, name);
    }
    ASSERT_EQ(liveGlTextures(), 8);
    c->renderer->contextLost();
    EXPECT_FALSE(c->renderer->isReady());
    EXPECT_EQ(c->renderer->getTextureCount(), 0);

    c->begin();
    c->renderer->beginLayer();
    draw(*c, tex.get());
    c->renderer->endLayer(255);
    c->end();
    EXPECT_TRUE(c->renderer->isReady());
    EXPECT_EQ(c->renderer->getUploadCount(), 2);
    EXPECT_RGB_NEAR(c->pixel(15, 20), 255, 0, 0, kTol);
    for (GLuint name : others) {
        EXPECT_TRUE(glIsTexture(name)) << name;
    }

    tex = nullptr;
    c.reset();
    EXPECT_EQ(liveGlTextures(), 8);  // the renderer took its own away, and only those
    glDeleteTextures(8, others);
}

TEST_F(GlesRendererTest, FramesWithNothingInThemShowBarsAndBlack) {
    GlesCanvas c(200, 100);  // a wide frame: 75 pixels of picture between bars
    auto tex = solidTexture(2, 2, {255, 255, 255, 255});
    Vertex none[4];
    c.begin();
    c.renderer->submitQuads(tex.get(), BlendMode::Normal, none, 0);
    c.renderer->submitQuads(tex.get(), BlendMode::Normal, nullptr, 3);
    c.renderer->endLayer(255);  // logged, ignored
    c.end();
    EXPECT_EQ(c.renderer->getDrawCallCount(), 0);
    EXPECT_EQ(c.renderer->getUploadCount(), 0);
    const Color4B bar = kFrameBarColor;
    EXPECT_RGB_NEAR(c.pixel(30, 50), bar.r, bar.g, bar.b, 0);
    EXPECT_RGB_NEAR(c.pixel(170, 50), bar.r, bar.g, bar.b, 0);
    EXPECT_RGB_NEAR(c.pixel(100, 50), 0, 0, 0, 0);
}

TEST_F(GlesRendererTest, RunsLongerThanOneDrawCallAreSplit) {
    // A 150 x 200 frame (0.15625 pixels a point): one quad a pixel, row by row from the top left.
    const int width = 150;
    const float side = 1280.f / 200.f;
    auto pixelQuads = [&](int count) {
        std::vector<Vertex> v;
        for (int i = 0; i < count; ++i) {
            float x = static_cast<float>(i % width) * side;
            float y = 1280.f - static_cast<float>(i / width + 1) * side;
            auto q = RenderCanvas::quad(x, y, x + side, y + side);
            v.insert(v.end(), q.begin(), q.end());
        }
        return v;
    };
    const int most = GlesRenderer::kMaxQuadsPerDraw;
    struct Case {
        const char* name;
        std::vector<int> submits;  // quads a call; 0 for a sprite's single node-space quad
        int drawCalls;
        bool twoTextures = false;  // each call changes texture, so each is a run of its own
    } cases[] = {
        {"one run of exactly the most", {most}, 1},
        {"one submission over twice the most", {2 * most + 3000}, 3},
        {"a run continued past the most", {most - 100, 200}, 2},
        {"sprite quads past the most", std::vector<int>(most + 500, 0), 2},
        {"runs of their own across the most", {most - 100, 50, 300, most}, 4, true},
    };
    auto tex = solidTexture(2, 2, {255, 255, 255, 255});
    auto other = solidTexture(2, 2, {255, 255, 255, 255});
    GlesCanvas c(width, 200);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        int total = 0;
        for (int n : k.submits) {
            total += std::max(n, 1);
        }
        std::vector<Vertex> v = pixelQuads(total);
        c.begin();
        const Vertex* next = v.data();
        for (size_t call = 0; call < k.submits.size(); ++call) {
            const int n = k.submits[call];
            const Texture2D* t = k.twoTextures && call % 2 == 1 ? other.get() : tex.get();
            if (n == 0) {
                c.renderer->submitQuad(t, BlendMode::Normal, next, AffineTransform::IDENTITY,
                                       {255, 255, 255, 255});
            } else {
                c.renderer->submitQuads(t, BlendMode::Normal, next, n);
            }
            next += static_cast<size_t>(std::max(n, 1)) * 4;
        }
        c.end();
        EXPECT_EQ(c.renderer->getDrawCallCount(), k.drawCalls);
        EXPECT_EQ(c.renderer->getVertexUploadCount(), 1);
        Picture p = c.read();
        int white = 0;
        for (int i = 0; i < width * 200; ++i) {
            white += p.rgba[static_cast<size_t>(i) * 4] == 255 ? 1 : 0;
        }
        EXPECT_EQ(white, total);  // every quad drawn, each once, in its own pixel
        EXPECT_RGB_NEAR(p.at((total - 1) % width, (total - 1) / width), 255, 255, 255, 0);
        EXPECT_RGB_NEAR(p.at(total % width, total / width), 0, 0, 0, 0);
    }
}

TEST_F(GlesRendererTest, QuadsSharingTextureAndBlendGoOutInOneCall) {
    GlesCanvas c(60, 80);
    auto a = solidTexture(2, 2, {255, 0, 0, 255});
    auto b = solidTexture(2, 2, {0, 255, 0, 255});
    auto q = RenderCanvas::quad(0, 0, 8, 8);
    c.begin();
    c.renderer->submitQuads(a.get(), BlendMode::Normal, q.data(), 1);
    c.renderer->submitQuads(a.get(), BlendMode::Normal, q.data(), 1);
    c.end();
    EXPECT_EQ(c.renderer->getDrawCallCount(), 1);

    c.begin();
    c.renderer->submitQuads(a.get(), BlendMode::Normal, q.data(), 1);
    c.renderer->submitQuads(b.get(), BlendMode::Normal, q.data(), 1);    // texture changes
    c.renderer->submitQuads(b.get(), BlendMode::Additive, q.data(), 1);  // blend changes
    c.renderer->submitQuads(nullptr, BlendMode::Additive, q.data(), 1);  // flat colour
    c.renderer->submitQuads(nullptr, BlendMode::Additive, q.data(), 1);
    c.end();
    EXPECT_EQ(c.renderer->getDrawCallCount(), 4);
}

TEST_F(GlesRendererTest, ATextureTheGpuRefusesIsLoggedOnceAndLeftOut) {
    GLint most = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
    auto huge = solidTexture(most + 1, 1, {255, 0, 0, 255});
    huge->setPath("sheets/huge.png");
    std::vector<std::string> lines;
    int sink = addLogSink([&](const std::string& line) { lines.push_back(line); });
    GlesCanvas c(30, 40);
    for (int frame = 0; frame < 3; ++frame) {
        c.begin();
        draw(c, huge.get());
        auto corner = RenderCanvas::quad(0, 0, 480, 640, {0, 0, 255, 255});
        c.renderer->submitQuads(nullptr, BlendMode::Normal, corner.data(), 1);
        c.end();
    }
    removeLogSink(sink);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("sheets/huge.png"), std::string::npos) << lines[0];
    EXPECT_RGB_NEAR(c.pixel(15, 10), 0, 0, 0, 0);      // no white or red box where it would be
    EXPECT_RGB_NEAR(c.pixel(5, 35), 0, 0, 255, kTol);  // what came after it is drawn
}

TEST_F(GlesRendererTest, LayersFollowTheFrameSize) {
    auto renderer = std::make_unique<GlesRenderer>();
    for (auto [w, h] : {std::pair{60, 80}, std::pair{120, 100}}) {
        SCOPED_TRACE(::testing::Message() << w << " x " << h);
        GlesCanvas c(w, h);
        std::swap(c.renderer, renderer);  // one renderer across both frames
        c.begin();
        c.renderer->beginLayer();
        auto q = RenderCanvas::quad(0, 0, 960, 1280, {0, 255, 0, 255});
        c.renderer->submitQuads(nullptr, BlendMode::Normal, q.data(), 1);
        c.renderer->endLayer(128);
        c.end();
        EXPECT_RGB_NEAR(c.pixel(c.layout.viewportX + 2, 2), 0, 128, 0, kTol);
        EXPECT_RGB_NEAR(c.pixel(c.layout.viewportX + c.layout.viewportWidth - 3, h - 3), 0, 128, 0, kTol);
        std::swap(c.renderer, renderer);
    }
}

// What the texture cache holds goes up ahead of its first draw, in pieces, a budget's worth a frame
// (or one piece made alone); drawn half-way up, it is finished at once and shows whole.
TEST_F(GlesRendererTest, CachedPicturesGoUpAheadWithinTheBudget) {
    const int rows = static_cast<int>(kTexturePieceBytes * 5 / 2 / 4096);
    GlesCanvas c(30, 40);
    RefPtr<Texture2D> t = cachedHalves("ahead", rows, true);
    const size_t most = std::max(GlesRenderer::kUploadBudgetBytes, kTexturePieceBytes) + 4096;  // a row over
    int frames = 0;
    while (!t->getBackendHandle() && frames < 100) {
        c.begin();
        c.end();
        ++frames;
        EXPECT_LE(c.renderer->getAheadBytes(), most) << "frame " << frames;
    }
    EXPECT_GE(frames, 5) << "made and filled over several frames";
    EXPECT_NE(t->getBackendHandle(), nullptr);
    EXPECT_EQ(c.renderer->getUploadCount(), 1);

    RefPtr<Texture2D> half = cachedHalves("half", rows, true);
    for (int frame = 0; frame < 2; ++frame) {
        c.begin();
        c.end();  // a piece made and some of it filled
    }
    c.begin();
    draw(c, half.get());
    c.end();
    EXPECT_EQ(c.renderer->getUploadCount(), 2);
    EXPECT_RGB_NEAR(c.pixel(15, 5), 200, 0, 0, kTol);
    EXPECT_RGB_NEAR(c.pixel(15, 35), 0, 0, 200, kTol);
    TextureCache::getInstance()->removeAllTextures();
}

// A picture kept in many pieces draws as one texture does, filtering across the pieces' edges
// included (rows that change sharply show any texel read from the wrong row).
TEST_F(GlesRendererTest, APictureInPiecesDrawsAsOneTexture) {
    constexpr int kW = 200, kH = 300, kFrameW = 240, kFrameH = 320;
    const std::vector<uint8_t> px = gradientPicture(kW, kH, true);
    for (const PlacedQuad& placed : placedQuads()) {
        SCOPED_TRACE(placed.name);
        auto draw = [&](size_t pieceBytes) {
            GlesCanvas canvas(kFrameW, kFrameH);
            canvas.renderer->setPieceBytes(pieceBytes);
            RefPtr<Texture2D> texture = Texture2D::createWithRGBA(PixelBuffer(px), kW, kH, false);
            canvas.begin();
            canvas.renderer->submitQuads(texture.get(), BlendMode::Normal, placed.quad.data(), 1);
            canvas.end();
            return canvas.read();
        };
        const Picture whole = draw(kTexturePieceBytes);
        const Picture pieces = draw(kW * 4 * (10 + 2 * kTexturePieceOverlap));  // 30 pieces
        int covered = 0, off = 0;
        for (int y = 0; y < kFrameH; ++y) {
            for (int x = 0; x < kFrameW; ++x) {
                const Rgba a = whole.at(x, y), b = pieces.at(x, y);
                covered += a.r != 0 ? 1 : 0;
                off += std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 2 ? 1 : 0;
            }
        }
        EXPECT_GT(covered, 1000);
        // A pixel or two of a turned quad's outline may round the other way.
        EXPECT_LE(off, covered / 1000) << "pixels that differ by more than rounding";
    }
}

}  // namespace
}  // namespace eng::test
