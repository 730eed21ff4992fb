/*
 * Plays animations on a sprite in steps of 1/60 s and checks which frame is shown after each step.
 * The fixture cuts four frames from one texture and gives the sprite the last of them as its own.
 * Its run method steps the director and writes the frames shown as a string of digits, so a whole
 * playback is compared with one literal. The director is a shared instance, reset before and after
 * each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../fixtures/assets/AssetFixtures.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

using namespace eng;

class AnimateTest : public ::testing::Test {
protected:
    // The frames lie side by side, 4 pixels wide, so frame 2 starts at x = 8. The own frame is
    // number 3, which makes a 3 in the strings mean that the sprite is back to it.
    void SetUp() override {
        Director::getInstance()->reset();
        texture = Texture2D::createWithRGBA(std::vector<uint8_t>(16 * 4 * 4, 255), 16, 4, false);
        for (int i = 0; i < 4; ++i) {
            frames.push_back(SpriteFrame::create(texture, Rect(float(i * 4), 0, 4, 4)));
        }
        own = frames[3];
        sprite = Sprite::createWithSpriteFrame(own);
        scene = Scene::create();
        scene->addChild(sprite);
        Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override { Director::getInstance()->reset(); }

    // Which of the frames the sprite shows: 0..3, or -1 for none of them.
    int shown() const {
        for (size_t i = 0; i < frames.size(); ++i) {
            if (sprite->isFrameDisplayed(frames[i].get())) {
                return int(i);
            }
        }
        return -1;
    }
    // Steps `n` frames of 1/60 s and records the frame shown after each.
    std::string run(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) {
            Director::getInstance()->tick(1.f / 60);
            // If none of the frames is displayed, shown gives -1 and the character is '/', which
            // fits none of the expected strings.
            s += char('0' + shown());
        }
        return s;
    }

    RefPtr<Texture2D> texture;
    std::vector<RefPtr<SpriteFrame>> frames;
    RefPtr<SpriteFrame> own;
    RefPtr<Sprite> sprite;
    RefPtr<Scene> scene;
};

TEST_F(AnimateTest, EachFrameShowsForItsDelayThenTheOwnFrameComesBackIfAsked) {
    struct Case {
        bool restore;
        unsigned loops;
        const char* expected;  // frame after each 1/60 s step; '3' is the sprite's own frame
    };
    const Case cases[] = {
        // 0.1 s per frame = 6 steps: frame 1 from step 6 (0.1 s), frame 2 from step 12, the end at 18.
        {true, 1, "000001111112222223333"},
        {false, 1, "000001111112222222222"},
        {false, 2, "000001111112222220000001111112222222222"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "restore " << c.restore << " loops " << c.loops);
        // A case without restore leaves frame 2 on the sprite, so the own frame is put back before
        // the next case.
        sprite->stopAllActions();
        sprite->setSpriteFrame(own);
        RefPtr<Animation> animation =
            Animation::createWithSpriteFrames({frames[0], frames[1], frames[2]}, 0.1f, c.loops);
        animation->setRestoreOriginalFrame(c.restore);
        EXPECT_FLOAT_EQ(animation->getDuration(), 0.3f * float(c.loops));
        sprite->runAction(Animate::create(animation));
        // The string's length sets the number of steps. With two loops the second round starts at
        // step 18, and frame 2 stays on after the end at step 36.
        EXPECT_EQ(run(int(std::string(c.expected).size())), c.expected);
        EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(AnimateTest, PauseThenTwoFramesForeverShowsTheOwnFrameDuringThePause) {
    SpriteFrameCache::getInstance()->addSpriteFrame(frames[0], "blink1.png");
    SpriteFrameCache::getInstance()->addSpriteFrame(frames[1], "blink2.png");
    RefPtr<Animation> animation = Animation::create(0.05f);
    animation->addSpriteFrameWithName("blink1.png");
    animation->addSpriteFrameWithName("blink2.png");
    {
        fixtures::LogCatcher logs;
        animation->addSpriteFrameWithName("missing.png");  // skipped
        EXPECT_TRUE(logs.has({"missing.png"}));
    }
    animation->setRestoreOriginalFrame(true);
    ASSERT_EQ(animation->getFrames().size(), 2u);
    sprite->runAction(
        RepeatForever::create(Sequence::create(DelayTime::create(0.1f), Animate::create(animation))));
    // The pause ends at step 6, where the first frame shows; 3 steps each; the own frame is back at
    // step 12, when the next pause begins.
    EXPECT_EQ(run(24), "333330001113333330001113");
    // The cache is a shared instance, so the two names would otherwise still be there for later
    // tests.
    SpriteFrameCache::getInstance()->removeSpriteFrames();
}

TEST_F(AnimateTest, StoppingEarlyStillRestoresAndNonSpritesAreLeftAlone) {
    RefPtr<Animation> animation = Animation::createWithSpriteFrames({frames[0], frames[1]}, 0.5f);
    animation->setRestoreOriginalFrame(true);
    sprite->runAction(Animate::create(animation));
    EXPECT_EQ(run(2), "00");
    // Frame 0 lasts 0.5 s, so after two steps the animation is far from its end. Stopping it must
    // restore the own frame too.
    sprite->stopAllActions();
    EXPECT_EQ(shown(), 3);

    RefPtr<Node> plain = Node::create();
    scene->addChild(plain);
    fixtures::LogCatcher logs;
    plain->runAction(Animate::create(animation));
    run(40);
    EXPECT_TRUE(logs.has({"not a sprite"}));
    EXPECT_FALSE(Animate::create(nullptr));
}

TEST_F(AnimateTest, ReverseAndClonePlayTheSameFrames) {
    RefPtr<Animation> animation =
        Animation::createWithSpriteFrames({frames[0], frames[1], frames[2]}, 1.f / 30);
    RefPtr<Animate> forward = Animate::create(animation);
    sprite->runAction(forward->reverse());
    // 1/30 s is two steps, and a change shows in the step that reaches it: frame 1 from step 2,
    // and frame 0 from step 4 on, staying after the end at step 6.
    EXPECT_EQ(run(6), "211000");
    sprite->runAction(forward->clone());
    EXPECT_EQ(run(6), "011222");
}
