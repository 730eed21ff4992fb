// The scheduler: per-frame updates, timers and their phase, pausing, changes from inside call-backs,
// and functions handed over from worker threads.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"

using namespace eng;

namespace {

class SchedulerTest : public ::testing::Test {
protected:
    // The director is shared by the whole process, so it is reset before each test. The member s
    // is a separate scheduler that moves only when a test calls its update; just the node test at
    // the end goes through the director's ticks.
    void SetUp() override { Director::getInstance()->reset(); }
    Scheduler s;
    // Distinct target addresses.
    int a = 0, b = 0, c = 0;
};

}  // namespace

// Steps run from 1/60 s up to 25 s, longer than the 10 s interval. A timer that began a new
// interval at the moment of each call would slip later by part of a step every time.
TEST_F(SchedulerTest, RepeatingTimerKeepsItsPhaseWhateverTheStep) {
    const float kSteps[] = {1.f / 60, 1.f / 50, 0.7f, 3.f, 25.f};
    for (float dt : kSteps) {
        Scheduler sched;
        double now = 0.0;
        std::vector<double> fired;
        sched.schedule([&](float) { fired.push_back(now); }, &a, 10.f, kRepeatForever, 0.f, false, "tick");
        while (now < 60.0 - 1e-9) {
            now += dt;
            sched.update(dt);
        }
        // The k-th call comes in the first step that reaches 10 k seconds.
        ASSERT_EQ(fired.size(), static_cast<size_t>(now / 10.0 + 1e-4)) << "step " << dt;
        // Each call must fall in the first step that reaches its due time; 1e-4 absorbs the
        // rounding of summed float steps. With 25 s steps one update makes several calls: the
        // first two come at 25 s, the next three at 50 s and the last two at 75 s.
        for (size_t k = 0; k < fired.size(); ++k) {
            double due = 10.0 * (k + 1);
            EXPECT_GE(fired[k], due - 1e-4) << "step " << dt << ", call " << k + 1;
            EXPECT_LT(fired[k], due + dt - 1e-4) << "step " << dt << ", call " << k + 1;
        }
    }
}

TEST_F(SchedulerTest, DelayRepeatAndOnce) {
    std::vector<float> args;
    // The repeat count excludes the first call: 2 gives three calls, and the 0 used below gives
    // one.
    s.schedule([&](float e) { args.push_back(e); }, &a, 0.5f, 2, 1.f, false, "three");
    int once = 0;
    s.schedule([&](float) { ++once; }, &b, 0.f, 0, 0.25f, false, "once");
    std::vector<int> frames;
    int frame = 0;
    // 180 frames are 3 s, a full second after the last call expected at frame 120, so a fourth
    // call would be noticed.
    for (; frame < 180; ++frame) {
        size_t before = args.size();
        s.update(1.f / 60);
        if (args.size() != before) {
            frames.push_back(frame + 1);
        }
    }
    // After a 1 s delay, then every 0.5 s, three times in all.
    EXPECT_EQ(frames, (std::vector<int>{60, 90, 120}));
    // Each call receives the delay or interval it waited for, not the 1/60 s frame step. The
    // comparison is exact, so any rounding error would fail it.
    EXPECT_EQ(args, (std::vector<float>{1.f, 0.5f, 0.5f}));
    // A timer that has used up its repeats takes itself off the scheduler.
    EXPECT_FALSE(s.isScheduled("three", &a));
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(s.isScheduled("once", &b));
}

TEST_F(SchedulerTest, EveryFrameTimerGetsTheFrameTime) {
    std::vector<float> args;
    s.schedule([&](float e) { args.push_back(e); }, &a, 0.f, kRepeatForever, 0.f, false, "frame");
    s.update(0.02f);
    s.update(0.05f);
    EXPECT_EQ(args, (std::vector<float>{0.02f, 0.05f}));
    // Scheduling the key again changes the interval and keeps the one timer.
    s.schedule([&](float) { args.push_back(-1.f); }, &a, 0.1f, kRepeatForever, 0.f, false, "frame");
    s.update(0.1f);
    // The second function would have pushed -1. Seeing 0.1 shows that the first function stays in
    // place and only its interval changes.
    EXPECT_EQ(args.back(), 0.1f);
}

TEST_F(SchedulerTest, UpdatesRunByPriorityThenArrival) {
    std::string order;
    s.scheduleUpdate(&a, 5, false, [&](float) { order += 'a'; });
    s.scheduleUpdate(&b, -1, false, [&](float) { order += 'b'; });
    s.scheduleUpdate(&c, 5, false, [&](float) { order += 'c'; });
    int d = 0;
    s.scheduleUpdate(&d, 0, false, [&](float) { order += 'd'; });
    // Timers come after every update.
    s.schedule([&](float) { order += 't'; }, &b, 0.f, kRepeatForever, 0.f, false, "t");
    s.update(0.1f);
    // b has priority -1 and d has 0; a and c tie at 5 and keep the order they were scheduled in.
    // The timer comes last even though its target b has the lowest priority.
    EXPECT_EQ(order, "bdact");
}

TEST_F(SchedulerTest, PausedTargetsWaitAndResumeInPhase) {
    int ticksA = 0, updatesA = 0, ticksB = 0;
    // a and b both use the key "k": a key names a timer only together with its target.
    s.schedule([&](float) { ++ticksA; }, &a, 1.f, kRepeatForever, 0.f, false, "k");
    s.scheduleUpdate(&a, 0, false, [&](float) { ++updatesA; });
    s.schedule([&](float) { ++ticksB; }, &b, 1.f, kRepeatForever, 0.f, false, "k");
    s.update(0.6f);
    s.pauseTarget(&a);
    EXPECT_TRUE(s.isTargetPaused(&a));
    // b goes from 0.6 s to 5.6 s and gets its five calls within this one update, while a's timer
    // stays at 0.6 s.
    s.update(5.f);
    EXPECT_EQ(ticksA, 0);
    EXPECT_EQ(updatesA, 1);
    EXPECT_EQ(ticksB, 5);
    s.resumeTarget(&a);
    s.update(0.4f);  // 0.6 + 0.4: the paused time did not count
    EXPECT_EQ(ticksA, 1);
    EXPECT_EQ(updatesA, 2);
    // Something scheduled as paused waits too.
    int late = 0;
    s.schedule([&](float) { ++late; }, &c, 0.f, kRepeatForever, 0.f, true, "late");
    s.update(0.1f);
    EXPECT_EQ(late, 0);
    s.resumeTarget(&c);
    s.update(0.1f);
    EXPECT_EQ(late, 1);
}

TEST_F(SchedulerTest, UnschedulingFromInsideCallbacksIsSafe) {
    int aCalls = 0, bCalls = 0, cUpdates = 0, dUpdates = 0;
    int d = 0;
    // a's timer removes itself and b's timer (due later this frame); c's update removes d's.
    s.schedule(
        [&](float) {
            ++aCalls;
            // The function carries on after removing its own timer, so its captures must survive
            // until it returns.
            s.unschedule("k", &a);
            s.unschedule("k", &b);
        },
        &a, 0.f, kRepeatForever, 0.f, false, "k");
    s.schedule([&](float) { ++bCalls; }, &b, 0.f, kRepeatForever, 0.f, false, "k");
    s.scheduleUpdate(&c, 0, false, [&](float) {
        ++cUpdates;
        // c has priority 0 and d has 1, so d is removed before its turn in the same frame and must
        // not run even once.
        s.unscheduleUpdate(&d);
        s.unscheduleUpdate(&c);
    });
    s.scheduleUpdate(&d, 1, false, [&](float) { ++dUpdates; });
    s.update(0.1f);
    s.update(0.1f);
    EXPECT_EQ(aCalls, 1);
    EXPECT_EQ(bCalls, 0);
    EXPECT_EQ(cUpdates, 1);
    EXPECT_EQ(dUpdates, 0);

    // Clearing everything from inside a call-back, and scheduling during a frame (runs next frame).
    int e = 0, added = 0, gone = 0;
    s.schedule(
        [&](float) {
            s.unscheduleAll();
            s.scheduleUpdate(&e, -5, false, [&](float) { ++added; });
        },
        &a, 0.f, kRepeatForever, 0.f, false, "clear");
    s.schedule([&](float) { ++gone; }, &b, 0.f, kRepeatForever, 0.f, false, "gone");
    s.update(0.1f);
    EXPECT_EQ(added, 0);
    // The timer on b would have come due later in the frame that cleared everything, so the
    // clearing has to take effect at once.
    EXPECT_EQ(gone, 0);
    s.update(0.1f);
    EXPECT_EQ(added, 1);
}

TEST_F(SchedulerTest, WorkerThreadsHandFunctionsToTheMainThread) {
    const auto mainThread = std::this_thread::get_id();
    std::atomic<int> wrongThread{0};
    // A plain int will do, because the functions should run on the main thread alone. The other
    // counter is atomic since it moves only when that rule is broken.
    int ran = 0;
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&] {
            for (int i = 0; i < 250; ++i) {
                s.performFunctionInMainThread([&] {
                    ++ran;
                    if (std::this_thread::get_id() != mainThread) {
                        ++wrongThread;
                    }
                });
            }
        });
    }
    // Joining first ensures that all 4 x 250 = 1000 functions are queued before the count is
    // checked.
    for (auto& t : workers) {
        t.join();
    }
    EXPECT_EQ(ran, 0);  // nothing runs before the next update
    // Queued functions run even when the step is zero.
    s.update(0.f);
    EXPECT_EQ(ran, 1000);
    EXPECT_EQ(wrongThread.load(), 0);
    // A function queued from a queued function waits for the next update.
    s.performFunctionInMainThread([&] { s.performFunctionInMainThread([&] { ++ran; }); });
    s.update(0.f);
    // The outer function has run by now, but it only queued the inner one, so the count has not
    // moved.
    EXPECT_EQ(ran, 1000);
    s.update(0.f);
    EXPECT_EQ(ran, 1001);
}

TEST_F(SchedulerTest, NodeTimersStopWithCleanupAndWaitOffStage) {
    auto scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    auto node = Node::create();
    int calls = 0;
    node->schedule([&](float) { ++calls; }, 0.f, "k");  // off stage: waits
    Director::getInstance()->tick(1.f / 60);
    EXPECT_EQ(calls, 0);
    scene->addChild(node);
    Director::getInstance()->tick(1.f / 60);
    EXPECT_EQ(calls, 1);
    // Removal unschedules the node's timers instead of pausing them, unlike the wait before the
    // node was added.
    node->removeFromParent();
    EXPECT_FALSE(node->isScheduled("k"));
    Director::getInstance()->tick(1.f / 60);
    EXPECT_EQ(calls, 1);
}
