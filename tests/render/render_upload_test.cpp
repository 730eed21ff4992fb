// Textures go up ahead of their first draw, a budget's worth a frame, and show whole when drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "RenderCanvas.h"
#include "engine/Image.h"
#include "engine/TextureCache.h"
#include "engine/platform/TexturePieces.h"

namespace eng::test {
namespace {

class RenderUpload : public ::testing::Test {
protected:
    void TearDown() override { TextureCache::getInstance()->removeAllTextures(); }
    void emptyFrame() {
        canvas.begin();
        canvas.end();
    }
    void draw(const Texture2D* t) {
        canvas.begin();
        auto q = RenderCanvas::quad(0, 0, 960, 1280);
        canvas.renderer->submitQuads(t, BlendMode::Normal, q.data(), 1);
        canvas.end();
    }
    RenderCanvas canvas{96, 128};
};

TEST(RenderStraighten, TransparentTexelsBorrowTheFirstCoveredNeighboursColour) {
    // A 4 x 3 premultiplied picture: two covered texels, the rest transparent (T).
    //   row 0:  T     red   T     T
    //   row 1:  T     T     T     blue
    //   row 2:  T     T     T     T
    constexpr int kW = 4, kH = 3;
    std::vector<uint8_t> picture(kW * kH * 4, 0);
    auto set = [&](int x, int y, std::array<uint8_t, 4> c) {
        std::copy(c.begin(), c.end(), picture.begin() + (y * kW + x) * 4);
    };
    set(1, 0, {100, 50, 0, 200});  // straight: 128, 64, 0
    set(3, 1, {0, 0, 100, 100});   // straight: 0, 0, 255
    const std::array<uint8_t, 3> red{128, 64, 0}, blue{0, 0, 255}, none{0, 0, 0};
    // Left, right, above, below, then the corners: the first with coverage lends.
    const std::array<uint8_t, 3> expected[kH][kW] = {
        {red, red, red, blue},     // (3,0): left and right are empty, below is blue
        {red, red, blue, blue},    // (0,1): only its upper-right corner; (1,1): above
        {none, none, blue, blue},  // (1,2): nothing around is covered; (2,2): a corner
    };
    // In two bands with a wider pitch, as an upload sends it.
    constexpr int kPitch = kW * 4 + 8;
    std::vector<uint8_t> out(kPitch * kH, 77);
    writeStraight(picture.data(), kW, kH, 0, 1, out.data(), kPitch);
    writeStraight(picture.data(), kW, kH, 1, 2, out.data() + kPitch, kPitch);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const uint8_t* p = &out[static_cast<size_t>(y * kPitch + x * 4)];
            EXPECT_EQ((std::array<uint8_t, 3>{p[0], p[1], p[2]}), expected[y][x]) << x << "," << y;
            EXPECT_EQ(p[3], picture[static_cast<size_t>((y * kW + x) * 4 + 3)])
                << "alpha kept at " << x << "," << y;
        }
    }
}

// No frame makes or fills more than the budget, or makes more than one piece alone.
TEST_F(RenderUpload, ABigPictureGoesUpInPiecesWithinTheBudgetEachFrame) {
    const int rows = static_cast<int>(kTexturePieceBytes * 3 / 4096);
    RefPtr<Texture2D> t = cachedHalves("big", rows, true);
    const size_t most = std::max(Renderer::kUploadBudgetBytes, kTexturePieceBytes) + 4096;  // a row over
    size_t total = 0;
    int frames = 0;
    while (!t->getBackendHandle() && frames < 100) {
        emptyFrame();
        ++frames;
        EXPECT_LE(canvas.renderer->getAheadBytes(), most) << "frame " << frames;
        total += canvas.renderer->getAheadBytes();
    }
    ASSERT_NE(t->getBackendHandle(), nullptr);
    EXPECT_GE(total, size_t(2) * static_cast<size_t>(rows) * 4096) << "each row made and filled";
    EXPECT_GE(frames, static_cast<int>(total / most));
    draw(t.get());
    EXPECT_EQ(canvas.pixel(48, 10).r, 200);
    EXPECT_EQ(canvas.pixel(48, 118).b, 200);
}

// A picture kept in many pieces draws as one texture does, however it is placed: nothing inside it
// left out between pieces, and no shade off by more than rounding.
TEST(RenderPieces, APictureInPiecesDrawsAsOneTexture) {
    constexpr int kW = 200, kH = 300, kFrameW = 240, kFrameH = 320;
    const std::vector<uint8_t> px = gradientPicture(kW, kH, false);
    for (const PlacedQuad& placed : placedQuads()) {
        SCOPED_TRACE(placed.name);
        auto draw = [&](size_t pieceBytes) {
            RenderCanvas canvas{kFrameW, kFrameH};
            canvas.renderer->setPieceBytes(pieceBytes);
            RefPtr<Texture2D> t = Texture2D::createWithRGBA(PixelBuffer(px), kW, kH, false);
            canvas.begin();
            canvas.renderer->submitQuads(t.get(), BlendMode::Normal, placed.quad.data(), 1);
            canvas.end();
            std::vector<Rgba> out;
            for (int y = 0; y < kFrameH; ++y) {
                for (int x = 0; x < kFrameW; ++x) {
                    out.push_back(canvas.pixel(x, y));
                }
            }
            return out;
        };
        const std::vector<Rgba> whole = draw(kTexturePieceBytes);
        const std::vector<Rgba> pieces = draw(kW * 4 * (10 + 2 * kTexturePieceOverlap));  // 30 pieces
        // Covered or not may differ along the outline (the rasteriser rounds each part's corners),
        // never inside it.
        auto coveredAt = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < kFrameW && y < kFrameH &&
                   whole[static_cast<size_t>(y * kFrameW + x)].r != 0;
        };
        int holes = 0, outline = 0, off = 0, covered = 0;
        for (int y = 0; y < kFrameH; ++y) {
            for (int x = 0; x < kFrameW; ++x) {
                const Rgba a = whole[static_cast<size_t>(y * kFrameW + x)];
                const Rgba b = pieces[static_cast<size_t>(y * kFrameW + x)];
                covered += a.r != 0 ? 1 : 0;
                if ((a.r != 0) != (b.r != 0)) {
                    bool inside = true;
                    for (int dy = -1; dy <= 1; ++dy) {
                        for (int dx = -1; dx <= 1; ++dx) {
                            inside = inside && coveredAt(x + dx, y + dy);
                        }
                    }
                    (inside ? holes : outline) += 1;
                } else {
                    off +=
                        std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 3 ? 1 : 0;
                }
            }
        }
        EXPECT_GT(covered, 1000);
        EXPECT_EQ(holes, 0) << "pixels inside the picture that one draws and the other leaves out";
        EXPECT_LE(outline, covered / 100);
        EXPECT_LE(off, covered / 100) << "pixels off by more than a shade";
    }
}

TEST_F(RenderUpload, APictureDrawnHalfWayUpShowsWhole) {
    RefPtr<Texture2D> t =
        cachedHalves("half", static_cast<int>(Renderer::kUploadBudgetBytes * 2 / 4096), true);
    emptyFrame();  // its top half is up
    draw(t.get());
    EXPECT_NE(t->getBackendHandle(), nullptr);
    EXPECT_EQ(canvas.pixel(48, 10).r, 200);
    EXPECT_EQ(canvas.pixel(48, 118).b, 200);
    EXPECT_EQ(canvas.renderer->getDrawnBeforeUp(), 1u) << "finished over the budget, and told";
    draw(t.get());
    EXPECT_EQ(canvas.renderer->getDrawnBeforeUp(), 1u);
}

// What a node holds is drawn next: it goes up before a newer picture only the cache holds.
TEST_F(RenderUpload, APictureInUseGoesUpBeforeOnesOnlyTheCacheHolds) {
    const int rows = static_cast<int>(Renderer::kUploadBudgetBytes / 4096);
    RefPtr<Texture2D> used = cachedHalves("used", rows, true);
    WeakPtr<Texture2D> spare(cachedHalves("spare", rows, true).get());
    emptyFrame();  // made
    emptyFrame();  // filled
    EXPECT_NE(used->getBackendHandle(), nullptr);
    ASSERT_TRUE(spare.get());
    EXPECT_EQ(spare->getBackendHandle(), nullptr);
}

}  // namespace
}  // namespace eng::test
