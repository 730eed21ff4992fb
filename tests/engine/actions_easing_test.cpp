/*
 * Checks easing twice over: as plain curves against a table of values, and as actions that wrap
 * another action and bend its progress. Both curve tests walk the same table, so a row added for
 * one value is also tested for starting at 0 and ending at 1. The action tests hang a fresh node
 * on the shared fixture's scene, run an eased action on it and step frames of 1/60 s, so 60 steps
 * make one second and the node's position shows the eased progress.
 */
#include <gtest/gtest.h>

#include "StageTest.h"

#include <functional>

#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/Director.h"
#include "engine/Scene.h"

using namespace eng;

namespace {

// A row calls its curve with the progress alone, so curves that also take a period or a rate are
// wrapped in a lambda that fixes it.
struct EaseCase {
    const char* name;
    std::function<float(float)> fn;
    float t;
    // May lie outside 0 to 1, since elastic curves overshoot at either end.
    float expected;
};

// Reference values worked out from the formulas by hand (double precision), not from our code.
const EaseCase kCases[] = {
    {"sineIn", easing::sineIn, 0.25f, 0.076120f},
    {"sineIn", easing::sineIn, 0.5f, 0.292893f},
    {"sineOut", easing::sineOut, 0.25f, 0.382683f},
    {"sineOut", easing::sineOut, 0.5f, 0.707107f},
    {"sineInOut", easing::sineInOut, 0.25f, 0.146447f},
    {"sineInOut", easing::sineInOut, 0.75f, 0.853553f},
    {"elasticOut", [](float t) { return easing::elasticOut(t); }, 0.1f, 1.25f},
    {"elasticOut", [](float t) { return easing::elasticOut(t); }, 0.25f, 0.911612f},
    {"elasticOut", [](float t) { return easing::elasticOut(t); }, 0.5f, 1.015625f},
    {"elasticOut p=0.5", [](float t) { return easing::elasticOut(t, 0.5f); }, 0.2f, 1.202254f},
    {"elasticIn", [](float t) { return easing::elasticIn(t); }, 0.5f, -0.015625f},
    {"elasticIn", [](float t) { return easing::elasticIn(t); }, 0.9f, -0.25f},
    {"elasticIn p=0.45", [](float t) { return easing::elasticIn(t, 0.45f); }, 0.8f, -0.234923f},
    {"elasticInOut", [](float t) { return easing::elasticInOut(t); }, 0.3f, -0.015625f},
    {"elasticInOut", [](float t) { return easing::elasticInOut(t); }, 0.7f, 1.015625f},
    {"elasticInOut p=0.45", [](float t) { return easing::elasticInOut(t, 0.45f); }, 0.4f, -0.117462f},
    {"bounceOut", easing::bounceOut, 0.2f, 0.3025f},
    {"bounceOut", easing::bounceOut, 0.5f, 0.765625f},
    {"bounceOut", easing::bounceOut, 0.8f, 0.94f},
    {"bounceOut", easing::bounceOut, 0.95f, 0.984531f},
    {"easeIn 2", [](float t) { return easing::easeIn(t, 2.f); }, 0.3f, 0.09f},
    {"easeOut 2", [](float t) { return easing::easeOut(t, 2.f); }, 0.3f, 0.547723f},
    {"easeInOut 3", [](float t) { return easing::easeInOut(t, 3.f); }, 0.3f, 0.108f},
    {"easeInOut 3", [](float t) { return easing::easeInOut(t, 3.f); }, 0.6f, 0.744f},
};

}  // namespace

TEST(Easing, MatchesTheFormulas) {
    for (const auto& c : kCases) {
        // The tolerance covers float arithmetic and the rounding of the expected values to six
        // decimals.
        EXPECT_NEAR(c.fn(c.t), c.expected, 2e-5f) << c.name << " at t = " << c.t;
    }
}

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (const auto& c : kCases) {
        EXPECT_NEAR(c.fn(0.f), 0.f, 1e-6f) << c.name;
        EXPECT_NEAR(c.fn(1.f), 1.f, 1e-6f) << c.name;
    }
}

class EaseActionTest : public StageTest {
protected:
    void SetUp() override {
        // Has to come first: it resets the director and makes the scene that the node is added to.
        StageTest::SetUp();
        node = Node::create();
        scene->addChild(node);
    }
    static void steps(int n) { ticks(n); }
    RefPtr<Node> node;
};

TEST_F(EaseActionTest, DrivesTheInnerActionWithEasedProgress) {
    node->runAction(EaseIn::create(MoveBy::create(1.f, Vec2(100.f, 0.f)), 2.f));
    // Half of the second: the eased progress is 0.5 squared, 0.25, so the node has gone 25 of its
    // 100.
    steps(30);
    EXPECT_NEAR(node->getPositionX(), 25.f, 1e-3f);
    steps(30);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(EaseActionTest, ElasticOvershootReachesTheNodeAndLandsExactly) {
    node->setPosition(0.f, 0.f);
    node->runAction(EaseElasticOut::create(MoveTo::create(1.f, Vec2(100.f, 0.f))));
    float furthest = 0.f;
    for (int i = 0; i < 60; ++i) {
        steps(1);
        furthest = std::max(furthest, node->getPositionX());
    }
    // The table's elasticOut reaches 1.25 at t = 0.1, which would be x = 125 in frame 6, so 110 is
    // only passed if the overshoot is not clipped at the target.
    EXPECT_GT(furthest, 110.f);
    EXPECT_EQ(node->getPosition(), Vec2(100.f, 0.f));
}

TEST_F(EaseActionTest, EasedSequenceKeepsItsOrder) {
    // Ease over a composite: the first half of eased time belongs to the first move.
    int calls = 0;
    node->runAction(EaseInOut::create(
        Sequence::create(MoveBy::create(0.5f, Vec2(10.f, 0.f)), CallFunc::create([&] { ++calls; }),
                         MoveBy::create(0.5f, Vec2(0.f, 10.f))),
        2.f));
    // Frame 29 has eased progress 0.5 * (2 * 29/60)^2 = 0.467 and frame 31 has 0.533, so the
    // call-back at 0.5 falls between the two checks, whichever way rounding goes at frame 30.
    steps(29);
    EXPECT_EQ(calls, 0);
    EXPECT_FLOAT_EQ(node->getPositionY(), 0.f);
    steps(2);
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10.f);
    steps(29);
    EXPECT_EQ(node->getPosition(), Vec2(10.f, 10.f));
}

TEST_F(EaseActionTest, ReverseAndCloneKeepTheCurve) {
    auto ease = EaseElasticIn::create(MoveBy::create(1.f, Vec2(10.f, 0.f)), 0.45f);
    // The mirror of an ease-in is an ease-out, and it must carry the period along, or the way back
    // would follow a different curve.
    auto reversed = dynamicRefCast<EaseElasticOut>(ease->reverse());
    ASSERT_TRUE(reversed);
    EXPECT_FLOAT_EQ(reversed->getPeriod(), 0.45f);
    auto copy = dynamicRefCast<EaseElasticIn>(ease->clone());
    ASSERT_TRUE(copy);
    EXPECT_FLOAT_EQ(copy->getPeriod(), 0.45f);
    // An eased move "to" cannot be undone.
    EXPECT_FALSE(EaseSineOut::create(MoveTo::create(1.f, Vec2::ZERO))->reverse());
    EXPECT_FALSE(EaseSineOut::create(nullptr));
}
