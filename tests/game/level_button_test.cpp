// The level button: the press look on the game clock (shows 0.05 s after the press, stays until at
// least 0.2 s after it), the tap callback inside the full bounding box, cancelling, and the done
// sticker with and without its entrance.
#include "GameTest.h"
#include "Nodes/LevelButton.h"
#include "engine/ParticleSystem.h"

using namespace eng;

namespace {

class LevelButtonTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        for (const char* sheet : {"Selector0.plist", "Selector1.plist", "Selector2.plist"}) {
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        }
        restage();
    }
    void restage() {
        Director::getInstance()->reset();
        SoundPlayer::getInstance()->reset();
        pressedWith.clear();
        scene = Scene::create();
        button = LevelButton::create(3, "space", [this](int level) { pressedWith.push_back(level); });
        ASSERT_TRUE(button) << "no space-selector.png in the built sheets";
        button->setPosition(480.f, 640.f);
        scene->addChild(button);
        Director::getInstance()->runWithScene(scene);
    }
    bool showsPressed() const {
        return button->isFrameDisplayed(
            SpriteFrameCache::getInstance()->findSpriteFrame("space-pressed.png").get());
    }
    bool showsNormal() const {
        return button->isFrameDisplayed(
            SpriteFrameCache::getInstance()->findSpriteFrame("space-selector.png").get());
    }
    // The look after each of `n` frames: 'P' pressed, '-' normal.
    std::string looks(int n) {
        std::string out;
        for (int i = 0; i < n; ++i) {
            ticks(1);
            out += showsPressed() ? 'P' : (showsNormal() ? '-' : '?');
        }
        return out;
    }
    Vec2 centre() const { return button->getPosition(); }

    RefPtr<Scene> scene;
    RefPtr<LevelButton> button;
    std::vector<int> pressedWith;
};

TEST_F(LevelButtonTest, FactoryNeedsTheSelectorFrameAndListensAfterTheSceneGraph) {
    EXPECT_FALSE(LevelButton::create(0, "kite", nullptr));
    EXPECT_TRUE(logged("kite-selector.png"));
    EXPECT_EQ(button->getLevelIndex(), 3);
    EXPECT_EQ(button->pressedFrame(), "space-pressed.png");
    EXPECT_FALSE(button->isSceneGraphPriority());
    EXPECT_TRUE(button->getTouchListener()->isRegistered());
}

// A sign whose own picture is missing wears its pressed one, so its toy can still be chosen.
TEST_F(LevelButtonTest, WithoutItsPictureTheSignWearsThePressedOne) {
    SpriteFrameCache::getInstance()->removeSpriteFrameByName("space-selector.png");
    restage();
    EXPECT_TRUE(showsPressed());
    button->touchDown(centre());
    button->touchUp(centre());
    EXPECT_EQ(pressedWith, std::vector<int>{3});
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("Selector1.plist");
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Selector1.plist");
}

// Frame by frame at 60 a second, from a press made between two frames. The pressed picture comes
// with the 3rd frame (0.05 s); a quick tap keeps it to the 12th (0.2 s), the reset lands a step later.
TEST_F(LevelButtonTest, PressLookFollowsTheGameClock) {
    struct Case {
        const char* name;
        int liftAfter;  // frames from press to lift (or cancel)
        bool cancel;
        std::string look;
    };
    const std::vector<Case> cases = {
        {"tap of one frame", 1, false, "--PPPPPPPPPP----"},
        {"tap of 0.1 s", 6, false, "--PPPPPPPPPP----"},
        {"press of 0.25 s", 15, false, "--PPPPPPPPPPPPP--"},
        {"cancelled within 0.05 s", 2, true, "----------------"},
        {"cancelled later", 8, true, "--PPPPPP--------"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restage();
        button->touchDown(centre());
        std::string seen = looks(c.liftAfter);
        if (c.cancel) {
            button->cancelTouch();
        } else {
            button->touchUp(centre());
            // The callback has run inside the lift.
            EXPECT_EQ(pressedWith, std::vector<int>{3});
        }
        seen += looks(static_cast<int>(c.look.size()) - c.liftAfter);
        EXPECT_EQ(seen, c.look);
        if (c.cancel) {
            EXPECT_TRUE(pressedWith.empty());
        }
    }
}

// The lift is tested against the whole bounding box, not the 75 % box the menu presses in.
TEST_F(LevelButtonTest, LiftCallsBackOnlyWithinTheBoundingBox) {
    const Rect box = button->getBoundingBox();
    struct Case {
        Vec2 point;
        bool calls;
    };
    const std::vector<Case> cases = {
        {{box.getMinX() + 2.f, box.getMinY() + 2.f}, true},  // outside the 75 % box, inside the full one
        {{box.getMaxX(), box.getMaxY()}, true},
        {{box.getMaxX() + 1.f, centre().y}, false},
        {{centre().x, box.getMinY() - 1.f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        restage();
        button->touchDown(centre());
        ticks(15);
        button->touchUp(c.point);
        EXPECT_EQ(pressedWith.size(), c.calls ? 1u : 0u);
        ticks(1);
        EXPECT_TRUE(showsNormal());
    }
}

// A second press while the first tap's delayed reset is pending: the reset is dropped, so the
// pressed picture stays on without a blink.
TEST_F(LevelButtonTest, PressingAgainDropsThePendingReset) {
    button->touchDown(centre());
    ticks(1);
    button->touchUp(centre());
    std::string seen = looks(5);
    button->touchDown(centre());
    seen += looks(30);
    EXPECT_EQ(seen, "-PPPP" + std::string(30, 'P'));
}

TEST_F(LevelButtonTest, PlainStickerShowsAtOnceWithoutBurstOrSound) {
    button->addDoneSticker(false);
    Sprite* sticker = button->getDoneSticker();
    ASSERT_NE(sticker, nullptr);
    const Size s = button->getContentSize();
    EXPECT_FLOAT_EQ(sticker->getScale(), 0.83f);
    EXPECT_NEAR(sticker->getPositionX(), 0.257f * s.width, 1e-3);
    EXPECT_NEAR(sticker->getPositionY(), 0.707f * s.height, 1e-3);
    EXPECT_EQ(sticker->getParent(), button.get());
    tickSeconds(2.f);
    EXPECT_FLOAT_EQ(sticker->getScale(), 0.83f);
    EXPECT_EQ(effectsPlayed("sounds/home_particles.ogg"), 0);
    for (const RefPtr<Node>& child : button->getChildren()) {
        EXPECT_EQ(dynamic_cast<ParticleSystem*>(child.get()), nullptr);
    }
}

TEST_F(LevelButtonTest, AnimatedStickerGrowsInAfterHalfASecondWithABurst) {
    button->addDoneSticker(true);
    Sprite* sticker = button->getDoneSticker();
    ASSERT_NE(sticker, nullptr);
    auto burst = [this]() -> ParticleSystem* {
        for (const RefPtr<Node>& child : button->getChildren()) {
            if (auto* p = dynamic_cast<ParticleSystem*>(child.get())) {
                return p;
            }
        }
        return nullptr;
    };
    ticks(29);
    EXPECT_EQ(sticker->getScale(), 0.f);
    EXPECT_EQ(burst(), nullptr);
    EXPECT_EQ(effectsPlayed("sounds/home_particles.ogg"), 0);
    ticks(1);  // 0.5 s
    ParticleSystem* p = burst();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getLocalZOrder(), 20);
    EXPECT_EQ(p->getPosition(), sticker->getPosition());
    const ParticleSystem::Settings& s = p->getSettings();
    EXPECT_EQ(s.totalParticles, 10);
    EXPECT_FLOAT_EQ(s.startSize, 0.66f * 36.f);
    EXPECT_FLOAT_EQ(s.startSizeVar, 0.25f * 36.f);
    EXPECT_FLOAT_EQ(s.endSize, 36.f);
    EXPECT_FLOAT_EQ(s.speed, 100.f);
    EXPECT_FLOAT_EQ(s.duration, 0.5f);
    EXPECT_NEAR(s.startColor.r, 207.f / 255.f, 1e-6);
    EXPECT_NEAR(s.startColor.b, 211.f / 255.f, 1e-6);
    EXPECT_TRUE(s.autoRemoveOnFinish);
    const auto sounds = sound()->callsOf("playEffect");
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_FALSE(sounds[0].loop);
    EXPECT_FLOAT_EQ(sounds[0].gain, 1.f);
    ticks(60);  // 1.5 s: grown
    EXPECT_NEAR(sticker->getScale(), 0.83f, 1e-5);
    tickSeconds(4.f);
    EXPECT_EQ(burst(), nullptr) << "the burst removes itself";
}

}  // namespace
