/*
 * Times the particle system's CPU work with no graphics backend: one benchmark steps the snow by a
 * sixtieth of a second, the other has it build its geometry for a queue that draws nothing. Each
 * makes its own emitters from the same seed before its timed loop, so the warm-up stays out of the
 * figures.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/Director.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/RenderQueue.h"

using namespace eng;

namespace {

// The home screen's snow: twelve emitters (six flake pictures, two halves), warmed up to steady state.
std::vector<RefPtr<ParticleSystem>> makeSnow() {
    seedRandom(7);
    std::vector<RefPtr<ParticleSystem>> emitters;
    for (int i = 0; i < 12; ++i) {
        auto snow = ParticleSystem::createSnow();
        snow->setEmissionRate(10.f);
        snow->setStartSize(30.f);
        snow->setEndSize(7.5f);
        // Speeds run from 10 to 19 and then wrap, so emitters 10 and 11 get 10 and 11 again.
        snow->setSpeed(static_cast<float>(10 + i % 10));
        snow->setPosition(480.f, i < 6 ? 1290.f : 2570.f);
        for (int k = 0; k < 100; ++k) {
            snow->update(1.f);
        }
        emitters.push_back(snow);
    }
    return emitters;
}

int liveCount(const std::vector<RefPtr<ParticleSystem>>& emitters) {
    int n = 0;
    for (const auto& e : emitters) {
        n += e->getParticleCount();
    }
    return n;
}

void BM_SnowUpdate(benchmark::State& state) {
    auto emitters = makeSnow();
    for (auto _ : state) {
        for (auto& e : emitters) {
            e->update(1.f / 60);
        }
    }
    // Read once after the loop, so it is the final population, not an average.
    state.counters["particles"] = liveCount(emitters);
}
BENCHMARK(BM_SnowUpdate)->Unit(benchmark::kMicrosecond);

struct CountingQueue : RenderQueue {
    int quads = 0;
    void submitQuads(const Texture2D*, BlendMode, const Vertex* v, int n) override {
        // Nothing reads the vertices, so this keeps the compiler from discarding the work of
        // producing them.
        benchmark::DoNotOptimize(v);
        quads += n;
    }
};

void BM_SnowDrawGeometry(benchmark::State& state) {
    auto emitters = makeSnow();
    CountingQueue queue;
    for (auto _ : state) {
        for (auto& e : emitters) {
            // No update comes between draws, so every iteration draws the same particle state.
            e->draw(queue, e->getNodeToWorldTransform(), 255, Color3B::WHITE);
        }
    }
    state.counters["particles"] = liveCount(emitters);
}
BENCHMARK(BM_SnowDrawGeometry)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
