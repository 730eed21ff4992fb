// Toy parts on a running scene: the flight home (far or not, which way it turns, how long), the
// flight into place, the wobble, dragging, picking up with its shadow, clones and "f" frames.
#include "GameTest.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Nodes/GameObject.h"

using namespace eng;

namespace {

// The frame most parts here are made from, so the distances and sizes in these tests belong to one
// picture.
const char* const kFrame = "balloon_1_1.png";

// Gives each test a fresh running scene with the balloon frames loaded. The scene has to run
// before a part is added, because the tests advance the parts' actions frame by frame and check
// where they end up.
class PartsTest : public GameTest {
protected:
    void SetUp() override {
        // The override replaces the base fixture's setup, so that has to be called here, before
        // the frame cache and the director are used.
        GameTest::SetUp();
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("balloon0.plist");
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("balloon1.plist");
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    // A part of the real frame on the scene at `position`.
    RefPtr<GameObject> makePart(const Vec2& position) {
        // The result is empty when no part can be made for the frame, and then nothing is added to
        // the scene.
        RefPtr<GameObject> p = GameObject::create(kFrame);
        if (p) {
            p->setPosition(position);
            scene->addChild(p);
        }
        return p;
    }
    // The part's larger side: farther from home than this is "far".
    static float larger(const GameObject* p) {
        // Uses the unscaled content size, so a picked-up part at 1.15 has the same limit as one at
        // rest.
        return std::max(p->getContentSize().width, p->getContentSize().height);
    }

    RefPtr<Scene> scene;
};

}  // namespace

// This part never joins a scene: the defaults have to hold straight after creation. Both positions
// start at zero and the shadow does not exist until something asks for it.
TEST_F(PartsTest, APartRemembersItsFrameAndStartsWithNothingSet) {
    RefPtr<GameObject> p = GameObject::create(kFrame);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->getFrameName(), kFrame);
    EXPECT_TRUE(p->isFrameDisplayed(SpriteFrameCache::getInstance()->getSpriteFrameByName(kFrame).get()));
    EXPECT_FALSE(p->getAutoStartRotation());
    EXPECT_EQ(p->getTargetZ(), 0);
    EXPECT_EQ(p->getInitPosition(), Vec2::ZERO);
    EXPECT_EQ(p->getTargetPosition(), Vec2::ZERO);
    EXPECT_EQ(p->getShadow(), nullptr);

    // A name with no frame gives an empty result instead of a part without a picture, so callers
    // can test what create returns.
    EXPECT_FALSE(GameObject::create("balloon_9_9.png"));
}

// ---------------------------------------------------------------------------------- flight home

TEST_F(PartsTest, FarMeansMoreThanTheLargerSideFromHomeAndTurnsTowardsIt) {
    const Vec2 start(480, 640);
    RefPtr<GameObject> probe = GameObject::create(kFrame);
    ASSERT_TRUE(probe);
    const float l = larger(probe.get());
    struct Case {
        const char* what;
        Vec2 home;
        bool far;
        // Degrees the part has turned by the time it lands; zero means it must not turn at all.
        float turn;
    };
    const Case cases[] = {
        {"L to the right", start + Vec2(l, 0), false, 0.f},
        {"L to the left", start - Vec2(l, 0), false, 0.f},
        {"L above", start + Vec2(0, l), false, 0.f},
        {"L + 1 to the right", start + Vec2(l + 1, 0), true, 360.f},
        {"L + 1 to the left", start - Vec2(l + 1, 0), true, -360.f},
        {"L + 1 straight above", start + Vec2(0, l + 1), true, -360.f},
        {"L + 1 straight below", start - Vec2(0, l + 1), true, -360.f},
        {"far up and a little right", start + Vec2(1, 2 * l), true, 360.f},
    };
    for (const Case& c : cases) {
        // A new part for each case, so no angle is left over from the flight before.
        RefPtr<GameObject> p = makePart(start);
        p->setInitPosition(c.home);
        int called = 0;
        GameObject* calledWith = nullptr;
        // The return value says whether the flight counts as far, and it is known at once, before
        // any frame has run.
        EXPECT_EQ(p->moveToInitPosition(
                      true,
                      [&](GameObject* g) {
                          ++called;
                          calledWith = g;
                      },
                      false),
                  c.far)
            << c.what;
        // Part way the turn already shows its direction.
        ticks(3);
        if (c.turn > 0) {
            EXPECT_GT(p->getRotation(), 0.f) << c.what;
        } else if (c.turn < 0) {
            EXPECT_LT(p->getRotation(), 0.f) << c.what;
        } else {
            // Exact comparison is fine here: a near flight that starts upright has no reason to
            // change the angle.
            EXPECT_EQ(p->getRotation(), 0.f) << c.what;
        }
        tickSeconds(1.f);
        EXPECT_EQ(p->getPosition(), c.home) << c.what;
        // The full turn stays in the angle as 360 or -360 and is not folded back to 0. Code that
        // reads the rotation after a far flight has to allow for that.
        EXPECT_FLOAT_EQ(p->getRotation(), c.turn) << c.what;
        EXPECT_EQ(called, 1) << c.what;
        EXPECT_EQ(calledWith, p.get()) << c.what;
        p->removeFromParent();
    }
}

// Stopping a spin leaves the part at an odd angle, and adding another full turn would keep that
// tilt. The new flight must end upright whether it spins (first pass) or is too short to spin
// (second pass).
TEST_F(PartsTest, APartCaughtMidSpinAndLetGoAgainLandsUpright) {
    RefPtr<GameObject> p = makePart(Vec2(100, 100));
    p->setInitPosition(Vec2(600, 100));  // far: it spins on the way
    // Measured before any flight. A tilted rectangle has a different bounding box, so comparing
    // widths later checks the drawn result and not just the angle.
    const Rect upright = p->getBoundingBox();
    for (bool far : {true, false}) {
        p->moveToInitPosition(true, nullptr, false);
        ticks(10);
        p->stopAllActions();  // a finger catches it on its way
        // The remainder maps angles to -180..180, so 0, 360 and -360 all count as upright and 350
        // counts as a tilt of 10. Without a real tilt at this point the rest of the test would
        // prove nothing.
        ASSERT_GT(std::fabs(std::remainder(p->getRotation(), 360.f)), 10.f) << "caught with a tilt";
        if (!far) {
            p->setInitPosition(p->getPosition() + Vec2(5, 0));  // home is near now: no spin of its own
        }
        p->moveToInitPosition(true, nullptr, false);
        tickSeconds(1.f);
        EXPECT_NEAR(std::remainder(p->getRotation(), 360.f), 0.f, 1e-3f) << (far ? "far" : "near");
        EXPECT_NEAR(p->getBoundingBox().size.width, upright.size.width, 0.5f) << (far ? "far" : "near");
        // Puts the part back for the second pass, which needs a long flight again to get caught
        // mid-spin. The angle is not reset, which is why the checks work with remainders.
        p->setPosition(Vec2(100, 100));
        p->setInitPosition(Vec2(600, 100));
    }
}

TEST_F(PartsTest, A500PointFlightHomeTakes0Point6SecondsAndEndsAtRestingScale) {
    RefPtr<GameObject> p = makePart(Vec2(100, 100));
    p->setInitPosition(Vec2(400, 500));  // 300 by 400: 500 points
    p->pick();
    // Lets the growth from pick finish (0.2 s is 12 frames), so the flight starts at 1.15 and has
    // a scale to bring back to 1.
    ticks(12);
    ASSERT_FLOAT_EQ(p->getScale(), 1.15f);

    int called = 0;
    p->moveToInitPosition(
        true, [&](GameObject*) { ++called; }, false);
    // One frame short of landing: the callback must not come early, and the part must not be home
    // yet.
    ticks(35);
    EXPECT_EQ(called, 0);
    EXPECT_NE(p->getPosition(), Vec2(400, 500));
    ticks(1);  // 36 frames of 1/60 s: 0.6 s
    EXPECT_EQ(called, 1);
    EXPECT_EQ(p->getPosition(), Vec2(400, 500));
    EXPECT_FLOAT_EQ(p->getScale(), 1.f);
    EXPECT_EQ(p->getNumberOfRunningActions(), 0u) << "no wobble was asked for";
}

TEST_F(PartsTest, AFlightHomeEasesIn) {
    RefPtr<GameObject> p = makePart(Vec2(0, 0));
    p->setInitPosition(Vec2(500, 0));
    p->moveToInitPosition(true, nullptr, false);
    // A straight line would be at 250 after 18 of 36 frames. The bounds only ask that the part is
    // ahead of that and not home yet, so they don't fix the exact curve.
    ticks(18);  // half the time
    // Eased in (rate 0.6) over a sine-out move: ahead of a straight line by then.
    EXPECT_GT(p->getPositionX(), 250.f);
    EXPECT_LT(p->getPositionX(), 500.f);
    ticks(18);
    EXPECT_EQ(p->getPosition(), Vec2(500, 0));
}

TEST_F(PartsTest, AutoStartRotationWobblesAgainAfterLanding) {
    RefPtr<GameObject> p = makePart(Vec2(100, 100));
    p->setInitPosition(Vec2(400, 500));
    // The flight below passes false as its last argument, so the wobble after landing comes from
    // this setting alone.
    p->setAutoStartRotation(true);
    p->startRotation();
    p->pick();
    EXPECT_EQ(p->getActionByTag(GameObject::kRotationActionTag), nullptr) << "pick did not stop the wobble";
    p->moveToInitPosition(true, nullptr, false);
    // The wobble must stay off for the whole flight and start on the landing frame, the 36th.
    ticks(35);
    EXPECT_EQ(p->getActionByTag(GameObject::kRotationActionTag), nullptr);
    ticks(1);
    EXPECT_NE(p->getActionByTag(GameObject::kRotationActionTag), nullptr);
    ticks(24);  // 0.4 s into the wobble
    // The flight is far and to the right, so its spin adds up to 360. Reading -2 and not 358 shows
    // that the wobble swings around zero, whatever full turn came before.
    EXPECT_NEAR(p->getRotation(), -2.f, 1e-3f);
}

TEST_F(PartsTest, FlyingHomeFadesTheShadowOut) {
    RefPtr<GameObject> p = makePart(Vec2(100, 100));
    p->setInitPosition(Vec2(400, 500));
    p->pick();
    // The shadow takes 0.1 s, or 6 frames, to appear. Waiting for full opacity gives the fade-out
    // a known start.
    ticks(6);
    ASSERT_NE(p->getShadow(), nullptr);
    ASSERT_EQ(p->getShadow()->getOpacity(), GameObject::kShadowOpacity);
    p->moveToInitPosition(true, nullptr, false);
    ticks(3);
    EXPECT_GT(p->getShadow()->getOpacity(), 0);
    EXPECT_LT(p->getShadow()->getOpacity(), GameObject::kShadowOpacity);
    ticks(3);
    EXPECT_EQ(p->getShadow()->getOpacity(), 0);
}

// ------------------------------------------------------------------------------ flight into place

TEST_F(PartsTest, A500PointFlightIntoPlaceTakes1Point275Seconds) {
    RefPtr<GameObject> p = makePart(Vec2(100, 100));
    p->setTargetPosition(Vec2(400, 500));
    p->startRotation();
    // Gives the wobble time to tilt the part, so the zero angle at the end shows that the flight
    // straightens it.
    ticks(10);
    p->setScale(1.15f);
    int called = 0;
    p->moveToTargetPosition(true, [&](GameObject* g) {
        ++called;
        EXPECT_EQ(g, p.get());
    });
    // The wobble is stopped by the call itself, before any frame runs; otherwise two actions would
    // be setting the angle.
    EXPECT_EQ(p->getActionByTag(GameObject::kRotationActionTag), nullptr);
    ticks(76);  // 1.2667 s
    EXPECT_EQ(called, 0);
    EXPECT_NE(p->getPosition(), Vec2(400, 500));
    // Linear: 76 of 76.5 frames.
    EXPECT_NEAR(p->getPositionX(), 100 + 300 * 76.f / 76.5f, 0.05f);
    ticks(1);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(p->getPosition(), Vec2(400, 500));
    EXPECT_FLOAT_EQ(p->getScale(), 1.f);
    EXPECT_FLOAT_EQ(p->getRotation(), 0.f);
}

// ------------------------------------------------------------------------------------- wobble

TEST_F(PartsTest, TheWobbleSwingsTwoDegreesEachWayForever) {
    RefPtr<GameObject> p = makePart(Vec2(100, 100));
    p->startRotation();
    // The angle after each quarter swing of 24 frames (0.4 s). A full swing takes 96 frames, so
    // the eight values cover two, and the second shows that it repeats without drifting.
    const float expected[] = {-2.f, 0.f, 2.f, 0.f, -2.f, 0.f, 2.f, 0.f};
    for (float angle : expected) {
        ticks(24);
        EXPECT_NEAR(p->getRotation(), angle, 1e-3f);
    }
    EXPECT_NE(p->getActionByTag(GameObject::kRotationActionTag), nullptr);
}

TEST_F(PartsTest, StopRotationLeavesThePartAtItsAngle) {
    RefPtr<GameObject> p = makePart(Vec2(100, 100));
    p->startRotation();
    ticks(10);
    const float angle = p->getRotation();
    ASSERT_LT(angle, -0.5f);
    p->stopRotation();
    EXPECT_EQ(p->getActionByTag(GameObject::kRotationActionTag), nullptr);
    ticks(30);
    // Exact on purpose: once stopped, nothing may move the angle, not even back to zero.
    EXPECT_EQ(p->getRotation(), angle);
    p->stopRotation();  // nothing to stop: harmless
}

// The wobble is stopped by its tag, so a drag running at the same time has to go on. The pan is
// 100 points, 0.17 s at the drag speed, and 12 frames are enough to finish it.
TEST_F(PartsTest, StopRotationStopsOnlyTheWobble) {
    RefPtr<GameObject> p = makePart(Vec2(100, 100));
    p->startRotation();
    p->pan(Vec2(60, 80));
    p->stopRotation();
    ticks(12);
    EXPECT_EQ(p->getPosition(), Vec2(160, 180));
}

// ---------------------------------------------------------------------------------------- drag

TEST_F(PartsTest, PanMovesByTheDeltaAtTheDragSpeed) {
    RefPtr<GameObject> p = makePart(Vec2(100, 100));
    p->pan(Vec2(30, 40));  // 50 points: 0.085 s, just over 5 frames
    ticks(5);
    EXPECT_NE(p->getPosition(), Vec2(130, 140));
    ticks(1);
    EXPECT_EQ(p->getPosition(), Vec2(130, 140));
    EXPECT_EQ(p->getNumberOfRunningActions(), 0u);
}

// A zero delta has no length to work a duration from, yet it must still give a valid action that
// ends on the next frame and leaves the position alone.
TEST_F(PartsTest, PanWithZeroDeltaIsAMoveOfNoLengthOrTime) {
    RefPtr<GameObject> p = makePart(Vec2(100, 100));
    p->pan(Vec2(0, 0));
    EXPECT_EQ(p->getNumberOfRunningActions(), 1u);
    ticks(1);
    EXPECT_EQ(p->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(p->getPosition(), Vec2(100, 100));
}

TEST_F(PartsTest, OverlappingPansAddUp) {
    RefPtr<GameObject> p = makePart(Vec2(100, 100));
    p->pan(Vec2(100, 0));
    // The first pan needs 0.17 s, a little over 10 frames, so it is still running when the second
    // starts. If a move aimed at a fixed end point instead of adding its share, the part would
    // stop short of 300.
    ticks(3);
    p->pan(Vec2(100, 0));
    EXPECT_EQ(p->getNumberOfRunningActions(), 2u);
    ticks(20);
    // Each move adds its own displacement: the part ends where the finger did.
    EXPECT_NEAR(p->getPositionX(), 300.f, 1e-3f);
    EXPECT_EQ(p->getPositionY(), 100.f);
}

// --------------------------------------------------------------------------------- pick, shadow

TEST_F(PartsTest, PickStraightensGrowsAndShowsTheShadow) {
    RefPtr<GameObject> p = makePart(Vec2(100, 100));
    p->setRotation(12.f);
    // A drag that pick must cancel. No frame runs in between, so the part has to be at exactly
    // (100, 100) afterwards.
    p->pan(Vec2(300, 0));
    p->pick();
    // Straightening happens at once, while the growth and the shadow take time: 0.1 s for the
    // shadow and 0.2 s for the scale.
    EXPECT_EQ(p->getRotation(), 0.f);
    ASSERT_NE(p->getShadow(), nullptr);
    EXPECT_EQ(p->getShadow()->getOpacity(), 0);
    ticks(3);
    EXPECT_GT(p->getScale(), 1.f);
    EXPECT_LT(p->getScale(), 1.15f);
    ticks(3);  // 0.1 s
    EXPECT_EQ(p->getShadow()->getOpacity(), GameObject::kShadowOpacity);
    ticks(6);  // 0.2 s
    EXPECT_FLOAT_EQ(p->getScale(), 1.15f);
    EXPECT_EQ(p->getPosition(), Vec2(100, 100)) << "pick did not stop the drag";
    EXPECT_EQ(p->getNumberOfRunningActions(), 0u);
}

TEST_F(PartsTest, TheShadowIsABlackCopyJustBelowThePicture) {
    RefPtr<GameObject> p = makePart(Vec2(100, 100));
    // Asking for a hidden shadow still creates it, at zero opacity. With false as the second
    // argument the opacity is set at once, without a fade.
    p->setShadowVisible(false, false);
    Sprite* shadow = p->getShadow();
    ASSERT_NE(shadow, nullptr);
    // As a child of the part the shadow moves, turns and scales with it, and its position is given
    // in the part's own content space.
    EXPECT_EQ(shadow->getParent(), p.get());
    EXPECT_EQ(shadow->getLocalZOrder(), -1);
    EXPECT_EQ(shadow->getColor(), Color3B(0, 0, 0));
    EXPECT_EQ(shadow->getOpacity(), 0);
    EXPECT_TRUE(shadow->isFrameDisplayed(p->getSpriteFrame().get()));
    const Size s = p->getContentSize();
    EXPECT_FLOAT_EQ(shadow->getPositionX(), s.width / 2);
    EXPECT_FLOAT_EQ(shadow->getPositionY(), s.height * 0.47f);
    // 3 % of the height lower than the picture itself.
    EXPECT_NEAR(s.height / 2 - shadow->getPositionY(), s.height * 0.03f, 1e-3f);

    // One shadow, whatever is asked later.
    p->setShadowVisible(true, false);
    // The same sprite is reused. A second one would darken the shadow and leave an extra child
    // behind.
    EXPECT_EQ(p->getShadow(), shadow);
    EXPECT_EQ(shadow->getOpacity(), GameObject::kShadowOpacity);
    EXPECT_EQ(p->getChildrenCount(), 1u);
}

TEST_F(PartsTest, ShadowChangesStopTheFadeBeforeThem) {
    RefPtr<GameObject> p = makePart(Vec2(100, 100));
    p->setShadowVisible(true, true);
    ticks(3);
    p->setShadowVisible(false, false);
    EXPECT_EQ(p->getShadow()->getOpacity(), 0);
    // The interrupted fade had 3 of its 6 frames left, so 10 frames would show it if it were still
    // running.
    ticks(10);
    EXPECT_EQ(p->getShadow()->getOpacity(), 0) << "the earlier fade went on";
}

// ----------------------------------------------------------------------------- clones and frames

TEST_F(PartsTest, ACloneStandsAtTheTargetWithoutTheNumber) {
    RefPtr<GameObject> p = makePart(Vec2(100, 100));
    p->setNumber(3);
    p->setAnchorPoint(Vec2(0.2f, 0.7f));
    p->setRotation(30.f);
    p->setScale(1.15f);
    p->setTargetZ(5);

    RefPtr<GameObject> never = p->clone(false);
    ASSERT_TRUE(never);
    // The source stands at (100, 100), so zero shows that the position comes from the target and
    // not from where the part is now.
    EXPECT_EQ(never->getPosition(), Vec2::ZERO) << "no target yet";

    p->setTargetPosition(Vec2(300, 400));
    RefPtr<GameObject> c = p->clone(true);
    ASSERT_TRUE(c);
    EXPECT_NE(c.get(), p.get());
    EXPECT_EQ(c->getFrameName(), kFrame);
    EXPECT_EQ(c->getPosition(), Vec2(300, 400));
    EXPECT_EQ(c->getAnchorPoint(), Vec2(0.2f, 0.7f));
    EXPECT_EQ(c->getRotation(), 0.f);
    EXPECT_EQ(c->getScale(), 1.f);
    EXPECT_EQ(c->getTargetZ(), 5);
    EXPECT_EQ(c->getNumber(), 0);
    EXPECT_EQ(c->getParent(), nullptr);
}

TEST_F(PartsTest, TheFrameSuffixGoesBeforeTheLastDot) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    const RefPtr<SpriteFrame> plain = cache->getSpriteFrameByName("balloon_1_1.png");
    const RefPtr<SpriteFrame> finalLook = cache->getSpriteFrameByName("balloon_1_2.png");
    const RefPtr<SpriteFrame> wrong = cache->getSpriteFrameByName("balloon_1_3.png");
    // Three known pictures under names with two dots. Putting the suffix before the last dot gives
    // toy.wingf.png, and putting it before the first gives toyf.wing.png, so the picture shown
    // tells which dot was used.
    cache->addSpriteFrame(plain, "toy.wing.png");
    cache->addSpriteFrame(finalLook, "toy.wingf.png");
    cache->addSpriteFrame(wrong, "toyf.wing.png");

    RefPtr<GameObject> p = GameObject::create("toy.wing.png");
    ASSERT_TRUE(p);
    p->setSpriteFrameNameSuffix("f");
    EXPECT_TRUE(p->isFrameDisplayed(finalLook.get()));
    EXPECT_FALSE(p->isFrameDisplayed(wrong.get()));
    // The suffix changes only the picture; the stored name stays the plain one.
    EXPECT_EQ(p->getFrameName(), "toy.wing.png");

    // The cache is shared and outlives this test, so the made-up names are taken out again.
    for (const char* name : {"toy.wing.png", "toy.wingf.png", "toyf.wing.png"}) {
        cache->removeSpriteFrameByName(name);
    }
}

TEST_F(PartsTest, TheFinalLookOfARealPart) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile("robot0.plist");
    RefPtr<GameObject> p = GameObject::create("robot_2_1.png");
    ASSERT_TRUE(p);
    p->setSpriteFrameNameSuffix("f");
    EXPECT_TRUE(p->isFrameDisplayed(cache->getSpriteFrameByName("robot_2_1f.png").get()));
    // Switching twice still builds on the frame the part was made from.
    p->setSpriteFrameNameSuffix("f");
    // Building on the name shown at the moment would look for robot_2_1ff.png the second time.
    EXPECT_TRUE(p->isFrameDisplayed(cache->getSpriteFrameByName("robot_2_1f.png").get()));
    cache->removeSpriteFramesFromFile("robot0.plist");
}
