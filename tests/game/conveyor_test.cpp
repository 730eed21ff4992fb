// The conveyor: laps, riders stopping where they were placed, the clatter a lap, the cogs, and the
// class-wide height offset of the configured positions.
#include <cmath>

#include "GameTest.h"
#include "engine/SpriteFrame.h"

using namespace eng;

namespace {

const char* const kClatter = "sounds/selector_conveyor.ogg";

class ConveyorTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        restage();
    }
    // A fresh stage for the next case of a table: a clean director and sound record, a new conveyor.
    void restage() {
        Director* d = Director::getInstance();
        d->reset();
        d->setFrameSize(Size(frameWidth(), 1280.f));
        d->setDesignResolutionSize(960.f, 1280.f, ResolutionPolicy::FixedHeight);
        SoundPlayer::getInstance()->reset();
        AudioEngine::getInstance()->reset();
        scene = Scene::create();
        // The reference stands where a 960-point background stands on a 720-point phone, so that
        // its space and the world differ.
        reference = Node::create();
        reference->setContentSize(Size(960.f, 1280.f));
        reference->setPosition(-120.f, 0.f);
        scene->addChild(reference);
        conveyor = Conveyor::create(1);
        ASSERT_TRUE(conveyor) << "no conveyor_belt.png in the built sheets";
        conveyor->setPosition(480.f, conveyor->getContentSize().height * kConveyorRelativeYPosition);
        reference->addChild(conveyor);
        Director::getInstance()->runWithScene(scene);
        beltWidth = conveyor->getBelt()->getContentSize().width;
    }

    // A 100-point square rider placed at `p` in the reference's space.
    static RefPtr<Node> rider(const Vec2& p) {
        RefPtr<Node> n = Node::create();
        n->setContentSize(Size(100.f, 100.f));
        n->setAnchorPoint(Vec2(0.5f, 0.5f));
        n->setPosition(p);
        return n;
    }
    static Vec2 world(const Node* n) { return n->getParent()->convertToWorldSpace(n->getPosition()); }
    static int clatters() { return effectsPlayed(kClatter); }

    RefPtr<Scene> scene;
    RefPtr<Node> reference;
    RefPtr<Conveyor> conveyor;
    float beltWidth = 0.f;
};

TEST_F(ConveyorTest, BeltIsOneWidthRightOfTheFrameWithACopyOverTheFrame) {
    const Size s = conveyor->getContentSize();
    Sprite* belt = conveyor->getBelt();
    EXPECT_FLOAT_EQ(belt->getPositionX(), 1.5f * s.width);
    ASSERT_EQ(belt->getChildrenCount(), 1u);
    // The copy lies exactly over the conveyor's own picture.
    const Node* copy = belt->getChildren()[0].get();
    const Vec2 copyCentre = conveyor->convertToNodeSpace(world(copy));
    EXPECT_NEAR(copyCentre.x, s.width / 2, 1e-3);
    EXPECT_NEAR(copyCentre.y, s.height / 2, 1e-3);
    ASSERT_EQ(conveyor->getCogs().size(), 4u);
    const float rotations[] = {0.f, 17.5f, 25.f, 32.5f};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(conveyor->getCogs()[i]->getRotation(), rotations[i]) << "cog " << i;
        EXPECT_EQ(conveyor->getCogs()[i]->getLocalZOrder(), 1) << "cog " << i;
    }
    EXPECT_EQ(conveyor->getBeltSoundId(), 0u);
    EXPECT_TRUE(conveyor->getStopSoundOnExit());
}

// A count below two always runs the single lap: one width, one clatter, the callback after 3 s.
TEST_F(ConveyorTest, ZeroAndOneLapRunExactlyOneLap) {
    for (int laps : {0, 1}) {
        SCOPED_TRACE(laps);
        restage();
        Sprite* belt = conveyor->getBelt();
        const float x0 = belt->getPositionX();
        int calls = 0;
        Node* handed = nullptr;
        const float lap = conveyor->runBelt(
            laps,
            [&](Node* n) {
                ++calls;
                handed = n;
            },
            false, 0.f);
        EXPECT_FLOAT_EQ(lap, 3.f);
        ticks(179);
        EXPECT_EQ(calls, 0);
        ticks(1);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(handed, belt);
        EXPECT_NEAR(belt->getPositionX(), x0 - beltWidth, 1e-2);
        // The cogs turn once a lap asked for: not at all for 0.
        EXPECT_NEAR(conveyor->getCogs()[0]->getRotation(), -800.f * static_cast<float>(laps), 1e-2);
        tickSeconds(4.f);
        EXPECT_NEAR(belt->getPositionX(), x0 - beltWidth, 1e-2);
        EXPECT_EQ(calls, 1);
        const auto played = sound()->callsOf("playEffect");
        ASSERT_EQ(played.size(), 1u);
        EXPECT_FALSE(played[0].loop);
        EXPECT_FLOAT_EQ(played[0].pitch, 1.f);
        EXPECT_FLOAT_EQ(played[0].pan, 0.f);
        EXPECT_FLOAT_EQ(played[0].gain, 0.8f);
        EXPECT_EQ(conveyor->getBeltSoundId(), played[0].id);
    }
}

// A rider takes 3 s a lap, never jumps on screen at a lap boundary, and stops exactly where it was
// placed; the callback comes when it stops, the cogs stop with it.
TEST_F(ConveyorTest, RiderArrivesExactlyAtItsPlaceAfterThreeSecondsALap) {
    struct Case {
        float x;  // the rider's place in the reference (100 wide)
        int laps;
    };
    for (const Case c : {Case{300.f, 1}, Case{20.f, 2}, Case{-1000.f, 3}}) {
        SCOPED_TRACE(c.x);
        restage();
        const Vec2 place(c.x, 500.f);
        const Vec2 expected = reference->convertToWorldSpace(place);
        RefPtr<Node> node = rider(place);
        int calledAt = -1;
        int frame = 0;
        conveyor->insertNode(
            node, reference.get(), [&](Node*) { calledAt = frame; }, 0.f);
        EXPECT_EQ(node->getParent(), conveyor->getBelt());
        EXPECT_EQ(conveyor->getCurrentNode(), node.get());
        // Out of sight: its left edge at or beyond the reference's right edge.
        EXPECT_GE(reference->convertToNodeSpace(world(node.get())).x - 50.f, 960.f - 1e-2);
        Vec2 last = world(node.get());
        float biggestStep = 0.f;
        const int frames = 180 * c.laps;
        for (frame = 1; frame <= frames; ++frame) {
            ticks(1);
            const Vec2 now = world(node.get());
            biggestStep = std::max(biggestStep, last.distance(now));
            last = now;
        }
        EXPECT_EQ(calledAt, frames);
        // 960 points in 3 s is 5.33 points a frame; a seam jump would be a belt width.
        EXPECT_LT(biggestStep, 5.4f);
        EXPECT_NEAR(last.x, expected.x, 1e-2);
        EXPECT_NEAR(last.y, expected.y, 1e-2);
        EXPECT_EQ(clatters(), c.laps);
        EXPECT_NEAR(conveyor->getCogs()[0]->getRotation(), -800.f * c.laps, 1e-1);
        tickSeconds(2.f);
        EXPECT_NEAR(world(node.get()).x, expected.x, 1e-2);
        EXPECT_EQ(clatters(), c.laps);
    }
}

TEST_F(ConveyorTest, RiderBeyondTheRightEdgeCountsNoLap) {
    // Its left edge lies exactly on the reference's right edge.
    const Vec2 place(1010.f, 500.f);
    const Vec2 expected = reference->convertToWorldSpace(place);
    RefPtr<Node> node = rider(place);
    int calls = 0;
    conveyor->insertNode(
        node, reference.get(), [&](Node*) { ++calls; }, 0.f);
    EXPECT_NEAR(world(node.get()).x, expected.x, 1e-2);
    EXPECT_NEAR(world(node.get()).y, expected.y, 1e-2);
    // The single lap that still runs carries it one width further left.
    ticks(180);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(world(node.get()).x, expected.x - beltWidth, 1e-2);
    EXPECT_EQ(clatters(), 1);
}

// The rider before keeps its place on screen when the next one is put on, and goes at the end of the
// ride; it turns invisible at the first lap boundary only when there is one.
TEST_F(ConveyorTest, PreviousRiderFadesAtTheFirstBoundaryAndGoesAtTheEnd) {
    struct Case {
        float x;
        int laps;
        int invisibleFrom;  // frame; -1: never
    };
    for (const Case c : {Case{300.f, 1, -1}, Case{20.f, 2, 180}}) {
        SCOPED_TRACE(c.laps);
        restage();
        RefPtr<Node> first = rider(Vec2(480.f, 500.f));
        conveyor->insertNode(first, reference.get(), nullptr, 0.f);
        tickSeconds(4.f);
        const Vec2 before = world(first.get());
        RefPtr<Node> second = rider(Vec2(c.x, 500.f));
        conveyor->insertNode(second, reference.get(), nullptr, 0.f);
        EXPECT_EQ(conveyor->getPreviousNode(), first.get());
        EXPECT_NEAR(world(first.get()).x, before.x, 1e-2);
        int invisibleFrom = -1;
        const int frames = 180 * c.laps;
        for (int frame = 1; frame <= frames; ++frame) {
            ticks(1);
            if (invisibleFrom < 0 && first->getOpacity() == 0) {
                invisibleFrom = frame;
            }
            if (frame < frames) {
                ASSERT_NE(first->getParent(), nullptr) << "removed early, frame " << frame;
            }
        }
        EXPECT_EQ(invisibleFrom, c.invisibleFrom);
        EXPECT_EQ(first->getParent(), nullptr);
        EXPECT_EQ(conveyor->getCurrentNode(), second.get());
    }
}

// The node set in the current node's place takes over as current; the next ride removes it, and the
// node it replaced stays on the belt.
TEST_F(ConveyorTest, SetCurrentNodeTakesThePlaceOfTheCurrentNode) {
    RefPtr<Node> first = rider(Vec2(480.f, 500.f));
    first->setLocalZOrder(3);
    conveyor->insertNode(first, reference.get(), nullptr, 0.f);
    tickSeconds(4.f);
    RefPtr<Node> changed = rider(Vec2::ZERO);
    conveyor->setCurrentNode(changed);
    EXPECT_EQ(conveyor->getCurrentNode(), changed.get());
    EXPECT_EQ(changed->getParent(), conveyor->getBelt());
    EXPECT_EQ(changed->getLocalZOrder(), 3);
    EXPECT_EQ(changed->getPosition().x, first->getPosition().x);
    EXPECT_EQ(changed->getPosition().y, first->getPosition().y);

    conveyor->insertNode(rider(Vec2(480.f, 500.f)), reference.get(), nullptr, 0.f);
    EXPECT_EQ(conveyor->getPreviousNode(), changed.get());
    tickSeconds(3.5f);
    EXPECT_EQ(changed->getParent(), nullptr);
    EXPECT_EQ(first->getParent(), conveyor->getBelt());
}

TEST_F(ConveyorTest, AddToBeltKeepsTheWorldPlaceAndStaysThroughLaps) {
    RefPtr<Node> box = rider(Vec2(300.f, 200.f));  // a world position
    conveyor->addToBelt(box);
    EXPECT_EQ(box->getParent(), conveyor.get());
    EXPECT_EQ(box->getLocalZOrder(), 2);
    EXPECT_NEAR(world(box.get()).x, 300.f, 1e-2);
    EXPECT_NEAR(world(box.get()).y, 200.f, 1e-2);
    conveyor->runBelt(2, nullptr, false, 0.f);
    tickSeconds(7.f);
    EXPECT_NEAR(world(box.get()).x, 300.f, 1e-2);
}

// Neighbouring cogs turn in opposite directions; reverse turns them the other way and runs the belt
// to the right, from one width left of its place back to it.
TEST_F(ConveyorTest, CogsAlternateAndReverseRunsRight) {
    struct Case {
        bool reverse;
        float firstCogTurn;  // degrees in half a lap
        float beltStartShift;
        float beltHalfLapShift;
    };
    for (const Case c : {Case{false, -400.f, 0.f, -0.5f}, Case{true, 400.f, -1.f, -0.5f}}) {
        SCOPED_TRACE(c.reverse);
        restage();
        Sprite* belt = conveyor->getBelt();
        const float x0 = belt->getPositionX();
        std::vector<float> start;
        for (const auto& cog : conveyor->getCogs()) {
            start.push_back(cog->getRotation());
        }
        conveyor->runBelt(1, nullptr, c.reverse, 0.f);
        EXPECT_NEAR(belt->getPositionX(), x0 + c.beltStartShift * beltWidth, 1e-2);
        ticks(90);
        float turn = c.firstCogTurn;
        for (size_t i = 0; i < start.size(); ++i) {
            EXPECT_NEAR(conveyor->getCogs()[i]->getRotation() - start[i], turn, 1e-2) << "cog " << i;
            turn = -turn;
        }
        EXPECT_NEAR(belt->getPositionX(), x0 + c.beltHalfLapShift * beltWidth, 1e-2);
        ticks(90);
        EXPECT_NEAR(belt->getPositionX(), x0 + (c.reverse ? 0.f : -1.f) * beltWidth, 1e-2);
    }
}

// Leaving the stage stops the clatter only when no delayed ride asked to keep it, and only once one
// was started.
TEST_F(ConveyorTest, LeavingTheStageDuringARideStopsTheClatter) {
    struct Case {
        const char* name;
        bool ride;
        float delay;
        bool stops;
    };
    for (const Case c : {Case{"ride without delay", true, 0.f, true}, Case{"delayed ride", true, 0.5f, false},
                         Case{"no lap yet", false, 0.f, false}}) {
        SCOPED_TRACE(c.name);
        restage();
        if (c.ride) {
            conveyor->insertNode(rider(Vec2(300.f, 500.f)), reference.get(), nullptr, c.delay);
        }
        EXPECT_EQ(conveyor->getStopSoundOnExit(), c.delay <= 0.f);
        tickSeconds(1.f);
        const uint32_t id = conveyor->getBeltSoundId();
        EXPECT_EQ(id != 0, c.ride);
        reference->removeFromParent();
        const auto stops = sound()->callsOf("stopEffect");
        if (c.stops) {
            ASSERT_EQ(stops.size(), 1u);
            EXPECT_EQ(stops[0].id, id);
            EXPECT_FALSE(sound()->isEffectPlaying(id));
        } else {
            EXPECT_TRUE(stops.empty());
        }
    }
}

// The offset follows the conveyor made last; a conveyor that cannot be made leaves it alone.
class ConveyorOffsetTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        original = SpriteFrameCache::getInstance()->getSpriteFrameByName("conveyor_belt.png");
        ASSERT_TRUE(original);
    }
    void TearDown() override {
        SpriteFrameCache::getInstance()->addSpriteFrame(original, "conveyor_belt.png");
        GameTest::TearDown();
    }
    RefPtr<SpriteFrame> original;
};

TEST_F(ConveyorOffsetTest, EachConveyorHoldsTheOffsetOfItsOwnHeight) {
    RefPtr<Conveyor> first = Conveyor::create(1);
    ASSERT_TRUE(first);
    const float tall = first->getContentSize().height;
    EXPECT_FLOAT_EQ(Conveyor::verticalOffsetOf(first.get()), tall * -0.315f);

    // A lower frame under the same name makes the second conveyor differ from the first.
    RefPtr<SpriteFrame> low = SpriteFrame::create(RefPtr<Texture2D>(original->getTexture()),
                                                  Rect(original->getRect().origin, Size(400.f, 200.f)));
    ASSERT_TRUE(low);
    SpriteFrameCache::getInstance()->addSpriteFrame(low, "conveyor_belt.png");
    RefPtr<Conveyor> second = Conveyor::create(1);
    ASSERT_TRUE(second);
    EXPECT_FLOAT_EQ(second->getContentSize().height, 200.f);
    EXPECT_FLOAT_EQ(Conveyor::verticalOffsetOf(second.get()), 200.f * -0.315f);
    EXPECT_FLOAT_EQ(Conveyor::verticalOffsetOf(first.get()), tall * -0.315f) << "a later conveyor moved it";

    SpriteFrameCache::getInstance()->removeSpriteFrameByName("conveyor_belt.png");
    EXPECT_FALSE(Conveyor::create(1));
    EXPECT_FLOAT_EQ(Conveyor::verticalOffsetOf(nullptr), 0.f);
}

}  // namespace
