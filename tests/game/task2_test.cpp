// The robot-arm task, by touches through the input queue: deliveries and their guide arrows, the
// drop rule, parts let go elsewhere, the finished toy with and without characters, the grabbing
// arm, the empty box riding in, the analytics and the back button. Whole playthroughs of every toy
// are in flow_test.cpp.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Nodes/SuccessParticles.h"
#include "Scenes/GameAScene.h"
#include "Scenes/GameBScene.h"
#include "Scenes/GameDScene.h"
#include "TaskScreenTest.h"

using namespace eng;

namespace {

class Task2Test : public TaskScreenTest {
protected:
    // Opens task 2 of the toy, replacing whatever runs.
    void open(const std::string& level) {
        b = nullptr;
        b = openTask<GameBScene>(level);
        ASSERT_TRUE(b);
    }
    // Waits until an arm has brought a part and the child may take it.
    bool waitForPart() const {
        return waitFor(
            [&] {
                return !b->isInputLocked() && b->getCurrentPart() && b->getArm() &&
                       b->getCurrentPart()->getParent() == b->getArm();
            },
            20.f);
    }
    Vec2 targetOnScreen() const {
        return b->getBackground()->convertToWorldSpace(b->getCurrentPart()->getTargetPosition());
    }
    // Drags the part on the hook to its place and waits until it has settled there.
    void placePart() {
        ASSERT_TRUE(waitForPart());
        drag(world(b->getCurrentPart()), targetOnScreen(), 20, 5);
        ASSERT_TRUE(b->isInputLocked()) << "the part was not taken";
        ASSERT_TRUE(waitFor([&] { return b->getCurrentPart() == nullptr; }, 5.f));
    }
    // Places every part that is still to come and waits for the finished toy.
    void placeAll() {
        while (!b->getPendingDefs().empty()) {
            placePart();
            if (HasFatalFailure()) {
                return;
            }
        }
        ASSERT_TRUE(waitFor([&] { return b->getFinalItem() != nullptr; }, 10.f));
    }
    // Moves a part so that its bounding box is centred on `centre`.
    static void centreOn(GameObject* part, const Vec2& centre) {
        const Rect r = part->getBoundingBox();
        part->setPosition(part->getPosition() + centre -
                          (r.origin + Vec2(r.size.width / 2, r.size.height / 2)));
    }
    AnalyticsParams levelParams() const {
        return Utils::logParamsWithLevelNumber(Utils::getLevelIndex(b->getLevelName()));
    }

    RefPtr<GameBScene> b;
};

// The same on a phone (720 points wide: the background overhangs 120 points on each side) and on a
// 3:4 tablet (960: no overhang).
class Task2WidthTest : public Task2Test, public ::testing::WithParamInterface<float> {
protected:
    float frameWidth() const override { return GetParam(); }
};

}  // namespace

TEST_P(Task2WidthTest, AnArmBringsThePartAndTwoArrowTrainsShowTheWay) {
    open("balloon");
    ASSERT_EQ(b->getContentSize().width, GetParam());
    ASSERT_TRUE(waitFor([&] { return b->getArm() != nullptr; }, 5.f));
    RobotArm* arm = b->getArm();
    GameObject* part = b->getCurrentPart();
    const RefPtr<ItemDef> def(b->getCurrentDef());
    const Vec2 start = arm->getPosition();
    EXPECT_GE(worldBox(arm).getMinX(), GetParam());  // it comes from beyond the right edge
    int frames = 0;
    while (b->isInputLocked() && frames < 600) {
        ticks(1);
        ++frames;
    }
    // 1000 points a second, level; the child may take the part as soon as it has arrived.
    const float travel = start.distance(arm->getPosition()) * 0.001f;
    EXPECT_NEAR(static_cast<float>(frames) / 60, travel, 2.f / 60);
    EXPECT_EQ(arm->getPositionY(), start.y);
    ASSERT_EQ(part->getParent(), arm);

    // Where a wrong drop sends it, and where it belongs, both in the background's space.
    Sprite* background = b->getBackground();
    const float h = b->getContentSize().height;
    EXPECT_NEAR(background->convertToWorldSpace(part->getInitPosition()).distance(world(part)), 0.f, 0.01f);
    EXPECT_NEAR(part->getTargetPosition().distance(def->position + Vec2(0, h * 0.015f)), 0.f, 0.01f);

    // The first train at once, the second 1.25 s later, on the same path: from just below the part
    // on the hook to just below its place.
    ticks(1);
    EXPECT_EQ(b->getArrows(0)->getArrowSprites().size(), 7u);
    EXPECT_TRUE(b->getArrows(1)->getArrowSprites().empty());
    frames = 1;
    while (b->getArrows(1)->getArrowSprites().empty() && frames < 200) {
        ticks(1);
        ++frames;
    }
    EXPECT_NEAR(static_cast<float>(frames) / 60, 1.25f, 2.f / 60);
    const float ph = part->getContentSize().height;
    const Vec2 from = arm->convertToWorldSpace(part->getPosition() - Vec2(0, ph * 0.42f));
    const Vec2 to = background->convertToWorldSpace(def->position - Vec2(0, ph * 0.23f));
    for (int i = 0; i < 2; ++i) {
        ArrowsNode* arrows = b->getArrows(i);
        EXPECT_NEAR(arrows->convertToWorldSpace(arrows->getPathStart()).distance(from), 0.f, 0.01f) << i;
        EXPECT_NEAR(arrows->convertToWorldSpace(arrows->getPathEnd()).distance(to), 0.f, 0.01f) << i;
    }

    // Dropped there, the part settles exactly where the toy's picture has it.
    RefPtr<GameObject> placed(part);
    drag(world(part), targetOnScreen(), 20, 5);
    ASSERT_TRUE(waitFor([&] { return b->getCurrentPart() == nullptr; }, 5.f));
    EXPECT_EQ(placed->getParent(), background);
    EXPECT_NEAR(placed->getPosition().distance(def->position), 0.f, 0.01f);
    EXPECT_EQ(placed->getLocalZOrder(), def->z);
    EXPECT_EQ(b->getPlacedParts().back(), placed);
    EXPECT_EQ(effectsPlayed("sounds/part_in_place_click.ogg"), 1);
}

// The tolerance box is the part's box grown by k of its size, k = 0.95 for a part narrower than 15 %
// of the background and 0.5 for a wider one, times the part's scale_rect. Only whether it holds the
// target point counts, wherever the part's centre is.
TEST_F(Task2Test, TheDropToleranceGrowsThePartsBoxAroundTheTarget) {
    struct Case {
        const char* level;
        int delivery;  // 1 is the first part an arm brings
        bool narrow;
        float scaleRect;
    };
    const Case cases[] = {{"balloon", 1, false, 1.f}, {"castle", 1, true, 1.f}, {"balloon", 3, true, 1.6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.level) + " delivery " + std::to_string(c.delivery));
        open(c.level);
        for (int i = 1; i < c.delivery; ++i) {
            placePart();
        }
        ASSERT_TRUE(waitForPart());
        GameObject* part = b->getCurrentPart();
        ASSERT_EQ(b->getCurrentDef()->scaleRect, c.scaleRect);
        input()->pushDown(world(part));
        ticks(1);
        ASSERT_TRUE(b->isDragging());
        ASSERT_EQ(part->getParent(), b->getBackground());

        const Rect r = part->getBoundingBox();
        ASSERT_EQ(r.size.width < b->getBackground()->getContentSize().width * 0.15f, c.narrow);
        const float k = (c.narrow ? 0.95f : 0.5f) * c.scaleRect;
        const float ex = r.size.width * (1 + k) / 2, ey = r.size.height * (1 + k) / 2;
        const struct {
            Vec2 offset;  // of the part's centre from its target
            bool right;
        } drops[] = {
            {{-(ex - 1), 0}, true},    {{-(ex + 1), 0}, false}, {{ex - 1, 0}, true},
            {{ex + 1, 0}, false},      {{0, ey - 1}, true},     {{0, ey + 1}, false},
            {{0, -(ey - 1)}, true},    {{0, -(ey + 1)}, false}, {{ex - 1, ey - 1}, true},
            {{ex + 1, ey - 1}, false},
        };
        const Vec2 target = part->getTargetPosition();
        for (const auto& d : drops) {
            centreOn(part, target + d.offset);
            EXPECT_EQ(b->isRightDrop(part), d.right) << "offset " << d.offset.x << ", " << d.offset.y;
        }
        // The finger lifts with the part's centre far off its own box from the target: it is taken.
        centreOn(part, target + Vec2(ex - 1, ey - 1));
        const int right = analytics->count("event", "GAME_TASK2_OBJECT_RIGHT_DRAG");
        input()->pushUp(world(part));
        ticks(1);
        EXPECT_EQ(analytics->count("event", "GAME_TASK2_OBJECT_RIGHT_DRAG"), right + 1);
        EXPECT_TRUE(b->isInputLocked());
    }
}

TEST_P(Task2WidthTest, APartLetGoAwayFromItsPlaceGoesBackOntoTheHook) {
    open("balloon");
    ASSERT_TRUE(waitForPart());
    GameObject* part = b->getCurrentPart();
    RobotArm* arm = b->getArm();
    const RefPtr<ItemDef> def(b->getCurrentDef());
    const size_t pending = b->getPendingDefs().size();
    const Vec2 home = world(part);
    struct Case {
        const char* what;
        bool cancel;
        Vec2 to;
    };
    const Case cases[] = {
        {"lifted over the hook", false, home},
        {"cancelled over the hook", true, home},
        {"cancelled far below", true, home + Vec2(-150, -300)},
    };
    int wrong = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        press(home, c.to, 10);
        ASSERT_TRUE(b->isDragging());
        // No train streams from the empty claw while the part is in the finger.
        EXPECT_TRUE(b->getArrows(0)->getArrowSprites().empty());
        EXPECT_TRUE(b->getArrows(1)->getArrowSprites().empty());
        if (c.cancel) {
            input()->pushCancel(c.to);
        } else {
            input()->pushUp(c.to);
        }
        ticks(1);
        EXPECT_FALSE(b->isDragging());
        EXPECT_EQ(analytics->count("event", "GAME_TASK2_OBJECT_WRONG_DRAG"), ++wrong);
        EXPECT_EQ(analytics->count("event", "GAME_TASK2_OBJECT_RIGHT_DRAG"), 0);
        EXPECT_FALSE(b->isInputLocked());
        EXPECT_TRUE(b->getHint()->isRunning());

        ASSERT_TRUE(waitFor([&] { return part->getParent() == arm; }, 3.f));
        EXPECT_EQ(part->getLocalZOrder(), 1);
        // Back on its hook, the arrows show the way again, drawn over every part.
        ticks(1);
        ASSERT_EQ(b->getArrows(0)->getArrowSprites().size(), 7u);
        EXPECT_GT(b->getArrows(0)->getArrowSprites().front()->getNumberOfRunningActions(), 0u);
        EXPECT_GT(b->getArrows(0)->getLocalZOrder(), arm->getLocalZOrder());
        EXPECT_NEAR(world(part).distance(home), 0.f, 0.5f);
        EXPECT_EQ(b->getPendingDefs().size(), pending);
        EXPECT_EQ(b->getCurrentDef(), def.get());
        EXPECT_EQ(b->getCurrentPart(), part);
    }
    // A cancel at the part's place is judged like a lift there: the part is taken.
    const Vec2 target = targetOnScreen();
    press(home, target, 20, 5);
    input()->pushCancel(target);
    ticks(1);
    EXPECT_EQ(analytics->count("event", "GAME_TASK2_OBJECT_RIGHT_DRAG"), 1);
    EXPECT_TRUE(b->isInputLocked());
}

// A part back on its hook after a wrong drop wobbles again there, but not in the finger: dragged
// anew, it keeps still.
TEST_F(Task2Test, APartBackOnItsHookStopsWobblingWhenDraggedAgain) {
    open("balloon");
    ASSERT_TRUE(waitForPart());
    GameObject* part = b->getCurrentPart();
    RobotArm* arm = b->getArm();
    const Vec2 home = world(part);
    press(home, home + Vec2(-150, -300), 10);
    input()->pushUp(home + Vec2(-150, -300));
    ticks(1);
    ASSERT_TRUE(waitFor([&] { return part->getParent() == arm; }, 3.f));
    tickSeconds(1.f);  // wobbling on the hook
    press(world(part), home + Vec2(-100, -200), 10);
    ASSERT_TRUE(b->isDragging());
    const float held = part->getRotation();
    for (int i = 0; i < 60; ++i) {
        ticks(1);
        EXPECT_FLOAT_EQ(part->getRotation(), held) << "frame " << i << " of the drag";
    }
    EXPECT_NEAR(std::remainder(held, 360.f), 0.f, 0.01f);
    input()->pushUp(home + Vec2(-100, -200));
    ticks(1);
}

TEST_F(Task2Test, APartPlacedBeforeTheSecondTrainStartsClearsBothTrains) {
    open("balloon");
    ASSERT_TRUE(waitForPart());
    drag(world(b->getCurrentPart()), targetOnScreen(), 20, 5);  // well within 1.25 s
    ASSERT_TRUE(b->isInputLocked());
    EXPECT_TRUE(b->getArrows(0)->getArrowSprites().empty());  // cleared at the drop
    // The first train fades out and leaves; the second, due 1.25 s after the arm arrived, never
    // shows (the next part has not arrived yet, so no new train either).
    tickSeconds(1.2f);
    ASSERT_TRUE(b->isInputLocked());
    EXPECT_EQ(b->getArrows(0)->getChildrenCount(), 0u);
    EXPECT_EQ(b->getArrows(1)->getChildrenCount(), 0u);
    EXPECT_EQ(b->getArrows(1)->getNumberOfRunningActions(), 0u);
}

TEST_F(Task2Test, ThePlacedPartsDefinitionStaysUntilItsArmHasLeft) {
    open("balloon");
    ASSERT_TRUE(waitFor([&] { return b->getArm() != nullptr; }, 5.f));
    const RefPtr<RobotArm> arm(b->getArm());
    const Vec2 start = arm->getPosition();
    ASSERT_TRUE(waitForPart());
    const RefPtr<ItemDef> def(b->getCurrentDef());
    const size_t pending = b->getPendingDefs().size();
    drag(world(b->getCurrentPart()), targetOnScreen(), 20, 5);
    ASSERT_TRUE(waitFor([&] { return effectsPlayed("sounds/part_in_place_click.ogg") == 1; }, 3.f));
    // In place: out of the pending list, but the leaving arm still goes by it.
    EXPECT_EQ(b->getPendingDefs().size(), pending - 1);
    EXPECT_EQ(std::count(b->getPendingDefs().begin(), b->getPendingDefs().end(), def), 0);
    EXPECT_EQ(b->getCurrentDef(), def.get());
    EXPECT_EQ(b->getArm(), arm.get());
    EXPECT_EQ(b->getCurrentPart(), nullptr);

    ASSERT_TRUE(waitFor([&] { return b->getArm() != arm.get(); }, 5.f));
    EXPECT_EQ(arm->getParent(), nullptr);
    EXPECT_NEAR(arm->getPosition().distance(start), 0.f, 0.01f);  // back where it came from
    ASSERT_NE(b->getCurrentDef(), nullptr);
    EXPECT_EQ(b->getCurrentDef(), b->getPendingDefs().front().get());
}

TEST_F(Task2Test, TheFinishedToyShowsItsCharactersWithASparkleEach) {
    // The robot's configuration has no "characters": its finished toy sparkles once, in its middle.
    for (const char* level : {"balloon", "robot"}) {
        SCOPED_TRACE(level);
        open(level);
        placeAll();
        ASSERT_FALSE(HasFatalFailure());
        GameObject* toy = b->getFinalItem();
        EXPECT_EQ(toy->getParent(), b->getBackground());
        EXPECT_EQ(toy->getPosition(),
                  GameConfig::createTask2Config(level)
                      ->finalItemDef(b->getBackground(), Conveyor::verticalOffsetOf(b->getConveyor()))
                      ->position);
        for (const RefPtr<GameObject>& part : b->getPlacedParts()) {
            EXPECT_EQ(part->getOpacity(), 0);
        }
        const float lift = Conveyor::verticalOffsetOf(b->getConveyor());
        const std::vector<RefPtr<ItemDef>> defs =
            GameConfig::createTask2Config(level)->characterDefs(toy, lift);
        EXPECT_EQ(defs.empty(), std::string(level) == "robot");
        std::vector<Sprite*> characters;
        for (size_t i = 0; i < defs.size(); ++i) {
            const std::string frame = std::string(level) + "_char_" + std::to_string(i + 1) + ".png";
            Sprite* found = nullptr;
            for (const RefPtr<Node>& child : toy->getChildren()) {
                auto* s = dynamic_cast<Sprite*>(child.get());
                if (s && s->isFrameDisplayed(SpriteFrameCache::getInstance()->findSpriteFrame(frame).get())) {
                    found = s;
                }
            }
            ASSERT_NE(found, nullptr) << frame;
            const Vec2 at = defs[i]->position - Vec2(0, lift);
            EXPECT_NEAR(found->getPosition().distance(at), 0.f, 0.01f) << frame;
            EXPECT_EQ(found->getLocalZOrder(), defs[i]->z) << frame;
            EXPECT_EQ(found->getOpacity(), 0) << frame;
            characters.push_back(found);
        }
        auto sparkles = [](const Node* n) {
            std::vector<const SuccessParticles*> out;
            for (const RefPtr<Node>& child : n->getChildren()) {
                if (auto* p = dynamic_cast<const SuccessParticles*>(child.get())) {
                    out.push_back(p);
                }
            }
            return out;
        };
        ticks(11);  // just short of 0.2 s: no sparkle yet
        EXPECT_TRUE(sparkles(toy).empty());
        ticks(3);
        for (Sprite* c : characters) {
            ASSERT_EQ(sparkles(c).size(), 1u);
            EXPECT_EQ(sparkles(c).front()->getPosition(), c->getContentSize().asVec2() * 0.5f);
        }
        if (characters.empty()) {
            ASSERT_EQ(sparkles(toy).size(), 1u);
            EXPECT_EQ(sparkles(toy).front()->getPosition(), toy->getContentSize().asVec2() * 0.5f);
        } else {
            EXPECT_TRUE(sparkles(toy).empty());
        }
        ticks(3);  // 0.25 s: the characters have faded in together
        for (Sprite* c : characters) {
            EXPECT_EQ(c->getOpacity(), 255);
        }
        EXPECT_EQ(effectsPlayed("sounds/characters_entrance.ogg"), 1);
        SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(std::string(level) + "0.plist");
        SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(std::string(level) + "1.plist");
        sound()->clearCalls();
    }
}

TEST_P(Task2WidthTest, TheVerticalArmGrabsTheToyByItsGrabPointAndLiftsItAway) {
    open("balloon");
    placeAll();
    ASSERT_FALSE(HasFatalFailure());
    GameObject* toy = b->getFinalItem();
    const Vec2 g = GameConfig::createTask2Config("balloon")->task2GrabAnchor();
    Vec2 before = world(toy);
    int frames = 0;
    while (toy->getParent() == b->getBackground() && frames < 600) {
        before = world(toy);
        ticks(1);
        ++frames;
    }
    auto* arm = dynamic_cast<RobotArm*>(toy->getParent());
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->getOrientation(), RobotArm::kArmFromTop);
    EXPECT_EQ(arm->getHeldItem(), toy);
    EXPECT_NEAR(static_cast<float>(frames) / 60, 1.8f + 2.f, 2.f / 60);  // waits, then 2 s down
    // The toy does not move when it is taken, and the hook's bottom edge meets the grab point.
    EXPECT_NEAR(world(toy).distance(before), 0.f, 0.05f);
    const Size s = toy->getContentSize();
    const Size hs = arm->getHook()->getContentSize();
    const Vec2 grab = toy->convertToWorldSpace(Vec2(g.x * s.width, g.y * s.height));
    EXPECT_NEAR(grab.distance(arm->getHook()->convertToWorldSpace(Vec2(hs.width / 2, 0))), 0.f, 0.05f);
    EXPECT_EQ(effectsPlayed("sounds/task_2_robot.ogg"), 1);
    EXPECT_TRUE(logged("GameBScene endTask playMoveDown"));
    tickSeconds(3.f);  // 1 s of holding, 2 s up
    EXPECT_GT(world(toy).y, b->getContentSize().height);
}

TEST_P(Task2WidthTest, TheEmptyBoxRidesInAndTheWrappingTaskTakesOver) {
    open("balloon");
    placeAll();
    ASSERT_FALSE(HasFatalFailure());
    Sprite* belt = b->getConveyor()->getBelt();
    auto findBox = [&]() -> Sprite* {
        for (const RefPtr<Node>& child : belt->getChildren()) {
            auto* s = dynamic_cast<Sprite*>(child.get());
            if (s && s->isFrameDisplayed(
                         SpriteFrameCache::getInstance()->findSpriteFrame("plain_box_back.png").get())) {
                return s;
            }
        }
        return nullptr;
    };
    int frames = 0;
    while (!findBox() && frames < 600) {
        ticks(1);
        ++frames;
    }
    const RefPtr<Sprite> box(findBox());
    ASSERT_TRUE(box);
    EXPECT_NEAR(static_cast<float>(frames) / 60, 1.8f + 2.f + 0.5f + 0.5f + 2.f / 2.8f, 2.f / 60);
    EXPECT_GE(worldBox(box.get()).getMinX(), GetParam());  // out of view, to the right
    ASSERT_EQ(box->getChildrenCount(), 1u);
    const Node* front = box->getChildren().front().get();
    EXPECT_EQ(front->getLocalZOrder(), 11);
    EXPECT_NEAR(front->getPosition().distance(
                    Vec2(box->getContentSize().width * 0.492f, box->getContentSize().height / 2)),
                0.f, 0.01f);

    const Size bs = b->getBackground()->getContentSize();
    const Vec2 place = b->getBackground()->convertToWorldSpace(
        Vec2(bs.width * 0.5015625f, bs.height * 0.310546875f + Conveyor::verticalOffsetOf(b->getConveyor())));
    Vec2 last = world(box.get());
    int arrived = -1;
    frames = 0;
    while (!screen<GameDScene>() && frames < 900) {
        const Vec2 now = world(box.get());
        EXPECT_LE(now.x, last.x + 0.01f) << "frame " << frames;  // only ever to the left
        last = now;
        if (arrived < 0 && now.distance(place) < 0.01f) {
            arrived = frames;
        }
        ticks(1);
        ++frames;
    }
    GameDScene* d = screen<GameDScene>();
    ASSERT_NE(d, nullptr);
    ASSERT_GE(arrived, 0) << "the box never stood at its place";
    EXPECT_NEAR(static_cast<float>(frames - arrived) / 60, 0.1f, 2.f / 60);
    // Task 4 opens with the box exactly where it stopped.
    EXPECT_NEAR(world(d->getBoxBack()).distance(last), 0.f, 0.5f);
}

TEST_F(Task2Test, TheAnalyticsTellThePlayInOrderAndBackIsRefusedAfterTheHandOver) {
    open("balloon");
    ASSERT_TRUE(waitForPart());
    GameObject* part = b->getCurrentPart();
    const Vec2 home = world(part);
    input()->pushDown(home);
    ticks(1);
    input()->pushUp(home);
    ticks(1);
    ASSERT_TRUE(waitFor([&] { return part->getParent() == b->getArm(); }, 3.f));
    placeAll();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitFor([&] { return screen<GameDScene>() != nullptr; }, 15.f));
    const std::vector<std::string> expected = {
        "event timed GAME_TASK2_PLAYED",      "event GAME_TASK2_OBJECT_WRONG_DRAG",
        "event GAME_TASK2_OBJECT_RIGHT_DRAG", "event GAME_TASK2_OBJECT_RIGHT_DRAG",
        "event GAME_TASK2_OBJECT_RIGHT_DRAG", "endTimed GAME_TASK2_PLAYED",
        "event GAME_TASK2_COMPLETED",         "event timed GAME_TASK4_PLAYED",
    };
    EXPECT_EQ(analyticsLines(), expected);
    for (const RecordingAnalytics::Call& c : analytics->calls) {
        EXPECT_EQ(c.params, levelParams()) << c.name;
    }
    EXPECT_TRUE(b->isCompleted());
    b->backPressed();
    ticks(2);
    EXPECT_EQ(analyticsLines(), expected);
    EXPECT_NE(screen<GameDScene>(), nullptr);
}

TEST_F(Task2Test, BackLeavesForTheSelectorAndDropsTheToysSheets) {
    for (bool duringFinish : {false, true}) {
        SCOPED_TRACE(duringFinish ? "during the finish" : "waiting for the child");
        open("castle");
        if (duringFinish) {
            placeAll();
            ASSERT_FALSE(HasFatalFailure());
            tickSeconds(4.f);  // the toy is on the grabbing arm
        } else {
            ASSERT_TRUE(waitForPart());
        }
        analytics->calls.clear();
        tap(b->getBackButton());
        ASSERT_TRUE(waitFor([&] { return selectorRunning(); }, 0.5f));
        const std::vector<std::string> expected = {"endTimed GAME_TASK2_PLAYED",
                                                   "event GAME_TASK2_BACK_PRESSED"};
        EXPECT_EQ(analyticsLines(), expected);
        b = nullptr;  // the old screen goes
        ticks(2);
        // The toy's sheets went with it; the selector needs none of them.
        EXPECT_FALSE(frameLoaded("castle_1_1.png"));
        EXPECT_FALSE(frameLoaded("castle_construct_1.png"));
        tickSeconds(8.f);
        EXPECT_TRUE(selectorRunning());
        EXPECT_EQ(analytics->count("event", "GAME_TASK2_COMPLETED"), 0);
    }
}

// Back pressed in the very frame a part lands, and in the frame its arm is back and the next part
// would be asked for: the leaving screen does nothing more (it used to ask for the next part after
// the toy's sheets had gone with the back press: "is not loaded", "cannot be delivered").
TEST_F(Task2Test, BackAsAPartLandsEndsThePlayThere) {
    // Frames from a right drop to its landing and to the next arm, on a first run.
    int landing = 0;
    int nextArm = 0;
    open("castle");
    ASSERT_TRUE(waitForPart());
    RobotArm* first = b->getArm();
    drag(world(b->getCurrentPart()), targetOnScreen(), 20, 5);
    for (int frame = 1; frame < 1200 && !nextArm; ++frame) {
        ticks(1);
        if (!landing && b->getCurrentPart() == nullptr) {
            landing = frame;
        }
        if (b->getArm() && b->getArm() != first) {
            nextArm = frame;
        }
    }
    ASSERT_TRUE(landing && nextArm);
    for (int at : {landing, nextArm}) {
        SCOPED_TRACE(at == landing ? "back as the part lands" : "back as the next part is asked for");
        open("castle");
        ASSERT_TRUE(waitForPart());
        drag(world(b->getCurrentPart()), targetOnScreen(), 20, 5);
        ticks(at - 1);
        logLines.clear();
        b->backPressed();
        ticks(1);  // the call-back due in this frame runs after the back press
        b = nullptr;
        tickSeconds(3.f);
        EXPECT_TRUE(selectorRunning());
        for (const std::string& line : logLines) {
            EXPECT_EQ(line.find("not loaded"), std::string::npos) << line;
            EXPECT_EQ(line.find("cannot be delivered"), std::string::npos) << line;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, Task2WidthTest, ::testing::Values(720.f, 960.f),
                         [](const ::testing::TestParamInfo<float>& p) {
                             return "w" + std::to_string(static_cast<int>(p.param));
                         });

// Taking the part plips; let go beside the hook it boings, far away it bounces home softly.
TEST_F(Task2Test, TheGrabAndEachMissHaveTheirSound) {
    open("balloon");
    ASSERT_TRUE(waitForPart());
    GameObject* part = b->getCurrentPart();
    const float size = std::max(part->getContentSize().width, part->getContentSize().height);
    struct Miss {
        const char* name;
        float away;  // in part sizes, straight down from the hook
        const char* sound;
    };
    for (const Miss& m : {Miss{"beside the hook", 0.5f, "sounds/wrong.ogg"},
                          Miss{"far from it", 2.f, "sounds/very_wrong.ogg"}}) {
        SCOPED_TRACE(m.name);
        ASSERT_TRUE(waitForPart());
        const int grabs = effectsPlayed("sounds/pick.ogg");
        const int misses = effectsPlayed(m.sound);
        const Vec2 from = world(part);
        press(from, from + Vec2(0.f, -size * m.away), 10, 5);
        EXPECT_EQ(effectsPlayed("sounds/pick.ogg"), grabs + 1);
        input()->pushUp(from + Vec2(0.f, -size * m.away));
        ticks(1);
        ASSERT_FALSE(b->isInputLocked()) << "the miss was taken for a right drop";
        EXPECT_EQ(effectsPlayed(m.sound), misses + 1);
    }
    EXPECT_EQ(analytics->count("event", "GAME_TASK2_OBJECT_WRONG_DRAG"), 2);
}

// The builder Santa sinks out of view as the task begins, his hat with him: nothing of him is left
// on the belt once he is gone.
TEST_F(Task2Test, SantaLeavesWithHisHat) {
    open("balloon");
    Sprite* santa = b->getSanta();
    ASSERT_TRUE(santa);
    Node* hat = santa->getChildByTag(1);
    ASSERT_TRUE(hat);
    const RefPtr<Node> keep(hat);
    tickSeconds(0.65f);
    EXPECT_LT(hat->getParent()->getNodeToWorldTransform().applyRect(hat->getBoundingBox()).getMaxY(), 0.f)
        << "the hat is still on screen after Santa has gone";
    EXPECT_EQ(hat->getParent(), santa);
}
