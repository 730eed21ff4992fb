#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventLog.h"
#include "engine/InputQueue.h"
#include "engine/Layer.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/Transition.h"

using namespace eng;

namespace {

using Calls = std::vector<std::string>;

// A scene that logs its stage callbacks and its per-frame updates.
class LoggingScene : public Scene {
public:
    static RefPtr<LoggingScene> create(const std::string& name, Calls* calls) {
        RefPtr<LoggingScene> s(new LoggingScene());
        s->_label = name;
        s->_calls = calls;
        // init() has to run before the scene is used, and a failure gives null instead of a
        // half-built scene. The list is held by plain pointer and must outlive the scene.
        return s->init() ? s : nullptr;
    }
    void onEnter() override {
        // The base goes first in each of these callbacks, so a line is logged once the base class
        // has done its part.
        Scene::onEnter();
        log("enter");
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        log("entered");
    }
    void onExitTransitionDidStart() override {
        Scene::onExitTransitionDidStart();
        log("leaving");
    }
    void onExit() override {
        Scene::onExit();
        log("exit");
    }
    void cleanup() override {
        Scene::cleanup();
        log("cleanup");
    }
    void log(const std::string& what) {
        // The number counts finished ticks. A scene change happens at the end of a tick but before
        // the count goes up, so a change made by the very first tick is logged as @0.
        _calls->push_back(_label + " " + what + " @" +
                          std::to_string(Director::getInstance()->getTotalFrames()));
    }

private:
    std::string _label;
    Calls* _calls = nullptr;
};

// Records what a frame draws: quads with their opacity, and which layer (with its opacity) they sit in.
class RecordingQueue : public RenderQueue {
public:
    struct Quad {
        int layer;  // -1: not in a layer
        uint8_t alpha;
        uint8_t r;
    };
    void submitQuads(const Texture2D*, BlendMode, const Vertex* v, int count) override {
        for (int i = 0; i < count; ++i) {
            // A quad is four vertices, so 4 * i is the first corner of quad i. Its colour stands
            // for the whole quad, which suits flat layers.
            quads.push_back({open, v[4 * i].a, v[4 * i].r});
        }
    }
    // The new layer's index is the size of the list before the push. Its opacity is known only
    // when the layer ends, so 0 holds the place until then.
    void beginLayer() override { open = static_cast<int>(layerOpacity.size()), layerOpacity.push_back(0); }
    // Needs a beginLayer before it, as `open` is used as an index. Layers are taken one at a time:
    // after closing, quads count as being in no layer.
    void endLayer(uint8_t opacity) override {
        layerOpacity[static_cast<size_t>(open)] = opacity;
        open = -1;
    }
    std::vector<Quad> quads;
    std::vector<uint8_t> layerOpacity;
    int open = -1;
};

class Director_ : public ::testing::Test {
protected:
    void SetUp() override {
        director->reset();
        // Event lines are collected in memory for the tests to read. The writer captures the
        // fixture, so TearDown has to take it away before the fixture is destroyed.
        EventLog::setWriter([this](const std::string& line) { events.push_back(line); });
    }
    void TearDown() override {
        EventLog::setWriter(nullptr);
        director->reset();
    }
    // Steps of exactly 1/60 s make durations countable: 0.3 s is 18 ticks.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            director->tick(1.f / 60);
        }
    }
    // A scene with a full-screen flat layer of the given red value, so a drawing shows which scene it is.
    RefPtr<LoggingScene> paintedScene(const std::string& name, uint8_t red) {
        auto s = LoggingScene::create(name, &calls);
        s->addChild(LayerColor::create(Color4B(red, 0, 0, 255)));
        return s;
    }

    Director* director = Director::getInstance();
    Calls calls;
    std::vector<std::string> events;
};

TEST_F(Director_, VisibleSizeFollowsTheFixedHeightPolicyForAnyFrame) {
    struct Case {
        Size frame;
        Size visible;
    } cases[] = {
        {{960, 1280}, {960, 1280}},   // the design itself
        {{1080, 1920}, {720, 1280}},  // 9:16 phone
        {{720, 1280}, {720, 1280}},
        {{768, 1024}, {960, 1280}},  // 3:4 tablet, scale 0.8 must not round up to 961
        {{1536, 2048}, {960, 1280}},
        {{600, 800}, {960, 1280}},     // the desktop window
        {{1000, 1000}, {1280, 1280}},  // wider than tall
        {{601, 800}, {962, 1280}},     // 961.6 rounds up
        // Narrower than 9:16: the view stays 720 wide and grows taller.
        {{1080, 2400}, {720, 1600}},  // 9:20 phone
        {{1080, 2340}, {720, 1560}},  // 9:19.5
        {{1440, 3200}, {720, 1600}},
        {{720, 1600}, {720, 1600}},
        {{1079, 1920}, {720, 1282}},  // a pixel short of 9:16 rounds up, never below 1280
    };
    for (const Case& c : cases) {
        director->setFrameSize(c.frame);
        SCOPED_TRACE(testing::Message() << c.frame.width << "x" << c.frame.height);
        EXPECT_EQ(director->getVisibleSize(), c.visible);
        EXPECT_EQ(director->getWinSize(), c.visible);
        EXPECT_EQ(director->getVisibleOrigin(), Vec2::ZERO);
        EXPECT_NEAR(director->getContentScale(), c.frame.height / float(c.visible.height), 0.002f);
    }
    // A frame pixel at the bottom-left corner is point (0, 0); the top-right one is (visible w, h).
    director->setFrameSize({1080, 1920});
    EXPECT_EQ(director->convertFramePixelToPoint({0, 1920}), Vec2(0, 0));
    EXPECT_EQ(director->convertFramePixelToPoint({1080, 0}), Vec2(720, 1280));
    // A frame of no size is refused.
    director->setFrameSize({0, 0});
    EXPECT_EQ(director->getFrameSize(), Size(1080, 1920));
}

// A new frame size (or safe area) from the platform is announced once, at the start of the next
// frame, with the running scene already at the new size; nothing is announced without a change, nor
// to a scene built after it.
TEST_F(Director_, AChangedViewIsAnnouncedOnceAtTheNextFrame) {
    int heard = 0;
    Size seen;
    NotificationCenter::getInstance()->addObserver(nullptr, Director::kViewResizedNotification, [&](Ref*) {
        ++heard;
        seen = director->getRunningScene()->getContentSize();
    });
    director->setFrameSize({960, 1280});
    director->runWithScene(Scene::create());
    director->tick(1.f / 60);
    EXPECT_EQ(heard, 0);
    director->setFrameSize({1080, 2400});
    director->setFrameSafeInsets({0, 120, 0, 60});
    EXPECT_EQ(heard, 0);
    director->tick(1.f / 60);
    director->tick(1.f / 60);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(seen, Size(720, 1600));
    EXPECT_EQ(director->getRunningScene()->getPosition(), Vec2(360, 800));
    director->setFrameSafeInsets({0, 0, 0, 0});
    director->tick(1.f / 60);
    EXPECT_EQ(heard, 2);
    director->setFrameSize({720, 1280});
    director->replaceScene(Scene::create());
    director->tick(1.f / 60);  // the leaving scene hears, then the new one enters
    EXPECT_EQ(heard, 3);
    director->tick(1.f / 60);
    EXPECT_EQ(heard, 3) << "a scene made for the new view heard of it";
    NotificationCenter::getInstance()->removeObserver(nullptr, Director::kViewResizedNotification);
}

TEST_F(Director_, SafeAreaIsTheViewLessTheFramesUnsafeMargins) {
    director->setFrameSize({1080, 2400});  // 1.5 pixels a point, a 720 x 1600 view
    EXPECT_EQ(director->getSafeArea(), Rect(0, 0, 720, 1600));
    // A cutout at the top and a gesture bar at the bottom, in frame pixels (top-left origin).
    director->setFrameSafeInsets({15, 120, 30, 60});
    EXPECT_EQ(director->getSafeArea(), Rect(10, 40, 720 - 10 - 20, 1600 - 40 - 80));
    // Nonsense margins count as none; margins wider than the view leave an empty area, never a negative.
    director->setFrameSafeInsets({-5, std::nanf(""), 0, 0});
    EXPECT_EQ(director->getSafeArea(), Rect(0, 0, 720, 1600));
    director->setFrameSize({1080, 1920});
    director->setFrameSafeInsets({900, 0, 900, 0});
    EXPECT_EQ(director->getSafeArea().size.width, 0.f);
    EXPECT_GE(director->getSafeArea().getMinX(), 0.f);
    director->reset();
    EXPECT_EQ(director->getSafeArea(), Rect(0, 0, 960, 1280));
}

// Bars on a 9:16 or 3:4 frame leave less than 1280 points: the design box, centred in the view,
// shrinks into the safe height and the view shows more width instead.
TEST_F(Director_, TheCentredDesignBoxFitsTheSafeHeightOfAFrameWithBars) {
    struct Case {
        Size frame;
        Insets margins;
    } cases[] = {{{1080, 1920}, {0, 120, 0, 60}},
                 {{720, 1280}, {0, 60, 0, 40}},
                 {{1536, 2048}, {0, 96, 0, 64}},
                 {{1080, 2400}, {0, 120, 0, 72}}};
    for (const Case& c : cases) {
        director->setFrameSize(c.frame);
        director->setFrameSafeInsets(c.margins);
        const Size view = director->getVisibleSize();
        const Rect safe = director->getSafeArea();
        const float boxBottom = (view.height - 1280.f) / 2.f;
        EXPECT_GE(view.width, 720.f) << c.frame.width << "x" << c.frame.height;
        EXPECT_GE(boxBottom, safe.getMinY() - 0.01f) << c.frame.width << "x" << c.frame.height;
        EXPECT_LE(boxBottom + 1280.f, safe.getMaxY() + 0.01f) << c.frame.width << "x" << c.frame.height;
    }
    // The tall phone has height to spare: its scale stays the width's.
    EXPECT_FLOAT_EQ(director->getContentScale(), 1.5f);
    director->setFrameSize({720, 1280});
    director->setFrameSafeInsets({0, 60, 0, 40});
    EXPECT_FLOAT_EQ(director->getContentScale(), (1280.f - 120.f) / 1280.f);
}

TEST_F(Director_, ReplacingWithoutTransitionSwitchesAtTheEndOfTheFrame) {
    auto a = LoggingScene::create("a", &calls);
    auto b = LoggingScene::create("b", &calls);
    // The first scene starts at once, without waiting for a tick, as there is no running scene to
    // leave.
    director->runWithScene(a);
    EXPECT_EQ(director->getRunningScene(), a.get());
    director->replaceScene(b);
    EXPECT_EQ(director->getRunningScene(), a.get());  // not before the frame ends
    frames(1);
    EXPECT_EQ(director->getRunningScene(), b.get());
    // The old scene goes through its whole exit, cleanup included, before the new one enters, so
    // without a transition the two are not on the stage together.
    EXPECT_EQ(calls, (Calls{"a enter @0", "a entered @0", "a leaving @0", "a exit @0", "a cleanup @0",
                            "b enter @0", "b entered @0"}));
}

TEST_F(Director_, CrossFadeEntersTheNewSceneAtTheStartAndSwapsAtTheEnd) {
    auto a = LoggingScene::create("a", &calls);
    auto b = LoggingScene::create("b", &calls);
    director->runWithScene(a);
    calls.clear();
    director->replaceScene(TransitionCrossFade::create(0.3f, b));
    frames(1);  // the fade begins at the end of frame 0
    // During the fade both scenes are on the stage. The old one has been told that it is leaving
    // but has not exited, and the new one has entered without its finishing callback.
    EXPECT_EQ(calls, (Calls{"a leaving @0", "b enter @0"}));
    EXPECT_TRUE(director->isInTransition());
    calls.clear();
    // 17 ticks are about 0.283 s, still short of 0.3 s, so nothing may happen yet.
    frames(17);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(director->isInTransition());
    frames(1);  // 18 frames of 1/60 s are 0.3 s
    // The end of the fade comes in tick 18, counting from the starting tick 0. The old scene is
    // cleaned up before the new one hears that the transition is over.
    EXPECT_EQ(calls, (Calls{"a exit @18", "a cleanup @18", "b entered @18"}));
    EXPECT_EQ(director->getRunningScene(), b.get());
    EXPECT_FALSE(director->isInTransition());
}

TEST_F(Director_, CrossFadeDrawsBothScenesBlendingHalfWay) {
    director->runWithScene(paintedScene("a", 10));
    director->replaceScene(TransitionCrossFade::create(0.3f, paintedScene("b", 20)));
    frames(1 + 9);  // start, then half of 18 frames

    RecordingQueue q;
    director->drawScene(q);
    ASSERT_EQ(q.quads.size(), 2u);
    EXPECT_EQ(q.quads[0].r, 10);  // the old scene below, not in a layer
    EXPECT_EQ(q.quads[0].layer, -1);
    EXPECT_EQ(q.quads[1].r, 20);  // the new one in a layer at half opacity
    EXPECT_EQ(q.quads[1].layer, 0);
    ASSERT_EQ(q.layerOpacity.size(), 1u);
    // Half of 255 is 127.5, so the tolerance accepts rounding either way.
    EXPECT_NEAR(q.layerOpacity[0], 128, 1);

    // The other nine ticks finish the fade. From then on the new scene is drawn directly, with no
    // layer and without the old one below it.
    frames(9);
    RecordingQueue after;
    director->drawScene(after);
    ASSERT_EQ(after.quads.size(), 1u);
    EXPECT_EQ(after.quads[0].r, 20);
    EXPECT_TRUE(after.layerOpacity.empty());
}

TEST_F(Director_, TouchesAreOffDuringACrossFade) {
    auto a = LoggingScene::create("a", &calls);
    director->runWithScene(a);
    auto l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [this](Touch*, Event*) {
        calls.push_back("began");
        return true;
    };
    l->onTouchEnded = [this](Touch*, Event*) { calls.push_back("ended"); };
    l->onTouchCancelled = [this](Touch*, Event*) { calls.push_back("cancelled"); };
    // A fixed-priority listener is not tied to a scene, so the same one can watch the touches
    // before, during and after the change.
    director->getEventDispatcher()->addEventListenerWithFixedPriority(l, 1);
    InputQueue* input = director->getInputQueue();

    // The listener claims this touch in frame 0 and the finger stays down, so the fade starts with
    // a touch in progress.
    input->pushDown({5, 5});
    frames(1);
    calls.clear();
    director->replaceScene(TransitionCrossFade::create(0.1f, LoggingScene::create("b", &calls)));
    frames(1);
    // The cancel arrives before the old scene is told to leave, so a handler can still put its
    // state right while its scene is fully in place.
    EXPECT_EQ(calls, (Calls{"cancelled", "a leaving @1", "b enter @1"}));  // the finger's touch is taken away
    calls.clear();
    // The up belongs to the touch already cancelled, and the tap after it falls within the fade.
    // Both are thrown away, not kept for later.
    input->pushUp({5, 5});
    input->pushDown({5, 5});
    input->pushUp({5, 5});
    frames(1);
    EXPECT_TRUE(calls.empty());
    input->pushDown({5, 5});  // still during the fade, lifted after it: nobody hears it
    // The fade lasts 0.1 s, or six ticks. One has passed above, so these six end it with a tick to
    // spare.
    frames(6);
    calls.clear();
    input->pushUp({5, 5});
    input->pushDown({5, 5});
    frames(1);
    EXPECT_FALSE(director->isInTransition());
    // The up ends a touch that nobody claimed, so no "ended" is heard. The new down is the first
    // one after the fade and is delivered normally.
    EXPECT_EQ(calls, (Calls{"began"}));
}

TEST_F(Director_, ReplacingDuringACrossFadeFinishesItFirst) {
    auto a = LoggingScene::create("a", &calls);
    director->runWithScene(a);
    director->replaceScene(TransitionCrossFade::create(1.f, LoggingScene::create("b", &calls)));
    frames(3);
    calls.clear();
    auto c = LoggingScene::create("c", &calls);
    director->replaceScene(c);
    frames(1);
    // The running fade is cut short and completed first: a exits and b gets its finishing
    // callback, then b leaves like an ordinary scene. Each scene thus gets its callbacks in full,
    // although a whole fade would have taken 60 ticks.
    EXPECT_EQ(calls, (Calls{"a exit @3", "a cleanup @3", "b entered @3", "b leaving @3", "b exit @3",
                            "b cleanup @3", "c enter @3", "c entered @3"}));
    EXPECT_EQ(director->getRunningScene(), c.get());
    // A transition needs a scene to go to; create returns null without one.
    EXPECT_EQ(TransitionCrossFade::create(0.3f, nullptr), nullptr);
}

TEST_F(Director_, SceneEventNamesTheSceneItsScreenOrItsClass) {
    auto named = Scene::create();
    named->setName("Home");
    director->runWithScene(named);
    auto withScreen = Scene::create();
    // This scene has no name of its own, so its event carries the class of this child, which is
    // added with z-order 0 and tag 100.
    withScreen->addChild(LayerColor::create(Color4B(0, 0, 0, 255)), 0, 100);
    director->replaceScene(TransitionCrossFade::create(0.05f, withScreen));
    frames(1);
    EXPECT_EQ(events.size(), 1u);  // a transition is not a screen
    // Three ticks of 1/60 s complete the 0.05 s fade, so the next replacement starts from a
    // settled scene.
    frames(3);
    director->replaceScene(LoggingScene::create("x", &calls));
    frames(1);
    // Stops the test here if a line is missing, since the checks below index into the list.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_NE(events[0].find("\"type\":\"scene\",\"name\":\"Home\""), std::string::npos) << events[0];
    EXPECT_NE(events[1].find("\"name\":\"eng::LayerColor\""), std::string::npos) << events[1];
    // With neither a name nor such a child, the event falls back to the scene's own class, written
    // out readably with its namespace.
    EXPECT_NE(events[2].find("\"name\":\"(anonymous namespace)::LoggingScene\""), std::string::npos)
        << events[2];
}

TEST_F(Director_, ATickDispatchesTouchesBeforeUpdatesAndTimers) {
    auto s = Scene::create();
    director->runWithScene(s);
    // An interval of 0 fires on every tick, so the timer is certain to run in the same frame as
    // the touch.
    s->schedule([this](float) { calls.push_back("timer"); }, 0.f, "t");
    auto l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [this](Touch*, Event*) {
        calls.push_back("touch");
        return false;
    };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(l, 1);
    director->getInputQueue()->pushDown({1, 1});
    frames(1);
    // Because touches come first, what a touch handler changes is already seen by the timers of
    // the same frame.
    EXPECT_EQ(calls, (Calls{"touch", "timer"}));
}

TEST_F(Director_, StoppedAnimationTicksNothingUntilStartedAgain) {
    auto s = Scene::create();
    director->runWithScene(s);
    int timer = 0;
    s->schedule([&](float) { ++timer; }, 0.f, "t");
    auto l = EventListenerTouchOneByOne::create();
    int touches = 0;
    l->onTouchBegan = [&](Touch*, Event*) { return ++touches, false; };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(l, 1);
    auto next = LoggingScene::create("next", &calls);
    director->replaceScene(next);
    // The scene change and the touch are both waiting when the loop stops, so the stopped ticks
    // have work they must leave alone.
    director->getInputQueue()->pushDown({1, 1});

    for (int round = 0; round < 2; ++round) {  // background and back, twice
        director->stopAnimation();
        EXPECT_FALSE(director->isAnimating());
        frames(5);
        // Each round adds one real tick after this check, so the count equals the round number: 0,
        // then 1. The five ticks just made while stopped add nothing.
        EXPECT_EQ(director->getTotalFrames(), static_cast<uint64_t>(round));
        // The timer fires in the first real tick. That same tick ends by replacing its scene, so
        // it does not fire again.
        EXPECT_EQ(timer, round);
        director->startAnimation();
        frames(1);
    }
    EXPECT_EQ(director->getRunningScene(), next.get());
    EXPECT_EQ(touches, 1);  // the queued touch waited for the loop, and came once
    // Two real ticks passed; the ten made while stopped add no time.
    EXPECT_NEAR(director->getTotalTime(), 2.0 / 60, 1e-6);

    director->setAnimationInterval(1.0 / 30);
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 30);
    // An interval of zero is refused and the previous 1/30 stays in force.
    director->setAnimationInterval(0);
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 30);
}

TEST_F(Director_, ResetLeavesNothingBehind) {
    auto s = LoggingScene::create("s", &calls);
    director->runWithScene(s);
    // One tick into a long fade both scenes are on the stage and touches are off, so reset has the
    // most to undo.
    director->replaceScene(TransitionCrossFade::create(1.f, LoggingScene::create("t", &calls)));
    frames(1);
    auto l = EventListenerTouchOneByOne::create();
    director->getEventDispatcher()->addEventListenerWithFixedPriority(l, 1);
    int heard = 0;
    NotificationCenter::getInstance()->addObserver(nullptr, "n", [&](Ref*) { ++heard; });
    director->getInputQueue()->pushDown({1, 1});
    director->setFrameSize({1080, 1920});
    calls.clear();

    director->reset();
    // Both scenes exit and are cleaned up, the old one first. t gets no finishing callback, as its
    // fade did not end, and the lines still say @1 because the frame count is cleared later.
    EXPECT_EQ(calls, (Calls{"s exit @1", "s cleanup @1", "t exit @1", "t cleanup @1"}));
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_EQ(director->getEventDispatcher()->getListenerCount(), 0u);
    EXPECT_EQ(director->getInputQueue()->size(), 0u);
    // The fade had switched touches off. If reset left them off, the next user of the Director
    // would hear none.
    EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
    NotificationCenter::getInstance()->post("n");
    EXPECT_EQ(heard, 0);
    // The frame of 1080 x 1920 had made the visible width 720; the default size is back.
    EXPECT_EQ(director->getVisibleSize(), Size(960, 1280));
    EXPECT_EQ(director->getTotalFrames(), 0u);
}

}  // namespace
