// The robot arm: its look and hook place in each orientation, hanging a sprite by a grab point on
// the hook's edge, and handing it on without a jump on screen.
#include <string>

#include "GameTest.h"
#include "Nodes/RobotArm.h"
#include "engine/ActionInterval.h"

using namespace eng;

namespace {

bool shows(const Sprite* sprite, const char* frame) {
    return sprite->isFrameDisplayed(SpriteFrameCache::getInstance()->findSpriteFrame(frame).get());
}

// Where the grab point lands: the middle of the hook's left edge for horizontal arms, the middle of
// its bottom edge for every other look.
Vec2 hookEdge(const RobotArm* arm, bool horizontal) {
    const Sprite* hook = arm->getHook();
    const Size s = hook->getContentSize();
    return hook->convertToWorldSpace(horizontal ? Vec2(0, s.height / 2) : Vec2(s.width / 2, 0));
}

void expectNear(const Vec2& a, const Vec2& b, const std::string& what, float tolerance = 0.01f) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
}

class ArmTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        // A moved parent, so that arm space, parent space and world all differ.
        stage = Node::create();
        stage->setPosition(40, -60);
        scene->addChild(stage);
    }
    RefPtr<RobotArm> makeArm(int32_t orientation) {
        RefPtr<RobotArm> arm = RobotArm::create(orientation);
        if (arm) {
            arm->setPosition(300, 500);
            stage->addChild(arm);
        }
        return arm;
    }
    // A sprite wider than high, so that mixing up x and y shows.
    static RefPtr<Sprite> item() { return Sprite::createWithSpriteFrameName("plain_box_cover.png"); }

    RefPtr<Scene> scene;
    RefPtr<Node> stage;
};

}  // namespace

TEST_F(ArmTest, EachOrientationHasItsFramesHookPlaceAndMirroring) {
    struct Case {
        int32_t orientation;
        const char* arm;
        const char* hook;
        Vec2 hookAt;  // fractions of the arm's size
        bool mirrored;
    };
    const Case cases[] = {
        {1, "robot_arm_top.png", "robot_arm_bottom.png", {0.06183017312448475f, 1.3238095238095238f}, false},
        {2, "robot_arm_top.png", "robot_arm_bottom.png", {0.9381698268755152f, 1.3238095238095238f}, true},
        {3,
         "robot_arm_top_vert.png",
         "robot_arm_bottom_vert.png",
         {-0.3238095238095238f, 0.06183017312448475f},
         false},
        {4,
         "robot_arm_top_vert_long.png",
         "robot_arm_bottom_vert.png",
         {-0.3238095238095238f, 0.031f},
         false},
        // 0 is the stored value at creation: the creation look stays and the hook sits at the origin.
        {0, "robot_arm_top.png", "robot_arm_bottom.png", {0.f, 0.f}, false},
        // Anything unknown looks like 3.
        {7,
         "robot_arm_top_vert.png",
         "robot_arm_bottom_vert.png",
         {-0.3238095238095238f, 0.06183017312448475f},
         false},
        {-2,
         "robot_arm_top_vert.png",
         "robot_arm_bottom_vert.png",
         {-0.3238095238095238f, 0.06183017312448475f},
         false},
    };
    for (const Case& c : cases) {
        const std::string what = "orientation " + std::to_string(c.orientation);
        RefPtr<RobotArm> arm = makeArm(c.orientation);
        ASSERT_TRUE(arm) << what;
        EXPECT_EQ(arm->getOrientation(), c.orientation) << what;
        EXPECT_TRUE(shows(arm.get(), c.arm)) << what;
        ASSERT_NE(arm->getHook(), nullptr) << what;
        EXPECT_TRUE(shows(arm->getHook(), c.hook)) << what;
        EXPECT_EQ(arm->getHook()->getParent(), arm.get()) << what;
        EXPECT_EQ(arm->getHook()->getLocalZOrder(), 2) << what;
        const Size s = arm->getContentSize();
        expectNear(arm->getHook()->getPosition(), Vec2(c.hookAt.x * s.width, c.hookAt.y * s.height), what);
        EXPECT_EQ(arm->isFlippedX(), c.mirrored) << what;
        EXPECT_EQ(arm->getHook()->isFlippedX(), c.mirrored) << what;
        EXPECT_EQ(arm->getHeldItem(), nullptr) << what;
    }
}

TEST_F(ArmTest, AHungSpriteHasItsGrabPointOnTheHooksEdge) {
    const Vec2 anchors[] = {{0.5f, 0.5f}, {0.5f, 1.f}, {0.2f, 0.9f}, {0.925f, 0.5f}};
    for (int32_t orientation : {0, 1, 2, 3, 4, 7}) {
        const bool horizontal = orientation == 1 || orientation == 2;
        for (const Vec2& anchor : anchors) {
            const std::string what = "orientation " + std::to_string(orientation) + " anchor (" +
                                     std::to_string(anchor.x) + ", " + std::to_string(anchor.y) + ")";
            RefPtr<RobotArm> arm = makeArm(orientation);
            RefPtr<Sprite> sprite = item();
            ASSERT_TRUE(arm && sprite) << what;
            Sprite* s = sprite.get();
            arm->addItem(sprite, anchor);
            EXPECT_EQ(arm->getHeldItem(), s) << what;
            EXPECT_EQ(s->getParent(), arm.get()) << what;
            EXPECT_EQ(s->getLocalZOrder(), 1) << what;  // in front of the arm, behind the hook
            const Size size = s->getContentSize();
            const Vec2 grab = s->convertToWorldSpace(Vec2(anchor.x * size.width, anchor.y * size.height));
            expectNear(grab, hookEdge(arm.get(), horizontal), what);
            expectNear(arm->getItemOffset(), s->getParent()->convertToWorldSpace(s->getPosition()), what);
        }
    }
}

TEST_F(ArmTest, TheMirroredArmHangsByTheSameRuleNearItsRightEnd) {
    RefPtr<RobotArm> arm = makeArm(RobotArm::kArmFromLeft);
    RefPtr<Sprite> sprite = item();
    ASSERT_TRUE(arm && sprite);
    Sprite* s = sprite.get();
    arm->addItem(sprite, Vec2(0.5f, 0.5f));
    const Sprite* hook = arm->getHook();
    EXPECT_GT(hook->getPositionX(), arm->getContentSize().width * 0.9f);
    // The sprite's centre lies half a hook width left of the hook's centre, level with it.
    expectNear(s->getPosition(),
               Vec2(hook->getPositionX() - hook->getContentSize().width / 2, hook->getPositionY()), "centre");
}

TEST_F(ArmTest, SettingTheSameOrientationAgainChangesNothing) {
    for (int32_t orientation : {0, 1, 2}) {
        const std::string what = "orientation " + std::to_string(orientation);
        RefPtr<RobotArm> arm = makeArm(orientation);
        ASSERT_TRUE(arm) << what;
        // Disturb the look by hand: a reset would put it back.
        arm->getHook()->setPosition(5, 5);
        arm->setSpriteFrame("robot_arm_top_vert.png");
        arm->setOrientation(orientation);
        EXPECT_EQ(arm->getHook()->getPosition(), Vec2(5, 5)) << what;
        EXPECT_TRUE(shows(arm.get(), "robot_arm_top_vert.png")) << what;
        EXPECT_EQ(arm->isFlippedX(), orientation == 2) << what;  // not flipped back
    }
    // A different value does apply, the same as creating the arm with it.
    RefPtr<RobotArm> changed = makeArm(RobotArm::kArmFromTop);
    RefPtr<RobotArm> made = makeArm(RobotArm::kArmFromLeft);
    changed->setOrientation(RobotArm::kArmFromLeft);
    EXPECT_EQ(changed->getOrientation(), RobotArm::kArmFromLeft);
    EXPECT_TRUE(shows(changed.get(), "robot_arm_top.png"));
    EXPECT_TRUE(shows(changed->getHook(), "robot_arm_bottom.png"));
    EXPECT_EQ(changed->getHook()->getPosition(), made->getHook()->getPosition());
    EXPECT_TRUE(changed->isFlippedX());
    EXPECT_TRUE(changed->getHook()->isFlippedX());
}

TEST_F(ArmTest, ReleasingKeepsTheSpriteWhereItIsOnScreen) {
    RefPtr<RobotArm> arm = makeArm(RobotArm::kArmFromRight);
    RefPtr<Sprite> sprite = item();
    ASSERT_TRUE(arm && sprite);
    WeakPtr<Sprite> s(sprite);
    arm->addItem(std::move(sprite), Vec2(0.925f, 0.5f));
    // The arm carries it somewhere first.
    arm->runAction(MoveBy::create(0.5f, Vec2(-200, 80)));
    tickSeconds(0.25f);
    // A receiver with its own place, scale and turn.
    RefPtr<Node> receiver = Node::create();
    receiver->setPosition(120, 70);
    receiver->setScale(2.f);
    receiver->setRotation(30.f);
    scene->addChild(receiver);

    const Vec2 before = arm->getItemOffset();
    arm->releaseItem(receiver.get(), 5);
    ASSERT_TRUE(s);  // kept alive through the change of parent
    EXPECT_EQ(s->getParent(), receiver.get());
    EXPECT_EQ(s->getLocalZOrder(), 5);
    EXPECT_EQ(arm->getHeldItem(), nullptr);
    EXPECT_EQ(arm->getChildrenCount(), 1u);  // only the hook
    expectNear(receiver->convertToWorldSpace(s->getPosition()), before, "world position", 0.05f);

    // The arm moves on without it.
    tickSeconds(0.5f);
    expectNear(receiver->convertToWorldSpace(s->getPosition()), before, "after the arm moved", 0.05f);
}

TEST_F(ArmTest, AnEmptyHookOrAWrongSpriteChangesNothing) {
    RefPtr<RobotArm> arm = makeArm(RobotArm::kArmFromTop);
    ASSERT_TRUE(arm);
    RefPtr<Node> receiver = Node::create();
    scene->addChild(receiver);
    arm->releaseItem(receiver.get(), 0);
    EXPECT_EQ(receiver->getChildrenCount(), 0u);
    EXPECT_EQ(arm->getChildrenCount(), 1u);

    // A sprite that already has a parent is not taken off it.
    RefPtr<Sprite> owned = item();
    Sprite* o = owned.get();
    receiver->addChild(owned);
    arm->addItem(RefPtr<Sprite>(o), Vec2(0.5f, 0.5f));
    EXPECT_EQ(o->getParent(), receiver.get());
    EXPECT_EQ(arm->getHeldItem(), nullptr);

    // After a release the hook is empty: a second release leaves the sprite with its receiver.
    RefPtr<Sprite> sprite = item();
    Sprite* s = sprite.get();
    arm->addItem(std::move(sprite), Vec2(0.5f, 0.5f));
    arm->releaseItem(receiver.get(), 0);
    RefPtr<Node> other = Node::create();
    scene->addChild(other);
    arm->releaseItem(other.get(), 0);
    EXPECT_EQ(s->getParent(), receiver.get());
    EXPECT_EQ(other->getChildrenCount(), 0u);
}

TEST_F(ArmTest, NoArmWithoutItsFrame) {
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("Common0.plist");
    EXPECT_FALSE(RobotArm::create(RobotArm::kArmFromRight));
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Common0.plist");
    EXPECT_TRUE(RobotArm::create(RobotArm::kArmFromRight));
}
