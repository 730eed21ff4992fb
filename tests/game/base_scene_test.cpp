// The scene base: the initialisation hook, the touch listener and its priorities, the centred layout
// on phone and tablet widths, scene switching and the one-line effect.
#include "GameTest.h"
#include "Scenes/BaseScene.h"
#include "engine/EventDispatcher.h"
#include "engine/InputQueue.h"
#include "engine/Transition.h"

using namespace eng;

namespace {

// Overrides no touch handler; notes what the hook saw.
class PlainScreen : public BaseScene {
public:
    // The constructor is protected, so a screen can be made only through here and never without
    // init; a null result means that init failed.
    static RefPtr<PlainScreen> create() {
        RefPtr<PlainScreen> s(new PlainScreen());
        return s->init() ? s : nullptr;
    }
    bool handleInit() override {
        ++inits;
        // Both values are taken while the hook runs. Read after create, they could not tell
        // whether the layout and the listener were there before the hook or came later.
        layoutAtInit = getLayout();
        // The pointer is tested first, so a missing listener is noted as false instead of crashing
        // the test.
        registeredAtInit = getTouchListener() && getTouchListener()->isRegistered();
        return false;  // ignored
    }
    int inits = 0;
    Node* layoutAtInit = nullptr;
    bool registeredAtInit = false;

protected:
    PlainScreen() = default;
};

// Leaves the began handler to the base and counts what reaches the other three.
class CountingScreen : public BaseScene {
public:
    static RefPtr<CountingScreen> create() {
        RefPtr<CountingScreen> s(new CountingScreen());
        return s->init() ? s : nullptr;
    }
    void onTouchMoved(Touch*, Event*) override { ++moved; }
    void onTouchEnded(Touch*, Event*) override { ++ended; }
    void onTouchCancelled(Touch*, Event*) override { ++cancelled; }
    int moved = 0, ended = 0, cancelled = 0;

protected:
    CountingScreen() = default;
};

// Notes when a touch begins on it.
class OrderScreen : public BaseScene {
public:
    static RefPtr<OrderScreen> create(std::vector<std::string>* heard) {
        RefPtr<OrderScreen> s(new OrderScreen());
        // Stored before init, so the pointer is in place before init can register the screen for
        // touches. The vector is not owned and has to outlive the screen.
        s->_heard = heard;
        return s->init() ? s : nullptr;
    }
    bool onTouchBegan(Touch*, Event*) override {
        // Writes into the same vector as the named listeners, so one comparison shows where the
        // screen stands among them.
        _heard->push_back("screen");
        return true;
    }

protected:
    OrderScreen() = default;
    std::vector<std::string>* _heard = nullptr;
};

// The screen is moved into the scene. A caller that wants to look at it afterwards passes a copy
// of its own reference, as the tests below do.
RefPtr<Scene> sceneWith(RefPtr<BaseScene> screen) {
    RefPtr<Scene> scene = Scene::create();
    scene->addChild(std::move(screen));
    return scene;
}

class BaseSceneTest : public GameTest {
protected:
    static EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }
    static InputQueue* input() { return Director::getInstance()->getInputQueue(); }
    // A listener at a fixed priority that claims every touch and notes its name when one begins.
    RefPtr<EventListenerTouchOneByOne> addNamed(const std::string& name, int priority) {
        RefPtr<EventListenerTouchOneByOne> l = EventListenerTouchOneByOne::create();
        // The name is captured by value because the listener is called long after this function
        // has returned.
        l->onTouchBegan = [this, name](Touch*, Event*) {
            heard.push_back(name);
            return true;
        };
        dispatcher()->addEventListenerWithFixedPriority(l, priority);
        return l;
    }
    static void tap(const Vec2& p) {
        input()->pushDown(p);
        input()->pushUp(p);
        // The touches wait in the input queue until a frame runs, so without this step nothing
        // would have been heard yet.
        ticks(1);
    }
    std::vector<std::string> heard;
};

TEST_F(BaseSceneTest, InitRunsTheHookLastWithLayoutAndListenerInPlace) {
    RefPtr<PlainScreen> screen = PlainScreen::create();
    ASSERT_TRUE(screen);  // the hook's false is ignored
    EXPECT_EQ(screen->inits, 1);
    EXPECT_NE(screen->layoutAtInit, nullptr);
    // The layout seen by the hook must still be the current one, so children that a hook adds to
    // it are not lost to a later replacement.
    EXPECT_EQ(screen->layoutAtInit, screen->getLayout());
    EXPECT_EQ(screen->getLayout()->getParent(), screen.get());
    EXPECT_TRUE(screen->registeredAtInit);
}

// The base's began handler claims every touch: with the listener swallowing, a listener after it
// hears nothing, wherever the finger goes down; the overrides get the rest of the touch.
TEST_F(BaseSceneTest, DefaultBeganClaimsEveryTouchAndOverridesGetTheRest) {
    RefPtr<CountingScreen> screen = CountingScreen::create();
    Director::getInstance()->runWithScene(sceneWith(screen));
    // Claiming alone doesn't keep a touch from later listeners. With swallowing on, silence at
    // "after" proves that the base claimed the touch; had it refused, "after" would have heard it.
    screen->getTouchListener()->setSwallowTouches(true);
    addNamed("after", 20);
    int expected = 0;
    // The points run from one corner to the last whole point inside 960 x 1280, so a claim limited
    // to some area of the screen would fail.
    for (const Vec2 p : {Vec2(0.f, 0.f), Vec2(480.f, 640.f), Vec2(959.f, 1279.f), Vec2(5.f, 1200.f)}) {
        SCOPED_TRACE(p.x);
        input()->pushDown(p);
        input()->pushMove(p + Vec2(3.f, 3.f));
        input()->pushUp(p + Vec2(3.f, 3.f));
        ticks(1);
        ++expected;
        EXPECT_TRUE(heard.empty());
        EXPECT_EQ(screen->moved, expected);
        EXPECT_EQ(screen->ended, expected);
    }
    input()->pushDown(Vec2(100.f, 100.f));
    // A cancelled touch goes to its own handler and must not count as ended, so the ended count
    // stays at 4.
    input()->pushCancel(Vec2(100.f, 100.f));
    ticks(1);
    EXPECT_EQ(screen->cancelled, 1);
    EXPECT_EQ(screen->ended, expected);
}

// However often it is switched, the listener is registered once at the most: in the scene graph's
// place (after negative priorities, before positive ones) or at the fixed priority 10.
TEST_F(BaseSceneTest, SetTouchEnabledKeepsOneRegistrationAtTheAskedPlace) {
    // The two arguments of one setTouchEnabled call.
    struct Switch {
        bool enabled, sceneGraph;
    };
    struct Case {
        const char* name;
        std::vector<Switch> switches;
        std::vector<std::string> order;
    };
    // The named listeners stand on either side of both possible places: the scene graph's lies
    // between -5 and 5, the fixed 10 between 5 and 15. The position of "screen" in the order thus
    // tells which was used. In the last case the second argument asks for the scene graph, but has
    // no effect because the listener is switched off.
    const std::vector<Case> cases = {
        {"off, then fixed", {{false, true}, {true, false}}, {"-5", "5", "screen", "15"}},
        {"fixed twice", {{true, false}, {true, false}}, {"-5", "5", "screen", "15"}},
        {"fixed, then scene graph", {{true, false}, {true, true}}, {"-5", "screen", "5", "15"}},
        {"scene graph twice", {{true, true}, {true, true}}, {"-5", "screen", "5", "15"}},
        {"off twice", {{false, false}, {false, true}}, {"-5", "5", "15"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears out the previous case's scene and listeners, whose names would otherwise turn up
        // in this case's order.
        Director::getInstance()->reset();
        heard.clear();
        RefPtr<OrderScreen> screen = OrderScreen::create(&heard);
        Director::getInstance()->runWithScene(sceneWith(screen));
        for (const char* name : {"-5", "5", "15"}) {
            addNamed(name, std::stoi(name));
        }
        // Taken before any switching, while the screen is still registered from its creation; the
        // 1 taken off is that registration.
        const size_t others = dispatcher()->getListenerCount() - 1;
        for (const Switch& s : c.switches) {
            screen->setTouchEnabled(s.enabled, s.sceneGraph);
        }
        // Only the last switch counts, whatever came before it.
        const bool on = c.switches.back().enabled;
        // A registration left behind by an earlier switch would make this one too many, and
        // "screen" would be heard twice below.
        EXPECT_EQ(dispatcher()->getListenerCount(), others + (on ? 1 : 0));
        EXPECT_EQ(screen->getTouchListener()->isRegistered(), on);
        tap(Vec2(480.f, 640.f));
        // All the listeners claim the touch and yet each registered one hears it, since none of
        // them swallows.
        EXPECT_EQ(heard, c.order);
    }
}

TEST_F(BaseSceneTest, DestructionUnregistersTheListener) {
    RefPtr<PlainScreen> screen = PlainScreen::create();
    const size_t before = dispatcher()->getListenerCount();
    // This extra reference keeps the listener alive after its screen, so that it can still be
    // asked whether it is registered.
    RefPtr<EventListenerTouchOneByOne> listener(screen->getTouchListener());
    // The screen was never put into a scene, so this drops its last reference and destroys it.
    screen = nullptr;
    EXPECT_FALSE(listener->isRegistered());
    EXPECT_EQ(dispatcher()->getListenerCount(), before - 1);
}

TEST_F(BaseSceneTest, ReplaceSceneSwitchesAtOnceOrBlendsForThreeTenths) {
    for (const bool crossFade : {false, true}) {
        SCOPED_TRACE(crossFade);
        Director::getInstance()->reset();
        // The test keeps its own references to both screens, so the old one can still be
        // questioned after the director has let its scene go.
        RefPtr<PlainScreen> oldScreen = PlainScreen::create();
        RefPtr<Scene> oldScene = sceneWith(oldScreen);
        Director::getInstance()->runWithScene(oldScene);
        RefPtr<PlainScreen> newScreen = PlainScreen::create();
        RefPtr<Scene> newScene = sceneWith(newScreen);
        BaseScene::replaceScene(newScene, crossFade);
        ticks(1);
        if (!crossFade) {
            EXPECT_EQ(Director::getInstance()->getRunningScene(), newScene.get());
            EXPECT_FALSE(oldScreen->isRunning());
            EXPECT_TRUE(newScreen->isRunning());
            continue;
        }
        // While the blend lasts, the running scene is the transition itself, which holds the old
        // and the new scene.
        auto* fade = dynamic_cast<TransitionCrossFade*>(Director::getInstance()->getRunningScene());
        ASSERT_NE(fade, nullptr);
        EXPECT_FLOAT_EQ(fade->getDuration(), 0.3f);
        EXPECT_EQ(fade->getInScene(), newScene.get());
        EXPECT_EQ(fade->getOutScene(), oldScene.get());
        // The fade starts at the end of the frame that asked for it.
        ticks(17);  // 0.283 s: both still on the stage
        EXPECT_TRUE(Director::getInstance()->isInTransition());
        EXPECT_TRUE(oldScreen->isRunning());
        EXPECT_TRUE(newScreen->isRunning());
        // The eighteenth frame of the fade reaches 18 / 60 = 0.3 s. The frame that made the
        // request doesn't count, so the whole switch takes nineteen.
        ticks(1);  // 0.3 s
        EXPECT_EQ(Director::getInstance()->getRunningScene(), newScene.get());
        EXPECT_FALSE(oldScreen->isRunning());
    }
}

TEST_F(BaseSceneTest, PlayEffectPlaysOnceAtFullGain) {
    // The one-line form takes only the path; the checks below pin the values it fills in, a single
    // play at normal pitch, centred and at full gain.
    BaseScene::playEffect("sounds/pick.ogg");
    const auto played = sound()->callsOf("playEffect");
    ASSERT_EQ(played.size(), 1u);
    EXPECT_TRUE(played[0].ok) << played[0].path;
    EXPECT_FALSE(played[0].loop);
    EXPECT_FLOAT_EQ(played[0].pitch, 1.f);
    EXPECT_FLOAT_EQ(played[0].pan, 0.f);
    EXPECT_FLOAT_EQ(played[0].gain, 1.f);
}

// On every width the layout is the 960 x 1280 design, centred on the visible area.
class BaseSceneLayoutTest : public BaseSceneTest, public ::testing::WithParamInterface<float> {
protected:
    // Feeds the suite's parameter to the base fixture as the screen width, so the test runs once
    // for each width listed at the end.
    float frameWidth() const override { return GetParam(); }
};

TEST_P(BaseSceneLayoutTest, LayoutIsTheDesignSizeCentredOnTheVisibleArea) {
    RefPtr<PlainScreen> screen = PlainScreen::create();
    Director::getInstance()->runWithScene(sceneWith(screen));
    const Size visible = Director::getInstance()->getVisibleSize();
    EXPECT_FLOAT_EQ(visible.width, GetParam());
    // The height stays at 1280 on both widths; only the width varies with the device.
    EXPECT_FLOAT_EQ(visible.height, 1280.f);
    const Node* layout = screen->getLayout();
    EXPECT_FLOAT_EQ(layout->getContentSize().width, 960.f);
    EXPECT_FLOAT_EQ(layout->getContentSize().height, 1280.f);
    const Vec2 centre = layout->convertToWorldSpace(Vec2(480.f, 640.f));
    EXPECT_FLOAT_EQ(centre.x, visible.width / 2);
    EXPECT_FLOAT_EQ(centre.y, visible.height / 2);
    const Vec2 origin = layout->convertToWorldSpace(Vec2::ZERO);
    // At 720 this is (720 - 960) / 2 = -120, so the layout hangs over by 120 on each side; at 960
    // it is 0 and the layout fits exactly. Code placing things near the side edges has to allow
    // for that.
    EXPECT_FLOAT_EQ(origin.x, (visible.width - 960.f) / 2);
    EXPECT_FLOAT_EQ(origin.y, 0.f);
}

// One width narrower than the design and one equal to it. A parameterised test runs only for the
// values given here.
INSTANTIATE_TEST_SUITE_P(PhoneAndTablet, BaseSceneLayoutTest, ::testing::Values(720.f, 960.f));

}  // namespace
