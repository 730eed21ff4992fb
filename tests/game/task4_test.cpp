// The wrapping task, by touches through the input queue: the choices of each turn, where a choice
// can be taken, the drop rule on the box, choices let go elsewhere or caught again, what the
// present shows, its wobble and its ride off, and the back button before and after the end. Whole
// playthroughs of every toy are in flow_test.cpp.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Scenes/GameAScene.h"
#include "Scenes/GameDScene.h"
#include "Scenes/TransitionLayer.h"
#include "TaskScreenTest.h"

using namespace eng;

namespace {

bool shows(const Sprite* sprite, const std::string& frame) {
    return sprite->isFrameDisplayed(SpriteFrameCache::getInstance()->findSpriteFrame(frame).get());
}

// The child of `parent` showing `frame`, or nullptr.
Sprite* childShowing(const Node* parent, const std::string& frame) {
    for (const RefPtr<Node>& child : parent->getChildren()) {
        auto* s = dynamic_cast<Sprite*>(child.get());
        if (s && shows(s, frame)) {
            return s;
        }
    }
    return nullptr;
}

Vec2 centreOf(const Rect& r) {
    return r.origin + Vec2(r.size.width / 2, r.size.height / 2);
}

class Task4Test : public TaskScreenTest {
protected:
    // Opens task 4 of the toy, replacing whatever runs.
    void open(const std::string& level) {
        d = nullptr;  // an earlier screen drops the toy's sheets as it goes, so it goes first
        d = openTask<GameDScene>(level);
        ASSERT_TRUE(d);
    }
    // Waits until the three choices of turn `type` hang ready to be taken.
    bool waitForTurn(int type) const {
        return waitFor(
            [&] { return !d->isInputLocked() && d->getItemType() == type && d->getItems().size() == 3; },
            20.f);
    }
    GameObject* item(int slot) const { return d->getItems()[static_cast<size_t>(slot)].get(); }
    RobotArm* arm(int slot) const { return d->getItemArms()[static_cast<size_t>(slot)].get(); }
    // Drops the choice in `slot` on the box and waits until it is used up.
    void choose(int slot) {
        const RefPtr<GameObject> c(item(slot));
        drag(world(c.get()), world(d->getBoxBack()), 20, 5);
        ASSERT_TRUE(d->isInputLocked()) << "the choice was not taken";
        ASSERT_TRUE(waitFor([&] { return c->getParent() == nullptr; }, 5.f));
    }
    Node* backButton() const { return d->getBackMenu()->getChildren().front().get(); }

    RefPtr<GameDScene> d;
};

class Task4WidthTest : public Task4Test, public ::testing::WithParamInterface<float> {
protected:
    float frameWidth() const override { return GetParam(); }
};

}  // namespace

TEST_F(Task4Test, EveryTurnOffersThePictures1To3OnceInARandomOrder) {
    std::set<std::vector<int>> orders;
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        seedRandom(seed);
        open("balloon");
        for (int turn = 1; turn <= 3; ++turn) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " turn " + std::to_string(turn));
            ASSERT_TRUE(waitForTurn(turn));
            ASSERT_EQ(d->getItemArms().size(), 3u);
            std::vector<int> pictures;
            for (int slot = 0; slot < 3; ++slot) {
                const GameObject* c = item(slot);
                EXPECT_EQ(c->getKind(), turn);
                EXPECT_EQ(c->getSlot(), slot);
                EXPECT_EQ(c->getParent(), arm(slot));
                pictures.push_back(c->getIndex());
            }
            orders.insert(pictures);
            std::sort(pictures.begin(), pictures.end());
            EXPECT_EQ(pictures, (std::vector<int>{1, 2, 3}));
            choose(0);
        }
    }
    EXPECT_GE(orders.size(), 3u) << "the order hardly changes";
}

// Ribbons are thin: their box grows by three times their width and a quarter of their height;
// every other choice's by 60 % of its size. Probed on the first slot's free left and bottom sides.
TEST_F(Task4Test, RibbonsCanBeTakenFartherFromThemThanOtherChoices) {
    open("balloon");
    for (int turn = 1; turn <= 2; ++turn) {
        SCOPED_TRACE(turn == 1 ? "wrapping paper" : "ribbon");
        ASSERT_TRUE(waitForTurn(turn));
        GameObject* c = item(0);
        RobotArm* a = arm(0);
        const Rect r = c->getBoundingBox();
        const Size s = c->getContentSize();
        const float left = turn == 2 ? r.getMinX() - 1.5f * s.width : r.getMinX() - 0.3f * r.size.width;
        const float bottom = turn == 2 ? r.getMinY() - 0.125f * s.height : r.getMinY() - 0.3f * r.size.height;
        const struct {
            Vec2 at;  // in the arm's space
            bool taken;
        } probes[] = {
            {{left + 1, r.getMidY()}, true},
            {{left - 1, r.getMidY()}, false},
            {{r.getMidX(), bottom + 1}, true},
            {{r.getMidX(), bottom - 1}, false},
        };
        for (const auto& p : probes) {
            const Vec2 at = a->convertToWorldSpace(p.at);
            input()->pushDown(at);
            ticks(1);
            EXPECT_EQ(d->getSelectedItem(), p.taken ? c : nullptr) << p.at.x << ", " << p.at.y;
            input()->pushUp(at);
            ticks(1);
            ASSERT_TRUE(waitFor([&] { return c->getParent() == a; }, 2.f));
        }
        if (turn == 1) {
            choose(0);
        }
    }
}

// Widened touch boxes reach over the neighbours' pictures (the middle choice hangs higher, its
// lower part inside the outer ones' boxes): a touch anywhere on a choice's picture takes that
// choice, never the neighbour whose box reaches over it.
TEST_P(Task4WidthTest, ATouchOnAPictureTakesThatChoiceWhereTouchBoxesMeet) {
    open("balloon");
    for (int turn = 1; turn <= 3; ++turn) {
        ASSERT_TRUE(waitForTurn(turn));
        ticks(120);  // the arms have stopped
        for (int slot = 0; slot < 3; ++slot) {
            GameObject* c = item(slot);
            const Rect r = worldBox(c);
            for (float x : {0.1f, 0.5f, 0.9f}) {
                for (float y : {0.1f, 0.5f, 0.9f}) {
                    const Vec2 at(r.getMinX() + x * r.size.width, r.getMinY() + y * r.size.height);
                    input()->pushDown(at);
                    ticks(1);
                    EXPECT_EQ(d->getSelectedItem(), c)
                        << "turn " << turn << " slot " << slot << " at " << x << ", " << y;
                    input()->pushUp(at);
                    ticks(1);
                    ASSERT_TRUE(waitFor([&] { return c->getParent() == arm(slot); }, 2.f));
                }
            }
        }
        choose(2);
    }
}

TEST_P(Task4WidthTest, AChoiceCountsWhenItsBoxOverlapsTheBoxByOnePoint) {
    open("balloon");
    ASSERT_EQ(d->getContentSize().width, GetParam());
    ASSERT_TRUE(waitForTurn(1));
    const Rect box = worldBox(d->getBoxBack());
    GameObject* c = item(0);
    const Size cs = worldBox(c).size;
    const struct {
        const char* what;
        Vec2 centre;  // of the choice's box on screen
        bool cancel;  // a cancelled touch is judged like a lifted finger
        bool onBox;
    } drops[] = {
        {"a point left of the box", {box.getMinX() - 1 - cs.width / 2, box.getMidY()}, false, false},
        {"a point above the box, cancelled", {box.getMidX(), box.getMaxY() + 1 + cs.height / 2}, true, false},
        {"a point over the box's left edge, cancelled",
         {box.getMinX() + 1 - cs.width / 2, box.getMidY()},
         true,
         true},
    };
    for (const auto& drop : drops) {
        SCOPED_TRACE(drop.what);
        const Vec2 home = world(c);
        input()->pushDown(home);
        ticks(1);
        ASSERT_EQ(d->getSelectedItem(), c);
        ASSERT_EQ(c->getParent(), d.get());
        const Vec2 finger = home + drop.centre - centreOf(worldBox(c));
        input()->pushMove(finger);
        ticks(100);  // the choice catches up with the finger
        ASSERT_NEAR(centreOf(worldBox(c)).distance(drop.centre), 0.f, 0.01f);
        if (drop.cancel) {
            input()->pushCancel(finger);
        } else {
            input()->pushUp(finger);
        }
        ticks(1);
        EXPECT_EQ(d->getSelectedItem(), nullptr);
        EXPECT_EQ(d->isInputLocked(), drop.onBox);
        if (drop.onBox) {
            EXPECT_TRUE(waitFor([&] { return d->getBoxBack()->getOpacity() == 0; }, 3.f)) << "not applied";
        } else {
            // Back on its own arm, where it hung.
            ASSERT_TRUE(waitFor([&] { return c->getParent() == arm(0); }, 3.f));
            EXPECT_EQ(c->getLocalZOrder(), 1);
            EXPECT_NEAR(world(c).distance(home), 0.f, 0.5f);
            EXPECT_EQ(d->getItems().size(), 3u);
            EXPECT_EQ(d->getItemType(), 1);
        }
    }
}

TEST_F(Task4Test, AChoiceStillFlyingHomeWhenAnotherIsTakenFadesAway) {
    open("balloon");
    ASSERT_TRUE(waitForTurn(1));
    const RefPtr<GameObject> missed(item(2));
    const RefPtr<GameObject> taken(item(0));
    // Far off to the left, above the box all the way: a long way home.
    drag(world(missed.get()), Vec2(20, 700), 10, 30);
    ASSERT_FALSE(d->isInputLocked());
    drag(world(taken.get()), world(d->getBoxBack()), 10, 5);
    ASSERT_TRUE(d->isInputLocked());
    ASSERT_TRUE(waitFor([&] { return d->getItemArms().empty(); }, 2.f));
    ASSERT_EQ(missed->getParent(), d.get()) << "it landed before the arms left: nothing tested";
    ASSERT_TRUE(waitFor([&] { return missed->getParent() == nullptr; }, 2.f));
    EXPECT_EQ(missed->getOpacity(), 0);

    // The next turn goes on as usual.
    ASSERT_TRUE(waitForTurn(2));
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(item(slot)->getParent(), arm(slot));
    }
    choose(1);
    EXPECT_TRUE(waitForTurn(3));
}

TEST_F(Task4Test, AChoiceCaughtOnItsWayHomeCanBeDraggedAgain) {
    open("balloon");
    ASSERT_TRUE(waitForTurn(1));
    ticks(60);  // the arms have come down: home is where the choice hangs at rest
    GameObject* c = item(2);
    const Vec2 home = world(c);
    const Vec2 away(900, 250);  // right of the box all the way, clear of the other choices
    drag(home, away, 10, 30);
    ASSERT_FALSE(d->isInputLocked());
    // Caught a third of the way home.
    const float way = home.distance(away);
    ASSERT_TRUE(waitFor([&] { return world(c).distance(away) > way / 3; }, 2.f));
    const Vec2 mid = world(c);
    ASSERT_GT(mid.distance(home), way / 3);
    press(mid, mid, 0, 5);
    ASSERT_EQ(d->getSelectedItem(), c);
    EXPECT_NEAR(world(c).distance(mid), 0.f, 0.01f);  // the flight home has stopped
    const Vec2 box = world(d->getBoxBack());
    for (int i = 1; i <= 20; ++i) {
        input()->pushMove(mid + (box - mid) * (static_cast<float>(i) / 20));
        ticks(1);
    }
    ticks(5);
    input()->pushUp(box);
    ticks(1);
    EXPECT_TRUE(d->isInputLocked());
    ASSERT_TRUE(waitFor([&] { return d->getBoxBack()->getOpacity() == 0; }, 3.f));
    EXPECT_TRUE(shows(d->getBoxFront(), "present_box_" + std::to_string(c->getIndex()) + ".png"));
}

TEST_F(Task4Test, ThePresentShowsThePaperRibbonAndOrnamentTogether) {
    open("balloon");
    ASSERT_TRUE(waitForTurn(1));
    Sprite* front = d->getBoxFront();
    Sprite* lid = d->getLid();
    ASSERT_NE(lid, nullptr);
    EXPECT_EQ(lid->getParent(), front);
    EXPECT_EQ(lid->getLocalZOrder(), 2);
    const std::string paper = std::to_string(item(0)->getIndex());
    const float lidX = lid->getPositionX();
    choose(0);
    EXPECT_EQ(d->getBoxBack()->getOpacity(), 0);
    EXPECT_TRUE(shows(front, "present_box_" + paper + ".png"));
    EXPECT_TRUE(shows(lid, "present_cover_" + paper + ".png"));
    EXPECT_NEAR(lid->getPositionX(), lidX - lid->getContentSize().width * 0.018f, 0.01f);

    ASSERT_TRUE(waitForTurn(2));
    const std::string ribbon = std::to_string(item(1)->getIndex());
    choose(1);
    const Sprite* tied = childShowing(front, "ribbon_tied_" + ribbon + ".png");
    ASSERT_NE(tied, nullptr);
    EXPECT_FLOAT_EQ(tied->getScaleX(), 1.0077f);
    EXPECT_FLOAT_EQ(tied->getScaleY(), 1.f);
    const Size back = d->getBoxBack()->getContentSize();
    EXPECT_NEAR(tied->getPosition().distance(Vec2(back.width * 0.493f, back.height * 0.568f)), 0.f, 0.01f);

    ASSERT_TRUE(waitForTurn(3));
    const std::string ornament = std::to_string(item(2)->getIndex());
    choose(2);
    const Sprite* hung = childShowing(lid, "ornament_" + ornament + ".png");
    ASSERT_NE(hung, nullptr);
    const Size l = lid->getContentSize();
    EXPECT_NEAR(hung->getPosition().distance(Vec2(l.width / 2, l.height * 0.7f)), 0.f, 0.01f);

    // Nothing was taken away on the way: all three show together.
    EXPECT_EQ(d->getBoxBack()->getOpacity(), 0);
    EXPECT_TRUE(shows(front, "present_box_" + paper + ".png"));
    EXPECT_TRUE(shows(lid, "present_cover_" + paper + ".png"));
    EXPECT_EQ(childShowing(front, "ribbon_tied_" + ribbon + ".png"), tied);
    EXPECT_EQ(lid->getParent(), front);
}

TEST_P(Task4WidthTest, ThePresentWobblesAboutAQuarterOfItsHeightAndLeavesWithoutAJump) {
    open("balloon");
    ASSERT_TRUE(waitForTurn(1));
    Sprite* front = d->getBoxFront();
    auto centre = [&] { return front->convertToWorldSpace(front->getContentSize().asVec2() * 0.5f); };
    const Vec2 to = world(d->getBoxBack());
    press(world(item(0)), to, 20, 5);
    Vec2 before = centre();
    ASSERT_NE(d->getBoxBack()->getOpacity(), 0);
    input()->pushUp(to);
    ASSERT_TRUE(waitFor(
        [&] {
            if (d->getBoxBack()->getOpacity() == 0) {
                return true;
            }
            before = centre();
            return false;
        },
        3.f));
    // The anchor moves to a quarter of the height without moving the present.
    EXPECT_EQ(front->getAnchorPoint(), Vec2(0.5f, 0.25f));
    EXPECT_NEAR(centre().distance(before), 0.f, 0.05f);
    const Vec2 pivot = front->convertToWorldSpace(front->getAnchorPointInPoints());
    float most = 0.f, least = 0.f;
    for (int f = 0; f < 72; ++f) {
        ticks(1);
        most = std::max(most, front->getRotation());
        least = std::min(least, front->getRotation());
        EXPECT_NEAR(front->convertToWorldSpace(front->getAnchorPointInPoints()).distance(pivot), 0.f, 0.05f);
    }
    EXPECT_NEAR(most, 10.f, 0.5f);
    EXPECT_NEAR(least, -10.f, 0.5f);
    EXPECT_EQ(front->getRotation(), 0.f);  // settled after 1.1 s

    ASSERT_TRUE(waitForTurn(2));
    choose(0);
    ASSERT_TRUE(waitForTurn(3));
    choose(0);
    // At the end the anchor goes back to the centre and the present moves onto the conveyor, both
    // without a visible jump.
    Vec2 corner, opposite;
    ASSERT_TRUE(waitFor(
        [&] {
            if (front->getParent() != d->getBackground()) {
                return true;
            }
            corner = front->convertToWorldSpace(Vec2::ZERO);
            opposite = front->convertToWorldSpace(front->getContentSize().asVec2());
            return false;
        },
        3.f));
    EXPECT_TRUE(d->isCompleted());
    EXPECT_NE(dynamic_cast<Conveyor*>(front->getParent()), nullptr);
    EXPECT_EQ(front->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(front->getRotation(), 0.f);
    EXPECT_NEAR(front->convertToWorldSpace(Vec2::ZERO).distance(corner), 0.f, 0.05f);
    EXPECT_NEAR(front->convertToWorldSpace(front->getContentSize().asVec2()).distance(opposite), 0.f, 0.05f);
}

TEST_F(Task4Test, OnceTheToyIsDoneBackDoesNothingAndTheCelebrationLeadsToTheSelector) {
    open("boat");
    for (int turn = 1; turn <= 3; ++turn) {
        ASSERT_TRUE(waitForTurn(turn));
        choose(0);
    }
    ASSERT_TRUE(waitFor([&] { return d->isCompleted(); }, 2.f));
    EXPECT_FALSE(d->getBackMenu()->isEnabled());
    tap(backButton());
    d->backPressed();
    ticks(1);
    EXPECT_EQ(analytics->count("event", "GAME_TASK4_BACK_PRESSED"), 0);
    EXPECT_EQ(screen<GameDScene>(), d.get());
    const std::vector<std::string> expected = {"event timed GAME_TASK4_PLAYED", "endTimed GAME_TASK4_PLAYED",
                                               "event GAME_TASK4_COMPLETED"};
    EXPECT_EQ(analyticsLines(), expected);
    for (const RecordingAnalytics::Call& c : analytics->calls) {
        EXPECT_EQ(c.params, Utils::logParamsWithLevelNumber(Utils::getLevelIndex("boat"))) << c.name;
    }

    // The toy is marked done for the selector to celebrate.
    EXPECT_TRUE(Selector::_doneLevels[7]);
    EXPECT_EQ(Selector::_lastCompletedLevel, 7);
    // The night sky comes over the present's screen, then the selector through a cross-fade.
    ASSERT_TRUE(waitFor(
        [&] {
            return std::any_of(d->getChildren().begin(), d->getChildren().end(), [](const RefPtr<Node>& n) {
                return dynamic_cast<TransitionLayer*>(n.get()) != nullptr;
            });
        },
        8.f));
    bool crossFade = false;
    ASSERT_TRUE(waitFor(
        [&] {
            crossFade = crossFade || Director::getInstance()->isInTransition();
            return !Director::getInstance()->isInTransition() && selectorRunning();
        },
        15.f));
    EXPECT_TRUE(crossFade);
    d = nullptr;
    ticks(2);
    // The boat's sheets went with its screen.
    EXPECT_FALSE(frameLoaded("boat_small.png"));
    Selector::_doneLevels.fill(false);
    Selector::_lastCompletedLevel = -1;
}

// Back lifted in the very frame the last turn's wait ends: either the toy is done or it is left,
// once; never both with the timed event ended twice and the selector celebrating a toy left.
TEST_F(Task4Test, BackInTheFrameTheToyIsDoneCountsOnce) {
    auto playToTheLastChoice = [&] {
        seedRandom(7);
        open("boat");
        for (int turn = 1; turn <= 3; ++turn) {
            ASSERT_TRUE(waitForTurn(turn));
            choose(0);
        }
    };
    playToTheLastChoice();
    int frames = 0;
    while (!d->isCompleted() && frames < 300) {
        ticks(1);
        ++frames;
    }
    ASSERT_TRUE(d->isCompleted());
    for (int lift = frames - 1; lift <= frames + 1; ++lift) {
        SCOPED_TRACE(testing::Message() << "back lifted in frame " << lift << " of the wait's " << frames);
        TearDown();
        SetUp();
        Selector::_doneLevels.fill(false);
        playToTheLastChoice();
        const Vec2 back = world(backButton());
        ticks(lift - 2);
        input()->pushDown(back);
        ticks(1);
        input()->pushUp(back);
        ticks(1);
        ticks(2);
        const int left = analytics->count("event", "GAME_TASK4_BACK_PRESSED");
        const int done = analytics->count("event", "GAME_TASK4_COMPLETED");
        EXPECT_EQ(left + done, 1);
        EXPECT_EQ(analytics->count("endTimed", "GAME_TASK4_PLAYED"), 1);
        EXPECT_EQ(Selector::_doneLevels[7], done == 1) << "the selector celebrates a toy that was left";
        d = nullptr;
        ticks(2);
    }
    Selector::_doneLevels.fill(false);
    Selector::_lastCompletedLevel = -1;
}

// A tablet's window made phone-narrow in the middle of a turn: the screen takes the new view, the
// workshop stays centred, the choices keep their places from the centre (all still on screen) and
// the back button moves to the new top-left corner.
TEST_F(Task4Test, AResizedViewKeepsTheTurnOnScreen) {
    open("balloon");
    ASSERT_TRUE(waitForTurn(1));
    ticks(60);
    Director::getInstance()->setFrameSize(Size(720.f, 1280.f));
    ticks(1);
    EXPECT_EQ(d->getContentSize(), Size(720.f, 1280.f));
    EXPECT_NEAR(world(d->getBackground()).x, 360.f, 0.01f);
    const Rect screen(0, 0, 720, 1280);
    for (int slot = 0; slot < 3; ++slot) {
        const Rect box = worldBox(item(slot));
        EXPECT_TRUE(screen.containsPoint(box.origin) &&
                    screen.containsPoint(Vec2(box.getMaxX(), box.getMaxY())))
            << "slot " << slot;
    }
    EXPECT_LT(worldBox(backButton()).getMaxX(), 160.f);
    choose(1);
    EXPECT_TRUE(waitForTurn(2));
}

// A turn none of whose pictures can be shown is skipped: the child is never left before an empty
// screen, and the present is finished with the other turns.
TEST_F(Task4Test, ATurnWithoutAnyPictureIsSkipped) {
    open("castle");
    ASSERT_TRUE(waitForTurn(1));
    for (const char* frame : {"ribbon_1.png", "ribbon_2.png", "ribbon_3.png"}) {
        SpriteFrameCache::getInstance()->removeSpriteFrameByName(frame);
    }
    choose(0);
    ASSERT_TRUE(waitForTurn(3)) << "the ribbons' turn, without pictures, held the task up";
    choose(0);
    EXPECT_TRUE(waitFor([&] { return d->isCompleted(); }, 2.f));
}

TEST_F(Task4Test, BackBeforeTheEndLeavesForTheSelector) {
    for (bool duringTurns : {false, true}) {
        SCOPED_TRACE(duringTurns ? "during the ribbon turn" : "while the toy is lowered");
        open("dino");
        if (duringTurns) {
            ASSERT_TRUE(waitForTurn(1));
            choose(0);
            ASSERT_TRUE(waitForTurn(2));
        } else {
            tickSeconds(1.f);
        }
        analytics->calls.clear();
        const int clicks = effectsPlayed("sounds/click.ogg");
        tap(backButton());
        EXPECT_EQ(effectsPlayed("sounds/click.ogg"), clicks + 1) << "the back button did not click";
        ASSERT_TRUE(waitFor([&] { return selectorRunning(); }, 0.5f));
        const std::vector<std::string> expected = {"endTimed GAME_TASK4_PLAYED",
                                                   "event GAME_TASK4_BACK_PRESSED"};
        EXPECT_EQ(analyticsLines(), expected);
        d = nullptr;  // the old screen goes and takes the toy's sheets with it
        ticks(2);
        EXPECT_FALSE(frameLoaded("dino_1_1.png"));
        tickSeconds(8.f);
        EXPECT_EQ(analytics->count("event", "GAME_TASK4_COMPLETED"), 0);
        EXPECT_TRUE(selectorRunning());
        EXPECT_FALSE(Selector::_doneLevels[6]);
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, Task4WidthTest, ::testing::Values(720.f, 960.f),
                         [](const ::testing::TestParamInfo<float>& p) {
                             return "w" + std::to_string(static_cast<int>(p.param));
                         });

// An idle child is shown a drag of a hanging choice into the box, a different choice each time; never
// while a finger holds one, and from a full interval after the lift.
TEST_F(Task4Test, AnIdleChildIsShownADragOfEachChoiceIntoTheBox) {
    open("balloon");
    ASSERT_TRUE(waitForTurn(1));
    Hint* hint = d->getHint();
    ASSERT_TRUE(hint);
    auto handOn = [&] { return hint->getHand() != nullptr; };

    const Vec2 held = world(item(1));
    press(held, held + Vec2(0.f, -120.f), 10);
    EXPECT_FALSE(waitFor(handOn, 20.f)) << "a hand came while the finger held a choice";
    input()->pushUp(held + Vec2(0.f, -120.f));
    ticks(1);
    ASSERT_FALSE(d->isInputLocked());
    EXPECT_FALSE(waitFor(handOn, GameDScene::kHintInterval - 0.1f)) << "the hand came before the interval";
    ASSERT_TRUE(waitFor(handOn, 0.2f));

    std::set<std::string> shown;
    for (int demonstration = 0; demonstration < 3; ++demonstration) {
        SCOPED_TRACE(demonstration);
        ASSERT_TRUE(waitFor(handOn, GameDScene::kHintInterval + 0.1f));
        Sprite* hand = hint->getHand();
        const Vec2 box = d->convertToNodeSpace(world(d->getBoxBack()));
        // At the end of its drag the hand rests on the box with the see-through copy.
        ASSERT_TRUE(
            waitFor([&] { return hint->getHand() == hand && hand->getPosition().distance(box) < 1.f; }, 4.f));
        auto* copy = dynamic_cast<GameObject*>(hand->getChildByTag(Hint::kExampleTag));
        ASSERT_TRUE(copy);
        shown.insert(copy->getFrameName());
        EXPECT_TRUE(worldBox(d->getBoxBack())
                        .intersectsRect(hand->getNodeToWorldTransform().applyRect(copy->getBoundingBox())))
            << "the copy does not end on the box";
        EXPECT_TRUE(waitFor([&] { return hint->getHand() == nullptr; }, 3.f));
    }
    EXPECT_EQ(shown.size(), 3u) << "the hint did not show each choice in turn";
    EXPECT_EQ(d->getItemType(), GameDScene::kWrappingPaper) << "the hint itself chose something";
}

// Taking a choice plips; let go short of the box it boings, far from its arm it bounces home softly.
TEST_F(Task4Test, TheGrabAndEachMissHaveTheirSound) {
    open("balloon");
    struct Miss {
        const char* name;
        float away;  // in the choice's heights, straight down from its arm
        const char* sound;
    };
    for (const Miss& m : {Miss{"near its arm", 0.5f, "sounds/wrong.ogg"},
                          Miss{"far from it", 1.5f, "sounds/very_wrong.ogg"}}) {
        SCOPED_TRACE(m.name);
        ASSERT_TRUE(waitForTurn(1));
        ASSERT_TRUE(waitFor([&] { return item(0)->getParent() == arm(0); }, 3.f));
        const int grabs = effectsPlayed("sounds/pick.ogg");
        const int misses = effectsPlayed(m.sound);
        const Vec2 from = world(item(0));
        const Vec2 to = from + Vec2(0.f, -item(0)->getContentSize().height * m.away);
        press(from, to, 10, 5);
        EXPECT_EQ(effectsPlayed("sounds/pick.ogg"), grabs + 1);
        input()->pushUp(to);
        ticks(1);
        ASSERT_FALSE(d->isInputLocked()) << "the miss landed on the box";
        EXPECT_EQ(effectsPlayed(m.sound), misses + 1);
    }
}
