// Textures go up ahead of their first draw, a budget's worth a frame, and show whole when drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "RenderCanvas.h"
#include "engine/Image.h"
#include "engine/TextureCache.h"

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

TEST_F(RenderUpload, ABigPictureGoesUpOverSeveralFramesWithinTheBudget) {
    // 2.5 budgets' worth of rows: a frame to make the texture, three to fill it.
    const int rows = static_cast<int>(Renderer::kUploadBudgetBytes * 5 / 2 / 4096);
    RefPtr<Texture2D> t = cachedHalves("big", rows, true);
    for (int frame = 0; frame < 3; ++frame) {
        emptyFrame();
    }
    EXPECT_EQ(t->getBackendHandle(), nullptr);
    emptyFrame();
    EXPECT_NE(t->getBackendHandle(), nullptr);
    draw(t.get());
    EXPECT_EQ(canvas.pixel(48, 10).r, 200);
    EXPECT_EQ(canvas.pixel(48, 118).b, 200);
}

TEST_F(RenderUpload, APictureDrawnHalfWayUpShowsWhole) {
    RefPtr<Texture2D> t =
        cachedHalves("half", static_cast<int>(Renderer::kUploadBudgetBytes * 2 / 4096), true);
    emptyFrame();  // its top half is up
    draw(t.get());
    EXPECT_NE(t->getBackendHandle(), nullptr);
    EXPECT_EQ(canvas.pixel(48, 10).r, 200);
    EXPECT_EQ(canvas.pixel(48, 118).b, 200);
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
