// One frame of the task-1 screen at its busiest: a part is being dragged, one dropped right has
// landed and its sparkles fly, and the belt runs with its cogs turning. A frame is what the program
// does sixty times a second: the queued touch, Director::tick(1/60), and the draw traversal into a
// queue that copies the vertices as a renderer fills its buffer (no rasterising). The target is
// 0.1 ms a frame. Counters, per frame: quads, batches, heap allocations, live sparkles.
//
// The sparkles live about two seconds, so the screen is built again, untimed, each time they are
// gone; only frames with sparkles in the air are timed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCount.h"
#include "AppDelegate.h"
#include "Config/DropRule.h"
#include "CopyingQueue.h"
#include "Nodes/Conveyor.h"
#include "Nodes/GameObject.h"
#include "Nodes/SuccessParticles.h"
#include "Scenes/GameAScene.h"
#include "Utils/AudioEngine.h"
#include "Utils/Utils.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/InputQueue.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/RenderQueue.h"
#include "engine/Scene.h"
#include "engine/SoundPlayer.h"
#include "engine/SpriteFrameCache.h"
#include "game/ProgramSetup.h"

using namespace eng;

namespace {

using bench::CopyingQueue;
using fixtures::kStep;
using fixtures::setUpLikeTheProgram;

SuccessParticles* findSparkles(Node* node) {
    if (auto* p = dynamic_cast<SuccessParticles*>(node)) {
        return p;
    }
    for (const RefPtr<Node>& child : node->getChildren()) {
        if (SuccessParticles* p = findSparkles(child.get())) {
            return p;
        }
    }
    return nullptr;
}

// Task 1 of a toy driven through the director's input queue into the busy state.
class BusyScreen {
public:
    // Builds the state; false (with `error`) when the toy's first step cannot give it.
    bool start(const std::string& toy, std::string& error) {
        setUpLikeTheProgram();
        RefPtr<Scene> scene = GameAScene::createScene(toy);
        if (!scene) {
            error = "no task-1 screen for " + toy;
            return false;
        }
        _director->runWithScene(scene);
        _screen = dynamic_cast<GameAScene*>(scene->getChildren().front().get());
        if (!_screen) {
            error = "the scene does not hold the task-1 screen first";
            return false;
        }
        for (int i = 0; i < 60 * 20 && (_screen->isInputLocked() || _screen->getLooseParts().empty()); ++i) {
            _director->tick(kStep);
        }
        if (_screen->isInputLocked() || _screen->getLooseParts().size() < 2) {
            error = toy + ": the first step has fewer than two parts to drag";
            return false;
        }
        if (!dropOneRight(error)) {
            return false;
        }
        // Another part is taken and then kept moving round its home.
        GameObject* held = _screen->getLooseParts().front().get();
        _centre = screenPoint(held, held->getPosition());
        _input->pushDown(_centre);
        _director->tick(kStep);
        if (_screen->getSelectedPart() != held) {
            error = toy + ": the second part was not picked";
            return false;
        }
        _angle = 0.f;
        if (Conveyor* conveyor = _screen->getConveyor()) {
            conveyor->runBelt(1000, nullptr, false, 0.f);
        }
        // The flight into place ends in sparkles.
        for (int i = 0; i < 60 * 5 && !_sparkles; ++i) {
            frame(nullptr);
            _sparkles = findSparkles(scene.get());
        }
        for (int i = 0; i < 60 && _sparkles && _sparkles->getParticleCount() == 0; ++i) {
            frame(nullptr);  // the burst emits from its first update on
        }
        if (!sparkling()) {
            error = toy + ": no sparkles after the right drop";
            return false;
        }
        return true;
    }

    // One frame: the finger moves, the director steps, the scene is drawn (when a queue is given).
    void frame(CopyingQueue* queue) {
        _angle += 0.15f;
        _input->pushMove(_centre + Vec2(std::cos(_angle), std::sin(_angle)) * 60.f);
        _director->tick(kStep);
        if (queue) {
            queue->beginFrame();
            _director->drawScene(*queue);
        }
    }

    bool sparkling() const {
        SuccessParticles* p = _sparkles.get();
        return p && p->getParent() && p->getParticleCount() > 0;
    }
    int particles() const { return sparkling() ? _sparkles->getParticleCount() : 0; }

private:
    static Vec2 screenPoint(const Node* child, const Vec2& local) {
        return child->getParent()->convertToWorldSpace(local);
    }

    // Drags a part that belongs to an area onto the area's middle and lets go.
    bool dropOneRight(std::string& error) {
        for (const RefPtr<GameObject>& part : _screen->getLooseParts()) {
            const std::optional<Drop> place = placeFor(_screen->getSuccessAreas(), part->getNumber());
            if (!place) {
                continue;
            }
            const Rect area = _screen->getSuccessAreas()[place->area].rect;
            RefPtr<GameObject> keep = part;
            const Vec2 from = screenPoint(part.get(), part->getPosition());
            const Vec2 to =
                _screen->getBackground()->convertToWorldSpace(Vec2(area.getMidX(), area.getMidY()));
            _input->pushDown(from);
            _director->tick(kStep);
            for (int i = 1; i <= 30; ++i) {
                _input->pushMove(from + (to - from) * (static_cast<float>(i) / 30));
                _director->tick(kStep);
            }
            for (int i = 0; i < 20; ++i) {
                _director->tick(kStep);  // the drag's short moves catch up with the finger
            }
            _input->pushUp(to);
            _director->tick(kStep);
            const auto& placed = _screen->getPlacedParts();
            if (std::find(placed.begin(), placed.end(), keep) == placed.end()) {
                error = "the drop on the area's middle was not right";
                return false;
            }
            return true;
        }
        error = "no loose part belongs to an area";
        return false;
    }

    Director* _director = Director::getInstance();
    InputQueue* _input = Director::getInstance()->getInputQueue();
    GameAScene* _screen = nullptr;
    WeakPtr<SuccessParticles> _sparkles;
    Vec2 _centre;
    float _angle = 0.f;
};

void BM_GameAFrame(benchmark::State& state, const std::string& toy) {
    setLogToStderr(false);
    CopyingQueue queue;
    queue.vertices.reserve(4096);
    auto screen = std::make_unique<BusyScreen>();
    std::string error;
    if (!screen->start(toy, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    int64_t quads = 0, batches = 0, particles = 0, allocations = 0;
    for (auto _ : state) {
        if (!screen->sparkling()) {
            state.PauseTiming();
            screen = std::make_unique<BusyScreen>();
            if (!screen->start(toy, error)) {
                state.SkipWithError(error.c_str());
                break;
            }
            state.ResumeTiming();
        }
        const long before = bench::allocationCount();
        screen->frame(&queue);
        allocations += bench::allocationCount() - before;
        quads += queue.quads;
        batches += queue.batches;
        particles += screen->particles();
    }
    state.counters["quads"] =
        benchmark::Counter(static_cast<double>(quads), benchmark::Counter::kAvgIterations);
    state.counters["batches"] =
        benchmark::Counter(static_cast<double>(batches), benchmark::Counter::kAvgIterations);
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["sparkles"] =
        benchmark::Counter(static_cast<double>(particles), benchmark::Counter::kAvgIterations);
    screen.reset();
    Director::getInstance()->reset();
}

}  // namespace

BENCHMARK_CAPTURE(BM_GameAFrame, balloon, std::string("balloon"))->Unit(benchmark::kMicrosecond);
// The most parts out at once in a first step (four).
BENCHMARK_CAPTURE(BM_GameAFrame, castle, std::string("castle"))->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
