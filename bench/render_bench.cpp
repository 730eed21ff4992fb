// 5,000 sprites from three sheets drawn through the engine (traversal, transforms, quad geometry,
// batching, submission to SDL) against the same 5,000 quads built by a hand-written loop and sent in
// one SDL_RenderGeometry call a sheet. Both draw into a 6 x 8 software target, so rasterisation stays
// out of the figures and what is left is the cost of getting geometry to SDL. Before timing, the
// program checks that both drew the same picture.
//
// Each frame is one function that is never inlined, so that instruction counts can be compared where
// wall time is too noisy: valgrind --tool=callgrind --collect-atstart=no
// --toggle-collect='*engineFrame*' --toggle-collect='*handWrittenFrame*' bin/render_bench
// --no_picture_check
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Timed frames go to 6 x 8 pixels: the design's 3:4, so that the picture fills the frame without bars
// as in the hand-written loop. The check of the pictures uses a target big enough to show each quad.
constexpr int kTargetHeight = 8;
constexpr int kCheckHeight = 256;

struct Target {
    explicit Target(int height) : width(height * 3 / 4), height(height) {}
    ~Target() {
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
    std::vector<uint8_t> pixels() const {
        std::vector<uint8_t> out(static_cast<size_t>(width * height) * 4);
        SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, out.data(), width * 4);
        return out;
    }
    int width, height;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = Renderer::createForSurface(surface);
};

std::vector<RefPtr<Texture2D>> sheets() {
    std::vector<RefPtr<Texture2D>> out;
    for (int s = 0; s < kSheets; ++s) {
        std::vector<uint8_t> px(512 * 32 * 4, static_cast<uint8_t>(80 * s + 40));
        out.push_back(Texture2D::createWithRGBA(std::move(px), 512, 32, false));
    }
    return out;
}

// The engine's way: a scene of sprites drawn by the director through the SDL renderer.
struct EngineSide {
    Target target;
    Renderer renderer{target.sdl};
    std::vector<RefPtr<Texture2D>> textures = sheets();
    FrameLayout layout = computeFrameLayout(target.width, target.height);

    explicit EngineSide(int height) : target(height) {
        Director::getInstance()->reset();
        auto scene = Scene::create();
        for (const Placement& p : placements()) {
            auto sprite = Sprite::createWithSpriteFrame(
                SpriteFrame::create(textures[static_cast<size_t>(p.sheet)], p.rect));
            sprite->setPosition(p.x, p.y);
            sprite->setRotation(p.rotation);
            sprite->setScale(p.scale);
            scene->addChild(sprite);
        }
        Director::getInstance()->runWithScene(scene);
        // One frame outside engineFrame uploads the textures and makes the transforms, as on the
        // frames before the measured ones in a game.
        renderer.beginFrame(layout);
        Director::getInstance()->drawScene(renderer);
        renderer.endFrame();
    }
    ~EngineSide() { Director::getInstance()->reset(); }
};

[[gnu::noinline]] void engineFrame(Renderer& renderer, const FrameLayout& layout) {
    renderer.beginFrame(layout);
    Director::getInstance()->drawScene(renderer);
    renderer.endFrame();
}

// The hand-written way: the quads' corners worked out in a plain loop, one SDL_RenderGeometry call a
// sheet.
struct HandQuad {
    float x, y, cosR, sinR, half, u0, u1;
};

struct HandSide {
    Target target;
    std::vector<SDL_Texture*> textures;
    std::vector<HandQuad> quads;
    std::vector<int> firstQuadOfSheet;  // kSheets + 1 entries
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;

    explicit HandSide(int height) : target(height) {
        for (const RefPtr<Texture2D>& sheet : sheets()) {
            SDL_Texture* t =
                SDL_CreateTexture(target.sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 512, 32);
            SDL_UpdateTexture(t, nullptr, sheet->getPixels().data(), 512 * 4);
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
            textures.push_back(t);
        }
        for (const Placement& p : placements()) {
            while (static_cast<int>(firstQuadOfSheet.size()) <= p.sheet) {
                firstQuadOfSheet.push_back(static_cast<int>(quads.size()));
            }
            float r = -p.rotation * kPi / 180.f;
            quads.push_back({p.x, p.y, std::cos(r), std::sin(r), 16.f * p.scale, p.rect.getMinX() / 512.f,
                             p.rect.getMaxX() / 512.f});
        }
        firstQuadOfSheet.push_back(static_cast<int>(quads.size()));
        vertices.resize(quads.size() * 4);
        indices.resize(quads.size() * 6);
        for (size_t q = 0; q < quads.size(); ++q) {
            int b = static_cast<int>(q * 4);
            int* idx = &indices[q * 6];
            idx[0] = b, idx[1] = b + 1, idx[2] = b + 2, idx[3] = b + 2, idx[4] = b + 1, idx[5] = b + 3;
        }
    }
    ~HandSide() {
        for (SDL_Texture* t : textures) {
            SDL_DestroyTexture(t);
        }
    }
};

[[gnu::noinline]] void handWrittenFrame(HandSide& h) {
    const float height = static_cast<float>(h.target.height);
    const float scale = height / 1280.f;
    SDL_SetRenderDrawColor(h.target.sdl, 0, 0, 0, 255);
    SDL_RenderClear(h.target.sdl);
    SDL_Vertex* out = h.vertices.data();
    for (const HandQuad& q : h.quads) {
        const float cx[4] = {-q.half, q.half, -q.half, q.half};
        const float cy[4] = {-q.half, -q.half, q.half, q.half};
        const float u[4] = {q.u0, q.u1, q.u0, q.u1};
        const float v[4] = {1.f, 1.f, 0.f, 0.f};
        for (int k = 0; k < 4; ++k) {
            float wx = q.x + cx[k] * q.cosR - cy[k] * q.sinR;
            float wy = q.y + cx[k] * q.sinR + cy[k] * q.cosR;
            *out++ = {{wx * scale, height - wy * scale}, {255, 255, 255, 255}, {u[k], v[k]}};
        }
    }
    for (int s = 0; s < kSheets; ++s) {
        const int first = h.firstQuadOfSheet[static_cast<size_t>(s)];
        const int count = h.firstQuadOfSheet[static_cast<size_t>(s) + 1] - first;
        SDL_RenderGeometry(h.target.sdl, h.textures[static_cast<size_t>(s)], h.vertices.data() + first * 4,
                           count * 4, h.indices.data(), count * 6);
    }
    SDL_RenderFlush(h.target.sdl);
}

void BM_EngineSprites(benchmark::State& state) {
    EngineSide e(kTargetHeight);
    for (auto _ : state) {
        engineFrame(e.renderer, e.layout);
    }
    state.counters["draw_calls"] = e.renderer.getDrawCallCount();
}
BENCHMARK(BM_EngineSprites)->Unit(benchmark::kMicrosecond);

void BM_HandWrittenQuads(benchmark::State& state) {
    HandSide h(kTargetHeight);
    for (auto _ : state) {
        handWrittenFrame(h);
    }
}
BENCHMARK(BM_HandWrittenQuads)->Unit(benchmark::kMicrosecond);

// The comparison holds only while both draw the same picture: how many pixels differ, and by how much
// at most in a channel.
struct Difference {
    int pixels = 0;
    int most = 0;
    int covered = 0;  // pixels either way drew on, so that an empty picture shows
};

Difference pictureDifference() {
    EngineSide e(kCheckHeight);
    engineFrame(e.renderer, e.layout);
    HandSide h(kCheckHeight);
    handWrittenFrame(h);
    std::vector<uint8_t> a = e.target.pixels();
    std::vector<uint8_t> b = h.target.pixels();
    Difference d;
    for (size_t i = 0; i < a.size(); i += 4) {
        int most = 0;
        for (size_t c = 0; c < 3; ++c) {
            most = std::max(most, std::abs(a[i + c] - b[i + c]));
        }
        d.pixels += most > 0;
        d.most = std::max(d.most, most);
        d.covered += (a[i] | a[i + 1] | a[i + 2] | b[i] | b[i + 1] | b[i + 2]) != 0;
    }
    return d;
}

}  // namespace

int main(int argc, char** argv) {
    // --no_picture_check leaves the check out (for instruction counts of the timed frames alone).
    auto skip = std::find_if(argv + 1, argv + argc,
                             [](const char* a) { return std::strcmp(a, "--no_picture_check") == 0; });
    if (skip != argv + argc) {
        std::rotate(skip, skip + 1, argv + argc);
        --argc;
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    }
    const Difference d = pictureDifference();
    std::printf("pictures at %d x %d: %d pixels drawn on, %d differ, by %d at most\n", kCheckHeight * 3 / 4,
                kCheckHeight, d.covered, d.pixels, d.most);
    if (d.covered == 0 || d.most > 2) {
        std::fprintf(stderr, "the engine and the hand-written loop draw different pictures\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
