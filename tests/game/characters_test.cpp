// The end-screen character: its look (figure, eyes, balloons), the show's timeline, the tap and the
// fall with the landing wait read from the game clock, taps that do nothing, the music stopped when
// it leaves, the sparkles, and missing frames.
#include <algorithm>
#include <cmath>

#include "FrameSteps.h"
#include "GameTest.h"
#include "Nodes/CharacterSprite.h"
#include "Nodes/SuccessParticles.h"
#include "engine/InputQueue.h"
#include "engine/Layer.h"

using namespace eng;

namespace {

constexpr float kFrame = FrameSteps::kFrame;
// elf_base.png and reindeer_base.png are 400 by 480 points; the layer is 960 by 1280.
constexpr float kW = 400.f;
constexpr float kH = 480.f;
constexpr float kHover = 1280.f * 0.415f;
constexpr float kExitY = 1280.f + kH;

class CharactersTest : public GameTest, protected FrameSteps {
protected:
    void SetUp() override {
        GameTest::SetUp();
        scene = Scene::create();
        layer = Layer::create();
        scene->addChild(layer);
        Director::getInstance()->runWithScene(scene);
    }
    // A character made and started as the transition layer does it; run() is at frame 0.
    void start(CharacterType type = kCharacterElf) {
        character = CharacterSprite::create("elf_base.png");
        ASSERT_TRUE(character);
        character->setLayer(layer.get());
        character->setCharacterType(type);
        layer->addChild(character, 6);
        character->setCompletion([this] {
            ++completions;
            completedAtFrame = frame;
        });
        character->run();
    }
    // A finger down and up at the character's centre (or at a point of its own space).
    void tapCharacter(Vec2 local = Vec2(kW / 2, kH / 2)) {
        const Vec2 p = character->convertToWorldSpace(local);
        InputQueue* q = Director::getInstance()->getInputQueue();
        q->pushDown(p);
        q->pushUp(p);
        step();
    }
    int particleBursts() const {
        int n = 0;
        for (const auto& c : character->getChildren()) {
            n += dynamic_cast<SuccessParticles*>(c.get()) != nullptr;
        }
        return n;
    }
    static int stopsOf(uint32_t id) {
        int n = 0;
        for (const auto& c : sound()->callsOf("stopEffect")) {
            n += c.id == id;
        }
        return n;
    }

    RefPtr<Scene> scene;
    RefPtr<Layer> layer;
    RefPtr<CharacterSprite> character;
    int completions = 0;
    int completedAtFrame = -1;
};

}  // namespace

// ----------------------------------------------------------------------------------------- look

TEST_F(CharactersTest, TheLookOfEachTypeFitsTogether) {
    for (CharacterType type : {kCharacterElf, kCharacterReindeer}) {
        SCOPED_TRACE(type);
        start(type);
        const std::string name = CharacterSprite::kCharacterImages[static_cast<size_t>(type)];
        const Vec2 a = CharacterSprite::kBalloonsNodeAnchors[static_cast<size_t>(type)];
        const Vec2 e = CharacterSprite::kEyesPosition[static_cast<size_t>(type)];
        EXPECT_EQ(character->getCharacterType(), type);
        EXPECT_EQ(character->getOpacity(), 0);  // only its figure shows
        EXPECT_EQ(character->getContentSize(), Size(kW, kH));
        Sprite* figure = character->getFigure();
        ASSERT_NE(figure, nullptr);
        EXPECT_TRUE(figure->isFrameDisplayed(
            SpriteFrameCache::getInstance()->findSpriteFrame(name + "_base.png").get()));
        EXPECT_EQ(figure->getAnchorPoint(), a);
        EXPECT_EQ(figure->getBoundingBox(), Rect(0.f, 0.f, kW, kH));  // covers the character exactly
        EXPECT_EQ(figure->getOpacity(), 255);
        ASSERT_NE(character->getEyes(), nullptr);
        EXPECT_EQ(character->getEyes()->getParent(), figure);
        EXPECT_EQ(character->getEyes()->getLocalZOrder(), 1);
        EXPECT_EQ(character->getEyes()->getPosition(), Vec2(e.x * kW, e.y * kH));
        CharacterBalloonsNode* balloons = character->getBalloons();
        ASSERT_NE(balloons, nullptr);
        EXPECT_EQ(balloons->getLocalZOrder(), -1);
        EXPECT_EQ(balloons->getPosition(), Vec2(a.x * kW, a.y * kH));  // where the strings meet
        EXPECT_EQ(character->getPosition(), Vec2(480.f, -1280.f - 1.2f * kH));
        EXPECT_TRUE(logged("400.000000, 480.000000"));
        character->removeFromParent();
    }
}

// A look built twice replaces the first one; an unknown type is logged and shows the elf.
TEST_F(CharactersTest, SettingTheTypeAgainReplacesTheLook) {
    start(kCharacterElf);
    character->setCharacterType(kCharacterReindeer);
    EXPECT_EQ(character->getChildrenCount(), 2u);  // one figure, one bunch
    character->setCharacterType(static_cast<CharacterType>(7));
    EXPECT_TRUE(logged("unknown character type 7"));
    EXPECT_EQ(character->getCharacterType(), kCharacterElf);
    EXPECT_EQ(character->getChildrenCount(), 2u);
}

// No santa_base.png ships (the transition never picks Santa): the frame is named in the log, the
// character keeps its picture and balloons, and the show still ends.
TEST_F(CharactersTest, AMissingFrameIsLoggedAndTheShowGoesOn) {
    start(kCharacterSanta);
    EXPECT_TRUE(logged("santa_base.png"));
    EXPECT_EQ(character->getFigure(), nullptr);
    EXPECT_NE(character->getBalloons(), nullptr);
    stepTo(8.f);
    EXPECT_EQ(completions, 1);
}

TEST_F(CharactersTest, TheFactoryYieldsNothingWithoutItsFrame) {
    EXPECT_FALSE(CharacterSprite::create("no_such_character.png"));
    EXPECT_TRUE(logged("no_such_character.png"));
}

TEST_F(CharactersTest, TheEyesBlinkFirst3Point1SecondsAfterTheTypeIsSet) {
    start();
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    auto shows = [&](const char* f) {
        return character->getEyes()->isFrameDisplayed(cache->findSpriteFrame(f).get());
    };
    EXPECT_TRUE(shows("elf_eyes.png"));
    stepTo(3.1f - kFrame);
    EXPECT_TRUE(shows("elf_eyes.png"));
    step(2);
    EXPECT_TRUE(shows("elf_blink.png"));
    stepTo(3.6f + kFrame);
    EXPECT_TRUE(shows("elf_eyes.png"));
}

TEST_F(CharactersTest, TheFigureSwingsBetweenPlusAndMinus12AndTheBalloonsStayStill) {
    start();
    float lo = 0.f, hi = 0.f;
    for (int i = 0; i < 6 * 60; ++i) {
        step();
        const float r = character->getFigure()->getRotation();
        lo = std::min(lo, r);
        hi = std::max(hi, r);
        EXPECT_EQ(character->getBalloons()->getRotation(), 0.f);
    }
    EXPECT_NEAR(hi, 12.f, 0.05f);
    EXPECT_NEAR(lo, -12.f, 0.05f);
    EXPECT_LE(hi, 12.f + 1e-4f);
    EXPECT_GE(lo, -12.f - 1e-4f);
    EXPECT_NE(character->getFigure()->getActionByTag(CharacterSprite::kSwingActionTag), nullptr);
}

// --------------------------------------------------------------------------------------- timeline

TEST_F(CharactersTest, UntouchedItRisesHoversFloatsAwayAndCompletesAt8Seconds) {
    start();
    const Vec2 init = character->getPosition();
    stepTo(1.f);
    EXPECT_EQ(character->getPosition(), init);
    step();
    EXPECT_GT(character->getPositionY(), init.y);
    stepTo(1.5f - kFrame);
    EXPECT_EQ(effectsPlayed("sounds/end_game.ogg"), 0);
    stepTo(1.5f);
    EXPECT_EQ(effectsPlayed("sounds/end_game.ogg"), 1);
    EXPECT_NE(character->getEndGameSoundId(), 0u);
    stepTo(3.5f - kFrame);
    EXPECT_TRUE(character->isTouchLocked());
    step();
    EXPECT_FALSE(character->isTouchLocked());
    EXPECT_NEAR(character->getPositionY(), kHover, 1e-3f);
    EXPECT_EQ(particleBursts(), 0);
    stepTo(3.6f);
    EXPECT_EQ(particleBursts(), 1);
    stepTo(4.5f);
    EXPECT_NEAR(character->getPositionY(), kHover, 1e-3f);
    step();
    EXPECT_GT(character->getPositionY(), kHover);
    stepTo(7.5f);
    EXPECT_EQ(character->getPosition(), Vec2(480.f, kExitY));
    stepTo(8.f - kFrame);
    EXPECT_EQ(completions, 0);
    step();
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(character->isTouchLocked());
    stepTo(12.f);
    EXPECT_EQ(completions, 1);
    // It stays in the layer, out of sight above.
    EXPECT_EQ(character->getParent(), layer.get());
    EXPECT_EQ(effectsPlayed("sounds/end_game.ogg"), 1);
}

// The sparkles: a burst every 0.14 s below the character's middle, each emitting for 0.5 s and
// removing itself, so only a few live at once.
TEST_F(CharactersTest, SparklesBurstEvery014Seconds) {
    start();
    stepTo(3.6f);
    ASSERT_EQ(particleBursts(), 1);
    const SuccessParticles* p = nullptr;
    for (const auto& c : character->getChildren()) {
        p = p ? p : dynamic_cast<SuccessParticles*>(c.get());
    }
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getLocalZOrder(), -1);
    EXPECT_EQ(p->getPosition(), Vec2(kW / 2, 0.25f * kH));
    EXPECT_EQ(p->getTotalParticles(), 20);
    EXPECT_FLOAT_EQ(p->getStartSize(), 44.f * 0.66f);
    EXPECT_FLOAT_EQ(p->getSettings().startSizeVar, 44.f * 0.25f);
    EXPECT_FLOAT_EQ(p->getEndSize(), 44.f);
    EXPECT_FLOAT_EQ(p->getSpeed(), 100.f);
    EXPECT_FLOAT_EQ(p->getDuration(), 0.5f);
    EXPECT_TRUE(p->isAutoRemoveOnFinish());
    EXPECT_FLOAT_EQ(p->getStartColor().r, 0.8117647f);
    stepTo(3.6f + 0.14f * 3 + 2 * kFrame);  // the repeat starts counting a step late
    EXPECT_EQ(particleBursts(), 4);
    int most = 0;
    for (int i = 0; i < 4 * 60; ++i) {
        step();
        most = std::max(most, particleBursts());
    }
    EXPECT_LE(most, 16);  // 0.5 s of emission plus at most 1.5 s of life, one every 0.14 s
}

// ------------------------------------------------------------------------------------------- tap

TEST_F(CharactersTest, TapsWhileItRisesDoNothing) {
    start();
    for (float t : {2.f, 3.f, 3.4f}) {
        stepTo(t);
        tapCharacter();
        character->handleTouch();
        EXPECT_EQ(character->getBalloons()->isPopped(), false) << t;
    }
    stepTo(8.f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(completedAtFrame, 480);
    EXPECT_EQ(effectsPlayed("sounds/bubble_pop.ogg"), 0);
}

// A tap 5 s into the show (3.5 s of music): a hop, the fall out of the bottom, then 6.2 - 3.5 = 2.7 s
// of waiting on the game clock, the completion, and the character is gone.
TEST_F(CharactersTest, ATappedCharacterFallsAndWaitsForTheMusicOnTheGameClock) {
    start();
    stepTo(5.f - kFrame);
    const float y = character->getPositionY();
    const float x = character->getPositionX();
    tapCharacter();
    EXPECT_TRUE(character->isTouchLocked());
    EXPECT_TRUE(character->getBalloons()->isPopped());
    EXPECT_EQ(effectsPlayed("sounds/bubble_pop.ogg"), 1);
    EXPECT_EQ(character->getActionByTag(CharacterSprite::kPathActionTag), nullptr);
    // The swing, the blinking and the sparkles go on.
    EXPECT_NE(character->getFigure()->getActionByTag(CharacterSprite::kSwingActionTag), nullptr);

    const float fall = (y + 1.2f * kH) * CharacterSprite::kFallTimeFactor;
    const float landed = 5.f + 0.25f + fall;
    float top = 0.f;
    while (now() < landed - kFrame) {
        step();
        top = std::max(top, character->getPositionY());
    }
    EXPECT_NEAR(top, y + 0.07f * kH, 1.f);  // the small hop
    step(2);
    EXPECT_EQ(character->getPosition(), Vec2(x, -1.2f * kH));
    const uint32_t music = character->getEndGameSoundId();
    ASSERT_NE(music, 0u);
    EXPECT_EQ(stopsOf(music), 0);

    RefPtr<CharacterSprite> keep = character;
    while (completions == 0 && now() < 12.f) {
        step();
    }
    EXPECT_NEAR(static_cast<float>(completedAtFrame) * kFrame, landed + 2.7f, 2 * kFrame);
    step();
    EXPECT_EQ(keep->getParent(), nullptr);  // removed right after
    EXPECT_EQ(stopsOf(music), 1);           // and its music with it
    stepTo(12.f);
    EXPECT_EQ(completions, 1);
}

// Later than 6.2 s after the music began, the completion follows the landing at once.
TEST_F(CharactersTest, ALateTapCompletesRightAfterTheLanding) {
    start();
    stepTo(7.8f);  // 6.3 s of music; the character is out of sight, so the hook is called directly
    const float y = character->getPositionY();
    character->handleTouch();
    const float landed = 7.8f + 0.25f + (y + 1.2f * kH) * CharacterSprite::kFallTimeFactor;
    while (completions == 0 && now() < 12.f) {
        step();
    }
    EXPECT_NEAR(static_cast<float>(completedAtFrame) * kFrame, landed, 2 * kFrame);
}

// With effects off no music plays and no start is taken: half a second after the landing.
TEST_F(CharactersTest, WithoutMusicTheWaitAfterLandingIsHalfASecond) {
    AudioEngine::getInstance()->setEffectsOn(false);
    start();
    stepTo(5.f);
    EXPECT_EQ(character->getEndGameSoundId(), 0u);
    const float y = character->getPositionY();
    character->handleTouch();
    const float landed = 5.f + 0.25f + (y + 1.2f * kH) * CharacterSprite::kFallTimeFactor;
    while (completions == 0 && now() < 12.f) {
        step();
    }
    EXPECT_NEAR(static_cast<float>(completedAtFrame) * kFrame, landed + 0.5f, 2 * kFrame);
}

// Tapped again while it falls (on the character or its balloons): nothing more happens.
TEST_F(CharactersTest, TapsWhileItFallsDoNothing) {
    start();
    stepTo(4.f);
    const Vec2 onBalloon(130.f, 600.f);  // balloon 1, above the character's own rectangle
    tapCharacter(onBalloon);
    ASSERT_TRUE(character->getBalloons()->isPopped());  // a tap on the balloons counts
    step(10);
    tapCharacter();
    tapCharacter(onBalloon);
    character->handleTouch();
    character->getBalloons()->handleTouch();
    stepTo(12.f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(effectsPlayed("sounds/bubble_pop.ogg"), 1);
}

TEST_F(CharactersTest, ATapAfterTheShowEndedDoesNothing) {
    start();
    stepTo(8.f);
    ASSERT_EQ(completions, 1);
    character->handleTouch();
    EXPECT_FALSE(character->getBalloons()->isPopped());
    stepTo(12.f);
    EXPECT_EQ(completions, 1);
}

// The scene going away takes the music with it, and no callback comes afterwards.
TEST_F(CharactersTest, LeavingWithTheSceneStopsTheMusicAndCallsNothing) {
    start();
    stepTo(2.f);
    const uint32_t music = character->getEndGameSoundId();
    ASSERT_NE(music, 0u);
    Director::getInstance()->replaceScene(Scene::create());
    step();
    EXPECT_EQ(stopsOf(music), 1);
    character = nullptr;
    layer = nullptr;
    scene = nullptr;
    stepTo(12.f);
    EXPECT_EQ(completions, 0);
}
