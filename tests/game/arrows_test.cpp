// The guide arrows: which way they point, how a train is built, its endless cycle at a fixed step,
// and clearing it.
#include <cmath>
#include <string>
#include <vector>

#include "GameTest.h"
#include "Nodes/ArrowsNode.h"

using namespace eng;

namespace {

constexpr float kPiF = 3.141592653589793f;

class ArrowsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        // The node's parent is not at the origin: the path is kept in the node's own space.
        RefPtr<Node> parent = Node::create();
        parent->setPosition(30, 40);
        scene->addChild(parent);
        arrows = ArrowsNode::create();
        arrows->setPosition(kStart - parent->getPosition());
        parent->addChild(arrows);
    }
    static constexpr Vec2 kStart{200, 600};  // world
    static constexpr Vec2 kEnd{700, 100};    // world: below and to the right

    RefPtr<Scene> scene;
    RefPtr<ArrowsNode> arrows;
};

}  // namespace

TEST(ArrowsRotation, ThePictureTurnsFromDownTowardsTheTarget) {
    const Vec2 s(200, 600);
    struct Case {
        const char* what;
        Vec2 end;
        float rotation;  // degrees, clockwise
    };
    const Case cases[] = {
        {"straight below", {200, 100}, 0.f},         {"below, to the right", {700, 100}, -45.f},
        {"below, to the left", {-300, 100}, 45.f},   {"level, to the right", {500, 600}, -90.f},
        {"level, to the left", {0, 600}, 90.f},      {"straight above", {200, 900}, -180.f},
        {"above, to the right", {500, 900}, -135.f}, {"above, to the left", {-100, 900}, 135.f},
    };
    for (const Case& c : cases) {
        const float r = ArrowsNode::rotationFor(s, c.end);
        EXPECT_NEAR(r, c.rotation, 1e-3f) << c.what;
        // The picture's down direction, turned clockwise by r, points at the target.
        const float rad = r * kPiF / 180.f;
        const Vec2 pointing(-std::sin(rad), -std::cos(rad));
        const Vec2 way = c.end - s;
        EXPECT_NEAR((pointing.x * way.x + pointing.y * way.y) / way.length(), 1.f, 1e-5f) << c.what;
        // Below the start the two-argument form agrees with the plain arc tangent of dx / dy.
        const float dx = c.end.x - s.x, dy = s.y - c.end.y;
        if (dy > 0) {
            EXPECT_NEAR(r, -(std::atan(dx / dy) * 180.f / kPiF), 1e-3f) << c.what;
        }
    }
    // Start and end meet: nowhere to point, so the picture stays upright rather than NaN.
    EXPECT_EQ(ArrowsNode::rotationFor(s, s), 0.f);
}

TEST_F(ArrowsTest, ShowBuildsSevenArrowsAtTheNodeAimedAtTheTarget) {
    EXPECT_TRUE(arrows->getArrowSprites().empty());
    arrows->show(kEnd);
    ASSERT_EQ(arrows->getArrowSprites().size(), 7u);
    EXPECT_EQ(arrows->getChildrenCount(), 7u);
    for (const RefPtr<Sprite>& a : arrows->getArrowSprites()) {
        EXPECT_EQ(a->getParent(), arrows.get());
        EXPECT_EQ(a->getPosition(), Vec2::ZERO);
        EXPECT_NEAR(a->getRotation(), -45.f, 1e-3f);
        EXPECT_TRUE(a->isFrameDisplayed(SpriteFrameCache::getInstance()->findSpriteFrame("arrow.png").get()));
    }
    // Both ends in the node's space.
    EXPECT_EQ(arrows->getPathStart(), Vec2::ZERO);
    EXPECT_NEAR(arrows->getPathEnd().x, 500.f, 1e-3f);
    EXPECT_NEAR(arrows->getPathEnd().y, -500.f, 1e-3f);
}

TEST_F(ArrowsTest, StartingBeforeShowOrAfterClearDoesNothing) {
    arrows->startAnimation();
    ticks(30);
    EXPECT_EQ(arrows->getChildrenCount(), 0u);
    EXPECT_EQ(arrows->getNumberOfRunningActions(), 0u);

    arrows->show(kEnd);
    arrows->startAnimation();
    ticks(30);
    arrows->clear();
    arrows->startAnimation();  // the fading arrows are no longer the node's train
    ticks(60);
    EXPECT_EQ(arrows->getChildrenCount(), 0u);
}

// Every arrow makes the whole way: it pops up at its turn at the start of the path, slides evenly to
// the target at full size, fades over the last 0.3 s of its slide and arrives there; nothing shows
// until the next cycle, 2.95 s after the first.
TEST_F(ArrowsTest, EachArrowPopsUpInTurnAndSlidesAllTheWayToTheTarget) {
    arrows->show(kEnd);
    arrows->startAnimation();
    const std::vector<RefPtr<Sprite>> train = arrows->getArrowSprites();
    ASSERT_EQ(train.size(), 7u);
    struct Sample {
        float scale;
        int opacity;
        Vec2 position;
    };
    const int frames = 240;  // 4 s: one cycle of 2.95 s and every arrow of the next
    std::vector<std::vector<Sample>> at(frames + 1);
    for (int f = 0; f <= frames; ++f) {
        for (const RefPtr<Sprite>& a : train) {
            at[static_cast<size_t>(f)].push_back({a->getScale(), a->getOpacity(), a->getPosition()});
        }
        ticks(1);
    }
    EXPECT_FLOAT_EQ(ArrowsNode::kCycle, 2.95f);
    const Vec2 start = arrows->getPathStart();
    const Vec2 path = arrows->getPathEnd() - start;
    const float frame = 1.f / 60;
    auto sampleAt = [&](float seconds, size_t i) {
        return at[static_cast<size_t>(std::lround(seconds * 60))][i];
    };
    for (size_t i = 0; i < train.size(); ++i) {
        const std::string what = "arrow " + std::to_string(i);
        const float b = 0.125f * static_cast<float>(i);
        auto visible = [&](int f) {
            const Sample& s = at[static_cast<size_t>(f)][i];
            return s.scale > 0.f && s.opacity > 0;
        };
        int shown = -1;
        for (int f = 0; f <= frames && shown < 0; ++f) {
            shown = visible(f) ? f : -1;
        }
        ASSERT_GE(shown, 0) << what;
        EXPECT_NEAR(static_cast<float>(shown) * frame, b, frame + 1e-4f) << what;
        EXPECT_LE(at[static_cast<size_t>(shown)][i].position.distance(start),
                  path.length() / 1.75f * frame + 0.01f)
            << what;
        // One second into its slide it is 1/1.75 of the way, at full size and opacity (every other
        // arrow's turn falls half-way through a frame).
        const Sample oneSecond = sampleAt(b + 1.f, i);
        EXPECT_NEAR(oneSecond.position.distance(start + path / 1.75f), 0.f,
                    path.length() / 1.75f * frame / 2 + 0.1f)
            << what;
        EXPECT_FLOAT_EQ(oneSecond.scale, 1.f) << what;
        EXPECT_EQ(oneSecond.opacity, 255) << what;
        EXPECT_NEAR(sampleAt(b + 1.6f, i).opacity, 127, 8) << what;
        // It arrives at the target as it fades out, and stays out of sight until its next turn.
        const Sample arrived = sampleAt(b + 1.75f, i);
        EXPECT_NEAR(arrived.position.distance(arrows->getPathEnd()), 0.f, 0.01f) << what;
        EXPECT_LE(arrived.opacity, 1) << what;
        for (int f = static_cast<int>(std::lround((b + 1.77f) * 60)); f < 176; ++f) {
            EXPECT_FALSE(visible(f)) << what << " frame " << f;
        }
        int again = -1;
        for (int f = 170; f <= frames && again < 0; ++f) {
            again = visible(f) ? f : -1;
        }
        ASSERT_GE(again, 0) << what;
        EXPECT_NEAR(static_cast<float>(again) * frame, 2.95f + b, frame + 1e-4f) << what;
        EXPECT_EQ(at[static_cast<size_t>(again)][i].opacity, 255) << what;
        EXPECT_LE(at[static_cast<size_t>(again)][i].position.distance(start),
                  path.length() / 1.75f * frame + 0.01f)
            << what;
    }
}

TEST_F(ArrowsTest, ClearFadesTheArrowsOutBeforeRemovingThem) {
    arrows->show(kEnd);
    arrows->startAnimation();
    ticks(30);  // 0.5 s: every arrow fully opaque
    std::vector<RefPtr<Sprite>> train = arrows->getArrowSprites();
    std::vector<Vec2> frozen;
    for (const RefPtr<Sprite>& a : train) {
        frozen.push_back(a->getPosition());
    }
    arrows->clear();
    EXPECT_TRUE(arrows->getArrowSprites().empty());
    EXPECT_EQ(arrows->getChildrenCount(), 7u);
    ticks(9);
    for (size_t i = 0; i < train.size(); ++i) {
        EXPECT_NEAR(train[i]->getOpacity(), 127, 3) << i;
        EXPECT_EQ(train[i]->getPosition(), frozen[i]) << i;  // the slide has stopped
    }
    ticks(8);
    EXPECT_EQ(arrows->getChildrenCount(), 7u);
    ticks(2);
    EXPECT_EQ(arrows->getChildrenCount(), 0u);
    for (const RefPtr<Sprite>& a : train) {
        EXPECT_EQ(a->getParent(), nullptr);
        EXPECT_EQ(a->getNumberOfRunningActions(), 0u);
    }

    // The node stays and shows a new train.
    arrows->show(kEnd);
    arrows->startAnimation();
    ticks(1);
    EXPECT_EQ(arrows->getChildrenCount(), 7u);
    EXPECT_GT(arrows->getArrowSprites().front()->getScale(), 0.f);
}
