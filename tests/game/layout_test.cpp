// Where the robot-arm and wrapping tasks put things, for every toy on every shape of screen: 9:16
// phones (720 points wide: the background overhangs 120 points on each side), tall phones (720 wide
// and taller), foldables, 3:4 tablets (960), a tablet held sideways, a small screen and cutouts. What
// the child must take lies wholly on screen and inside the safe area, the parts land on the finished toy and
// stay in sight, the arrows run from the part to its place, the vertical arm meets the grab point, the small
// toy goes into the box, the lid closes it, the wrapping meets the lid, the present rides the belt without a
// jump and Santa holds it.
#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "Scenes/GameBScene.h"
#include "Scenes/GameDScene.h"
#include "TaskScreenTest.h"
#include "ToyList.h"

using namespace eng;

namespace {

// A frame a child may hold: its pixels, whether the platform calls it small, its unsafe margins.
struct Frame {
    const char* name;
    Size pixels;
    bool small = false;
    Insets insets = {};
};

const Frame kFrames[] = {
    {"720x1280", {720, 1280}},
    {"960x1280", {960, 1280}},
    {"1080x2400", {1080, 2400}},
    {"1080x2340", {1080, 2340}},
    {"1440x3200", {1440, 3200}},
    {"720x1600", {720, 1600}},
    {"1768x2208", {1768, 2208}},
    {"1536x2048", {1536, 2048}},
    {"2560x1600", {2560, 1600}},
    {"600x800_small", {600, 800}, true},
    {"1080x2400_insets", {1080, 2400}, false, {0, 80, 0, 48}},
    // Bars at 9:16 and 3:4: the safe area is shorter than the design box's 1280 points.
    {"720x1280_insets", {720, 1280}, false, {0, 60, 0, 40}},
    {"1536x2048_insets", {1536, 2048}, false, {0, 60, 0, 40}},
};

class LayoutTest : public TaskScreenTest,
                   public ::testing::WithParamInterface<std::tuple<const char*, Frame>> {
protected:
    Size frameSize() const override {
        // The program lays a frame wider than 3:4 out between bars: the director sees the picture.
        const Size f = std::get<1>(GetParam()).pixels;
        return Size(std::min(f.width, std::round(f.height * 0.75f)), f.height);
    }
    Insets safeInsets() const override { return std::get<1>(GetParam()).insets; }
    void SetUp() override {
        TaskScreenTest::SetUp();
        Utils::isSmallScreen = std::get<1>(GetParam()).small;
    }
    // One toy's sheets at a time, as in the game: toys share the wrapping task's frame names.
    void TearDown() override {
        TaskScreenTest::TearDown();
        SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(level() + "0.plist");
        SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(level() + "1.plist");
    }
    static std::string level() { return std::get<0>(GetParam()); }

    // The share of `box` that lies on screen (inside the safe area when `safe`).
    static float shareOnScreen(const Rect& box, bool safe = false) {
        const Rect view = safe ? Director::getInstance()->getSafeArea()
                               : Rect(Vec2::ZERO, Director::getInstance()->getWinSize());
        const float w =
            std::max(0.f, std::min(box.getMaxX(), view.getMaxX()) - std::max(box.getMinX(), view.getMinX()));
        const float h =
            std::max(0.f, std::min(box.getMaxY(), view.getMaxY()) - std::max(box.getMinY(), view.getMinY()));
        return box.size.width * box.size.height > 0 ? w * h / (box.size.width * box.size.height) : 0.f;
    }
    static Vec2 centre(const Rect& r) { return Vec2(r.getMidX(), r.getMidY()); }
    static Rect grown(const Rect& r, float share) {
        return Rect(r.origin.x - r.size.width * share, r.origin.y - r.size.height * share,
                    r.size.width * (1 + 2 * share), r.size.height * (1 + 2 * share));
    }
    // What the child must take: wholly inside the safe area, clear of the back button.
    static void expectTakeable(const Rect& box, const Node* backButton, const std::string& what) {
        EXPECT_GE(shareOnScreen(box, true), 0.999f) << what << " reaches out of the safe area";
        // Bounding boxes carry transparent corners: the picture's body (its box less 15 % each side).
        EXPECT_FALSE(worldBox(backButton).intersectsRect(grown(box, -0.15f)))
            << what << " lies under the back button";
    }
};

}  // namespace

// Each part on its hook where the child can take it, the arrows from it to its place, the part in
// place in front of the background and inside the finished toy; then the vertical arm's hook on the
// toy's grab point.
TEST_P(LayoutTest, TheArmsBringEveryPartInSightAndItLandsOnTheToy) {
    const RefPtr<GameBScene> b = openTask<GameBScene>(level());
    ASSERT_TRUE(b);
    Sprite* background = b->getBackground();
    std::vector<std::pair<std::string, Rect>> placed;
    while (!b->getPendingDefs().empty()) {
        ASSERT_TRUE(waitFor([&] { return !b->isInputLocked() && b->getCurrentPart() && b->getArm(); }, 20.f));
        GameObject* part = b->getCurrentPart();
        const std::string what = level() + " part " + std::to_string(b->getPartIndex() + 1);
        const Rect hung = worldBox(part);
        expectTakeable(hung, b->getBackButton(), what + " on its hook");
        ticks(1);  // the first train of arrows
        const Vec2 place = background->convertToWorldSpace(part->getTargetPosition());
        const Rect there(hung.origin + (place - world(part)), hung.size);
        ArrowsNode* arrows = b->getArrows(0);
        const Vec2 from = arrows->convertToWorldSpace(arrows->getPathStart());
        const Vec2 to = arrows->convertToWorldSpace(arrows->getPathEnd());
        // They start at the part, end near its place, and their line passes through the place.
        EXPECT_TRUE(grown(hung, 1.f).containsPoint(from))
            << what << ": the arrows start at (" << from.x << ", " << from.y
            << "), away from the part on its hook";
        EXPECT_TRUE(grown(there, 1.f).containsPoint(to))
            << what << ": the arrows end at (" << to.x << ", " << to.y << "), away from its place";
        const Vec2 way = (to - from).getNormalized();
        const Vec2 nearest = from + way * std::max(0.f, (centre(there) - from).dot(way));
        EXPECT_TRUE(there.containsPoint(nearest))
            << what << ": the arrows from (" << from.x << ", " << from.y << ") to (" << to.x << ", " << to.y
            << ") point past its place";

        RefPtr<GameObject> keep(part);
        drag(world(part), place, 20, 5);
        ASSERT_TRUE(waitFor([&] { return b->getCurrentPart() == nullptr; }, 5.f)) << what;
        ASSERT_EQ(part->getParent(), background);
        EXPECT_GE(part->getLocalZOrder(), 0) << what << " went behind the background";
        placed.emplace_back(what, worldBox(part));
    }
    ASSERT_TRUE(waitFor([&] { return b->getFinalItem() != nullptr; }, 10.f));
    const Rect toy = grown(worldBox(b->getFinalItem()), 0.005f);
    for (const auto& [what, box] : placed) {
        EXPECT_TRUE(toy.containsPoint(box.origin) && toy.containsPoint(Vec2(box.getMaxX(), box.getMaxY())))
            << what << " lands outside the finished toy";
    }

    GameObject* final = b->getFinalItem();
    ASSERT_TRUE(waitFor([&] { return dynamic_cast<RobotArm*>(final->getParent()) != nullptr; }, 10.f));
    auto* arm = static_cast<RobotArm*>(final->getParent());
    const Vec2 g = GameConfig::createTask2Config(level())->task2GrabAnchor();
    const Size s = final->getContentSize();
    const Size hs = arm->getHook()->getContentSize();
    EXPECT_NEAR(final->convertToWorldSpace(Vec2(g.x * s.width, g.y * s.height))
                    .distance(arm->getHook()->convertToWorldSpace(Vec2(hs.width / 2, 0))),
                0.f, 0.5f);
}

// The small toy into the box, the lid onto it, each turn's choices on screen, each wrapping meeting
// the lid, the present along the belt and into Santa's arms.
TEST_P(LayoutTest, ThePresentIsClosedWrappedCarriedOffAndHeld) {
    const RefPtr<GameDScene> d = openTask<GameDScene>(level());
    ASSERT_TRUE(d);
    Sprite* background = d->getBackground();
    Sprite* front = d->getBoxFront();
    auto smallToy = [&]() -> Node* {
        const RefPtr<SpriteFrame> frame =
            SpriteFrameCache::getInstance()->findSpriteFrame(level() + "_small.png");
        for (const RefPtr<Node>& child : background->getChildren()) {
            auto* sprite = dynamic_cast<Sprite*>(child.get());
            if (sprite && sprite->isFrameDisplayed(frame.get())) {
                return sprite;
            }
        }
        return nullptr;  // still on its arm, or gone with the lid
    };
    ASSERT_TRUE(waitFor([&] { return smallToy() != nullptr; }, 5.f));
    const Rect toy = worldBox(smallToy());
    const Rect box = worldBox(front);
    EXPECT_GE(toy.getMinX(), worldBox(d->getBoxBack()).getMinX()) << level() << ": the small toy sticks out";
    EXPECT_LE(toy.getMaxX(), worldBox(d->getBoxBack()).getMaxX()) << level() << ": the small toy sticks out";
    EXPECT_LT(toy.getMinY(), box.getMaxY()) << level() << ": the small toy floats above the box";
    EXPECT_GT(toy.getMinY(), box.getMinY()) << level() << ": the small toy sinks below the box";

    ASSERT_TRUE(waitFor([&] { return d->getLid() && d->getLid()->getParent() == front; }, 10.f));
    Rect lid = worldBox(d->getLid());
    EXPECT_NEAR(lid.getMinY(), box.getMaxY(), 6.f) << level() << ": the lid does not sit on the box";
    EXPECT_NEAR(lid.getMidX(), box.getMidX(), 6.f) << level() << ": the lid is not over the box";

    for (int turn = 1; turn <= 3; ++turn) {
        const std::string what = level() + " turn " + std::to_string(turn);
        ASSERT_TRUE(waitFor(
            [&] { return !d->isInputLocked() && d->getItemType() == turn && d->getItems().size() == 3; },
            20.f))
            << what;
        const Node* back = d->getBackMenu()->getChildren().front().get();
        for (const RefPtr<GameObject>& choice : d->getItems()) {
            const Rect hit =
                choice->getParent()->getNodeToWorldTransform().applyRect(GameDScene::hitBox(choice.get()));
            expectTakeable(worldBox(choice.get()), back, what + " choice");
            EXPECT_TRUE(Rect(Vec2::ZERO, Director::getInstance()->getWinSize()).containsPoint(centre(hit)))
                << what;
        }
        // The pictures themselves never overlap, so each has its own place to be taken from.
        ticks(60);  // the arms have stopped
        const auto& items = d->getItems();
        for (size_t i = 0; i + 1 < items.size(); ++i) {
            const Rect a = worldBox(items[i].get());
            const Rect b = worldBox(items[i + 1].get());
            EXPECT_LE(
                std::max(0.f, std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX())) *
                    std::max(0.f, std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY())),
                0.02f * a.size.width * a.size.height)
                << what << ": choices " << i << " and " << i + 1 << " overlap";
        }
        GameObject* choice = d->getItems()[static_cast<size_t>(turn - 1)].get();
        RefPtr<GameObject> keep(choice);
        drag(world(choice), centre(worldBox(d->getBoxBack())), 20, 5);
        ASSERT_TRUE(d->isInputLocked()) << what << ": the choice was not taken";
        ASSERT_TRUE(waitFor([&] { return choice->getOpacity() < 255; }, 5.f)) << what;
        ticks(66);  // the wobble is over
        if (turn == 1) {
            // The wrapped box reaches up under the wrapped lid.
            lid = worldBox(d->getLid());
            EXPECT_GE(worldBox(front).getMaxY(), lid.getMinY())
                << level() << ": the wrapping leaves a gap under the lid";
            EXPECT_LE(worldBox(front).getMaxY(), lid.getMidY()) << level() << ": the wrapping covers the lid";
        }
    }

    // From the last frame before the belt starts to Santa: level, to the right, every step alike
    // (the belt starts the frame after it takes the present).
    Vec2 last = centre(worldBox(front));
    ASSERT_TRUE(waitFor(
        [&] {
            if (d->isCompleted()) {
                return true;
            }
            last = centre(worldBox(front));
            return false;
        },
        5.f));
    std::vector<float> steps;
    while (!d->getSanta() && steps.size() < 600) {
        const Vec2 now = centre(worldBox(front));
        EXPECT_NEAR(now.y, last.y, 0.01f) << level() << " frame " << steps.size();
        steps.push_back(now.x - last.x);
        last = now;
        ticks(1);
    }
    ASSERT_NE(d->getSanta(), nullptr);
    ASSERT_GT(steps.size(), 2u);
    EXPECT_NEAR(steps.front(), 0.f, 0.01f) << level() << ": the present jumps as the belt takes it";
    const auto [slowest, fastest] = std::minmax_element(steps.begin() + 1, steps.end());
    EXPECT_GT(*slowest, 0.f) << level();
    EXPECT_LE(*fastest - *slowest, 0.05f) << level() << ": the present jumps along the belt";

    ASSERT_EQ(front->getParent(), d->getSanta());
    tickSeconds(1.05f);  // Santa has risen
    const Rect santa = worldBox(d->getSanta());
    const Rect gift = worldBox(front);
    EXPECT_GE(shareOnScreen(santa), 0.6f) << level();
    EXPECT_TRUE(santa.containsPoint(centre(gift))) << level() << ": Santa does not hold the present";
    EXPECT_GE(shareOnScreen(gift), 0.99f) << level();
}

INSTANTIATE_TEST_SUITE_P(ToysAndWidths, LayoutTest,
                         ::testing::Combine(::testing::ValuesIn(kToyList), ::testing::ValuesIn(kFrames)),
                         [](const auto& p) {
                             return std::string(std::get<0>(p.param)) + "_" + std::get<1>(p.param).name;
                         });
