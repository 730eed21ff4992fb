// 5,000 sprites from three sheets drawn through the engine, a frame at a time, by the OpenGL ES
// renderer on Mesa's software driver (llvmpipe, through EGL without a window) and by the SDL renderer
// on its software rasteriser. An 8 x 8 frame leaves mostly the cost of getting geometry to the
// backend; a 720 x 1280 phone frame adds the filling of its pixels. Each GLES frame waits for the
// driver to finish (glFinish), so its figure is the whole frame, not only the queueing of it.
#include <benchmark/benchmark.h>

#if __has_include("GlesRenderer.h") && __has_include("EglContext.h")

#include <GLES2/gl2.h>
#include <SDL.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "EglContext.h"
#include "GlesRenderer.h"
#include "Renderer.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"

namespace {

using namespace eng;

constexpr int kSprites = 5000;
constexpr int kSheets = 3;

// A scene of kSprites 32-point sprites scattered over the picture, turned and scaled at random,
// grouped by sheet as a screen adds them; held by the director while it lives.
struct SpriteScene {
    std::vector<RefPtr<Texture2D>> sheets;
    SpriteScene() {
        Director* d = Director::getInstance();
        d->reset();
        for (int s = 0; s < kSheets; ++s) {
            std::vector<uint8_t> px(512 * 32 * 4, static_cast<uint8_t>(80 * s + 40));
            sheets.push_back(Texture2D::createWithRGBA(std::move(px), 512, 32, false));
        }
        std::mt19937 rng(42);
        std::uniform_real_distribution<float> px(0.f, 720.f), py(0.f, 1280.f), rot(0.f, 360.f),
            sc(0.5f, 1.5f);
        auto scene = Scene::create();
        for (int i = 0; i < kSprites; ++i) {
            Rect cell(static_cast<float>(i % 16) * 32.f, 0, 32, 32);
            auto frame = SpriteFrame::create(sheets[static_cast<size_t>(i * kSheets / kSprites)], cell);
            auto sprite = Sprite::createWithSpriteFrame(frame);
            sprite->setPosition(px(rng), py(rng));
            sprite->setRotation(rot(rng));
            sprite->setScale(sc(rng));
            scene->addChild(sprite);
        }
        d->runWithScene(scene);
    }
    ~SpriteScene() { Director::getInstance()->reset(); }
};

void frameSize(const benchmark::State& state, int& w, int& h) {
    h = static_cast<int>(state.range(0));
    w = h * 9 / 16 > 8 ? h * 9 / 16 : h;
}

void BM_GlesSprites(benchmark::State& state) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);  // llvmpipe even where there is a GPU, unless told otherwise
    test::EglContext& egl = test::EglContext::instance();
    if (!egl.ok()) {
        state.SkipWithError(("no OpenGL ES context: " + egl.reason()).c_str());
        return;
    }
    int w = 0;
    int h = 0;
    frameSize(state, w, h);
    EGLSurface surface = egl.makeFrame(w, h);
    {
        SpriteScene scene;
        GlesRenderer renderer;
        FrameLayout layout = computeFrameLayout(w, h);
        for (auto _ : state) {
            renderer.beginFrame(layout);
            Director::getInstance()->drawScene(renderer);
            renderer.endFrame();
            glFinish();
        }
        state.counters["draws"] = renderer.getDrawCallCount();
    }
    egl.dropFrame(surface);
}
BENCHMARK(BM_GlesSprites)->Arg(8)->Arg(1280)->Unit(benchmark::kMillisecond);

void BM_SdlSprites(benchmark::State& state) {
    int w = 0;
    int h = 0;
    frameSize(state, w, h);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = Renderer::createForSurface(surface);
    {
        SpriteScene scene;
        Renderer renderer(sdl);
        FrameLayout layout = computeFrameLayout(w, h);
        for (auto _ : state) {
            renderer.beginFrame(layout);
            Director::getInstance()->drawScene(renderer);
            renderer.endFrame();
        }
        state.counters["draws"] = renderer.getDrawCallCount();
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_SdlSprites)->Arg(8)->Arg(1280)->Unit(benchmark::kMillisecond);

}  // namespace

#endif

BENCHMARK_MAIN();
