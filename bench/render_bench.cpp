// 5,000 sprites from three sheets drawn through the engine (traversal, transforms, quad geometry,
// batching, submission to SDL) against the same 5,000 quads built by a hand-written loop and sent in
// one SDL_RenderGeometry call. Both draw into an 8 x 8 software target, so rasterisation stays out of
// the figures and what is left is the cost of getting geometry to SDL.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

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

struct Placement {
    float x, y, rotation, scale;
    int sheet;
    Rect rect;
};

std::vector<Placement> placements() {
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> px(0.f, 960.f), py(0.f, 1280.f), rot(0.f, 360.f), sc(0.5f, 1.5f);
    std::vector<Placement> out;
    for (int i = 0; i < kSprites; ++i) {
        int sheet = i * kSheets / kSprites;  // grouped by sheet, as a screen adds them
        float cell = static_cast<float>(i % 16);
        out.push_back({px(rng), py(rng), rot(rng), sc(rng), sheet, Rect(cell * 32.f, 0, 32, 32)});
    }
    return out;
}

struct Target {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = Renderer::createForSurface(surface);
    ~Target() {
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
};

std::vector<RefPtr<Texture2D>> sheets() {
    std::vector<RefPtr<Texture2D>> out;
    for (int s = 0; s < kSheets; ++s) {
        std::vector<uint8_t> px(512 * 32 * 4, static_cast<uint8_t>(80 * s + 40));
        out.push_back(Texture2D::createWithRGBA(std::move(px), 512, 32, false));
    }
    return out;
}

void BM_EngineSprites(benchmark::State& state) {
    Director* d = Director::getInstance();
    d->reset();
    Target target;
    Renderer renderer(target.sdl);
    auto textures = sheets();
    auto scene = Scene::create();
    for (const Placement& p : placements()) {
        auto sprite = Sprite::createWithSpriteFrame(SpriteFrame::create(textures[static_cast<size_t>(p.sheet)], p.rect));
        sprite->setPosition(p.x, p.y);
        sprite->setRotation(p.rotation);
        sprite->setScale(p.scale);
        scene->addChild(sprite);
    }
    d->runWithScene(scene);
    FrameLayout layout = computeFrameLayout(8, 8);
    for (auto _ : state) {
        renderer.beginFrame(layout);
        d->drawScene(renderer);
        renderer.endFrame();
    }
    state.counters["draw_calls"] = renderer.getDrawCallCount();
    d->reset();
}
BENCHMARK(BM_EngineSprites)->Unit(benchmark::kMicrosecond);

void BM_HandWrittenQuads(benchmark::State& state) {
    Target target;
    auto textures = sheets();
    SDL_Texture* texture = SDL_CreateTexture(target.sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 512, 32);
    SDL_UpdateTexture(texture, nullptr, textures[0]->getPixels().data(), 512 * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    struct Quad {
        float x, y, cosR, sinR, half, u0, u1;
    };
    std::vector<Quad> quads;
    for (const Placement& p : placements()) {
        float r = -p.rotation * kPi / 180.f;
        quads.push_back({p.x, p.y, std::cos(r), std::sin(r), 16.f * p.scale, p.rect.getMinX() / 512.f,
                         p.rect.getMaxX() / 512.f});
    }
    std::vector<SDL_Vertex> vertices(quads.size() * 4);
    std::vector<int> indices(quads.size() * 6);
    for (size_t q = 0; q < quads.size(); ++q) {
        int b = static_cast<int>(q * 4);
        int* idx = &indices[q * 6];
        idx[0] = b, idx[1] = b + 1, idx[2] = b + 2, idx[3] = b + 2, idx[4] = b + 1, idx[5] = b + 3;
    }
    const float scale = 8.f / 1280.f;
    for (auto _ : state) {
        SDL_SetRenderDrawColor(target.sdl, 0, 0, 0, 255);
        SDL_RenderClear(target.sdl);
        SDL_Vertex* out = vertices.data();
        for (const Quad& q : quads) {
            const float cx[4] = {-q.half, q.half, -q.half, q.half};
            const float cy[4] = {-q.half, -q.half, q.half, q.half};
            const float u[4] = {q.u0, q.u1, q.u0, q.u1};
            const float v[4] = {1.f, 1.f, 0.f, 0.f};
            for (int k = 0; k < 4; ++k) {
                float wx = q.x + cx[k] * q.cosR - cy[k] * q.sinR;
                float wy = q.y + cx[k] * q.sinR + cy[k] * q.cosR;
                *out++ = {{wx * scale, 8.f - wy * scale}, {255, 255, 255, 255}, {u[k], v[k]}};
            }
        }
        SDL_RenderGeometry(target.sdl, texture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                           static_cast<int>(indices.size()));
        SDL_RenderFlush(target.sdl);
    }
    SDL_DestroyTexture(texture);
}
BENCHMARK(BM_HandWrittenQuads)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
