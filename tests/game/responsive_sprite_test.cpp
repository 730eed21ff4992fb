// The tappable sprite base of the level buttons: the hit rectangle (edges in, scale ignored), the
// listener made on entering the stage with the stored enabled state, scene-graph or fixed priority,
// and touches that begin elsewhere.
#include "GameTest.h"
#include "Nodes/ResponsiveSprite.h"
#include "engine/EventDispatcher.h"
#include "engine/InputQueue.h"

using namespace eng;

namespace {

// A flat 100 by 200 sprite that notes every point its hook is given.
class TapSprite : public ResponsiveSprite {
public:
    static RefPtr<TapSprite> create(bool sceneGraph = true) {
        RefPtr<TapSprite> s(new TapSprite());
        if (!s->init()) {
            return nullptr;
        }
        s->setContentSize(Size(100.f, 200.f));
        s->setSceneGraphPriority(sceneGraph);
        s->handleInit();
        return s;
    }
    void handleTouch(const Vec2& point) override { taps.push_back(point); }
    std::vector<Vec2> taps;

private:
    TapSprite() = default;
};

class ResponsiveSpriteTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    static InputQueue* input() { return Director::getInstance()->getInputQueue(); }
    static void press(const Vec2& p) {
        input()->pushDown(p);
        ticks(1);
    }
    static void lift(const Vec2& p) {
        input()->pushUp(p);
        ticks(1);
    }
    // A listener after everything else that notes whether a touch reached it.
    void addWitness() {
        witness = EventListenerTouchOneByOne::create();
        witness->onTouchBegan = [this](Touch*, Event*) {
            ++witnessed;
            return false;
        };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(witness, 100);
    }
    // A sprite centred at (300, 400).
    RefPtr<TapSprite> placed(float scale = 1.f, bool sceneGraph = true) {
        RefPtr<TapSprite> s = TapSprite::create(sceneGraph);
        s->setScale(scale);
        s->setPosition(300.f, 400.f);
        return s;
    }

    RefPtr<Scene> scene;
    RefPtr<EventListenerTouchOneByOne> witness;
    int witnessed = 0;
};

// The rectangle is the content rectangle in the sprite's own space, whatever the scale: a drawn
// sprite is hit exactly over its drawn area, edges included.
TEST_F(ResponsiveSpriteTest, HitsTheContentRectangleEdgesIncludedWhateverTheScale) {
    struct Case {
        float scale;
        Vec2 world;
        bool hit;
        Vec2 local;
    };
    const std::vector<Case> cases = {
        {1.f, {300.f, 400.f}, true, {50.f, 100.f}},    // centre
        {1.f, {350.f, 500.f}, true, {100.f, 200.f}},   // top-right corner
        {1.f, {250.f, 300.f}, true, {0.f, 0.f}},       // bottom-left corner
        {1.f, {350.5f, 450.f}, false, {}},             // just right of the right edge
        {1.f, {300.f, 500.5f}, false, {}},             // just above the top edge
        {2.f, {399.f, 599.f}, true, {99.5f, 199.5f}},  // drawn twice as large: its far corner counts
        {0.5f, {324.f, 449.f}, true, {98.f, 198.f}},   // drawn at half size: its upper-right quarter counts
        {0.5f, {330.f, 455.f}, false, {}},             // outside the drawn half-size sprite
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " at " << c.world.x << "," << c.world.y);
        scene->removeAllChildren();
        RefPtr<TapSprite> s = placed(c.scale);
        scene->addChild(s);
        addWitness();
        witnessed = 0;
        press(c.world);
        lift(c.world);
        ASSERT_EQ(s->taps.size(), c.hit ? 1u : 0u);
        if (c.hit) {
            EXPECT_NEAR(s->taps[0].x, c.local.x, 1e-3);
            EXPECT_NEAR(s->taps[0].y, c.local.y, 1e-3);
        }
        // A claimed touch is swallowed; one outside passes on.
        EXPECT_EQ(witnessed, c.hit ? 0 : 1);
        Director::getInstance()->getEventDispatcher()->removeEventListener(witness.get());
    }
}

TEST_F(ResponsiveSpriteTest, ListenerIsMadeOnEnteringWithTheStoredState) {
    RefPtr<TapSprite> s = placed();
    s->setTouchEnabled(false);
    EXPECT_EQ(s->getTouchListener(), nullptr);
    scene->addChild(s);
    ASSERT_NE(s->getTouchListener(), nullptr);
    EXPECT_TRUE(s->getTouchListener()->isRegistered());
    EXPECT_FALSE(s->getTouchListener()->isEnabled());
    press(Vec2(300.f, 400.f));
    lift(Vec2(300.f, 400.f));
    EXPECT_TRUE(s->taps.empty());

    s->setTouchEnabled(true);
    EXPECT_TRUE(s->getTouchListener()->isEnabled());
    press(Vec2(300.f, 400.f));
    lift(Vec2(300.f, 400.f));
    EXPECT_EQ(s->taps.size(), 1u);
}

// Only the beginning of a touch counts: sliding onto the sprite, moving on it and lifting do not.
TEST_F(ResponsiveSpriteTest, TouchBeginningOutsideNeverReachesTheHook) {
    RefPtr<TapSprite> s = placed();
    scene->addChild(s);
    press(Vec2(100.f, 400.f));
    for (float x = 120.f; x <= 300.f; x += 20.f) {
        input()->pushMove(Vec2(x, 400.f));
        ticks(1);
    }
    lift(Vec2(300.f, 400.f));
    EXPECT_TRUE(s->taps.empty());
    // A claimed touch's moves and lift add nothing either.
    press(Vec2(300.f, 400.f));
    input()->pushMove(Vec2(310.f, 410.f));
    lift(Vec2(310.f, 410.f));
    EXPECT_EQ(s->taps.size(), 1u);
}

TEST_F(ResponsiveSpriteTest, TopSpriteClaimsFirstAndTheOtherNeverSeesTheTouch) {
    RefPtr<TapSprite> below = placed();
    RefPtr<TapSprite> above = placed();
    scene->addChild(below);
    scene->addChild(above);
    press(Vec2(300.f, 400.f));
    lift(Vec2(300.f, 400.f));
    EXPECT_EQ(above->taps.size(), 1u);
    EXPECT_TRUE(below->taps.empty());
}

// At the fixed priority 10 the sprite hears a touch after every scene-graph listener, so a
// swallowing one over it keeps the touch; and off the stage it hears nothing at all.
TEST_F(ResponsiveSpriteTest, FixedPriorityComesAfterTheSceneGraphAndStopsOffStage) {
    RefPtr<TapSprite> fixed = placed(1.f, false);
    RefPtr<TapSprite> graph = placed(1.f, true);
    scene->addChild(fixed);
    scene->addChild(graph);
    graph->setLocalZOrder(-1);  // drawn below, yet still first to hear
    press(Vec2(300.f, 400.f));
    lift(Vec2(300.f, 400.f));
    EXPECT_EQ(graph->taps.size(), 1u);
    EXPECT_TRUE(fixed->taps.empty());

    graph->setTouchEnabled(false);
    press(Vec2(300.f, 400.f));
    lift(Vec2(300.f, 400.f));
    EXPECT_EQ(fixed->taps.size(), 1u);

    RefPtr<EventListenerTouchOneByOne> listener(fixed->getTouchListener());
    fixed->removeFromParent();
    EXPECT_FALSE(listener->isRegistered());
    press(Vec2(300.f, 400.f));
    lift(Vec2(300.f, 400.f));
    EXPECT_EQ(fixed->taps.size(), 1u);
    // Entering again makes one fresh listener, not a second one.
    const size_t before = Director::getInstance()->getEventDispatcher()->getListenerCount();
    scene->addChild(fixed);
    EXPECT_EQ(Director::getInstance()->getEventDispatcher()->getListenerCount(), before + 1);
}

}  // namespace
