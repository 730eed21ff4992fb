// The home screen's living things and their answers to a touch: Santa's faces, voices and bubbles,
// the spins of the headline's and the factory's cogs, the ornaments' drop and jump, the chimneys'
// sparkles, the stars taking turns out of the chimneys, Santa's bobbing and the snow.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "HomeScreenTest.h"
#include "engine/ParticleSystem.h"

using namespace eng;

namespace {

std::vector<ParticleSystem*> particleSystemsOn(const Node* node) {
    std::vector<ParticleSystem*> out;
    for (const auto& child : node->getChildren()) {
        if (auto* p = dynamic_cast<ParticleSystem*>(child.get())) {
            out.push_back(p);
        }
    }
    return out;
}

bool shows(const Sprite* s, const std::string& frame) {
    return s->isFrameDisplayed(SpriteFrameCache::getInstance()->findSpriteFrame(frame).get());
}

}  // namespace

class DecorationsTest : public HomeScreenTest {
protected:
    void SetUp() override {
        HomeScreenTest::SetUp();
        startInteractiveHome();
        h = home->getContentSize().height;
    }
    Vec2 wheelBesideSanta() const {
        const Rect wheel = home->getFactoryWheel()->getBoundingBox();
        return home->getFactoryPart()->convertToWorldSpace(Vec2(wheel.getMaxX() - 15.f, wheel.getMidY()));
    }
    Vec2 chimneysTop() const { return world(home->getChimneys(), Vec2(40.f, 330.f)); }
    Vec2 ballOf(const Sprite* ornament) const { return centre(ornament->getChildren().front().get()); }

    float h = 0.f;
};

TEST_F(DecorationsTest, SantaCyclesHisFourFacesUnderHisHatWithAVoiceAndBubblesEachTap) {
    const int heads[] = {2, 3, 4, 1};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        sound()->clearCalls();
        tap(centre(home->getSantaBody()));
        EXPECT_EQ(home->getHeadPictureNumber(), heads[i]);
        EXPECT_TRUE(shows(home->getSantaHead(), "santa_head_" + std::to_string(heads[i]) + ".png"));
        EXPECT_EQ(home->getSantaHat()->getOpacity(), 255) << "Santa is bald on this face";
        const auto played = sound()->callsOf("playEffect");
        ASSERT_EQ(played.size(), 1u);
        const std::string& file = played.front().path;
        const size_t at = file.find("sounds/home_santa_touch_");
        ASSERT_NE(at, std::string::npos) << file;
        EXPECT_NE(std::string("0123").find(file[at + 24]), std::string::npos) << file;
    }
    const auto bubbles = particleSystemsOn(home->getSantaHead());
    ASSERT_EQ(bubbles.size(), 4u);
    const Size head = home->getSantaHead()->getContentSize();
    const ParticleSystem::Settings& s = bubbles.front()->getSettings();
    EXPECT_EQ(s.totalParticles, 40);
    EXPECT_FLOAT_EQ(s.duration, 1.3f);
    EXPECT_FLOAT_EQ(s.emissionRate, 15.f);
    EXPECT_FLOAT_EQ(s.speed, 160.f);
    EXPECT_FLOAT_EQ(s.startSize, 0.025f * h);
    EXPECT_FLOAT_EQ(s.endSize, 0.03f * h);
    EXPECT_EQ(s.posVar, Vec2(0.125f * head.width, 0.07f * head.height));
    EXPECT_FLOAT_EQ(s.startColorVar.r, 0.f);
    EXPECT_FLOAT_EQ(s.endColor.a, 0.f);
    EXPECT_NE(bubbles.front()->getTexture(), nullptr);
    EXPECT_EQ(bubbles.front()->getPosition(), Vec2(0.54f * head.width, 0.56f * head.height));
    tickSeconds(7.f);  // 1.3 s of bubbles living at most 4.5 s
    EXPECT_TRUE(particleSystemsOn(home->getSantaHead()).empty());
}

TEST_F(DecorationsTest, CogsWhirlOnceWhenTouchedThenTurnSlowlyAgain) {
    struct Cog {
        const char* name;
        std::function<Sprite*()> node;
        std::function<Vec2()> touch;
        float spin, spinSeconds, slow, slowSeconds;
        const char* effect;
    };
    const Cog cogs[] = {
        {"headline cog 1", [this] { return home->getHeadlineCog1(); },
         [this] { return centre(home->getHeadline()); }, -360.f, 1.f, -90.f, 5.f, "sounds/logo_cogs.ogg"},
        {"headline cog 2", [this] { return home->getHeadlineCog2(); },
         [this] { return centre(home->getHeadline()); }, 360.f, 1.f, 90.f, 5.f, "sounds/logo_cogs.ogg"},
        {"factory wheel", [this] { return home->getFactoryWheel(); }, [this] { return wheelBesideSanta(); },
         -360.f, 1.25f, -90.f, 6.f, "sounds/cogs.ogg"},
        {"factory cog 2", [this] { return home->getFactoryCog2(); }, [this] { return wheelBesideSanta(); },
         360.f, 1.25f, 90.f, 4.f, "sounds/cogs.ogg"},
        {"factory cog 1", [this] { return home->getFactoryCog1(); },
         [this] { return centre(home->getFactoryCog1()); }, -360.f, 1.25f, -90.f, 4.f, "sounds/cogs.ogg"},
    };
    for (const Cog& c : cogs) {
        SCOPED_TRACE(c.name);
        Sprite* cog = c.node();
        const int spinFrames = static_cast<int>(c.spinSeconds * 60);
        const int before = effectsPlayed(c.effect);
        tap(c.touch());  // the frame of the tap is the spin's first
        EXPECT_EQ(effectsPlayed(c.effect), before + 1);
        // A second touch half way starts the whole turn again from where the cog is.
        ticks(spinFrames / 2 - 1);
        const float restart = cog->getRotation();
        tap(c.touch());
        ticks(spinFrames - 1);
        const float spun = cog->getRotation();
        EXPECT_NEAR(spun - restart, c.spin, 0.01f);
        tickSeconds(c.slowSeconds);
        EXPECT_NEAR(cog->getRotation() - spun, c.slow, 0.5f);
    }
}

TEST_F(DecorationsTest, OrnamentsDropInThenJumpOutOfViewAndBack) {
    ASSERT_EQ(home->getOrnaments().size(), 2u);
    const struct { float x, top; } hang[] = {{0.88f, 2.05f}, {0.76f, 2.24f}};
    const float w = home->getContentSize().width;
    for (size_t i = 0; i < 2; ++i) {
        const Sprite* o = home->getOrnaments()[i];
        EXPECT_FLOAT_EQ(o->getPositionY(), 2.f * h + o->getContentSize().height);  // above the top edge
    }
    ticks(96);  // 1.6 s: still up there
    EXPECT_FLOAT_EQ(home->getOrnaments()[0]->getPositionY(),
                    2.f * h + home->getOrnaments()[0]->getContentSize().height);
    ticks(60);  // the 1.0 s elastic drop
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Sprite* o = home->getOrnaments()[i];
        EXPECT_FLOAT_EQ(o->getPositionX(), hang[i].x * w);
        EXPECT_NEAR(o->getBoundingBox().getMaxY(), hang[i].top * h, 0.01f);
    }

    Sprite* ornament = home->getOrnaments()[0];
    Sprite* ball = static_cast<Sprite*>(ornament->getChildren().front().get());
    const Vec2 rest = ornament->getPosition();
    const float lift = 1.1f * ornament->getContentSize().height;
    const Vec2 touch = ballOf(ornament);
    tap(touch);  // the frame of the tap is the jump's first
    EXPECT_NE(ornament->getActionByTag(Home::kOrnamentJumpTag), nullptr);
    ticks(10);
    tap(touch);  // during the jump: it does not jump again
    EXPECT_EQ(effectsPlayed("sounds/ornament.ogg"), 1);
    ticks(30);  // 0.7 s: yanked up
    EXPECT_NEAR(ornament->getPositionY(), rest.y + lift, 0.01f);
    ticks(121);  // 2.0 s up there, then 0.01 s to vanish
    EXPECT_EQ(ball->getDisplayedOpacity(), 0);
    ticks(42);  // back down unseen
    EXPECT_NEAR(ornament->getPositionY(), rest.y, 0.01f);
    EXPECT_LT(ornament->getOpacity(), 10);  // a few thousandths of a second into its fade-in
    ticks(30);                              // and fading in
    EXPECT_EQ(ball->getDisplayedOpacity(), 255);
    EXPECT_EQ(ornament->getActionByTag(Home::kOrnamentJumpTag), nullptr);
    tap(touch);
    EXPECT_EQ(effectsPlayed("sounds/ornament.ogg"), 2);
}

TEST_F(DecorationsTest, ChimneysPuffOverlappingSparklesThatRemoveThemselves) {
    Sprite* cloud = home->getCloud();
    const size_t others = particleSystemsOn(cloud).size();
    tap(chimneysTop());
    ticks(10);
    tap(chimneysTop());
    EXPECT_EQ(effectsLike("sounds/chimney"), 2);
    ticks(10);  // the fireworks look sends a spark about every eighth of a second
    const auto bursts = particleSystemsOn(cloud);
    ASSERT_EQ(bursts.size(), others + 4);
    const std::vector<Vec2>& points = home->getChimneyPoints();
    ASSERT_EQ(points.size(), 2u);
    for (ParticleSystem* p : bursts) {
        EXPECT_EQ(p->getLocalZOrder(), -2);
        EXPECT_TRUE(p->getPosition() == points[0] || p->getPosition() == points[1]);
        EXPECT_EQ(p->getTotalParticles(), 30);
        EXPECT_FLOAT_EQ(p->getDuration(), 2.5f);
        EXPECT_FLOAT_EQ(p->getSpeed(), 170.f);
        EXPECT_FLOAT_EQ(p->getStartSize(), 0.018f * h);
        EXPECT_FLOAT_EQ(p->getEndSize(), 0.03f * h);
        EXPECT_NE(p->getTexture(), nullptr);
        EXPECT_GT(p->getParticleCount(), 0);
    }
    tickSeconds(8.f);  // 2.5 s of emission, lives of at most 4.5 s
    EXPECT_EQ(particleSystemsOn(cloud).size(), others);
}

TEST_F(DecorationsTest, StarsTakeTurnsOutOfTheChimneys) {
    // The factory's entrance ran in the first frame's set-up; startInteractiveHome stepped nothing.
    const std::vector<Vec2>& points = home->getChimneyPoints();
    const auto& stars = home->getStars();
    ASSERT_EQ(stars.size(), 6u);
    for (const auto& star : stars) {
        EXPECT_EQ(star->getParent(), home->getCloud());
        EXPECT_EQ(star->getLocalZOrder(), -2);
    }
    ticks(359);
    EXPECT_EQ(stars[3]->getOpacity(), 0);
    EXPECT_FLOAT_EQ(stars[2]->getPositionX(), points[0].x);  // star 2 is out since 4.5 s
    ticks(1);                                                // 6 s: star 3 leaves the second chimney
    EXPECT_EQ(stars[3]->getPosition(), points[1]);
    EXPECT_EQ(stars[3]->getOpacity(), 255);
    // Up 0.15 H in 0.0015 H seconds (1.92 s here) while fading out, and back down as long.
    ticks(115);
    EXPECT_NEAR(stars[3]->getPositionY(), points[1].y + 0.15f * h, 0.5f);
    EXPECT_LT(stars[3]->getOpacity(), 255);
    ticks(120);  // down again, shown again, waiting 2 to 4 s for the next shot
    EXPECT_EQ(stars[3]->getPosition(), points[1]);
    EXPECT_EQ(stars[3]->getOpacity(), 255);
}

TEST_F(DecorationsTest, SantaBobsBehindTheCloud) {
    Sprite* body = home->getSantaBody();
    const float y0 = body->getPositionY();
    const float dip = 0.04f * body->getContentSize().height;
    ticks(105);
    EXPECT_NEAR(body->getPositionY(), y0 - dip, 0.01f);
    ticks(105);
    EXPECT_NEAR(body->getPositionY(), y0, 0.01f);
}

TEST_F(DecorationsTest, SnowFallsFromBothScreensOneEmitterAPicture) {
    const auto emitters = particleSystemsOn(home.get());
    ASSERT_EQ(emitters.size(), 12u);
    const float w = home->getContentSize().width;
    for (size_t i = 0; i < emitters.size(); ++i) {
        SCOPED_TRACE(i);
        const ParticleSystem* p = emitters[i];
        const bool village = i < 6;
        const RefPtr<Sprite> flake = Sprite::create(Home::kSnowPictures[i % 6]);
        ASSERT_TRUE(flake);
        const Size fs = flake->getContentSize();
        EXPECT_EQ(p->getTexture(), flake->getTexture());
        EXPECT_FLOAT_EQ(p->getStartSize(), std::max(fs.width, fs.height));
        EXPECT_LE(p->getStartSize(), 22.f) << "a flake picture big enough to hide the headline";
        EXPECT_FLOAT_EQ(p->getEndSize(), ParticleSystem::kStartSizeEqualToEndSize);
        EXPECT_FLOAT_EQ(p->getSettings().startColor.a, Home::kSnowOpacity);
        EXPECT_FLOAT_EQ(p->getEmissionRate(), 10.f);
        EXPECT_GE(p->getSpeed(), 10.f);
        EXPECT_LE(p->getSpeed(), 19.f);
        EXPECT_FLOAT_EQ(p->getDuration(), ParticleSystem::kDurationInfinity);
        EXPECT_EQ(p->getPosition(), Vec2(w / 2, (village ? 1.f : 2.f) * h + fs.height / 2));
        // The village's snow is already spread when the screen shows; the factory's starts now.
        EXPECT_FLOAT_EQ(p->getElapsed(), village ? 100.f : 0.f);
    }
    const int before = emitters[6]->getParticleCount();
    tickSeconds(1.f);
    EXPECT_GT(emitters[6]->getParticleCount(), before);
}

TEST_F(DecorationsTest, AMissingSnowPictureIsLoggedAndLeftOut) {
    const size_t before = home->getChildrenCount();
    home->addSnowFlake("no_such_flake.png", 10.f, home.get(), Vec2(0.5f, 1.f), 1.f);
    EXPECT_EQ(home->getChildrenCount(), before);
    EXPECT_TRUE(logged("no_such_flake.png"));
}
