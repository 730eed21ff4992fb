// Textures go up ahead of their first draw, a budget's worth a frame, and show whole when drawn.
#include <gtest/gtest.h>

#include "RenderCanvas.h"
#include "engine/Image.h"
#include "engine/TextureCache.h"

namespace eng::test {
namespace {

// A cached picture `rows` high of 1024 pixels a row (4 KiB), red above its middle and blue below.
RefPtr<Texture2D> cachedHalves(const std::string& key, int rows, bool premultiplied) {
    std::vector<uint8_t> px(static_cast<size_t>(1024 * rows) * 4);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < 1024; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * 1024 + x) * 4];
            p[0] = y < rows / 2 ? 200 : 0;
            p[2] = y < rows / 2 ? 0 : 200;
            p[3] = 255;
        }
    }
    Image image;
    EXPECT_TRUE(image.initWithRGBA(std::move(px), 1024, rows, premultiplied));
    return TextureCache::getInstance()->addImage(std::move(image), key);
}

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
    // 2.5 budgets' worth of rows: three frames.
    const int rows = static_cast<int>(Renderer::kUploadBudgetBytes * 5 / 2 / 4096);
    for (bool premultiplied : {false, true}) {
        SCOPED_TRACE(premultiplied ? "premultiplied" : "straight");
        RefPtr<Texture2D> t = cachedHalves(premultiplied ? "p" : "s", rows, premultiplied);
        emptyFrame();
        emptyFrame();
        EXPECT_EQ(t->getBackendHandle(), nullptr);
        emptyFrame();
        EXPECT_NE(t->getBackendHandle(), nullptr);
        draw(t.get());
        EXPECT_EQ(canvas.pixel(48, 10).r, 200);
        EXPECT_EQ(canvas.pixel(48, 118).b, 200);
        TextureCache::getInstance()->removeAllTextures();
    }
}

TEST_F(RenderUpload, APictureDrawnHalfWayUpShowsWhole) {
    RefPtr<Texture2D> t = cachedHalves("half", static_cast<int>(Renderer::kUploadBudgetBytes * 2 / 4096), false);
    emptyFrame();  // its top half is up
    draw(t.get());
    EXPECT_NE(t->getBackendHandle(), nullptr);
    EXPECT_EQ(canvas.pixel(48, 10).r, 200);
    EXPECT_EQ(canvas.pixel(48, 118).b, 200);
}

}  // namespace
}  // namespace eng::test
