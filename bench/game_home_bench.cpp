// One frame of the home screen once its factory is shown: twelve snow emitters at their steady
// state, six stars taking turns, the cogs and Santa moving. A frame is Director::tick(1/60) and the
// draw traversal into a queue that copies the vertices as a renderer fills its buffer (no
// rasterising). The target is 0.25 ms a frame. "busy" adds a child tapping Santa, the chimneys, the
// cogs, the headline and an ornament in turn, twice a second, so bubbles and sparkles fly too.
// "rendered" and "busy_rendered" hand the frame to the SDL renderer instead, drawing into a 9 x 16
// software target as the whole-game frame bench does: the renderer's submission counts, rasterising
// hardly does (there most flakes are less than a pixel across, which SDL's software renderer would
// draw nothing for, so the renderer does not hand them over).
// "gles_submit" and "gles" hand it to the OpenGL ES renderer the phone draws with, on Mesa's
// software driver through EGL, into a 9 x 16 frame and a 720 x 1280 phone frame. "gles_submit"
// times the frame up to the renderer's submission (tick, traversal, vertex writes, buffer uploads
// and draw calls), then waits for the driver outside the timing; "gles" times the whole frame, the
// wait (glFinish) included. Their "driver_draw_us" is the part spent inside the driver's draw
// calls, where the software driver does on the CPU what a phone's GPU does (shading and setting up
// triangles).
// Counters, per frame: quads, batches (draw calls when rendered), heap allocations, live particles.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "AllocationCount.h"
#include "AppDelegate.h"
#include "CopyingQueue.h"
#include "Renderer.h"
#include "Scenes/Home.h"
#include "Utils/AudioEngine.h"
#include "Utils/Utils.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/InputQueue.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/SoundPlayer.h"
#include "engine/SpriteFrameCache.h"
#include "game/ProgramSetup.h"

#if __has_include("GlesRenderer.h") && __has_include("EglContext.h")
#include <GLES2/gl2.h>

#include "EglContext.h"
#include "GlesRenderer.h"
#define HOME_BENCH_GLES 1

#include <dlfcn.h>

// The renderer's draw calls land here before the driver's: the time spent in them is the software
// driver shading and setting up the triangles, the work a phone's GPU does, reported on its own.
// The whole frames are timed as well, this included.
namespace {
long long gDrawNanoseconds = 0;
}
extern "C" void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    using Draw = void (*)(GLenum, GLsizei, GLenum, const void*);
    static const auto driver = reinterpret_cast<Draw>(dlsym(RTLD_NEXT, "glDrawElements"));
    const auto start = std::chrono::steady_clock::now();
    driver(mode, count, type, indices);
    gDrawNanoseconds += (std::chrono::steady_clock::now() - start).count();
}
#endif

using namespace eng;

namespace {

using fixtures::kStep;
// Long enough for the factory's snow (no warm-up) to reach its steady state: lives of 45 +- 15 s.
constexpr int kSettleFrames = 60 * 60;

int liveParticles(const Node* node) {
    int n = 0;
    if (const auto* p = dynamic_cast<const ParticleSystem*>(node)) {
        n += p->getParticleCount();
    }
    for (const RefPtr<Node>& child : node->getChildren()) {
        n += liveParticles(child.get());
    }
    return n;
}

// The home screen as it stands after the selector's back button, a minute after it opened.
Home* startHome() {
    fixtures::setUpLikeTheProgram();
    Director* d = Director::getInstance();
    RefPtr<Scene> scene = Home::createScene();
    auto* home = scene ? dynamic_cast<Home*>(scene->getChildByTag(Home::kLayerTag)) : nullptr;
    if (!home) {
        return nullptr;
    }
    home->setShouldRunEntranceAnimation(false);
    d->runWithScene(scene);
    for (int i = 0; i < kSettleFrames; ++i) {
        d->tick(kStep);
    }
    return home;
}

// Where the busy child taps, in turn.
std::vector<Vec2> tapPoints(const Home* home) {
    const auto centre = [](const Node* n) {
        const Size& s = n->getContentSize();
        return n->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
    };
    return {centre(home->getSantaBody()), home->getChimneys()->convertToWorldSpace(Vec2(40.f, 330.f)),
            centre(home->getFactoryCog1()), centre(home->getHeadline()),
            centre(home->getOrnaments().front()->getChildren().front().get())};
}

void setAverages(benchmark::State& state, int64_t quads, int64_t batches, int64_t allocations,
                 int64_t particles) {
    const auto avg = [](int64_t v) {
        return benchmark::Counter(static_cast<double>(v), benchmark::Counter::kAvgIterations);
    };
    if (quads > 0) {
        state.counters["quads"] = avg(quads);
    }
    state.counters["batches"] = avg(batches);
    state.counters["allocs/frame"] = avg(allocations);
    state.counters["particles"] = avg(particles);
}

void BM_HomeFrame(benchmark::State& state, bool busy, bool rendered) {
    setLogToStderr(false);
    Home* home = startHome();
    if (!home) {
        state.SkipWithError("no home screen");
        return;
    }
    const std::vector<Vec2> taps = tapPoints(home);
    InputQueue* input = Director::getInstance()->getInputQueue();
    bench::CopyingQueue queue;
    queue.vertices.reserve(64 * 1024);
    SDL_Surface* surface =
        rendered ? SDL_CreateRGBSurfaceWithFormat(0, 9, 16, 32, SDL_PIXELFORMAT_RGBA32) : nullptr;
    SDL_Renderer* sdl = surface ? Renderer::createForSurface(surface) : nullptr;
    std::unique_ptr<Renderer> renderer = sdl ? std::make_unique<Renderer>(sdl) : nullptr;
    if (rendered && !renderer) {
        state.SkipWithError("no software renderer");
        return;
    }
    const FrameLayout layout = computeFrameLayout(9, 16);
    int64_t quads = 0, batches = 0, particles = 0, allocations = 0, frame = 0;
    for (auto _ : state) {
        if (busy && frame % 30 == 0) {
            const Vec2& p = taps[static_cast<size_t>(frame / 30) % taps.size()];
            input->pushDown(p);
            input->pushUp(p);
        }
        const long before = bench::allocationCount();
        Director::getInstance()->tick(kStep);
        if (renderer) {
            renderer->beginFrame(layout);
            Director::getInstance()->drawScene(*renderer);
            renderer->endFrame();
            batches += renderer->getDrawCallCount();
        } else {
            queue.beginFrame();
            Director::getInstance()->drawScene(queue);
            quads += queue.quads;
            batches += queue.batches;
        }
        allocations += bench::allocationCount() - before;
        ++frame;
        if (frame % 64 == 0) {
            state.PauseTiming();
            particles += 64 * static_cast<int64_t>(liveParticles(home));
            state.ResumeTiming();
        }
    }
    setAverages(state, quads, batches, allocations, particles);
    Director::getInstance()->reset();
    renderer.reset();
    if (sdl) {
        SDL_DestroyRenderer(sdl);
    }
    SDL_FreeSurface(surface);
}

#ifdef HOME_BENCH_GLES
// The frame through the OpenGL ES renderer into a frame of `state.range(0)` pixels high (9:16).
// With `submitOnly` the timing stops once the renderer has submitted the frame; the driver's wait
// follows untimed, so that no frame's drawing spills into the next.
void BM_HomeGles(benchmark::State& state, bool submitOnly) {
    setLogToStderr(false);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);  // llvmpipe even where there is a GPU, unless told otherwise
    test::EglContext& egl = test::EglContext::instance();
    if (!egl.ok()) {
        state.SkipWithError(("no OpenGL ES context: " + egl.reason()).c_str());
        return;
    }
    const int h = static_cast<int>(state.range(0));
    const int w = h * 9 / 16;
    EGLSurface surface = egl.makeFrame(w, h);
    if (surface == EGL_NO_SURFACE) {
        state.SkipWithError("no pbuffer frame");
        return;
    }
    Home* home = startHome();
    if (!home) {
        state.SkipWithError("no home screen");
        egl.dropFrame(surface);
        return;
    }
    int64_t batches = 0, particles = 0, allocations = 0, frame = 0;
    {
        GlesRenderer renderer;
        const FrameLayout layout = computeFrameLayout(w, h);
        // The textures go up before timing starts, as a minute of home has done on a phone.
        for (int i = 0; i < 8; ++i) {
            renderer.beginFrame(layout);
            Director::getInstance()->drawScene(renderer);
            renderer.endFrame();
            glFinish();
        }
        gDrawNanoseconds = 0;
        using Clock = std::chrono::steady_clock;
        for (auto _ : state) {
            const long before = bench::allocationCount();
            const Clock::time_point start = Clock::now();
            Director::getInstance()->tick(kStep);
            renderer.beginFrame(layout);
            Director::getInstance()->drawScene(renderer);
            renderer.endFrame();
            if (submitOnly) {
                state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
            }
            glFinish();
            allocations += bench::allocationCount() - before;
            batches += renderer.getDrawCallCount();
            if (++frame % 64 == 0) {
                state.PauseTiming();
                particles += 64 * static_cast<int64_t>(liveParticles(home));
                state.ResumeTiming();
            }
        }
        setAverages(state, 0, batches, allocations, particles);
        state.counters["driver_draw_us"] =
            benchmark::Counter(static_cast<double>(gDrawNanoseconds) / 1000.0 /
                               static_cast<double>(std::max<int64_t>(frame, 1)));
        Director::getInstance()->reset();
    }
    egl.dropFrame(surface);
}
#endif

}  // namespace

BENCHMARK_CAPTURE(BM_HomeFrame, idle, false, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_HomeFrame, busy, true, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_HomeFrame, rendered, false, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_HomeFrame, busy_rendered, true, true)->Unit(benchmark::kMicrosecond);
#ifdef HOME_BENCH_GLES
BENCHMARK_CAPTURE(BM_HomeGles, gles_submit, true)
    ->Arg(16)
    ->Arg(1280)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_HomeGles, gles, false)->Arg(16)->Arg(1280)->Unit(benchmark::kMicrosecond);
#endif

BENCHMARK_MAIN();
