// Textures go up ahead of their first draw, a budget's worth a frame, and show whole when drawn.
#include <gtest/gtest.h>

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
