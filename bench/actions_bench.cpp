// One whole frame (Director::tick) with 10,000 nodes, each running a repeat-forever sequence of a
// move, a turn and a fade. Target: at most 0.1 ms a frame for 10,000 nodes (the same animation as a
// flat loop takes about 14 us). The counter "allocs/frame" must stay 0.
#include <benchmark/benchmark.h>

#include "AllocationCount.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Scene.h"

using namespace eng;

static void BM_TickTenThousandAnimatedNodes(benchmark::State& state) {
    Director* director = Director::getInstance();
    director->reset();
    auto scene = Scene::create();
    director->runWithScene(scene);
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        auto node = Node::create();
        node->setPosition(static_cast<float>(i % 100) * 9.f, static_cast<float>(i / 100) * 12.f);
        scene->addChild(node);
        node->runAction(RepeatForever::create(Sequence::create(
            MoveBy::create(0.5f, Vec2(20.f, 0.f)), RotateBy::create(0.3f, 90.f), FadeTo::create(0.4f, 60),
            MoveBy::create(0.5f, Vec2(-20.f, 0.f)), FadeTo::create(0.3f, 255))));
    }
    director->tick(1.f / 60);  // first frame outside the measurement
    long allocationsBefore = bench::allocationCount();
    long frames = 0;
    for (auto _ : state) {
        director->tick(1.f / 60);
        ++frames;
    }
    long allocations = bench::allocationCount() - allocationsBefore;
    state.counters["allocs/frame"] =
        frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    state.counters["nodes"] = count;
    director->reset();
}
BENCHMARK(BM_TickTenThousandAnimatedNodes)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

BENCHMARK_MAIN();
