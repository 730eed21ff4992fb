// The celebration effects: the fade of a node with its direct children, and the sparkle burst's
// defaults and emission.
#include "GameTest.h"

#include <filesystem>
#include <string>

#include <unistd.h>

#include "Actions/DeepFade.h"
#include "Nodes/SuccessParticles.h"
#include "engine/ActionInstant.h"
#include "engine/TextureCache.h"

using namespace eng;

namespace {

// Each test starts with an empty scene already running, so ticks() steps the actions and particles
// of whatever is put under it, at sixty ticks a second. The fade tests build small trees with
// addNode and count ticks, because an opacity can be worked out exactly for a given frame. The
// sparkle tests read an emitter's settings straight after creation and add it to the scene only
// where its births are counted.
class EffectsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    // The opacity is set for each node separately, so a test can start a child at another value
    // than its parent. The parent must not be null, as the node is attached before it is returned.
    RefPtr<Node> addNode(Node* parent, uint8_t opacity) {
        RefPtr<Node> n = Node::create();
        n->setOpacity(opacity);
        parent->addChild(n);
        return n;
    }

    RefPtr<Scene> scene;
};

}  // namespace

// ------------------------------------------------------------------------------------------ fade

TEST_F(EffectsTest, ADeepFadeTakesTheNodeAndItsChildrenTogether) {
    RefPtr<Node> base = addNode(scene.get(), 255);
    RefPtr<Node> a = addNode(base.get(), 255);
    RefPtr<Node> b = addNode(base.get(), 255);
    // Half a second is 30 ticks, so the first 15 bring the fade exactly half way.
    base->runAction(DeepFadeTo::create(0.5f, 0));
    ticks(15);
    // 255 x 0.5 = 127.5, cut to 127.
    EXPECT_EQ(base->getOpacity(), 127);
    EXPECT_EQ(a->getOpacity(), 127);
    EXPECT_EQ(b->getOpacity(), 127);
    ticks(15);
    EXPECT_EQ(base->getOpacity(), 0);
    EXPECT_EQ(a->getOpacity(), 0);
    EXPECT_EQ(b->getOpacity(), 0);
    // The finished action is gone in the same tick that brings the opacity to 0.
    EXPECT_EQ(base->getNumberOfRunningActions(), 0u);
}

TEST_F(EffectsTest, ADeepFadeStartsFromTheNodesOwnOpacity) {
    RefPtr<Node> base = addNode(scene.get(), 100);
    // The child starts far from its parent on purpose: fading from its own 10 it would show 13
    // after one tick, not 101.
    RefPtr<Node> child = addNode(base.get(), 10);
    base->runAction(DeepFadeTo::create(1.f, 200));
    // The child jumps to the parent's value at the first update: 100 + 100 / 60, cut.
    ticks(1);
    EXPECT_EQ(base->getOpacity(), 101);
    EXPECT_EQ(child->getOpacity(), 101);
    // With the first tick this makes 30 of 60, so 100 + 100 x 0.5 = 150.
    ticks(29);
    EXPECT_EQ(base->getOpacity(), 150);
    EXPECT_EQ(child->getOpacity(), 150);
    ticks(30);
    EXPECT_EQ(base->getOpacity(), 200);
    EXPECT_EQ(child->getOpacity(), 200);
}

TEST_F(EffectsTest, ChildrenAddedDuringTheFadeJoinFromTheNextUpdate) {
    RefPtr<Node> base = addNode(scene.get(), 255);
    base->runAction(DeepFadeTo::create(0.5f, 0));
    ticks(15);
    // The node joins after the fifteenth update, so it keeps its own 255 until the next one writes
    // to it.
    RefPtr<Node> late = addNode(base.get(), 255);
    EXPECT_EQ(late->getOpacity(), 255);
    ticks(1);
    // 255 - 255 x 16 / 30 = 119.
    EXPECT_EQ(base->getOpacity(), 119);
    EXPECT_EQ(late->getOpacity(), 119);
    ticks(14);
    EXPECT_EQ(late->getOpacity(), 0);
}

TEST_F(EffectsTest, ADeepFadeLeavesGrandchildrenAlone) {
    RefPtr<Node> base = addNode(scene.get(), 255);
    RefPtr<Node> child = addNode(base.get(), 255);
    // 200 is neither end of the fade, so any write to the grandchild would show.
    RefPtr<Node> grandchild = addNode(child.get(), 200);
    base->runAction(DeepFadeTo::create(0.5f, 0));
    ticks(30);
    EXPECT_EQ(child->getOpacity(), 0);
    EXPECT_EQ(grandchild->getOpacity(), 200);
}

TEST_F(EffectsTest, ADeepFadeCannotBeReversedAndSaysSo) {
    RefPtr<DeepFadeTo> fade = DeepFadeTo::create(0.5f, 0);
    // The result is null, so a caller has to check it before running it.
    EXPECT_EQ(fade->reverse(), nullptr);
    EXPECT_TRUE(logged("Classes/Actions/DeepFade"));
    EXPECT_TRUE(logged("reverse"));
}

TEST_F(EffectsTest, ACloneOfADeepFadeKeepsDurationAndOpacityAndRunsOnItsOwn) {
    RefPtr<DeepFadeTo> fade = DeepFadeTo::create(0.75f, 40);
    RefPtr<Action> copy = fade->clone();
    auto* c = dynamic_cast<DeepFadeTo*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, fade.get());
    EXPECT_FLOAT_EQ(c->getDuration(), 0.75f);
    EXPECT_EQ(c->getToOpacity(), 40);

    RefPtr<Node> one = addNode(scene.get(), 255);
    // The clone starts 15 ticks later and from 140, so progress or a start value shared with the
    // first fade would show. When the first ends after its 45 ticks, the clone has done 30 of 45
    // and stands near 140 - 100 x 30 / 45 = 73.
    RefPtr<Node> two = addNode(scene.get(), 140);
    one->runAction(fade);
    ticks(15);
    two->runAction(copy);
    ticks(30);
    EXPECT_EQ(one->getOpacity(), 40);
    EXPECT_GT(two->getOpacity(), 40);
    ticks(15);
    EXPECT_EQ(two->getOpacity(), 40);
}

TEST_F(EffectsTest, ADeepFadeInASequenceFinishesBeforeTheNextStep) {
    RefPtr<Node> base = addNode(scene.get(), 255);
    RefPtr<Node> child = addNode(base.get(), 255);
    int called = 0;
    // The callback runs in the fade's last tick, the thirtieth, after the final opacities are
    // written; that is why it can already find the child at 0.
    base->runAction(Sequence::create(DeepFadeTo::create(0.5f, 0), CallFunc::create([&] {
                                         ++called;
                                         EXPECT_EQ(child->getOpacity(), 0);
                                     })));
    ticks(29);
    EXPECT_EQ(called, 0);
    ticks(1);
    EXPECT_EQ(called, 1);
}

// ------------------------------------------------------------------------------------- sparkles

TEST_F(EffectsTest, SparklesHaveTheGamesDefaults) {
    RefPtr<SuccessParticles> p = SuccessParticles::createWithTotalParticles(20);
    ASSERT_TRUE(p);
    const ParticleSystem::Settings& s = p->getSettings();
    EXPECT_EQ(s.totalParticles, 20);
    EXPECT_TRUE(p->isBlendAdditive());
    // Emission has no end of its own, so a caller who wants a short burst must set a duration.
    EXPECT_EQ(s.duration, ParticleSystem::kDurationInfinity);
    EXPECT_EQ(s.gravity, Vec2(0, 0));
    EXPECT_EQ(s.radialAccel, 0.f);
    EXPECT_EQ(s.radialAccelVar, 0.f);
    EXPECT_EQ(s.speed, 20.f);
    EXPECT_EQ(s.speedVar, 5.f);
    EXPECT_EQ(s.angle, 90.f);
    // A variance of 360 around the angle sends sparks in every direction.
    EXPECT_EQ(s.angleVar, 360.f);
    EXPECT_EQ(s.posVar, Vec2(0, 0));
    EXPECT_EQ(s.life, 1.f);
    EXPECT_EQ(s.lifeVar, 0.5f);
    EXPECT_EQ(s.startSize, 30.f);
    EXPECT_EQ(s.startSizeVar, 10.f);
    EXPECT_EQ(s.endSize, ParticleSystem::kStartSizeEqualToEndSize);
    EXPECT_EQ(s.emissionRate, 20.f);
    EXPECT_FLOAT_EQ(s.startColor.r, 0.76f);
    EXPECT_FLOAT_EQ(s.startColor.g, 0.25f);
    EXPECT_FLOAT_EQ(s.startColor.b, 0.12f);
    EXPECT_FLOAT_EQ(s.startColor.a, 1.f);
    EXPECT_FLOAT_EQ(s.startColorVar.r + s.startColorVar.g + s.startColorVar.b + s.startColorVar.a, 0.f);
    // The colour ends in black at full alpha: with additive blending black adds nothing, so a
    // spark dies away without its alpha falling.
    EXPECT_FLOAT_EQ(s.endColor.r + s.endColor.g + s.endColor.b, 0.f);
    EXPECT_FLOAT_EQ(s.endColor.a, 1.f);
    EXPECT_FLOAT_EQ(s.endColorVar.r + s.endColorVar.g + s.endColorVar.b + s.endColorVar.a, 0.f);
    EXPECT_EQ(p->getPosition(), Vec2(480, 640));

    ASSERT_NE(p->getTexture(), nullptr);
    // The cache hands out one texture per picture, so equal pointers prove that the emitter uses
    // the cached one.
    EXPECT_EQ(p->getTexture(), TextureCache::getInstance()->addImage("fire.png").get());

    // The rate follows the number asked for; it is not a fixed 20.
    EXPECT_EQ(SuccessParticles::createWithTotalParticles(7)->getEmissionRate(), 7.f);
}

TEST_F(EffectsTest, TwentySparklesComeTwentyASecondUntilTheCallersDurationEnds) {
    RefPtr<SuccessParticles> p = SuccessParticles::createWithTotalParticles(20);
    ASSERT_TRUE(p);
    // Long lives, so that every particle born is still there to be counted.
    p->setLife(10.f);
    // Without variance each life is exactly 10 s, far longer than the one second this test runs.
    p->setLifeVar(0.f);
    p->setDuration(0.5f);
    scene->addChild(p);
    // 15 ticks are a quarter of a second: 20 x 0.25 = 5 births.
    ticks(15);
    EXPECT_EQ(p->getParticleCount(), 5);
    ticks(15);
    EXPECT_EQ(p->getParticleCount(), 10);
    // Ten is still below the limit of 20 particles, so it is the duration that stops the births
    // here, not a full emitter.
    ticks(30);
    EXPECT_EQ(p->getParticleCount(), 10) << "emitted after its duration";
    EXPECT_FALSE(p->isActive());
}

TEST_F(EffectsTest, SparklesWithTheirOwnLivesEmitTwentyASecond) {
    RefPtr<SuccessParticles> p = SuccessParticles::createWithTotalParticles(20);
    scene->addChild(p);
    // The shortest life is 0.5 s: up to then none has died.
    ticks(27);
    // 27 ticks are 0.45 s, and 20 x 0.45 = 9.
    EXPECT_EQ(p->getParticleCount(), 9);
    EXPECT_TRUE(p->isActive());
}

TEST_F(EffectsTest, SparklesWithoutTheirPictureStillWork) {
    // The process id in the name keeps test processes running side by side out of each other's
    // folder.
    const std::filesystem::path empty =
        std::filesystem::temp_directory_path() / ("effects_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(empty);
    // A fire.png cached by an earlier test would otherwise be found without looking for the file.
    TextureCache::getInstance()->removeAllTextures();
    FileUtils::getInstance()->setResourceRoot(empty.string());
    RefPtr<SuccessParticles> p = SuccessParticles::createWithTotalParticles(20);
    // The real root comes back before the first assertion, so a failure below cannot leave later
    // tests without their resources.
    FileUtils::getInstance()->setResourceRoot(GAME_RESOURCES_DIR);
    std::filesystem::remove_all(empty);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->getTexture(), nullptr);
    EXPECT_TRUE(logged("fire.png"));
    scene->addChild(p);
    ticks(30);
    // Half a second still gives 20 x 0.5 = 10 births: the missing picture does not hold up
    // emission.
    EXPECT_EQ(p->getParticleCount(), 10);
}

TEST_F(EffectsTest, NoSparklesWithoutParticles) {
    // Zero and negative counts both give a null pointer instead of an emitter that never emits.
    EXPECT_FALSE(SuccessParticles::createWithTotalParticles(0));
    EXPECT_FALSE(SuccessParticles::createWithTotalParticles(-3));
}
