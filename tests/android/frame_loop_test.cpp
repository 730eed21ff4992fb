// The Android frame loop's rules with a fake surface and application object, at a fixed step.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "FrameLoopCore.h"
#include "engine/ActionInterval.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/InputQueue.h"
#include "engine/Scene.h"

using namespace eng;
using namespace eng::android;

namespace {

constexpr float kStep = 1.f / 60.f;

struct FakeSurface : FrameSurface {
    bool attach(void* window) override {
        attached.push_back(window);
        return window != nullptr;
    }
    void detach() override { ++detaches; }
    bool drawAndPresent(const FrameLayout& layout) override {
        ++frames;
        lastLayout = layout;
        return !loseNext;
    }
    std::vector<void*> attached;
    int detaches = 0;
    int frames = 0;
    bool loseNext = false;
    FrameLayout lastLayout;
};

// Counts the calls and stops the director in the background, as the game's application object does.
struct FakeApp : ApplicationDelegate {
    // The game's first screen keeps moving, so every frame it ticks is drawn.
    bool applicationDidFinishLaunching() override {
        ++launches;
        visibleAtLaunch = Director::getInstance()->getVisibleSize();
        RefPtr<Scene> scene = Scene::create();
        scene->runAction(RepeatForever::create(RotateBy::create(1.f, 360.f)));
        Director::getInstance()->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {
        ++backgrounds;
        Director::getInstance()->stopAnimation();
    }
    void applicationWillEnterForeground() override {
        ++foregrounds;
        Director::getInstance()->startAnimation();
    }
    int launches = 0, backgrounds = 0, foregrounds = 0;
    Size visibleAtLaunch;
};

class FrameLoopTest : public ::testing::Test {
protected:
    void SetUp() override { Director::getInstance()->reset(); }
    void TearDown() override { Director::getInstance()->reset(); }

    void post(FrameCommand::Kind kind, int width = 0, int height = 0) {
        FrameCommand c;
        c.kind = kind;
        c.window = kind == FrameCommand::Kind::Surface ? &window : nullptr;
        c.width = width;
        c.height = height;
        core.post(c);
    }
    // One turn of the loop thread.
    bool turn() {
        core.handleCommands();
        return core.frame(kStep);
    }
    std::vector<InputEvent> drainInput() {
        std::vector<InputEvent> events;
        Director::getInstance()->getInputQueue()->drain(events);
        return events;
    }

    int window = 0;  // stands for an ANativeWindow
    FakeSurface surface;
    FakeApp app;
    bool started = false;  // whether the activity has started the native side
    FrameLoopCore core{surface, [this]() -> ApplicationDelegate* { return started ? &app : nullptr; }};
};

TEST_F(FrameLoopTest, TheGameLaunchesOnceWithASurfaceAndTheActivityResumed) {
    started = true;
    EXPECT_FALSE(turn());
    post(FrameCommand::Kind::Surface, 720, 1280);
    EXPECT_FALSE(turn());  // still paused: the activity has not resumed yet
    EXPECT_EQ(app.launches, 0);
    post(FrameCommand::Kind::Resume);
    EXPECT_TRUE(turn());
    EXPECT_TRUE(turn());
    EXPECT_EQ(app.launches, 1);
    EXPECT_EQ(app.visibleAtLaunch, Size(720.f, 1280.f));  // the layout was there before the game
    EXPECT_EQ(app.foregrounds, 0);                        // the first resume is the launch itself
    EXPECT_EQ(surface.frames, 2);
    EXPECT_EQ(surface.attached, std::vector<void*>{&window});
    // The launch frame does not count the launch's own time.
    EXPECT_NEAR(Director::getInstance()->getTotalTime(), kStep, 1e-6);
}

TEST_F(FrameLoopTest, WithoutTheNativeStartNothingLaunches) {
    post(FrameCommand::Kind::Surface, 720, 1280);
    post(FrameCommand::Kind::Resume);
    EXPECT_FALSE(turn());
    EXPECT_FALSE(core.isLaunched());
    started = true;
    EXPECT_TRUE(turn());
    EXPECT_EQ(app.launches, 1);
}

TEST_F(FrameLoopTest, BackgroundAndForegroundReachTheGameOncePerChangeInOrder) {
    started = true;
    post(FrameCommand::Kind::Surface, 720, 1280);
    post(FrameCommand::Kind::Resume);
    ASSERT_TRUE(turn());
    struct Step {
        std::vector<FrameCommand::Kind> posted;
        int backgrounds, foregrounds;
        bool draws;
    };
    using K = FrameCommand::Kind;
    const Step steps[] = {
        {{K::Pause}, 1, 0, false},
        {{K::Pause}, 1, 0, false},  // a second pause changes nothing
        {{K::Resume, K::Resume}, 1, 1, true},
        {{K::Pause, K::Resume}, 2, 2, true},   // handled in the order posted
        {{K::Resume, K::Pause}, 3, 2, false},  // resumed already: only the pause counts
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        for (K k : steps[i].posted) {
            post(k);
        }
        const int before = surface.frames;
        EXPECT_EQ(turn(), steps[i].draws);
        EXPECT_EQ(app.backgrounds, steps[i].backgrounds);
        EXPECT_EQ(app.foregrounds, steps[i].foregrounds);
        EXPECT_EQ(surface.frames - before, steps[i].draws ? 1 : 0);
    }
}

TEST_F(FrameLoopTest, ANewSurfaceGetsItsOwnLayoutAndALostOneStopsTheFrames) {
    started = true;
    post(FrameCommand::Kind::Surface, 720, 1280);
    post(FrameCommand::Kind::Resume);
    ASSERT_TRUE(turn());
    post(FrameCommand::Kind::SurfaceGone);
    EXPECT_FALSE(turn());
    EXPECT_EQ(surface.detaches, 1);
    post(FrameCommand::Kind::Surface, 1536, 2048);  // a 3:4 tablet
    EXPECT_TRUE(turn());
    EXPECT_EQ(surface.lastLayout.frameWidth, 1536);
    EXPECT_EQ(Director::getInstance()->getVisibleSize(), Size(960.f, 1280.f));

    surface.loseNext = true;
    EXPECT_TRUE(turn());   // drawn, then the surface was lost
    EXPECT_FALSE(turn());  // nothing to draw on until the activity gives a new one
    surface.loseNext = false;
    post(FrameCommand::Kind::Surface, 1536, 2048);
    EXPECT_TRUE(turn());
    EXPECT_EQ(app.launches, 1);
}

TEST_F(FrameLoopTest, FingersArriveInScreenPointsOnceASurfaceGaveTheLayout) {
    core.touch(0, 0, 10.f, 10.f);
    EXPECT_TRUE(drainInput().empty());              // no layout yet
    post(FrameCommand::Kind::Surface, 1080, 1920);  // 1.5 pixels a point
    core.handleCommands();
    core.touch(0, 7, 540.f, 1920.f);
    core.touch(1, 7, 540.f, 960.f);
    core.touch(3, 7, 0.f, 0.f);
    core.touch(9, 7, 0.f, 0.f);  // no such action
    const std::vector<InputEvent> events = drainInput();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, InputEvent::Type::Down);
    EXPECT_EQ(events[0].finger, 7);
    EXPECT_NEAR(events[0].location.x, 360.f, 1e-3);
    EXPECT_NEAR(events[0].location.y, 0.f, 1e-3);
    EXPECT_NEAR(events[1].location.y, 640.f, 1e-3);
    EXPECT_EQ(events[2].type, InputEvent::Type::Cancel);
    EXPECT_NEAR(events[2].location.y, 1280.f, 1e-3);
}

// The UI thread's surfaceDestroyed waits until the loop has let go of the surface.
TEST_F(FrameLoopTest, APosterCanWaitUntilItsCommandWasHandled) {
    FrameCommand gone;
    gone.kind = FrameCommand::Kind::SurfaceGone;
    std::atomic<bool> returned{false};
    std::thread ui([&] {
        core.waitUntilHandled(core.post(gone), [] { return false; });
        returned = true;
    });
    while (surface.detaches == 0) {
        core.waitForWork();
        core.handleCommands();
    }
    ui.join();
    EXPECT_TRUE(returned);
}

}  // namespace

TEST_F(FrameLoopTest, AStillSceneIsTickedButNotDrawnUntilSomethingMovesOrANewSurfaceComes) {
    started = true;
    post(FrameCommand::Kind::Surface, 720, 1280);
    post(FrameCommand::Kind::Resume);
    ASSERT_TRUE(turn());
    Director::getInstance()->getActionManager()->removeAllActions();
    const int drawn = surface.frames;
    const uint64_t ticked = Director::getInstance()->getTotalFrames();
    EXPECT_FALSE(turn());
    EXPECT_FALSE(turn());
    EXPECT_EQ(surface.frames, drawn);
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), ticked + 2);  // the game's clock goes on
    post(FrameCommand::Kind::Surface, 720, 1280);
    EXPECT_TRUE(turn());  // a new surface shows nothing until it is drawn
    EXPECT_FALSE(turn());
    Director::getInstance()->getInputQueue()->pushDown(Vec2(10.f, 10.f));
    EXPECT_TRUE(turn());
    EXPECT_EQ(surface.frames, drawn + 2);
}
