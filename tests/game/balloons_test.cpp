// The character's balloon bunch: four balloons whose strings meet at the node's anchor, the tap on
// the first balloon only, and the bursts: one a balloon, at the drawn delays, 0.35 s each, one pop
// sound, nothing visible afterwards and nothing more from a second pop.
#include <array>

#include "GameTest.h"
#include "Nodes/CharacterBalloonsNode.h"
#include "engine/EventDispatcher.h"
#include "engine/InputQueue.h"

using namespace eng;

namespace {

constexpr float kFrame = 1.f / 60;

class BalloonsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        bunch = CharacterBalloonsNode::create();
        ASSERT_TRUE(bunch);
        bunch->setType(CharacterBalloonsNode::kVertical);
        bunch->setPosition(480.f, 300.f);
        scene->addChild(bunch);
        behind = EventListenerTouchOneByOne::create();
        behind->onTouchBegan = [this](Touch*, Event*) {
            ++behindHeard;
            return true;
        };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(behind, 20);
    }
    static void tap(const Vec2& p) {
        InputQueue* q = Director::getInstance()->getInputQueue();
        q->pushDown(p);
        q->pushUp(p);
        ticks(1);
    }
    // The four balloons, the node's own first.
    std::array<Sprite*, 4> balloons() const {
        const auto& b = bunch->getBalloons();
        return {bunch.get(), b[0], b[1], b[2]};
    }
    // The burst sprite on a balloon, or nullptr.
    Sprite* burstOf(Sprite* balloon) const {
        for (const auto& child : balloon->getChildren()) {
            auto* s = dynamic_cast<Sprite*>(child.get());
            const auto& b = bunch->getBalloons();
            if (s && std::find(b.begin(), b.end(), s) == b.end()) {
                return s;
            }
        }
        return nullptr;
    }
    static bool shows(const Sprite* s, const char* frame) {
        return s && s->isFrameDisplayed(SpriteFrameCache::getInstance()->findSpriteFrame(frame).get());
    }

    RefPtr<Scene> scene;
    RefPtr<CharacterBalloonsNode> bunch;
    RefPtr<EventListenerTouchOneByOne> behind;
    int behindHeard = 0;
};

}  // namespace

TEST_F(BalloonsTest, TheFourStringsMeetAtTheNodesAnchor) {
    const char* frames[] = {"balloon_1.png", "balloon_2.png", "balloon_3.png", "balloon_4.png"};
    const Vec2 meet = bunch->convertToWorldSpace(bunch->getAnchorPointInPoints());
    EXPECT_EQ(meet, Vec2(480.f, 300.f));
    EXPECT_EQ(bunch->getChildrenCount(), 3u);
    int i = 0;
    for (Sprite* b : balloons()) {
        SCOPED_TRACE(i);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(shows(b, frames[i]));
        EXPECT_EQ(b->getAnchorPoint(), CharacterBalloonsNode::kVerticalAnchors[static_cast<size_t>(i)]);
        const Vec2 end = b->convertToWorldSpace(b->getAnchorPointInPoints());
        EXPECT_NEAR(end.x, meet.x, 1e-3f);
        EXPECT_NEAR(end.y, meet.y, 1e-3f);
        ++i;
    }
    // Building again replaces the bunch instead of adding to it.
    bunch->setType(CharacterBalloonsNode::kVertical);
    EXPECT_EQ(bunch->getChildrenCount(), 3u);
}

TEST_F(BalloonsTest, OnlyTheFirstBalloonIsATapOnTheBunch) {
    int taps = 0;
    bunch->setOnTouch([&taps] { ++taps; });
    // balloon_1 (300 x 430) hangs up and left of the anchor; balloon_4 up and right of it.
    tap(Vec2(480.f - 150.f, 300.f + 215.f));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(behindHeard, 0);
    tap(Vec2(480.f + 150.f, 300.f + 200.f));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(behindHeard, 1);
}

TEST_F(BalloonsTest, WithoutACallbackATapIsClaimedAndDoesNothing) {
    tap(Vec2(480.f - 150.f, 300.f + 215.f));
    EXPECT_EQ(behindHeard, 0);
}

// The bursts' start times follow the drawn delays ((r mod 5) + 4) / 50 s; each shows its first
// frame at once, plays three frames of 0.1 s and fades within 0.05 s.
TEST_F(BalloonsTest, PopBurstsEachBalloonOnceAtTheDrawnDelays) {
    for (uint32_t seed : {1u, 7u, 123u, 99991u}) {
        SCOPED_TRACE(seed);
        bunch->setType(CharacterBalloonsNode::kVertical);
        sound()->clearCalls();
        seedRandom(seed);
        std::array<float, 4> start{};  // balloons 2, 3, 4, then the node's own
        for (size_t i = 1; i < 4; ++i) {
            start[i] = start[i - 1] + static_cast<float>(random32() % 5 + 4) / 50.f;
        }
        seedRandom(seed);
        bunch->pop();
        EXPECT_EQ(effectsPlayed("sounds/bubble_pop.ogg"), 1);

        // Balloon order: the node's children first, the node last.
        const std::array<Sprite*, 4> b = balloons();
        const std::array<Sprite*, 4> order = {b[1], b[2], b[3], b[0]};
        std::array<Sprite*, 4> burst{};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(order[i]->getOpacity(), 0);
            burst[i] = burstOf(order[i]);
            ASSERT_NE(burst[i], nullptr);
            EXPECT_TRUE(shows(burst[i], "balloon_boom1.png"));
        }
        EXPECT_LE(start[3], 0.48f + 1e-4f);

        std::array<float, 4> second{}, gone{};  // when boom2 first shows, when the burst is gone
        RefPtr<Sprite> keepOwn(burst[3]);
        for (int f = 1; f <= 60; ++f) {
            ticks(1);
            const float t = static_cast<float>(f) * kFrame;
            for (size_t i = 0; i < 4; ++i) {
                Sprite* s = i < 3 ? burstOf(order[i]) : keepOwn.get();
                if (second[i] == 0.f && shows(s, "balloon_boom2.png")) {
                    second[i] = t;
                }
                if (gone[i] == 0.f && (!s || s->getOpacity() == 0)) {
                    gone[i] = t;
                }
            }
        }
        for (size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            // Within one frame: the step that crosses a border shows it.
            EXPECT_NEAR(second[i], start[i] + 0.1f, kFrame + 1e-4f);
            EXPECT_NEAR(gone[i], start[i] + 0.35f, kFrame + 1e-4f);
        }
        // The node's own burst stays, invisible; the others are removed. No balloon shows.
        EXPECT_EQ(keepOwn->getParent(), bunch.get());
        for (Sprite* s : balloons()) {
            EXPECT_EQ(s->getOpacity(), 0);
        }
    }
}

TEST_F(BalloonsTest, ASecondPopDoesNothingAndThePoppedBunchLetsTapsThrough) {
    int taps = 0;
    bunch->setOnTouch([&taps] { ++taps; });
    bunch->pop();
    const size_t children = bunch->getChildrenCount();
    bunch->pop();
    EXPECT_EQ(bunch->getChildrenCount(), children);
    EXPECT_EQ(effectsPlayed("sounds/bubble_pop.ogg"), 1);
    tickSeconds(1.f);
    bunch->pop();
    EXPECT_EQ(bunch->getChildrenCount(), 4u);  // three balloons and the node's spent burst
    EXPECT_EQ(effectsPlayed("sounds/bubble_pop.ogg"), 1);
    // Invisible balloons catch no taps.
    tap(Vec2(480.f - 150.f, 300.f + 215.f));
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(behindHeard, 1);
}

TEST_F(BalloonsTest, WithEffectsOffTheBalloonsStillBurst) {
    AudioEngine::getInstance()->setEffectsOn(false);
    bunch->pop();
    EXPECT_EQ(effectsPlayed("sounds/bubble_pop.ogg"), 0);
    EXPECT_EQ(bunch->getOpacity(), 0);
    EXPECT_NE(burstOf(bunch.get()), nullptr);
}
