// The row of toy signs: where a release settles (snap and flick), taps on the centred toy and on
// others, step moves with their wrap and bounds, the remembered toy, and the faults of touches that
// slide, are cancelled, come with a second finger, or follow a slow drag.
#include <cmath>

#include "GameTest.h"
#include "Nodes/LevelButtonsMenu.h"
#include "engine/InputQueue.h"

using namespace eng;

namespace {

struct Recorder : LevelButtonsMenuDelegate {
    void levelPressed(int index) override { pressed.push_back(index); }
    void didScrollToIndex(int index, bool animated) override { scrolled.push_back({index, animated}); }
    std::vector<int> pressed;
    std::vector<std::pair<int, bool>> scrolled;
};

constexpr float kSpacing = 436.f;
constexpr float kAboveSigns = 1000.f;  // in the row's touch zone, clear of every sign

class LevelMenuTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        for (const char* sheet : {"Selector0.plist", "Selector1.plist", "Selector2.plist"}) {
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        }
        build(0);
    }
    void TearDown() override {
        LevelButtonsMenu::_stepPosition = 0;
        GameTest::TearDown();
    }
    // A fresh stage with the row centred on `level`, signs `spacing` apart, base at (480, 640).
    void build(int level, float spacing = kSpacing) {
        Director::getInstance()->reset();
        SoundPlayer::getInstance()->reset();
        rec = Recorder();
        scene = Scene::create();
        menu = LevelButtonsMenu::create(spacing, &rec);
        ASSERT_TRUE(menu);
        ASSERT_EQ(menu->getButtons().size(), 8u);
        menu->setBasePosition(Vec2(480.f, 640.f));
        menu->setPosition(480.f, 640.f);
        LevelButtonsMenu::_stepPosition = level;
        scene->addChild(menu);
        Director::getInstance()->runWithScene(scene);
        rec.scrolled.clear();
    }
    static InputQueue* input() { return Director::getInstance()->getInputQueue(); }
    // Where button `level`'s centre is on screen now.
    Vec2 buttonCentre(int level) const {
        return menu->convertToWorldSpace(Vec2(static_cast<float>(level) * menu->getSpacing(), 0.f));
    }
    // Down, a move every frame for `frames` frames along the line, up.
    static void drag(const Vec2& from, const Vec2& to, int frames) {
        input()->pushDown(from);
        ticks(1);
        for (int i = 1; i <= frames; ++i) {
            input()->pushMove(from + (to - from) * (static_cast<float>(i) / frames));
            ticks(1);
        }
        input()->pushUp(to);
        ticks(1);
    }
    static void tap(const Vec2& p) {
        input()->pushDown(p);
        ticks(1);
        input()->pushUp(p);
        ticks(1);
    }
    // The row rests exactly on `level`'s slot, which it has reported last, with nothing pending.
    void expectRestingOn(int level) const {
        EXPECT_EQ(LevelButtonsMenu::_stepPosition, level);
        EXPECT_NEAR(menu->getPositionX(), menu->slotX(level), 0.01f);
        EXPECT_FLOAT_EQ(menu->getPositionY(), 640.f);
        ASSERT_FALSE(rec.scrolled.empty());
        EXPECT_EQ(rec.scrolled.back(), std::make_pair(level, true));
        EXPECT_EQ(menu->getNumberOfRunningActionsByTag(LevelButtonsMenu::kScrollTag), 0u);
    }
    bool looksPressed(int level) const {
        const LevelButton* b = menu->getButtons()[static_cast<size_t>(level)].get();
        return b->isFrameDisplayed(SpriteFrameCache::getInstance()->findSpriteFrame(b->pressedFrame()).get());
    }

    Recorder rec;
    RefPtr<Scene> scene;
    RefPtr<LevelButtonsMenu> menu;
};

TEST_F(LevelMenuTest, SignsHangFromTheirTopsOneSpacingApart) {
    for (int i = 0; i < 8; ++i) {
        const LevelButton* b = menu->getButtons()[static_cast<size_t>(i)].get();
        EXPECT_EQ(b->getLevelIndex(), i);
        EXPECT_EQ(b->getAnchorPoint(), Vec2(0.5f, 1.f));
        EXPECT_FLOAT_EQ(b->getPositionX(), i * kSpacing);
        EXPECT_FLOAT_EQ(b->getPositionY(), b->getContentSize().height / 2);
    }
}

// Releases from a drag above the signs (so that no sign is pressed): slow ones settle on the nearest
// toy, quick ones (over 2.5 % of the width at more than a width a second) go one toy further only when
// the drag did not pass halfway, and the ends clamp.
TEST_F(LevelMenuTest, ReleaseSettlesOnTheNearestToyOrFlicksOneOn) {
    struct Case {
        const char* name;
        int start;
        float share;  // of the spacing; negative: the finger moves left (towards later toys)
        int frames;
        int expected;
    };
    const std::vector<Case> cases = {
        {"40 % slowly left", 3, -0.4f, 30, 3},
        {"40 % slowly right", 3, 0.4f, 30, 3},
        {"40 % flicked left", 3, -0.4f, 5, 4},
        {"40 % flicked right", 3, 0.4f, 5, 2},
        {"60 % slowly left", 3, -0.6f, 30, 4},
        {"60 % flicked left: no extra step", 3, -0.6f, 5, 4},
        {"160 % slowly right", 3, 1.6f, 40, 1},
        {"a quick nudge under 2.5 % of the width", 3, -0.05f, 1, 3},
        {"flicked right on the first toy", 0, 0.4f, 5, 0},
        {"flicked left on the last toy", 7, -0.4f, 5, 7},
        {"dragged far beyond the last toy", 6, -3.f, 60, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(c.start);
        const Vec2 from(480.f, kAboveSigns);
        drag(from, from + Vec2(c.share * kSpacing, 0.f), c.frames);
        EXPECT_EQ(menu->getPressedButton(), nullptr);
        tickSeconds(4.f);
        expectRestingOn(c.expected);
        EXPECT_TRUE(rec.pressed.empty());
    }
}

// A settling of 0.48 s (40 % of a step) clicks 18 % of the way through, at 0.086 s.
TEST_F(LevelMenuTest, SnapClicksEighteenPercentIntoTheSettlingButNotAfterAChoice) {
    const auto clicks = [] { return effectsPlayed("sounds/click2.ogg"); };
    build(3);
    drag(Vec2(480.f, kAboveSigns), Vec2(480.f - 0.4f * kSpacing, kAboveSigns), 30);
    ticks(4);  // 5 frames (0.083 s) since the lift
    EXPECT_EQ(clicks(), 0);
    ticks(1);
    EXPECT_EQ(clicks(), 1);

    // Choosing the centred toy while that click is pending silences it.
    build(3);
    drag(Vec2(480.f, kAboveSigns), Vec2(480.f - 0.4f * kSpacing, kAboveSigns), 30);
    tap(buttonCentre(3));
    tickSeconds(2.f);
    EXPECT_EQ(rec.pressed, std::vector<int>{3});
    EXPECT_EQ(clicks(), 0);
}

// A tap on the centred toy chooses it; a tap on any other scrolls one step towards it, however far.
TEST_F(LevelMenuTest, TapChoosesTheCentredToyOrStepsOnceTowardsAnother) {
    struct Case {
        const char* name;
        int start;
        int tapped;
        float spacing;
        std::vector<int> chosen;
        int expected;
    };
    const std::vector<Case> cases = {
        {"the centred toy", 3, 3, kSpacing, {3}, 3},
        {"the right neighbour", 3, 4, kSpacing, {}, 4},
        {"the left neighbour", 3, 2, kSpacing, {}, 2},
        {"two places right, signs close together", 3, 5, 200.f, {}, 4},
        {"two places left, signs close together", 3, 1, 200.f, {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(c.start, c.spacing);
        tap(buttonCentre(c.tapped));
        EXPECT_EQ(rec.pressed, c.chosen);
        if (!c.chosen.empty()) {
            tickSeconds(2.f);
            EXPECT_TRUE(rec.scrolled.empty()) << "a choice does not move the row";
            EXPECT_FLOAT_EQ(menu->getPositionX(), menu->slotX(c.start));
            continue;
        }
        ticks(73);  // 1.25 s after the lift, less a frame: still under way
        EXPECT_TRUE(rec.scrolled.empty());
        ticks(2);
        expectRestingOn(c.expected);
        EXPECT_EQ(rec.scrolled.size(), 1u);
        EXPECT_EQ(effectsPlayed("sounds/click2.ogg"), 1);
    }
}

TEST_F(LevelMenuTest, StepMovesKeepToTheRowExceptThatTheLastWrapsToTheFirst) {
    build(7);
    EXPECT_FALSE(menu->move(1, true, true));
    ticks(80);
    EXPECT_EQ(LevelButtonsMenu::_stepPosition, 7);
    EXPECT_FLOAT_EQ(menu->getPositionX(), menu->slotX(7));
    EXPECT_TRUE(rec.scrolled.empty());

    menu->moveLeft();
    EXPECT_EQ(effectsPlayed("sounds/click2.ogg"), 1);
    ticks(74);
    EXPECT_TRUE(rec.scrolled.empty());
    ticks(1);  // 1.25 s
    expectRestingOn(0);

    menu->moveRight();  // the first toy: stays, with its click
    ticks(80);
    EXPECT_EQ(effectsPlayed("sounds/click2.ogg"), 2);
    EXPECT_EQ(rec.scrolled.size(), 1u);
    EXPECT_FLOAT_EQ(menu->getPositionX(), menu->slotX(0));
}

TEST_F(LevelMenuTest, EnteringJumpsToTheRememberedToyAndReportsIt) {
    rec = Recorder();
    RefPtr<LevelButtonsMenu> other = LevelButtonsMenu::create(kSpacing, &rec);
    other->setBasePosition(Vec2(480.f, 640.f));
    other->setPosition(480.f, 640.f);
    LevelButtonsMenu::_stepPosition = 5;
    scene->addChild(other);
    ASSERT_EQ(rec.scrolled.size(), 1u);
    EXPECT_EQ(rec.scrolled[0], std::make_pair(5, false));
    EXPECT_FLOAT_EQ(other->getPositionX(), 480.f - 5 * kSpacing);
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(LevelButtonsMenu::_stepPosition, 5);
}

TEST_F(LevelMenuTest, LowestThirtyPercentOfTheScreenIsNotTheRows) {
    build(3);
    const Vec2 low(480.f, 0.29f * 1280.f);  // still on the centred sign, below the zone
    ASSERT_TRUE(menu->getButtons()[3]->getBoundingBox().containsPoint(menu->convertToNodeSpace(low)));
    drag(low, low - Vec2(200.f, 0.f), 10);
    tickSeconds(1.f);
    EXPECT_FLOAT_EQ(menu->getPositionX(), menu->slotX(3));
    EXPECT_TRUE(rec.pressed.empty());
    EXPECT_TRUE(rec.scrolled.empty());
}

// Each move under 2.5 % of the width keeps the press: lifting on the same sign is a tap. One quick
// move drops it: the lift then only settles the row.
// A press ends once the finger is farther than the threshold (2.5 % of the width) from where it went
// down, however slowly it got there: a child scrolling is never taken into a toy it did not choose.
// A finger that only trembles keeps the press.
TEST_F(LevelMenuTest, ADragStartingOnTheSignChoosesNothingHoweverSlow) {
    const struct {
        float distance;
        int frames;
    } drags[] = {{280.f, 60}, {300.f, 18}, {100.f, 10}, {30.f, 30}};
    for (const auto& d : drags) {
        SCOPED_TRACE(testing::Message() << d.distance << " points over " << d.frames << " frames");
        build(3);
        const Vec2 on = buttonCentre(3);
        drag(on, on - Vec2(d.distance, 0.f), d.frames);
        tickSeconds(2.f);
        EXPECT_TRUE(rec.pressed.empty());
        EXPECT_FALSE(looksPressed(3));
    }
    build(3);
    const Vec2 on = buttonCentre(3);
    drag(on, on - Vec2(10.f, 0.f), 5);
    EXPECT_EQ(rec.pressed, std::vector<int>{3});

    build(3);
    input()->pushDown(on);
    ticks(6);
    EXPECT_TRUE(looksPressed(3));
    input()->pushMove(on - Vec2(30.f, 0.f));
    ticks(2);
    EXPECT_EQ(menu->getPressedButton(), nullptr);
    EXPECT_FALSE(looksPressed(3));
    input()->pushUp(on - Vec2(30.f, 0.f));
    tickSeconds(2.f);
    EXPECT_TRUE(rec.pressed.empty());
    expectRestingOn(3);
}

// A finger that catches the row while it settles holds it still.
TEST_F(LevelMenuTest, AFingerStopsTheSettlingRow) {
    build(3);
    const Vec2 at(480.f, kAboveSigns);
    drag(at, at - Vec2(200.f, 0.f), 6);  // a quick flick: the row settles on towards the next toy
    ticks(6);
    input()->pushDown(at);
    ticks(1);
    const float caught = menu->getPositionX();
    tickSeconds(0.5f);
    EXPECT_NEAR(menu->getPositionX(), caught, 0.5f) << "the row moves on under the still finger";
    input()->pushUp(at);
    tickSeconds(3.f);
    EXPECT_NEAR(menu->getPositionX(), menu->slotX(LevelButtonsMenu::_stepPosition), 0.01f);
}

// A finger that slides off the sign (upwards, where the row does not follow) before lifting
// chooses nothing, and the row settles.
TEST_F(LevelMenuTest, LiftOffTheSignChoosesNothing) {
    build(3);
    const Vec2 on = buttonCentre(3);
    const float top =
        menu->convertToWorldSpace(Vec2(0.f, menu->getButtons()[3]->getBoundingBox().getMaxY())).y;
    drag(on, Vec2(on.x, top + 10.f), 30);
    EXPECT_TRUE(rec.pressed.empty());
    tickSeconds(1.f);
    EXPECT_FALSE(looksPressed(3));
    EXPECT_FLOAT_EQ(menu->getPositionX(), menu->slotX(3));
}

// A cancelled touch is a lift that activates nothing: the press look goes and the row settles on
// a toy, after a held press or a slow drag alike.
TEST_F(LevelMenuTest, CancelledTouchResetsThePressAndSettlesTheRow) {
    struct Case {
        const char* name;
        float slide;  // points, moved 10 a frame
        int expected;
    };
    const std::vector<Case> cases = {
        {"held still", 0.f, 3}, {"slid 40 %", -174.f, 3}, {"slid 70 %", -305.f, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(3);
        const Vec2 on = buttonCentre(3);
        input()->pushDown(on);
        ticks(6);
        const int steps = static_cast<int>(std::fabs(c.slide) / 10.f);
        for (int i = 1; i <= steps; ++i) {
            input()->pushMove(on + Vec2(c.slide * i / steps, 0.f));
            ticks(1);
        }
        if (c.slide == 0.f) {
            ASSERT_TRUE(looksPressed(3));
            ASSERT_NE(menu->getPressedButton(), nullptr);
        }
        input()->pushCancel(on + Vec2(c.slide, 0.f));
        ticks(1);
        EXPECT_EQ(menu->getPressedButton(), nullptr);
        ticks(1);
        EXPECT_FALSE(looksPressed(3));
        tickSeconds(2.f);
        EXPECT_TRUE(rec.pressed.empty());
        if (c.slide == 0.f) {
            EXPECT_FLOAT_EQ(menu->getPositionX(), menu->slotX(3));
        } else {
            expectRestingOn(c.expected);
        }
    }
}

// Only the first finger is the row's: a second one can neither press, drag nor choose.
TEST_F(LevelMenuTest, SecondFingerIsIgnored) {
    build(3);
    input()->pushDown(buttonCentre(3), 0);
    ticks(1);
    input()->pushDown(buttonCentre(4), 1);
    input()->pushMove(buttonCentre(4) - Vec2(200.f, 0.f), 1);
    input()->pushUp(buttonCentre(4) - Vec2(200.f, 0.f), 1);
    ticks(1);
    EXPECT_EQ(menu->getPressedButton(), menu->getButtons()[3].get());
    EXPECT_FLOAT_EQ(menu->getPositionX(), menu->slotX(3));
    input()->pushUp(buttonCentre(3), 0);
    ticks(1);
    EXPECT_EQ(rec.pressed, std::vector<int>{3});
    tickSeconds(2.f);
    EXPECT_FALSE(looksPressed(4));
}

// A tap on a neighbour after a tremble of the finger still lands the row on the neighbour's own slot, not a
// step from wherever the drag left it; and a scroll started while another runs replaces it, so
// the row never rests between toys while the sign names one of them.
TEST_F(LevelMenuTest, EveryScrollEndsOnAToysSlot) {
    build(2);
    const Vec2 neighbour = buttonCentre(3);
    drag(neighbour, neighbour - Vec2(12.f, 0.f), 3);  // a finger's tremble: the press is kept
    tickSeconds(2.f);
    expectRestingOn(3);
    EXPECT_EQ(rec.scrolled.size(), 1u);

    build(2);
    menu->moveLeft();
    ticks(6);
    tap(Vec2(480.f, kAboveSigns));  // a snap while the step still runs
    tickSeconds(3.f);
    expectRestingOn(LevelButtonsMenu::_stepPosition);
    EXPECT_EQ(rec.scrolled.size(), 1u) << "the earlier scroll's report was dropped";

    build(2);
    menu->moveLeft();
    ticks(10);
    menu->moveLeft();
    tickSeconds(3.f);
    expectRestingOn(4);
    EXPECT_EQ(rec.scrolled.size(), 1u);
}

}  // namespace
