// A touch (down, then lift) dispatched through 500 listeners that all hear it and decline it, so each
// one's callback runs: the worst case a busy screen can give. Target: at or under 5 microseconds.
#include <benchmark/benchmark.h>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Scene.h"

using namespace eng;

namespace {

constexpr int kListeners = 500;

RefPtr<EventListenerTouchOneByOne> decliningListener(int* calls) {
    auto l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [calls](Touch*, Event*) {
        ++*calls;
        return false;
    };
    return l;
}

void tapThrough(benchmark::State& state, EventDispatcher* dispatcher, int& calls) {
    for (auto _ : state) {
        dispatcher->handleInputEvent({InputEvent::Type::Down, 0, {100, 100}});
        dispatcher->handleInputEvent({InputEvent::Type::Up, 0, {100, 100}});
    }
    if (calls != static_cast<int>(state.iterations()) * kListeners) {
        state.SkipWithError("not every listener heard the touch");
    }
    Director::getInstance()->reset();
}

// Each listener bound to its own node, in groups of ten under 50 parents (the order walks the graph).
void BM_TouchThroughSceneGraphListeners(benchmark::State& state) {
    Director* director = Director::getInstance();
    director->reset();
    auto scene = Scene::create();
    director->runWithScene(scene);
    int calls = 0;
    for (int g = 0; g < kListeners / 10; ++g) {
        auto group = Node::create();
        scene->addChild(group, g % 3);
        for (int i = 0; i < 10; ++i) {
            auto n = Node::create();
            group->addChild(n, i % 2 ? -1 : 1);
            director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(decliningListener(&calls),
                                                                                   n.get());
        }
    }
    tapThrough(state, director->getEventDispatcher(), calls);
}
BENCHMARK(BM_TouchThroughSceneGraphListeners)->Unit(benchmark::kMicrosecond);

void BM_TouchThroughFixedPriorityListeners(benchmark::State& state) {
    Director* director = Director::getInstance();
    director->reset();
    director->runWithScene(Scene::create());
    int calls = 0;
    for (int i = 0; i < kListeners; ++i) {
        director->getEventDispatcher()->addEventListenerWithFixedPriority(decliningListener(&calls),
                                                                          i % 2 ? -1 - i : 1 + i);
    }
    tapThrough(state, director->getEventDispatcher(), calls);
}
BENCHMARK(BM_TouchThroughFixedPriorityListeners)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
