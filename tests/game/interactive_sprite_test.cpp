// The touchable sprite of the end screen: its hit area at every scale, the tap counted at the lift
// of a touch that began inside, cancelled and second-finger touches, order and swallowing among
// overlapping sprites, switching touch off, a missing frame, destruction mid-touch and its effect.
#include "GameTest.h"
#include "Nodes/InteractiveSprite.h"
#include "engine/EventDispatcher.h"
#include "engine/InputQueue.h"

using namespace eng;

namespace {

// balloon_1.png is 300 by 430 points.
const char* const kFrame = "balloon_1.png";
constexpr float kW = 300.f;
constexpr float kH = 430.f;

// Counts the taps that reach the hook.
class TapSprite : public InteractiveSprite {
public:
    static RefPtr<TapSprite> create(const std::string& frame) {
        RefPtr<TapSprite> s(new TapSprite());
        if (!s->initWithSpriteFrameName(frame)) {
            return nullptr;
        }
        s->handleInit();
        return s;
    }
    void handleInit() override { ++inits; }
    void handleTouch() override {
        ++taps;
        if (onTap) {
            onTap();
        }
    }
    int inits = 0;
    int taps = 0;
    std::function<void()> onTap;

protected:
    TapSprite() = default;
};

class InteractiveSpriteTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        // Behind everything: hears whatever the sprites leave.
        behind = EventListenerTouchOneByOne::create();
        behind->onTouchBegan = [this](Touch*, Event*) {
            ++behindHeard;
            return true;
        };
        dispatcher()->addEventListenerWithFixedPriority(behind, 20);
    }
    static EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }
    static InputQueue* input() { return Director::getInstance()->getInputQueue(); }
    // A sprite with its lower-left corner at `corner`, at `scale`, on the scene.
    RefPtr<TapSprite> addSprite(const Vec2& corner, float scale, int z = 0) {
        RefPtr<TapSprite> s = TapSprite::create(kFrame);
        EXPECT_TRUE(s);
        s->setAnchorPoint(Vec2(0.f, 0.f));
        s->setPosition(corner);
        s->setScale(scale);
        scene->addChild(s, z);
        return s;
    }
    static void tap(const Vec2& p) {
        input()->pushDown(p);
        input()->pushUp(p);
        ticks(1);
    }

    RefPtr<Scene> scene;
    RefPtr<EventListenerTouchOneByOne> behind;
    int behindHeard = 0;
};

}  // namespace

TEST_F(InteractiveSpriteTest, FactoryRunsTheHookOnceAndRegistersASwallowingListener) {
    RefPtr<TapSprite> s = addSprite(Vec2(0.f, 0.f), 1.f);
    EXPECT_EQ(s->inits, 1);
    ASSERT_NE(s->getTouchListener(), nullptr);
    EXPECT_TRUE(s->getTouchListener()->isRegistered());
    EXPECT_TRUE(s->getTouchListener()->isSwallowTouches());
    EXPECT_TRUE(s->isTouchEnabled());
    EXPECT_EQ(s->getContentSize(), Size(kW, kH));
}

TEST_F(InteractiveSpriteTest, AMissingFrameYieldsNoSpriteAndNamesTheFrame) {
    const size_t listeners = dispatcher()->getListenerCount();
    EXPECT_FALSE(TapSprite::create("no_such_frame.png"));
    EXPECT_TRUE(logged("no_such_frame.png"));
    EXPECT_EQ(dispatcher()->getListenerCount(), listeners);
}

// Points as shares of the drawn rectangle (its lower-left corner at (100, 200)). Below scale 1 only
// the part nearest the lower-left corner counts, min(scale, 1) of each side in the sprite's units.
TEST_F(InteractiveSpriteTest, TheHitAreaFollowsTheScale) {
    struct Case {
        float scale, fx, fy;
        bool hit;
    };
    const Case cases[] = {
        {1.f, 0.f, 0.f, true},       {1.f, 1.f, 1.f, true},   // edges count
        {1.f, 1.f, 0.5f, true},      {1.f, 0.5f, 1.f, true},  // right and top edges
        {1.f, 1.01f, 0.5f, false},   {1.f, 0.5f, 1.01f, false},   {1.f, -0.01f, 0.5f, false},
        {2.f, 0.99f, 0.99f, true},   {2.f, 0.01f, 0.01f, true},  // the whole drawn area at scale 2
        {2.f, 1.f, 1.f, true},       {2.f, 1.01f, 0.5f, false},   {0.5f, 0.25f, 0.25f, true},
        {0.5f, 0.5f, 0.5f, true},  // lower-left quarter, edge included
        {0.5f, 0.75f, 0.75f, false}, {0.5f, 0.75f, 0.25f, false}, {0.5f, 0.25f, 0.75f, false},
    };
    const Vec2 corner(100.f, 200.f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " at " << c.fx << ", " << c.fy);
        RefPtr<TapSprite> s = addSprite(corner, c.scale);
        const int before = behindHeard;
        tap(corner + Vec2(c.fx * kW * c.scale, c.fy * kH * c.scale));
        EXPECT_EQ(s->taps, c.hit ? 1 : 0);
        // A claimed touch is swallowed; one left alone goes on behind.
        EXPECT_EQ(behindHeard - before, c.hit ? 0 : 1);
        s->removeFromParent();
    }
}

TEST_F(InteractiveSpriteTest, TheTapCountsWhenTheFingerLiftsWhereverItLifts) {
    RefPtr<TapSprite> s = addSprite(Vec2(100.f, 100.f), 1.f);
    input()->pushDown(Vec2(150.f, 150.f));
    ticks(1);
    EXPECT_EQ(s->taps, 0);
    // The character moves under the finger: a lift away from it still counts.
    input()->pushMove(Vec2(700.f, 900.f));
    input()->pushUp(Vec2(700.f, 900.f));
    ticks(1);
    EXPECT_EQ(s->taps, 1);
    EXPECT_EQ(behindHeard, 0);
}

TEST_F(InteractiveSpriteTest, ACancelledTouchActivatesNothing) {
    RefPtr<TapSprite> s = addSprite(Vec2(100.f, 100.f), 1.f);
    input()->pushDown(Vec2(150.f, 150.f));
    input()->pushCancel(Vec2(150.f, 150.f));
    ticks(1);
    EXPECT_EQ(s->taps, 0);
    // The same when the engine takes the touch away (a cross-fade starting).
    input()->pushDown(Vec2(150.f, 150.f));
    ticks(1);
    dispatcher()->cancelActiveTouch();
    input()->pushUp(Vec2(150.f, 150.f));
    ticks(1);
    EXPECT_EQ(s->taps, 0);
    tap(Vec2(150.f, 150.f));
    EXPECT_EQ(s->taps, 1);
}

TEST_F(InteractiveSpriteTest, ATouchThatBeginsOutsideAndMovesOverNeverReachesTheHook) {
    RefPtr<TapSprite> s = addSprite(Vec2(100.f, 100.f), 1.f);
    input()->pushDown(Vec2(600.f, 600.f));
    for (float x = 600.f; x >= 150.f; x -= 50.f) {
        input()->pushMove(Vec2(x, 150.f));
    }
    input()->pushUp(Vec2(150.f, 150.f));
    ticks(1);
    EXPECT_EQ(s->taps, 0);
    EXPECT_EQ(behindHeard, 1);
}

TEST_F(InteractiveSpriteTest, OnlyTheFirstFingerCounts) {
    RefPtr<TapSprite> s = addSprite(Vec2(100.f, 100.f), 1.f);
    input()->pushDown(Vec2(800.f, 1000.f), 0);
    input()->pushDown(Vec2(150.f, 150.f), 1);
    input()->pushUp(Vec2(150.f, 150.f), 1);
    input()->pushUp(Vec2(800.f, 1000.f), 0);
    ticks(1);
    EXPECT_EQ(s->taps, 0);
}

TEST_F(InteractiveSpriteTest, OfTwoOverlappingSpritesTheTopOneTakesTheTap) {
    RefPtr<TapSprite> bottom = addSprite(Vec2(100.f, 100.f), 1.f, 1);
    RefPtr<TapSprite> top = addSprite(Vec2(200.f, 200.f), 1.f, 2);
    tap(Vec2(250.f, 250.f));  // inside both
    EXPECT_EQ(top->taps, 1);
    EXPECT_EQ(bottom->taps, 0);
    // Drawn order decides, not the order they were made in.
    top->setLocalZOrder(0);
    tap(Vec2(250.f, 250.f));
    EXPECT_EQ(top->taps, 1);
    EXPECT_EQ(bottom->taps, 1);
    // Where only the lower one lies, it takes the tap.
    tap(Vec2(120.f, 120.f));
    EXPECT_EQ(bottom->taps, 2);
    EXPECT_EQ(behindHeard, 0);
}

TEST_F(InteractiveSpriteTest, ADisabledSpriteLetsTouchesThrough) {
    RefPtr<TapSprite> s = addSprite(Vec2(100.f, 100.f), 1.f);
    s->setTouchEnabled(false);
    EXPECT_FALSE(s->isTouchEnabled());
    tap(Vec2(150.f, 150.f));
    EXPECT_EQ(s->taps, 0);
    EXPECT_EQ(behindHeard, 1);
    s->setTouchEnabled(true);
    tap(Vec2(150.f, 150.f));
    EXPECT_EQ(s->taps, 1);
    EXPECT_EQ(behindHeard, 1);
}

TEST_F(InteractiveSpriteTest, ASpriteOffTheRunningSceneHearsNothing) {
    RefPtr<TapSprite> s = TapSprite::create(kFrame);
    s->setAnchorPoint(Vec2(0.f, 0.f));
    s->setPosition(100.f, 100.f);
    tap(Vec2(150.f, 150.f));
    EXPECT_EQ(s->taps, 0);
    EXPECT_EQ(behindHeard, 1);
}

// The hook may take the sprite away (the characters remove themselves), and a sprite destroyed
// while its touch is down unregisters its listener, so the lift finds nobody.
TEST_F(InteractiveSpriteTest, DestroyingTheSpriteUnregistersItsListener) {
    RefPtr<TapSprite> s = addSprite(Vec2(100.f, 100.f), 1.f);
    const size_t listeners = dispatcher()->getListenerCount();
    s->onTap = [&s] {
        s->removeFromParent();
        s = nullptr;
    };
    tap(Vec2(150.f, 150.f));
    EXPECT_FALSE(s);
    EXPECT_EQ(dispatcher()->getListenerCount(), listeners - 1);

    RefPtr<TapSprite> t = addSprite(Vec2(100.f, 100.f), 1.f);
    int* taps = &t->taps;
    input()->pushDown(Vec2(150.f, 150.f));
    ticks(1);
    EXPECT_EQ(*taps, 0);
    t->removeFromParent();
    t = nullptr;
    input()->pushUp(Vec2(150.f, 150.f));
    ticks(1);  // nothing to follow: the sanitizers would see a stale call
    EXPECT_EQ(dispatcher()->getListenerCount(), listeners - 1);
}

TEST_F(InteractiveSpriteTest, PlayEffectPlaysOnceAtTheGainAndGivesZeroWithEffectsOff) {
    const uint32_t id = InteractiveSprite::playEffect("sounds/bubble_pop.ogg", 0.4f);
    EXPECT_NE(id, 0u);
    const auto played = sound()->callsOf("playEffect");
    ASSERT_EQ(played.size(), 1u);
    EXPECT_TRUE(played[0].ok);
    EXPECT_FALSE(played[0].loop);
    EXPECT_FLOAT_EQ(played[0].pitch, 1.f);
    EXPECT_FLOAT_EQ(played[0].pan, 0.f);
    EXPECT_FLOAT_EQ(played[0].gain, 0.4f);
    AudioEngine::getInstance()->setEffectsOn(false);
    EXPECT_EQ(InteractiveSprite::playEffect("sounds/bubble_pop.ogg", 1.f), 0u);
    EXPECT_EQ(sound()->callsOf("playEffect").size(), 1u);
}
