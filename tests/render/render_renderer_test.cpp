// The SDL renderer on the software rasteriser: where quads land, how they blend, how they batch, and
// how textures and layers live and die.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "RenderCanvas.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"

namespace eng::test {
namespace {

// Draws small frames through the SDL renderer onto an in-memory surface, then compares pixels and
// renderer counters with hand-worked values or with a second, plainer rendering. The drawing tests
// submit quads in world points between begin and end and read pixels only after end, because quads
// may still be waiting in a batch until then. Canvases are local to their test, or to one pass of
// its loop, so no renderer state carries over. Flat opaque fills and frames held against each
// other must match exactly; kTol allows for rounding where a colour is sampled or blended.
constexpr int kTol = 3;

// The quad's 480 x 640 points become 300 x 400 pixels and y is flipped, so it covers columns 0 to
// 299 and rows 400 to 799. The probes stay about five pixels off those edges, which keeps edge
// rounding out of this test.
TEST(RenderRenderer, WorldPointsMapToPixelsWithYUp) {
    RenderCanvas c(600, 800);  // scale 0.625
    c.begin();
    auto q = RenderCanvas::quad(0, 0, 480, 640, {255, 0, 0, 255});  // bottom-left quarter
    c.renderer->submitQuads(nullptr, BlendMode::Normal, q.data(), 1);
    c.end();
    EXPECT_RGB_NEAR(c.pixel(5, 795), 255, 0, 0, 0);
    EXPECT_RGB_NEAR(c.pixel(295, 405), 255, 0, 0, 0);
    EXPECT_RGB_NEAR(c.pixel(305, 795), 0, 0, 0, 0);  // right of it
    EXPECT_RGB_NEAR(c.pixel(5, 395), 0, 0, 0, 0);    // above it
}

TEST(RenderRenderer, WideFrameCentresThePictureBetweenBars) {
    RenderCanvas c(1200, 1200);  // scale 0.9375: 960 points are 900 pixels, bars of 150
    ASSERT_EQ(c.layout.viewportX, 150);
    ASSERT_EQ(c.layout.viewportWidth, 900);
    EXPECT_EQ(c.layout.visibleSize, Size(960, 1280));
    c.begin();
    // With the picture starting at pixel 150, this quad would run from 150 - 187.5 = -37.5 to 150
    // + 1312.5 = 1462.5, past both sides of the frame. Both bars would turn white if submitted
    // quads could show outside the picture.
    auto q = RenderCanvas::quad(-200, 0, 1400, 1280, {255, 255, 255, 255});  // wider than the picture
    c.renderer->submitQuads(nullptr, BlendMode::Normal, q.data(), 1);
    c.end();
    const SDL_Color bar = Renderer::kBarColor;
    // The bars are columns 0 to 149 and 1050 to 1199, so each pair of probes straddles one edge of
    // the picture.
    EXPECT_RGB_NEAR(c.pixel(140, 600), bar.r, bar.g, bar.b, 0);
    EXPECT_RGB_NEAR(c.pixel(1060, 600), bar.r, bar.g, bar.b, 0);
    EXPECT_RGB_NEAR(c.pixel(155, 600), 255, 255, 255, 0);
    EXPECT_RGB_NEAR(c.pixel(1045, 600), 255, 255, 255, 0);
}

TEST(RenderRenderer, FrameLayoutFollowsTheFixedHeight) {
    // Down to 9:16 the scale is height / 1280, and the visible width is whatever fits, up to 960
    // points. For 1920 x 1080 the scale is 0.84375: 960 points take 810 pixels, leaving (1920 -
    // 810) / 2 = 555 on each side. Below 9:16 the width fixes the scale instead: 1080 / 720 = 1.5,
    // so 2400 pixels show 1600 points.
    struct Case {
        int w, h;
        int viewportX, viewportWidth;
        float visibleWidth;
        // Rows that leave this out expect the usual height; only the frames narrower than 9:16
        // give their own.
        float visibleHeight = 1280;
    } cases[] = {
        {600, 800, 0, 600, 960},
        {720, 1280, 0, 720, 720},
        {1536, 2048, 0, 1536, 960},
        {1200, 1200, 150, 900, 960},
        {1920, 1080, 555, 810, 960},
        {450, 800, 0, 450, 720},
        // Narrower than 9:16: 720 points wide, taller, no bars.
        {1080, 2400, 0, 1080, 720, 1600},
        {1080, 2340, 0, 1080, 720, 1560},
        {720, 1600, 0, 720, 720, 1600},
    };
    for (const Case& k : cases) {
        FrameLayout l = computeFrameLayout(k.w, k.h);
        EXPECT_EQ(l.viewportX, k.viewportX) << k.w << "x" << k.h;
        EXPECT_EQ(l.viewportWidth, k.viewportWidth) << k.w << "x" << k.h;
        EXPECT_FLOAT_EQ(l.visibleSize.width, k.visibleWidth) << k.w << "x" << k.h;
        EXPECT_FLOAT_EQ(l.visibleSize.height, k.visibleHeight) << k.w << "x" << k.h;
    }
    // Window positions come back as points of the visible area, y up.
    FrameLayout wide = computeFrameLayout(1200, 1200);
    // The bar is taken off before scaling: pixel 600 is (600 - 150) / 0.9375 = 480 points across,
    // and row 600 is (1200 - 600) / 0.9375 = 640 points up.
    EXPECT_TRUE(frameToPoints(wide, 150, 1200).fuzzyEquals({0, 0}, 1e-3f));
    EXPECT_TRUE(frameToPoints(wide, 600, 600).fuzzyEquals({480, 640}, 1e-3f));
    // The top right corner of a tall frame checks that the flip uses the frame's own visible
    // height, 1600, and not the usual 1280.
    FrameLayout tall = computeFrameLayout(1080, 2400);
    EXPECT_TRUE(frameToPoints(tall, 1080, 0).fuzzyEquals({720, 1600}, 1e-3f));
}

TEST(RenderRenderer, TextureRowsRunTopToBottom) {
    RenderCanvas c(75, 100);
    // 2 x 2: red, green on the top row; blue, white below.
    auto tex = Texture2D::createWithRGBA({255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255},
                                         2, 2, false);
    c.begin();
    // The helper quad gives its top corners v = 0, so the first row of texels belongs at the top
    // of the frame.
    auto q = RenderCanvas::quad(0, 0, 960, 1280);
    c.renderer->submitQuads(tex.get(), BlendMode::Normal, q.data(), 1);
    c.end();
    // Stretched over 75 x 100 pixels, the texels have their centres at columns 18.75 and 56.25 and
    // rows 25 and 75. The probes lie outside these centres, towards the corners, where filtering
    // has no second colour to mix in.
    EXPECT_RGB_NEAR(c.pixel(10, 10), 255, 0, 0, kTol);
    EXPECT_RGB_NEAR(c.pixel(65, 10), 0, 255, 0, kTol);
    EXPECT_RGB_NEAR(c.pixel(10, 90), 0, 0, 255, kTol);
    EXPECT_RGB_NEAR(c.pixel(65, 90), 255, 255, 255, kTol);
}

TEST(RenderRenderer, BlendingOverAKnownColour) {
    // Straight texels are multiplied by their alpha when blended: white at 128 gives 128 red and
    // 128 + 200 * 127 / 255, about 228, blue. Premultiplied texels are added as they are, so (128,
    // 0, 0, 128) keeps red 128 where a second multiplication would give 64. Vertex opacity has to
    // scale the colour of a premultiplied texel as well as its alpha, or the opaque red case would
    // stay at 255. Additive leaves the background whole: blue remains 200 and green gains 200 *
    // 128 / 255, about 100.
    struct Case {
        const char* name;
        Color4B texel;
        bool premultiplied;
        BlendMode blend;
        Color4B vertex;
        int r, g, b;  // over a (0, 0, 200) background
    } cases[] = {
        {"straight, opacity 128",
         {255, 255, 255, 255},
         false,
         BlendMode::Normal,
         {255, 255, 255, 128},
         128,
         128,
         228},
        {"straight texel alpha",
         {255, 0, 0, 128},
         false,
         BlendMode::Normal,
         {255, 255, 255, 255},
         128,
         0,
         100},
        {"premultiplied texel", {128, 0, 0, 128}, true, BlendMode::Normal, {255, 255, 255, 255}, 128, 0, 100},
        {"premultiplied, opacity 128",
         {255, 0, 0, 255},
         true,
         BlendMode::Normal,
         {255, 255, 255, 128},
         128,
         0,
         100},
        {"tinted", {255, 255, 255, 255}, false, BlendMode::Normal, {0, 255, 0, 255}, 0, 255, 0},
        {"additive", {0, 100, 0, 255}, false, BlendMode::Additive, {255, 255, 255, 255}, 0, 100, 200},
        {"additive, opacity 128",
         {0, 200, 0, 255},
         false,
         BlendMode::Additive,
         {255, 255, 255, 128},
         0,
         100,
         200},
        {"premultiplied additive",
         {0, 100, 0, 255},
         true,
         BlendMode::Additive,
         {255, 255, 255, 255},
         0,
         100,
         200},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RenderCanvas c(60, 80);
        auto tex = solidTexture(4, 4, k.texel, k.premultiplied);
        c.begin();
        c.fill({0, 0, 200, 255});
        auto q = RenderCanvas::quad(0, 0, 960, 1280, k.vertex);
        c.renderer->submitQuads(tex.get(), k.blend, q.data(), 1);
        c.end();
        EXPECT_RGB_NEAR(c.pixel(30, 40), k.r, k.g, k.b, kTol);
    }
}

TEST(RenderRenderer, FlatColourQuadsBlendToo) {
    RenderCanvas c(60, 80);
    c.begin();
    c.fill({0, 0, 200, 255});
    auto half = RenderCanvas::quad(0, 0, 960, 1280, {255, 255, 255, 128});
    c.renderer->submitQuads(nullptr, BlendMode::Normal, half.data(), 1);
    // The white leaves (128, 128, 228), and adding 50 to green gives 178. The two quads differ
    // only in blend mode, so this also checks that they are applied in the order submitted.
    auto add = RenderCanvas::quad(0, 0, 960, 1280, {0, 50, 0, 255});
    c.renderer->submitQuads(nullptr, BlendMode::Additive, add.data(), 1);
    c.end();
    EXPECT_RGB_NEAR(c.pixel(30, 40), 128, 178, 228, kTol);
}

TEST(RenderRenderer, QuadsSharingTextureAndBlendGoOutInOneCall) {
    RenderCanvas c(600, 800);  // quads of 5 pixels
    auto a = solidTexture(2, 2, {255, 0, 0, 255});
    auto b = solidTexture(2, 2, {0, 255, 0, 255});
    std::vector<Vertex> many;
    for (int i = 0; i < 50; ++i) {
        // At 0.625 pixels a point, 8 points are 5 pixels. That is well above the one-pixel size
        // below which the renderer may leave a quad out, so the batching counts rest on quads that
        // are really drawn.
        auto q = RenderCanvas::quad(i * 10.f, 0, i * 10.f + 8, 8);
        many.insert(many.end(), q.begin(), q.end());
    }
    c.begin();
    c.renderer->submitQuads(a.get(), BlendMode::Normal, many.data(), 25);
    // A quad is four vertices, so the second half starts at vertex 100, which is quad 25.
    c.renderer->submitQuads(a.get(), BlendMode::Normal, many.data() + 100, 25);
    c.end();
    EXPECT_EQ(c.renderer->getDrawCallCount(), 1);

    c.begin();
    c.renderer->submitQuads(a.get(), BlendMode::Normal, many.data(), 1);
    c.renderer->submitQuads(b.get(), BlendMode::Normal, many.data(), 1);    // texture changes
    c.renderer->submitQuads(b.get(), BlendMode::Additive, many.data(), 1);  // blend changes
    c.renderer->submitQuads(nullptr, BlendMode::Additive, many.data(), 1);  // flat colour
    c.renderer->submitQuads(nullptr, BlendMode::Additive, many.data(), 1);
    c.end();
    // The runs are a normal, b normal, b additive and flat additive, the last holding two quads.
    // The count covers this frame alone; carried over from the frame before, it would be 5.
    EXPECT_EQ(c.renderer->getDrawCallCount(), 4);
}

TEST(RenderRenderer, FlakesLeftOutBeyondThePictureChangeNoPixel) {
    // Collects the geometry without drawing it. It keeps the queue's default visible area, so the
    // particle system hands it the flakes that it would leave out for a real renderer. Texture and
    // blend are dropped here, and the replay below supplies them again.
    struct AllQuads : RenderQueue {
        std::vector<Vertex> vertices;
        void submitQuads(const Texture2D* /*texture*/, BlendMode /*blend*/, const Vertex* v, int n) override {
            vertices.insert(vertices.end(), v, v + n * 4);
        }
    };
    // Bars left and right; flakes strewn over the picture, the bars and beyond the frame, so that
    // many cross an edge of the picture.
    RenderCanvas culled(400, 200);
    // Both canvases are 400 x 200, where 960 points take 150 pixels and leave bars of 125 on each
    // side.
    RenderCanvas whole(400, 200);
    ASSERT_GT(culled.layout.viewportX, 0);
    // The fixed seed comes before the particles are made, so that a failing pixel can be found
    // again.
    seedRandom(7);
    ParticleSystem::Settings s;
    s.totalParticles = 600;
    // 60000 a second over the 0.01 second update is 600 particles, so one step fills the system,
    // and the long life keeps them all alive. No further update runs, so the three draws below
    // start from the same flakes.
    s.emissionRate = 60000.f;
    s.life = 100.f;
    s.startSize = 40.f;
    s.sourcePosition = Vec2(480.f, 640.f);
    s.posVar = Vec2(900.f, 800.f);
    auto snow = ParticleSystem::create(s);
    snow->update(0.01f);
    ASSERT_EQ(snow->getParticleCount(), 600);
    auto flake = solidTexture(4, 4, {250, 240, 200, 255});
    snow->setTexture(flake);

    culled.begin();
    snow->draw(*culled.renderer, AffineTransform::IDENTITY, 200, Color3B::WHITE);
    culled.end();
    AllQuads all;
    snow->draw(all, AffineTransform::IDENTITY, 200, Color3B::WHITE);
    whole.begin();
    whole.renderer->submitQuads(flake.get(), BlendMode::Normal, all.vertices.data(),
                                static_cast<int>(all.vertices.size() / 4));
    whole.end();

    // Reports the real renderer's area while still collecting vertices, which shows how many
    // flakes are left out. Equal pixels alone would also pass if nothing were culled.
    struct Counting : AllQuads {
        Rect area;
        Rect getVisibleArea() const override { return area; }
    } shown;
    // Read after culled has had its frame, since beginFrame is where the renderer is given the
    // layout.
    shown.area = culled.renderer->getVisibleArea();
    snow->draw(shown, AffineTransform::IDENTITY, 200, Color3B::WHITE);
    EXPECT_LT(shown.vertices.size(), all.vertices.size() * 3 / 4) << "flakes beyond the picture go";
    int lit = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 400; ++x) {
            const Rgba a = culled.pixel(x, y);
            const Rgba b = whole.pixel(x, y);
            ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b) << "pixel " << x << "," << y;
            lit += a.r > 100 ? 1 : 0;
        }
    }
    // Two pictures without flakes would match as well, so enough bright pixels must be there.
    EXPECT_GT(lit, 1000);
}

TEST(RenderRenderer, QuadsLessThanAPixelWideOrHighAreLeftOutUnseen) {
    // Upright flakes of one colour from a tenth of a pixel to two and a half, many within a hair of
    // one pixel, at fractional places over the picture and its edges, in both blendings: the frame
    // the renderer draws is byte for byte the frame SDL draws when given every quad, on each size.
    struct Size {
        int w, h;
    } sizes[] = {{9, 16}, {90, 160}, {400, 200}, {160, 90}};
    auto sheet = quadrants(8, 8);
    for (const Size& size : sizes) {
        SCOPED_TRACE(::testing::Message() << size.w << " x " << size.h);
        RenderCanvas culled(size.w, size.h);
        RenderCanvas whole(size.w, size.h);
        const PixelMapping map = pixelMapping(culled.layout);
        // Seeded afresh for each size. The engine's sequence is fixed by the standard but the
        // distributions are not, so the exact quads may differ between standard libraries.
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> px(-3.f, static_cast<float>(size.w) + 3.f);
        std::uniform_real_distribution<float> py(-3.f, static_cast<float>(size.h) + 3.f);
        std::uniform_real_distribution<float> side(0.1f, 2.5f), nearOne(0.999f, 1.001f), cell(0.f, 0.75f);
        std::vector<Vertex> quads[2];  // normal, additive
        for (int i = 0; i < 4000; ++i) {
            // Places and sizes are chosen in pixels and turned back into world points, undoing the
            // mapping used for the plain SDL copy below. That holds the quads near one pixel at
            // whatever scale the frame has.
            const float x = (px(rng) - map.originX) / map.scale;
            const float y = (map.frameHeight - py(rng)) / map.scale;
            const float w = (i % 3 == 0 ? nearOne(rng) : side(rng)) / map.scale;
            const float h = (i % 5 == 0 ? nearOne(rng) : side(rng)) / map.scale;
            const auto alpha = static_cast<uint8_t>(40 + i % 216);
            auto q = RenderCanvas::quad(x, y, x + w, y + h, {255, 255, 255, alpha});
            const float u = cell(rng);
            const float v = cell(rng);
            for (Vertex& corner : q) {
                // Each quad shows a quarter-wide cell of the sheet. Cells start at 0.75 at the
                // latest, so the coordinates stay within 0 to 1.
                corner.u = u + corner.u * 0.25f;
                corner.v = v + corner.v * 0.25f;
            }
            // The comparison is used as an index: every fourth quad goes to the additive list,
            // 1000 of the 4000. Both canvases draw the whole normal list first, because blending
            // depends on order.
            quads[i % 4 == 0].insert(quads[i % 4 == 0].end(), q.begin(), q.end());
        }
        const int total = static_cast<int>((quads[0].size() + quads[1].size()) / 4);

        culled.begin();
        culled.renderer->submitQuads(sheet.get(), BlendMode::Normal, quads[0].data(),
                                     static_cast<int>(quads[0].size() / 4));
        culled.renderer->submitQuads(sheet.get(), BlendMode::Additive, quads[1].data(),
                                     static_cast<int>(quads[1].size() / 4));
        const int handedOver = culled.renderer->getQuadCount();
        culled.end();
        // Of 4000 quads fewer than 3600 may be handed over, which proves that the renderer does
        // leave some out.
        EXPECT_LT(handedOver, total * 9 / 10) << "quads that draw nothing go";

        // The same quads straight to SDL, every one of them.
        SDL_Texture* t = SDL_CreateTexture(whole.sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 8, 8);
        ASSERT_NE(t, nullptr);
        SDL_UpdateTexture(t, nullptr, sheet->getPixels().data(), 8 * 4);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        // The canvas's renderer still sets up and finishes this frame, but is given no quads, so
        // what differs from the other canvas comes from the direct SDL calls.
        whole.begin();
        for (int blend = 0; blend < 2; ++blend) {
            std::vector<SDL_Vertex> placed(quads[blend].size());
            for (size_t k = 0; k < placed.size(); ++k) {
                const Vertex& c = quads[blend][k];
                placed[k] = {{map.toPixelX(c.x), map.toPixelY(c.y)}, {c.r, c.g, c.b, c.a}, {c.u, c.v}};
            }
            // Four corners become two triangles, six indices a quad.
            std::vector<int> indices(placed.size() / 4 * 6);
            writeQuadIndices(indices.data(), 0, placed.size() / 4);
            SDL_SetTextureBlendMode(t, blend ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
            ASSERT_EQ(SDL_RenderGeometry(whole.sdl, t, placed.data(), static_cast<int>(placed.size()),
                                         indices.data(), static_cast<int>(indices.size())),
                      0);
        }
        whole.end();
        // Freed while its SDL renderer is still alive; destroying the renderer would free the
        // texture too, and this call would then come too late.
        SDL_DestroyTexture(t);

        // A frame with nothing submitted serves as the baseline, so bars and background do not
        // count as lit.
        RenderCanvas empty(size.w, size.h);
        empty.begin();
        empty.end();
        int lit = 0;
        for (int y = 0; y < size.h; ++y) {
            for (int x = 0; x < size.w; ++x) {
                const Rgba a = culled.pixel(x, y);
                const Rgba b = whole.pixel(x, y);
                const Rgba e = empty.pixel(x, y);
                ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b) << "pixel " << x << "," << y;
                lit += a.r != e.r || a.g != e.g || a.b != e.b ? 1 : 0;
            }
        }
        // The smallest frame has only 144 pixels and must show more than 72 changed; the others
        // must show more than 100.
        EXPECT_GT(lit, std::min(100, size.w * size.h / 2)) << "some flakes show";
    }
}

TEST(RenderRenderer, TexturesAndRenderersMayDieInEitherOrder) {
    {
        RenderCanvas c(20, 20);
        auto tex = solidTexture(2, 2, {255, 0, 0, 255});
        c.begin();
        // 100 points are about 1.6 pixels in this frame, so the quad is not left out for being
        // under a pixel.
        auto q = RenderCanvas::quad(0, 0, 100, 100);
        c.renderer->submitQuads(tex.get(), BlendMode::Normal, q.data(), 1);
        // The handle is there before the frame ends, so the texture is uploaded on submission and
        // the renderer already has something to let go of when the texture dies.
        ASSERT_NE(tex->getBackendHandle(), nullptr);
        tex = nullptr;  // dies with a batch still pointing at it: the batch goes out first
        c.end();
    }
    auto tex = solidTexture(2, 2, {0, 255, 0, 255});
    for (int round = 0; round < 2; ++round) {  // a second renderer uploads its own copy
        RenderCanvas c(20, 20);
        c.begin();
        auto q = RenderCanvas::quad(0, 0, 960, 1280);
        c.renderer->submitQuads(tex.get(), BlendMode::Normal, q.data(), 1);
        c.end();
        EXPECT_RGB_NEAR(c.pixel(10, 10), 0, 255, 0, kTol);
    }
    // The texture outlived both renderers; dropping it now must not touch them (ASan watches).
    tex = nullptr;
}

TEST(RenderRenderer, LayersCompositeWithTheirOpacity) {
    RenderCanvas c(60, 80);
    c.begin();
    c.renderer->beginLayer();  // the old scene, fading out
    c.fill({255, 0, 0, 255});
    c.renderer->endLayer(255);
    c.renderer->beginLayer();  // the new scene, half-way in
    c.fill({0, 255, 0, 255});
    c.renderer->beginLayer();  // a nested group inside it
    c.fill({0, 0, 255, 255});
    c.renderer->endLayer(0);
    c.renderer->endLayer(128);
    c.end();
    // The nested blue is put on at opacity 0 and leaves its parent plain green. Green at 128 over
    // red then gives 255 * 127 / 255 = 127 red and 128 green; any blue would mean that the inner
    // layer leaked.
    EXPECT_RGB_NEAR(c.pixel(30, 40), 127, 128, 0, kTol);
}

}  // namespace
}  // namespace eng::test
