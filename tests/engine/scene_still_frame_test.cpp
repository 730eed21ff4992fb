// A frame in which nothing changed is not drawn; anything that moves draws the next one.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "StageTest.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/EventDispatcher.h"
#include "engine/FrameStep.h"
#include "engine/InputQueue.h"
#include "engine/ParticleSystem.h"
#include "engine/Scheduler.h"

using namespace eng;

namespace {

class StillFrameTest : public StageTest {
protected:
    // Steps `n` frames as a platform loop does; how many of them were drawn.
    static int drawnOf(int n) {
        int drawn = 0;
        for (int i = 0; i < n; ++i) {
            runFrame({1.f / 60, FrameDraw::WhenChanged}, [&] { ++drawn; });
        }
        return drawn;
    }
    // Settles the stage: the first scene's own frame is drawn, then nothing.
    void settle() {
        drawnOf(2);
        ASSERT_TRUE(Director::getInstance()->isStill());
        ASSERT_EQ(drawnOf(30), 0);
    }
};

TEST_F(StillFrameTest, AStillSceneDrawsNothingWhileItsClockGoesOn) {
    EXPECT_EQ(drawnOf(1), 1);  // the first scene is shown once
    const double before = Director::getInstance()->getTotalTime();
    EXPECT_EQ(drawnOf(120), 0);
    EXPECT_NEAR(Director::getInstance()->getTotalTime() - before, 2.0, 1e-4);
    EXPECT_TRUE(std::isinf(Director::getInstance()->getTimeToNextTimer()));
}

TEST_F(StillFrameTest, AnyChangeDrawsTheNextFrame) {
    struct Case {
        std::string what;
        std::function<void(Scene&)> change;
        int drawnOf30;      // frames drawn of the next 30
        bool moves = true;  // the scene itself is no longer still (not only a redraw asked for)
    };
    const Case cases[] = {
        {"a touch", [](Scene&) { Director::getInstance()->getInputQueue()->pushDown(Vec2(5.f, 5.f)); }, 1},
        // 0.25 s at 60 frames a second: 15 frames move, the 15th ends it.
        {"an action", [](Scene& s) { s.runAction(MoveBy::create(0.25f, Vec2(10.f, 0.f))); }, 15},
        {"a zero-length action", [](Scene& s) { s.runAction(Place::create(Vec2(3.f, 3.f))); }, 1},
        {"a function for the main thread",
         [](Scene&) { Director::getInstance()->getScheduler()->performFunctionInMainThread([] {}); }, 1},
        {"a scene change", [](Scene&) { Director::getInstance()->replaceScene(Scene::create()); }, 1},
        {"a new frame size", [](Scene&) { Director::getInstance()->setFrameSize(Size(720.f, 1280.f)); }, 1,
         false},
        {"a redraw asked for", [](Scene&) { Director::getInstance()->requestRedraw(); }, 1, false},
        {"a per-frame update", [](Scene& s) { s.schedule([](float) {}, 0.f, 4, 0.f, "five frames"); }, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settle();
        c.change(*Director::getInstance()->getRunningScene());
        EXPECT_EQ(Director::getInstance()->isStill(), !c.moves);
        EXPECT_EQ(drawnOf(30), c.drawnOf30);
        EXPECT_TRUE(Director::getInstance()->isStill());
    }
}

TEST_F(StillFrameTest, ATimerDrawsTheFrameItFiresInAndNoneBefore) {
    settle();
    int fired = 0;
    scene->scheduleOnce([&](float) { ++fired; }, 0.5f, "later");
    EXPECT_NEAR(Director::getInstance()->getTimeToNextTimer(), 0.5, 1e-6);
    EXPECT_EQ(drawnOf(29), 0);  // 29 frames reach 0.483 s
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(drawnOf(1), 1);  // the 30th reaches 0.5 s
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(drawnOf(30), 0);

    // A paused target's timer does not count.
    scene->schedule([&](float) { ++fired; }, 0.1f, "paused");
    Director::getInstance()->getScheduler()->pauseTarget(scene.get());
    EXPECT_TRUE(Director::getInstance()->isStill());
    EXPECT_EQ(drawnOf(30), 0);
}

TEST_F(StillFrameTest, ParticlesKeepDrawingWhileAliveAndAFinishedSystemLetsTheSceneRest) {
    settle();
    ParticleSystem::Settings s;
    s.totalParticles = 10;
    s.emissionRate = 20.f;
    s.duration = 0.25f;
    s.life = 0.5f;
    RefPtr<ParticleSystem> burst = ParticleSystem::create(s);
    scene->addChild(burst);
    EXPECT_EQ(drawnOf(30), 30);              // emitting, then the last ones live out their life
    EXPECT_EQ(drawnOf(30), 15);              // the last, born in the 15th frame, dies in the 45th
    EXPECT_NE(burst->getParent(), nullptr);  // kept, as asked, but no longer stepped
    EXPECT_EQ(drawnOf(30), 0);
    burst->resetSystem();  // and it moves again when started again
    EXPECT_GT(drawnOf(30), 0);
}

TEST_F(StillFrameTest, AStoppedLoopIsStillAndItsRestartIsDrawn) {
    settle();
    scene->runAction(RepeatForever::create(RotateBy::create(1.f, 360.f)));
    Director::getInstance()->stopAnimation();
    EXPECT_TRUE(Director::getInstance()->isStill());
    EXPECT_EQ(drawnOf(10), 0);
    Director::getInstance()->startAnimation();
    EXPECT_EQ(drawnOf(10), 10);
}

// Headless frames tick without drawing; a frame in the background neither ticks nor draws, and
// says so, so that a loop counting the game's frames leaves it out.
TEST_F(StillFrameTest, AFrameSaysWhetherTheGameTickedAndWhetherItDrew) {
    scene->runAction(RepeatForever::create(RotateBy::create(1.f, 360.f)));
    int presented = 0;
    const auto present = [&] { ++presented; };
    const uint64_t before = Director::getInstance()->getTotalFrames();
    FrameResult r = runFrame({1.f / 60, FrameDraw::Never}, present);
    EXPECT_TRUE(r.ticked);
    EXPECT_FALSE(r.drew);
    r = runFrame({1.f / 60, FrameDraw::WhenChanged}, present);
    EXPECT_TRUE(r.ticked && r.drew);
    Director::getInstance()->stopAnimation();
    for (FrameDraw draw : {FrameDraw::Never, FrameDraw::WhenChanged}) {
        r = runFrame({1.f / 60, draw}, present);
        EXPECT_FALSE(r.ticked || r.drew);
    }
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), before + 2);
}

TEST(MeasuredStep, RealTimeSinceTheLastFrameCappedAndNoneForTimeThatDidNotCount) {
    MeasuredStep step(0.1);
    struct Call {
        double now;
        bool counted;
        double dt;
    };
    const Call calls[] = {
        {10.0, true, 0.0},      // the first frame has no time before it
        {10.016, true, 0.016},  // a frame later
        {12.0, true, 0.1},      // after a stall: at most the cap
        {15.0, false, 0.0},     // back from the background: the time away is not play
        {15.02, true, 0.02},    // a frame later
        {15.01, true, 0.0},     // a clock that went back gives no negative step
    };
    for (const Call& c : calls) {
        EXPECT_NEAR(step.next(c.now, c.counted), c.dt, 1e-9) << c.now;
    }
}

}  // namespace
