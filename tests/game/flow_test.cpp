// The robot-arm task and the wrapping task played through for every toy, by touches through the
// input queue as a child would make them, reading only what the screen shows.
#include "Scenes/GameBScene.h"
#include "Scenes/GameDScene.h"
#include "Scenes/Selector.h"
#include "TaskScreenTest.h"
#include "ToyList.h"

using namespace eng;

// Both tasks are played once for each toy name in the list at the end. The tests wait for
// conditions with a time limit instead of counting frames, as the length of the animations is not
// theirs to know. The input lock paces them: a drag is made only while input is open, and the lock
// that follows shows that the drop was accepted.
class FlowTest : public TaskScreenTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        TaskScreenTest::SetUp();
        loadToy(GetParam());
    }
};

TEST_P(FlowTest, RobotArmTaskBuildsTheToyAndHandsOverToWrapping) {
    Director::getInstance()->runWithScene(GameBScene::createScene(GetParam()));
    RefPtr<GameBScene> b(screen<GameBScene>());  // kept past the hand-over to read it
    ASSERT_NE(b, nullptr);
    // The first part stands on the table from the start; the arms bring the others.
    const size_t delivered = b->getPendingDefs().size();
    ASSERT_EQ(b->getPlacedParts().size(), 1u);
    int wrong = 0;
    // Counting starts at 1 for the part already on the table: with three deliveries the loop runs
    // for 1, 2 and 3, and four parts stand there at the end.
    for (size_t placed = 1; placed <= delivered; ++placed) {
        ASSERT_TRUE(waitFor([&] { return !b->isInputLocked() && b->getCurrentPart() && b->getArm(); }, 20.f))
            << GetParam() << ": part " << placed + 1 << " never came";
        GameObject* part = b->getCurrentPart();
        const Vec2 from = part->getParent()->convertToWorldSpace(part->getPosition());
        if (wrong == 0) {
            // Once per toy: dropped back over the hook, it returns there.
            drag(from, from + Vec2(0, -10));
            ++wrong;
            // The part must be back on the arm before the next drag, which picks it up at the same
            // point, measured before the wrong drop.
            ASSERT_TRUE(waitFor([&] { return part->getParent() == b->getArm(); }, 5.f)) << GetParam();
        }
        // The target is given in the background's coordinates while the part hangs from the arm,
        // so both ends of the drag are turned into world points.
        const Vec2 to = b->getBackground()->convertToWorldSpace(part->getTargetPosition());
        drag(from, to);
        // Without this wait the next round could still see open input and the part just dropped,
        // and take it for a new delivery.
        ASSERT_TRUE(waitFor([&] { return b->isInputLocked(); }, 1.f)) << GetParam();
    }
    ASSERT_TRUE(waitFor([&] { return screen<GameDScene>() != nullptr; }, 30.f))
        << GetParam() << ": task 4 never came";
    EXPECT_EQ(analytics->count("event", "GAME_TASK2_OBJECT_RIGHT_DRAG"), static_cast<int>(delivered));
    EXPECT_EQ(b->getPlacedParts().size(), delivered + 1);
    EXPECT_EQ(analytics->count("event", "GAME_TASK2_OBJECT_WRONG_DRAG"), wrong);
    EXPECT_EQ(analytics->count("event", "GAME_TASK2_COMPLETED"), 1);
    EXPECT_EQ(analytics->count("endTimed", "GAME_TASK2_PLAYED"), 1);
}

TEST_P(FlowTest, WrappingTakesThreeChoicesAndTheCelebrationLeadsToTheSelector) {
    Director::getInstance()->runWithScene(GameDScene::createScene(GetParam()));
    RefPtr<GameDScene> d(screen<GameDScene>());
    ASSERT_NE(d, nullptr);
    for (int turn = 1; turn <= 3; ++turn) {
        ASSERT_TRUE(waitFor(
            [&] { return !d->isInputLocked() && d->getItemType() == turn && d->getItems().size() == 3; },
            20.f))
            << GetParam() << ": turn " << turn;
        // The turn picks the choice as well: first, second, then third item, so each position is
        // dragged once.
        GameObject* choice = d->getItems()[static_cast<size_t>(turn - 1)].get();
        const Vec2 from = choice->getParent()->convertToWorldSpace(choice->getPosition());
        const Vec2 to = d->getBackground()->convertToWorldSpace(d->getBoxBack()->getPosition());
        drag(from, to);
        ASSERT_TRUE(waitFor([&] { return d->isInputLocked(); }, 1.f)) << GetParam();
    }
    ASSERT_TRUE(waitFor([&] { return d->isCompleted(); }, 10.f)) << GetParam();
    EXPECT_FALSE(d->getBackMenu()->isEnabled());
    EXPECT_TRUE(Selector::_doneLevels[static_cast<size_t>(Utils::getLevelIndex(GetParam()))]);
    ASSERT_TRUE(waitFor(
        [] {
            // The running scene may be null or still changing, so the selector counts as reached
            // only when the transition is over and its layer is found by tag.
            Scene* s = Director::getInstance()->getRunningScene();
            return !Director::getInstance()->isInTransition() && s && s->getChildByTag(Selector::kLayerTag);
        },
        20.f))
        << GetParam() << ": no selector after the celebration";
    // These are static and outlive the scene, so they are put back after being checked, or the
    // next toy would start with this one marked as done.
    Selector::_doneLevels.fill(false);
    Selector::_lastCompletedLevel = -1;
    EXPECT_EQ(analytics->count("event", "GAME_TASK4_COMPLETED"), 1);
    // The selector was reached through the celebration, not through the back button.
    EXPECT_EQ(analytics->count("event", "GAME_TASK4_BACK_PRESSED"), 0);
}

INSTANTIATE_TEST_SUITE_P(Toys, FlowTest, ::testing::ValuesIn(kToyList));
