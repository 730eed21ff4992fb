// The end-of-level celebration: the scenery on tablet and phone widths, the order of events from
// fadeIn() to the selector, the sounds, the tap that shortens or lengthens the show, the random
// choices of character and sound, requests made twice, and missing frames.
#include <map>
#include <set>

#include "FrameSteps.h"
#include "GameTest.h"
#include "Nodes/CharacterSprite.h"
#include "Scenes/Selector.h"
#include "Scenes/TransitionLayer.h"
#include "engine/InputQueue.h"
#include "engine/Transition.h"

using namespace eng;

namespace {

constexpr float kFrame = FrameSteps::kFrame;

class CelebrationTest : public GameTest, protected FrameSteps {
protected:
    void SetUp() override {
        GameTest::SetUp();
        scene = Scene::create();
        // Stands in for the task-4 screen the layer is laid over.
        screen = Layer::create();
        scene->addChild(screen);
        Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override {
        layer = nullptr;
        screen = nullptr;
        scene = nullptr;
        GameTest::TearDown();
    }
    // The layer as the task-4 screen lays it: z-order 3, then fadeIn() at frame 0.
    void startCelebration() {
        layer = TransitionLayer::create();
        ASSERT_TRUE(layer);
        screen->addChild(layer, 3);
        layer->fadeIn();
    }
    static bool selectorRuns() {
        Scene* s = Director::getInstance()->getRunningScene();
        return s && !Director::getInstance()->isInTransition() &&
               dynamic_cast<Selector*>(s->getChildByTag(Selector::kLayerTag)) != nullptr;
    }
    // Steps until the selector has replaced the scene; the time its cross-fade began, or -1.
    float runUntilSelector(float limit) {
        float crossFade = -1.f;
        while (!selectorRuns() && now() < limit) {
            step();
            if (crossFade < 0.f && Director::getInstance()->isInTransition()) {
                crossFade = now();
            }
        }
        return crossFade;
    }
    // Director time of each effect of `file` played.
    static std::vector<double> effectTimes(const std::string& file) {
        std::vector<double> t;
        for (const auto& c : sound()->callsOf("playEffect")) {
            if (c.path.size() >= file.size() &&
                c.path.compare(c.path.size() - file.size(), file.size(), file) == 0) {
                t.push_back(c.t);
            }
        }
        return t;
    }

    RefPtr<Scene> scene;
    RefPtr<Layer> screen;
    RefPtr<TransitionLayer> layer;
};

class PhoneCelebrationTest : public CelebrationTest {
protected:
    float frameWidth() const override { return 720.f; }
};

// The sky fills the window, the village stands on the bottom edge, the stars hang from the top,
// all transparent until fadeIn().
void checkScenery(TransitionLayer* layer, float width) {
    EXPECT_EQ(layer->getContentSize(), Size(width, 1280.f));
    Sprite* sky = layer->getBackground();
    Sprite* village = layer->getVillage();
    Sprite* stars = layer->getStars();
    ASSERT_TRUE(sky && village && stars);
    EXPECT_EQ(sky->getPosition(), Vec2(width / 2, 640.f));
    const Rect box = sky->getBoundingBox();
    EXPECT_LE(box.getMinX(), 0.f);
    EXPECT_GE(box.getMaxX(), width);
    EXPECT_LE(box.getMinY(), 0.f);
    EXPECT_GE(box.getMaxY(), 1280.f);
    EXPECT_EQ(village->getBoundingBox().getMinY(), 0.f);
    EXPECT_EQ(village->getPositionX(), width / 2);
    EXPECT_EQ(stars->getBoundingBox().getMaxY(), 1280.f);
    EXPECT_EQ(stars->getPositionX(), width / 2);
    EXPECT_EQ(sky->getLocalZOrder(), 0);
    EXPECT_EQ(stars->getLocalZOrder(), 0);
    EXPECT_EQ(village->getLocalZOrder(), 2);
    // Stars come after the sky in the same z-order, so they are drawn over it.
    const auto& children = layer->getChildren();
    const auto at = [&](Node* n) {
        return std::find(children.begin(), children.end(), n) - children.begin();
    };
    EXPECT_LT(at(sky), at(stars));
    for (Sprite* s : {sky, village, stars}) {
        EXPECT_EQ(s->getOpacity(), 0);
    }
}

}  // namespace

TEST_F(CelebrationTest, TheSceneryFillsATabletScreen) {
    layer = TransitionLayer::create();
    ASSERT_TRUE(layer);
    checkScenery(layer.get(), 960.f);
}

TEST_F(PhoneCelebrationTest, TheSceneryFillsAPhoneScreen) {
    layer = TransitionLayer::create();
    ASSERT_TRUE(layer);
    checkScenery(layer.get(), 720.f);
}

// On a 9:16 phone what a child taps (the hovering character and its first balloon) is in view.
TEST_F(PhoneCelebrationTest, WhatAChildTapsIsInAPhonesView) {
    startCelebration();
    stepTo(0.3f + 3.5f + kFrame);
    CharacterSprite* c = layer->getCharacter();
    ASSERT_NE(c, nullptr);
    ASSERT_FALSE(c->isTouchLocked());
    const Rect view(0.f, 0.f, 720.f, 1280.f);
    for (Sprite* s : {static_cast<Sprite*>(c), static_cast<Sprite*>(c->getBalloons())}) {
        const Size size = s->getContentSize();
        for (const Vec2 corner : {Vec2(0.f, 0.f), Vec2(size.width, size.height)}) {
            EXPECT_TRUE(view.containsPoint(s->convertToWorldSpace(corner)));
        }
    }
}

// From fadeIn(): the scenery fades in over 0.3 s; at 0.3 s the sled, the character and the
// game-over sound start together; the sled leaves at 3.1 s; the character calls back at 8.3 s and
// the selector cross-fades in over 0.3 s, the task screen staying underneath until then.
TEST_F(CelebrationTest, TheEventsComeInOrderAndTheSelectorFollowsAt8Point3Seconds) {
    startCelebration();
    step(9);
    for (Sprite* s : {layer->getBackground(), layer->getVillage(), layer->getStars()}) {
        EXPECT_NEAR(s->getOpacity(), 127, 1);
    }
    stepTo(0.3f - kFrame);
    EXPECT_EQ(layer->getSled(), nullptr);
    EXPECT_EQ(layer->getCharacter(), nullptr);
    EXPECT_TRUE(effectTimes("game_over1.ogg").empty() && effectTimes("game_over2.ogg").empty());
    step();
    for (Sprite* s : {layer->getBackground(), layer->getVillage(), layer->getStars()}) {
        EXPECT_EQ(s->getOpacity(), 255);
    }
    Sprite* sled = layer->getSled();
    CharacterSprite* character = layer->getCharacter();
    ASSERT_TRUE(sled && character);
    EXPECT_EQ(effectTimes("game_over1.ogg").size() + effectTimes("game_over2.ogg").size(), 1u);
    EXPECT_EQ(character->getLocalZOrder(), TransitionLayer::kCharacterZ);
    EXPECT_EQ(sled->getLocalZOrder(), 1);
    const float sledW = sled->getContentSize().width;
    EXPECT_EQ(sled->getPosition(), Vec2(-sledW / 2, 1280.f * 0.26f));

    stepTo(0.3f + 1.5f + kFrame);
    ASSERT_EQ(effectTimes("end_game.ogg").size(), 1u);
    EXPECT_NEAR(effectTimes("end_game.ogg")[0], 1.8, 2 * kFrame);
    stepTo(3.1f + kFrame);
    EXPECT_EQ(sled->getPosition(), Vec2(960.f + sledW / 2, 1280.f * 0.9f));
    EXPECT_EQ(sled->getParent(), layer.get());  // it stays where it ended, out of sight

    stepTo(8.3f - kFrame);
    EXPECT_FALSE(character->hasCompleted());
    EXPECT_FALSE(Director::getInstance()->isInTransition());
    const float crossFade = runUntilSelector(10.f);
    EXPECT_NEAR(crossFade, 8.3f, 2 * kFrame);
    EXPECT_NEAR(now(), 8.6f, 2 * kFrame);
    EXPECT_TRUE(selectorRuns());
    // Until then the task screen stayed under the layer; now both are gone with the old scene.
    EXPECT_EQ(screen->getParent(), scene.get());
    EXPECT_FALSE(scene->isRunning());
    EXPECT_EQ(effectTimes("end_game.ogg").size(), 1u);
}

// A tap 5 s into the character's show pops the balloons and the selector comes after the fall and
// the rest of the music; the sounds play once each, and the music stops when the character leaves.
TEST_F(CelebrationTest, ATapPopsTheBalloonsAndTheSelectorWaitsForTheMusic) {
    startCelebration();
    stepTo(5.3f - kFrame);
    CharacterSprite* character = layer->getCharacter();
    ASSERT_NE(character, nullptr);
    const float y = character->getPositionY();
    const uint32_t music = character->getEndGameSoundId();
    const Vec2 p = character->convertToWorldSpace(Vec2(200.f, 240.f));
    Director::getInstance()->getInputQueue()->pushDown(p);
    Director::getInstance()->getInputQueue()->pushUp(p);
    step();
    ASSERT_EQ(effectTimes("bubble_pop.ogg").size(), 1u);
    EXPECT_NEAR(effectTimes("bubble_pop.ogg")[0], 5.3, kFrame + 1e-4);
    const float landed = 5.3f + 0.25f + (y + 1.2f * 480.f) * CharacterSprite::kFallTimeFactor;
    const float crossFade = runUntilSelector(14.f);
    EXPECT_NEAR(crossFade, landed + 2.7f, 3 * kFrame);
    EXPECT_TRUE(selectorRuns());
    int stops = 0;
    for (const auto& c : sound()->callsOf("stopEffect")) {
        stops += c.id == music;
    }
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(effectTimes("end_game.ogg").size(), 1u);
    EXPECT_EQ(effectTimes("bubble_pop.ogg").size(), 1u);
    EXPECT_EQ(effectTimes("game_over1.ogg").size() + effectTimes("game_over2.ogg").size(), 1u);
}

// Over many seeds the elf and the reindeer come about half of the time each, so do the two sounds,
// and the two choices do not follow each other. Santa is never chosen.
TEST_F(CelebrationTest, CharacterAndSoundAreChosenHalfEachAndIndependently) {
    std::map<std::pair<int, std::string>, int> seen;
    constexpr int kRuns = 800;
    for (uint32_t seed = 1; seed <= kRuns; ++seed) {
        sound()->clearCalls();
        seedRandom(seed);
        RefPtr<TransitionLayer> l = TransitionLayer::create();
        screen->addChild(l, 3);
        l->addSanta();
        ASSERT_NE(l->getCharacter(), nullptr);
        const auto played = sound()->callsOf("playEffect");
        ASSERT_EQ(played.size(), 1u);
        const std::string file = played[0].path.substr(played[0].path.rfind('/') + 1);
        ++seen[{l->getCharacter()->getCharacterType(), file}];
        l->removeFromParent();
    }
    ASSERT_EQ(seen.size(), 4u);
    for (const auto& [key, n] : seen) {
        SCOPED_TRACE(key.second);
        EXPECT_NE(key.first, kCharacterSanta);
        EXPECT_TRUE(key.second == "game_over1.ogg" || key.second == "game_over2.ogg");
        // A quarter each, 200 expected; 140 to 260 is far beyond four standard deviations (12.2).
        EXPECT_GT(n, 140);
        EXPECT_LT(n, 260);
    }
}

// fadeIn(), addSanta() and loadSelector() asked twice act once: one character, one sound, one
// scene change.
TEST_F(CelebrationTest, RequestsMadeTwiceActOnce) {
    startCelebration();
    layer->fadeIn();
    stepTo(0.5f);
    layer->fadeIn();
    layer->addSanta();
    int characters = 0;
    for (const auto& c : layer->getChildren()) {
        characters += dynamic_cast<CharacterSprite*>(c.get()) != nullptr;
    }
    EXPECT_EQ(characters, 1);
    // Nor once the character has gone (it removes itself after a tap's fall).
    layer->getCharacter()->removeFromParent();
    layer->addSanta();
    EXPECT_EQ(layer->getCharacter(), nullptr);
    EXPECT_EQ(effectTimes("game_over1.ogg").size() + effectTimes("game_over2.ogg").size(), 1u);

    layer->loadSelector();
    step();
    ASSERT_TRUE(Director::getInstance()->isInTransition());
    Scene* incoming = static_cast<TransitionScene*>(Director::getInstance()->getRunningScene())->getInScene();
    layer->loadSelector();
    step();
    ASSERT_TRUE(Director::getInstance()->isInTransition());
    EXPECT_EQ(static_cast<TransitionScene*>(Director::getInstance()->getRunningScene())->getInScene(),
              incoming);
    runUntilSelector(3.f);
    EXPECT_TRUE(selectorRuns());
}

// The character calling back after its layer has gone (something else kept it alive) reaches
// nothing: no selector is asked for, and nothing stale is followed.
TEST_F(CelebrationTest, NothingIsCalledAfterTheLayerIsGone) {
    startCelebration();
    stepTo(2.f);
    RefPtr<CharacterSprite> character = layer->getCharacter();
    ASSERT_TRUE(character);
    screen->removeChild(layer.get());
    layer = nullptr;
    EXPECT_EQ(character->getParent(), nullptr);
    scene->addChild(character);
    character->run();
    stepTo(12.f);
    EXPECT_TRUE(character->hasCompleted());
    EXPECT_FALSE(Director::getInstance()->isInTransition());
    EXPECT_EQ(Director::getInstance()->getRunningScene(), scene.get());
}

// A frame taken out of the cache for one test, put back afterwards.
class MissingFrame {
public:
    explicit MissingFrame(const char* name) : _name(name) {
        _frame = SpriteFrameCache::getInstance()->findSpriteFrame(name);
        SpriteFrameCache::getInstance()->removeSpriteFrameByName(name);
    }
    ~MissingFrame() { SpriteFrameCache::getInstance()->addSpriteFrame(_frame, _name); }

private:
    std::string _name;
    RefPtr<SpriteFrame> _frame;
};

// Without the sky the frame is named and the show keeps its times.
TEST_F(CelebrationTest, WithoutTheSkyTheShowStartsOnTime) {
    MissingFrame gone("end_background.png");
    startCelebration();
    EXPECT_TRUE(logged("end_background.png"));
    EXPECT_EQ(layer->getBackground(), nullptr);
    stepTo(0.3f - kFrame);
    EXPECT_EQ(layer->getCharacter(), nullptr);
    step();
    EXPECT_NE(layer->getCharacter(), nullptr);
    EXPECT_EQ(layer->getVillage()->getOpacity(), 255);
}

// Without a character the show could never end: the selector follows at once.
TEST_F(CelebrationTest, WithoutTheCharacterTheSelectorFollowsAtOnce) {
    MissingFrame gone("elf_base.png");
    startCelebration();
    stepTo(0.3f);
    EXPECT_TRUE(logged("elf_base.png"));
    EXPECT_TRUE(logged("no character could be made"));
    EXPECT_NE(layer->getSled(), nullptr);
    EXPECT_TRUE(Director::getInstance()->isInTransition());
    runUntilSelector(2.f);
    EXPECT_TRUE(selectorRuns());
}
