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

TEST_F(ArrowsTest, EachArrowPopsUpInTurnSlidesAndIsGoneByTheEndOfTheCycle) {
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
    const Vec2 path = arrows->getPathEnd() - arrows->getPathStart();
    const float frame = 1.f / 60;
    for (size_t i = 0; i < train.size(); ++i) {
        const std::string what = "arrow " + std::to_string(i);
        const float b = 0.125f * static_cast<float>(i);
        // It appears b seconds into the cycle, at the start of the path.
        int shown = -1;
        for (int f = 0; f <= frames && shown < 0; ++f) {
            shown = at[static_cast<size_t>(f)][i].scale > 0.f ? f : -1;
        }
        ASSERT_GE(shown, 0) << what;
        EXPECT_GE(static_cast<float>(shown) * frame, b - 1e-4f) << what;
        EXPECT_LE(static_cast<float>(shown) * frame, b + frame + 1e-4f) << what;
        EXPECT_LE(at[static_cast<size_t>(shown)][i].position.distance(arrows->getPathStart()),
                  path.length() / 1.75f * frame + 0.01f)
            << what;
        // One second in, it has slid (1 - b) / 1.75 of the way, evenly.
        const Sample& oneSecond = at[60][i];
        const Vec2 expected = arrows->getPathStart() + path * ((1.f - b) / 1.75f);
        EXPECT_NEAR(oneSecond.position.x, expected.x, 0.5f) << what;
        EXPECT_NEAR(oneSecond.position.y, expected.y, 0.5f) << what;
        // Shrinking from its 0.03 s pop-up to nothing at 1.75 s.
        const float grown = b + 0.03f + (i == 0 ? 0.02f : 0.f);
        EXPECT_NEAR(oneSecond.scale, 1.f - (1.f - grown) / (1.75f - grown), 0.01f) << what;
        EXPECT_GE(at[72][i].opacity, 254) << what;  // 1.2 s: the fade begins
        EXPECT_NEAR(at[90][i].opacity, 255 * (1 - 0.3f / 0.55f), 3) << what;
        for (int f = 106; f < 177; ++f) {  // 1.75 s to 2.95 s: nothing shows
            EXPECT_NEAR(at[static_cast<size_t>(f)][i].scale, 0.f, 1e-4f) << what << " frame " << f;
            EXPECT_EQ(at[static_cast<size_t>(f)][i].opacity, 0) << what << " frame " << f;
        }
        // The next cycle starts at 2.95 s, at full opacity from the start of the path again.
        int again = -1;
        for (int f = 150; f <= frames && again < 0; ++f) {
            again = at[static_cast<size_t>(f)][i].scale > 0.f ? f : -1;
        }
        ASSERT_GE(again, 0) << what;
        EXPECT_NEAR(static_cast<float>(again) * frame, 2.95f + b, frame + 1e-4f) << what;
        EXPECT_EQ(at[static_cast<size_t>(again)][i].opacity, 255) << what;
        EXPECT_LE(at[static_cast<size_t>(again)][i].position.distance(arrows->getPathStart()),
                  path.length() / 1.75f * frame + 0.01f)
            << what;
    }
    EXPECT_FLOAT_EQ(at[2][0].scale, 1.f);  // the first arrow holds its full size a moment
    EXPECT_NEAR(at[105][0].position.x, path.x, 0.01f);
    EXPECT_NEAR(at[105][0].position.y, path.y, 0.01f);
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
