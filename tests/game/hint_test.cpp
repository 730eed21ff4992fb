// The hint hand: its idle count (never while a finger is down, from the last touch, a rest after the
// limit and then help again), the drag demonstration's path and timing, stopping, hosts without a
// layer, an example or anything to show, and a hint destroyed while its hand is on screen.
#include <memory>

#include "GameTest.h"
#include "Nodes/GameObject.h"
#include "Nodes/Hint.h"
#include "engine/EventDispatcher.h"
#include "engine/InputQueue.h"
#include "engine/Scheduler.h"

using namespace eng;

namespace {

// A host with fixed answers that counts the examples it hands out.
class TestHost : public HintHost {
public:
    Node* getHostLayer() override { return layer; }
    Vec2 getExampleInitPosition() override { return init; }
    RefPtr<GameObject> getExample() override {
        ++examplesGiven;
        return exampleFrame.empty() ? nullptr : GameObject::create(exampleFrame);
    }
    Vec2 getExampleTargetPosition() override { return target; }
    Vec2 getExampleTargetOffset() override { return offset; }
    bool canDemonstrate() override { return somethingToShow; }

    Node* layer = nullptr;
    bool somethingToShow = true;
    Vec2 init, target, offset;
    std::string exampleFrame = "cog.png";
    int examplesGiven = 0;
};

class HintTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        scene = Scene::create();
        layer = Node::create();
        layer->setContentSize(Size(960.f, 1280.f));
        scene->addChild(layer);
        Director::getInstance()->runWithScene(scene);
        host = std::make_unique<TestHost>();
        host->layer = layer.get();
        host->init = Vec2(300.f, 700.f);
        host->target = Vec2(500.f, 500.f);
        hint = Hint::create(host.get(), Hint::kHintModeDrag);
    }
    void TearDown() override {
        hint = nullptr;
        GameTest::TearDown();
    }
    // Where a new hand stands: just below the bottom edge, right of the middle.
    static Vec2 handStart() {
        const Size v = Director::getInstance()->getVisibleSize();
        return Vec2(v.width * 0.66f + 105.f, -145.f);  // hand.png is 210 by 290
    }
    // Steps `frames` frames and notes at which frame each new hand appeared.
    std::vector<int> watchHands(int frames) {
        std::vector<int> shown;
        for (int f = 1; f <= frames; ++f) {
            ticks(1);
            ++frame;
            Sprite* h = hint->getHand();
            if (h && h != lastHand) {
                shown.push_back(frame);
            }
            lastHand = h;
        }
        return shown;
    }
    size_t handsOnLayer() const {
        size_t n = 0;
        for (const auto& child : layer->getChildren()) {
            n += child->getLocalZOrder() == 20;
        }
        return n;
    }

    RefPtr<Scene> scene;
    RefPtr<Node> layer;
    std::unique_ptr<TestHost> host;
    RefPtr<Hint> hint;
    Sprite* lastHand = nullptr;
    int frame = 0;
};

// With start(10, 3) and nobody touching: hands at 10, 20 and 30 s, a rest of 30 s, then again at
// 60, 70 and 80 s, and on: help never ends for good.
TEST_F(HintTest, ShowsAtEachIdleIntervalAndAgainAfterARest) {
    hint->start(10.f, 3);
    EXPECT_TRUE(hint->isRunning());
    EXPECT_EQ(watchHands(60 * 115), (std::vector<int>{600, 1200, 1800, 3600, 4200, 4800, 6600}));
    EXPECT_TRUE(hint->isRunning());
}

// A second start replaces the count (no hand from the first one) and counts from zero again.
TEST_F(HintTest, StartAgainKeepsOneCountAndCountsFromZero) {
    hint->start(10.f, 3);
    EXPECT_TRUE(watchHands(60 * 5).empty());
    hint->start(10.f, 3);
    EXPECT_EQ(hint->getTicks(), 0);
    EXPECT_EQ(watchHands(60 * 50), (std::vector<int>{900, 1500, 2100}));
}

// The idle time is the child's: nothing while a finger is down however long, and a full interval
// after each touch (a tap, a move, a lift); a cancelled touch counts as a lift.
TEST_F(HintTest, WaitsForAnIdleChild) {
    InputQueue* input = Director::getInstance()->getInputQueue();
    hint->start(10.f, 3);
    EXPECT_TRUE(watchHands(60 * 8).empty());
    input->pushDown(Vec2(100.f, 100.f));  // frame 481
    EXPECT_TRUE(watchHands(60 * 40).empty()) << "a hand came while the finger was down";
    EXPECT_TRUE(hint->isFingerDown());
    EXPECT_EQ(hint->getTicks(), 0);
    input->pushMove(Vec2(120.f, 100.f));
    input->pushUp(Vec2(120.f, 100.f));  // frame 2881
    EXPECT_EQ(watchHands(60 * 12), (std::vector<int>{3480}));
    EXPECT_FALSE(hint->isFingerDown());

    // A tap 5 s after that hand: the next one waits 10 s from the tap, not from the hand.
    watchHands(60 * 5);
    input->pushDown(Vec2(100.f, 100.f));
    input->pushUp(Vec2(100.f, 100.f));  // frame 3901
    EXPECT_EQ(watchHands(60 * 11), (std::vector<int>{4500}));

    input->pushDown(Vec2(100.f, 100.f));
    ticks(1);
    Director::getInstance()->getEventDispatcher()->cancelActiveTouch();
    EXPECT_FALSE(hint->isFingerDown());
}

// A finger coming down while a hand demonstrates sends it (and its see-through copy) away at once:
// never two of the same part on screen.
TEST_F(HintTest, AFingerDownSendsTheHandAway) {
    hint->start(10.f, 0);
    ASSERT_EQ(watchHands(60 * 12), (std::vector<int>{600}));
    RefPtr<Sprite> hand(hint->getHand());
    ASSERT_TRUE(hand && hand->getChildByTag(Hint::kExampleTag)) << "the hand should carry its copy by now";
    Director::getInstance()->getInputQueue()->pushDown(Vec2(100.f, 100.f));
    ticks(1);
    EXPECT_EQ(hint->getHand(), nullptr);
    ticks(13);
    EXPECT_EQ(hand->getParent(), nullptr) << "the hand is still on screen 0.2 s after the touch";
}

// A host with nothing to show now (input locked, the part in flight) passes a due demonstration
// over uncounted; the next comes an interval later once there is something.
TEST_F(HintTest, NothingToShowPassesTheDemonstrationOver) {
    host->somethingToShow = false;
    hint->start(10.f, 3);
    EXPECT_TRUE(watchHands(60 * 25).empty());
    EXPECT_EQ(hint->getTicks(), 0);
    host->somethingToShow = true;
    EXPECT_EQ(watchHands(60 * 10), (std::vector<int>{1800}));
}

TEST_F(HintTest, LimitZeroDemonstratesUntilStopped) {
    hint->start(5.f, 0);
    EXPECT_EQ(watchHands(60 * 100).size(), 20u);
    EXPECT_TRUE(hint->isRunning());
    hint->stop();
    EXPECT_FALSE(hint->isRunning());
    EXPECT_TRUE(watchHands(60 * 20).empty());
}

// From 750 points below the example the hand takes 1.125 s to reach it; after 0.5 s it grips a
// see-through copy at its fingertip; the 300-point drag to the target (less the offset) takes 0.45 s;
// after 0.5 s it fades out over 0.5 s and the copy over 0.4 s more, and the hand goes.
TEST_F(HintTest, DragDemonstrationPathAndTiming) {
    const Vec2 start = handStart();
    host->init = start + Vec2(0.f, 750.f);
    host->offset = Vec2(10.f, 20.f);
    host->target = host->init + Vec2(300.f, 0.f) + host->offset;
    const Vec2 end = host->init + Vec2(300.f, 0.f);
    hint->tick(0.f);
    Sprite* hand = hint->getHand();
    ASSERT_NE(hand, nullptr);
    RefPtr<Sprite> keep(hand);
    EXPECT_EQ(hand->getParent(), layer.get());
    EXPECT_EQ(hand->getLocalZOrder(), 20);
    EXPECT_FLOAT_EQ(hand->getAnchorPoint().x, 0.28f);
    EXPECT_FLOAT_EQ(hand->getAnchorPoint().y, 0.94f);
    EXPECT_NEAR(hand->getPosition().distance(start), 0.f, 1e-3);

    ticks(67);  // 1.117 s
    EXPECT_GT(hand->getPosition().distance(host->init), 1.f);
    ticks(1);  // 1.133 s
    EXPECT_NEAR(hand->getPosition().distance(host->init), 0.f, 1e-2);
    ticks(29);  // 1.617 s: still waiting
    EXPECT_EQ(hand->getChildByTag(Hint::kExampleTag), nullptr);
    EXPECT_EQ(host->examplesGiven, 0);
    ticks(1);  // 1.633 s: gripped
    Node* copy = hand->getChildByTag(Hint::kExampleTag);
    ASSERT_NE(copy, nullptr);
    RefPtr<Node> keepCopy(copy);
    EXPECT_EQ(host->examplesGiven, 1);
    EXPECT_EQ(copy->getOpacity(), 180);
    EXPECT_EQ(copy->getLocalZOrder(), -1);
    EXPECT_NEAR(copy->getPosition().x, 210.f * 0.28f, 1e-3);
    EXPECT_NEAR(copy->getPosition().y, 290.f * 0.94f, 1e-3);
    ticks(26);  // 2.067 s
    EXPECT_GT(hand->getPosition().distance(end), 1.f);
    ticks(1);  // 2.083 s
    EXPECT_NEAR(hand->getPosition().distance(end), 0.f, 1e-2);
    ticks(60);  // 3.083 s: faded out, the copy fading
    EXPECT_EQ(hand->getOpacity(), 0);
    EXPECT_EQ(hand->getParent(), layer.get());
    EXPECT_GT(copy->getOpacity(), 0);
    ticks(25);  // 3.5 s
    EXPECT_EQ(copy->getOpacity(), 0);
    EXPECT_EQ(hand->getParent(), nullptr);
    keepCopy = nullptr;
    keep = nullptr;
    EXPECT_EQ(hint->getHand(), nullptr);
}

// Stopping during the drag freezes the hand where it is and fades it and the copy out in 0.2 s.
TEST_F(HintTest, StopWhileMovingFadesHandAndCopyOut) {
    hint->start(10.f, 0);
    ticks(600);
    Sprite* hand = hint->getHand();
    ASSERT_NE(hand, nullptr);
    RefPtr<Sprite> keep(hand);
    ticks(126);  // walked about 950 points in 1.43 s, waited 0.5 s, gripped, dragging
    Node* copy = hand->getChildByTag(Hint::kExampleTag);
    ASSERT_NE(copy, nullptr);
    RefPtr<Node> keepCopy(copy);
    const Vec2 stoppedAt = hand->getPosition();
    hint->stop();
    EXPECT_EQ(hint->getHand(), nullptr);
    ticks(6);
    EXPECT_NEAR(hand->getOpacity(), 127, 2);
    EXPECT_NEAR(copy->getOpacity(), 90, 2);
    EXPECT_EQ(hand->getPosition(), stoppedAt);
    ticks(6);
    EXPECT_EQ(hand->getOpacity(), 0);
    EXPECT_EQ(copy->getOpacity(), 0);
    EXPECT_EQ(hand->getParent(), nullptr);
    EXPECT_TRUE(watchHands(60 * 10).empty());
}

TEST_F(HintTest, HostWithoutLayerGetsNoHand) {
    host->layer = nullptr;
    hint->start(1.f, 0);
    ticks(61);
    EXPECT_EQ(hint->getHand(), nullptr);
    EXPECT_TRUE(logged("No layer returned from delegate"));
    EXPECT_TRUE(logged("Failed creating hand"));
    EXPECT_EQ(layer->getChildrenCount(), 0u);
}

// Without an example the hand passes both end points carrying nothing and goes as soon as it has
// faded.
TEST_F(HintTest, HostWithoutExampleGetsAnEmptyHand) {
    host->exampleFrame.clear();
    const Vec2 start = handStart();
    host->init = start + Vec2(0.f, 750.f);
    host->target = host->init + Vec2(300.f, 0.f);
    hint->tick(0.f);
    RefPtr<Sprite> hand(hint->getHand());
    ASSERT_TRUE(hand);
    ticks(68);
    EXPECT_NEAR(hand->getPosition().distance(host->init), 0.f, 1e-2);
    ticks(57);
    EXPECT_EQ(host->examplesGiven, 1);
    EXPECT_EQ(hand->getChildrenCount(), 0u);
    EXPECT_NEAR(hand->getPosition().distance(host->target), 0.f, 1e-2);
    ticks(59);  // 3.067 s: still fading
    EXPECT_EQ(hand->getParent(), layer.get());
    ticks(1);  // 3.083 s
    EXPECT_EQ(hand->getParent(), nullptr);
}

// The host owns the hint. Destroying it while a hand is on screen cancels the timer and takes the
// hand away at once; nothing may call into the host or the hint afterwards (the layer outlives both
// here, so a hand left running would reach a freed host when it grips).
TEST_F(HintTest, DestroyedWhileItsHandShowsLeavesNothingBehind) {
    struct Case {
        const char* name;
        float interval;
        int framesAfterStart;
        size_t handsBefore;
    };
    // The walk to the example takes 1.95 s, the grip comes at 2.45 s, the drag ends at 2.87 s, the
    // copy fades from 3.87 s to 4.27 s. A 1 s interval puts two hands on screen at once.
    for (const Case c :
         {Case{"walking to the example", 10.f, 600 + 30, 1}, Case{"dragging the copy", 10.f, 600 + 160, 1},
          Case{"releasing the copy", 10.f, 600 + 240, 1}, Case{"two hands at once", 1.f, 60 + 70, 2}}) {
        SCOPED_TRACE(c.name);
        host->init = handStart() + Vec2(0.f, 1300.f);  // about 2 s away
        host->target = host->init + Vec2(-200.f, -200.f);
        hint->start(c.interval, 0);
        ticks(c.framesAfterStart);
        ASSERT_EQ(handsOnLayer(), c.handsBefore);
        WeakPtr<Sprite> hand(hint->getHand());
        ASSERT_TRUE(hand.get());
        logLines.clear();
        hint = nullptr;
        EXPECT_TRUE(logged("hint dealloc"));
        EXPECT_EQ(handsOnLayer(), 0u);
        EXPECT_EQ(hand.get(), nullptr);
        host.reset();
        tickSeconds(25.f);  // under ASan: any call into the freed host or hint is reported
        EXPECT_EQ(layer->getChildrenCount(), 0u);
        host = std::make_unique<TestHost>();
        host->layer = layer.get();
        hint = Hint::create(host.get(), Hint::kHintModeDrag);
    }
}

}  // namespace
