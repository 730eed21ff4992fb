/*
 * Steps particle systems by hand or through the Director and checks how many particles live, where
 * they are and which vertices they submit. Most tests build settings with `steady`, advance the
 * system with `run`, then draw it into a `CaptureQueue`, whose copied vertices are measured
 * instead of pixels. The random generator is global and seeded before each particle test, so
 * scattered positions and lifetimes repeat from run to run. Frames are stepped with fixed times,
 * so no result depends on the speed of the machine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/Director.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Scene.h"

using namespace eng;

namespace {

// Stands in for the renderer and keeps each submitted batch. The vertices are copied, four to a
// quad, so they stay valid after `draw` returns and whatever becomes of the buffer behind `v`.
struct CaptureQueue : RenderQueue {
    struct Call {
        const Texture2D* texture;
        BlendMode blend;
        std::vector<Vertex> vertices;
    };
    std::vector<Call> calls;
    void submitQuads(const Texture2D* texture, BlendMode blend, const Vertex* v, int quads) override {
        calls.push_back({texture, blend, std::vector<Vertex>(v, v + quads * 4)});
    }
};

// Centre of quad i of a captured batch.
Vec2 quadCentre(const std::vector<Vertex>& v, int i) {
    // Corners come in the order bottom-left, bottom-right, top-left, top-right, so 0 and 3 lie on
    // a diagonal. Its midpoint is the centre even when the quad is turned or sheared.
    const Vertex& bl = v[static_cast<size_t>(i) * 4];
    const Vertex& tr = v[static_cast<size_t>(i) * 4 + 3];
    return {(bl.x + tr.x) / 2.f, (bl.y + tr.y) / 2.f};
}

// Sets only capacity, births a second and life in seconds; everything else keeps its default until
// the test changes it.
ParticleSystem::Settings steady(int total, float rate, float life) {
    ParticleSystem::Settings s;
    s.totalParticles = total;
    s.emissionRate = rate;
    s.life = life;
    return s;
}

class ParticlesTest : public ::testing::Test {
protected:
    // The fixed seed makes the statistical checks, such as counts within a band or quartiles
    // within a tolerance, come out the same on each run.
    void SetUp() override {
        Director::getInstance()->reset();
        seedRandom(1234);
    }
    void TearDown() override { Director::getInstance()->reset(); }
    // Rounds to whole steps and keeps `dt` as it is, so the time covered can differ slightly from
    // `seconds`: 0.02 s at 60 frames a second is 1.2 steps and becomes 1, while 4.98 s is 298.8
    // and becomes 299.
    static void run(ParticleSystem& p, float seconds, float dt = 1.f / 60) {
        int steps = static_cast<int>(seconds / dt + 0.5f);
        for (int i = 0; i < steps; ++i) {
            p.update(dt);
        }
    }
};

TEST_F(ParticlesTest, EmitsAtItsRateWithinItsDurationAndCapacity) {
    // Where the expected counts come from: 20 x 0.5 = 10 born in the burst, 5 because no slot is
    // left, 60 x 0.5 = 30 alive when births and deaths balance, and 10 x 1 = 10 for the long step.
    struct Case {
        const char* name;
        int total;
        float rate, life, duration, seconds;
        int expected;
        bool active;
    };
    const Case cases[] = {
        {"a burst of 20 a second for 0.5 s", 20, 20.f, 10.f, 0.5f, 2.f, 10, false},
        {"forever, capped by the total", 5, 10.f, 10.f, ParticleSystem::kDurationInfinity, 2.f, 5, true},
        {"steady state: rate x life", 1000, 60.f, 0.5f, ParticleSystem::kDurationInfinity, 3.f, 30, true},
        {"whole duration in one long step", 100, 10.f, 10.f, 1.f, 0.f, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = steady(c.total, c.rate, c.life);
        s.duration = c.duration;
        auto p = ParticleSystem::create(s);
        ASSERT_TRUE(p);
        // Zero seconds marks the case of a single 5 s step. It runs far past the duration of 1 s,
        // and only that second may emit: 10 particles, not 10 x 5 = 50.
        if (c.seconds == 0.f) {
            p->update(5.f);
        } else {
            run(*p, c.seconds);
        }
        // Without a duration, a birth or a death may fall one frame to either side through
        // rounding, hence the tolerance of one.
        EXPECT_NEAR(p->getParticleCount(), c.expected, 1);
        if (c.duration != ParticleSystem::kDurationInfinity) {
            EXPECT_EQ(p->getParticleCount(), c.expected);  // exact when bounded by the duration
        }
        EXPECT_EQ(p->isActive(), c.active);
    }
}

TEST_F(ParticlesTest, FullSystemDoesNotBurstWhenSlotsFreeUp) {
    // At 100 a second the ten slots fill in 0.1 s. Those particles reach their life of 1 s between
    // about 1.0 and 1.1 s, which falls in the last of the three runs, from 0.9 to 1.1 s.
    auto p = ParticleSystem::create(steady(10, 100.f, 1.f));
    run(*p, 0.2f);
    ASSERT_TRUE(p->isFull());
    run(*p, 0.7f);  // still full: life 1 s
    run(*p, 0.2f);  // the first ones die now; refill follows the rate, not a saved-up backlog
    EXPECT_LE(p->getParticleCount(), 10);
}

TEST_F(ParticlesTest, ParticlesDieAfterTheirLifeAndAutoRemovalFollowsTheFlag) {
    for (bool autoRemove : {true, false}) {
        SCOPED_TRACE(autoRemove ? "auto-removal on" : "auto-removal off");
        auto parent = Node::create();
        auto s = steady(20, 20.f, 0.8f);
        s.duration = 0.5f;
        s.autoRemoveOnFinish = autoRemove;
        auto p = ParticleSystem::create(s);
        parent->addChild(p);
        // Watches the system without keeping it alive, so that its release can be seen from
        // outside.
        WeakPtr<ParticleSystem> weak(p.get());
        p = nullptr;  // the parent holds the only reference, as in the game

        for (int i = 0; i < 60; ++i) {  // 1 s: emission over, the last ones (born at 0.5 s) still alive
            weak->update(1.f / 60);
        }
        ASSERT_TRUE(weak);
        EXPECT_GT(weak->getParticleCount(), 0);
        EXPECT_EQ(parent->getChildrenCount(), 1u);

        // The last particle, born at about 0.5 s, dies at about 1.3 s, well inside this second of
        // updates. With auto-removal the system is destroyed in the middle of the loop, so `weak`
        // is tested before each further call.
        for (int i = 0; i < 60 && weak; ++i) {
            weak->update(1.f / 60);
        }
        if (autoRemove) {
            EXPECT_FALSE(weak) << "removed and released once the last particle died";
            EXPECT_EQ(parent->getChildrenCount(), 0u);
        } else {
            ASSERT_TRUE(weak);
            EXPECT_EQ(weak->getParticleCount(), 0);
            EXPECT_EQ(parent->getChildrenCount(), 1u);
        }
    }
}

// No direct `update` here: the particles can only come from the Director's tick. The same system
// stays empty while its scene is not running and emits once it is.
TEST_F(ParticlesTest, RunsFromTheSchedulerOnlyWhileOnTheStage) {
    auto scene = Scene::create();
    auto p = ParticleSystem::create(steady(100, 60.f, 10.f));
    scene->addChild(p);
    Director::getInstance()->tick(1.f / 60);
    EXPECT_EQ(p->getParticleCount(), 0) << "off the stage: paused";

    Director::getInstance()->runWithScene(scene);
    // 30 frames are 0.5 s, and at 60 births a second that makes 30 particles; none of them dies,
    // as they live 10 s.
    for (int i = 0; i < 30; ++i) {
        Director::getInstance()->tick(1.f / 60);
    }
    EXPECT_NEAR(p->getParticleCount(), 30, 1);
}

TEST_F(ParticlesTest, PresetsHaveTheirLooks) {
    // The design size has to be set before the snow is created, since the checks below measure the
    // preset against it: a spread of 480 is half the width of 960, and the emitter sits above the
    // top edge at 1280.
    Director::getInstance()->setFrameSize(Size(960, 1280));
    Director::getInstance()->setDesignResolutionSize(960, 1280, ResolutionPolicy::FixedHeight);
    auto fw = ParticleSystem::fireworksSettings();
    EXPECT_EQ(fw.totalParticles, 1500);
    EXPECT_EQ(fw.speed, 180.f);
    EXPECT_EQ(fw.speedVar, 50.f);
    EXPECT_EQ(fw.angle, 90.f);
    EXPECT_EQ(fw.angleVar, 20.f);
    EXPECT_EQ(fw.life, 3.5f);
    EXPECT_EQ(fw.lifeVar, 1.f);
    EXPECT_EQ(fw.gravity, Vec2(0, -90));

    auto snow = ParticleSystem::createSnow();
    ASSERT_TRUE(snow);
    const auto& s = snow->getSettings();
    EXPECT_EQ(s.totalParticles, 700);
    EXPECT_EQ(s.speed, 5.f);
    EXPECT_EQ(s.speedVar, 1.f);
    EXPECT_EQ(s.angle, -90.f);
    EXPECT_EQ(s.angleVar, 5.f);
    EXPECT_EQ(s.life, 45.f);
    EXPECT_EQ(s.lifeVar, 15.f);
    EXPECT_EQ(s.emissionRate, 10.f);
    EXPECT_EQ(s.gravity, Vec2(0, -1));
    EXPECT_EQ(s.posVar, Vec2(480, 0));
    EXPECT_GT(snow->getPositionY(), 1280.f);

    // Fireworks burst upward and fall back under gravity.
    auto f = ParticleSystem::createFireworks(40);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->getTotalParticles(), 40);
    f->setPosition(0, 0);
    // By the settings above, the slowest and most tilted spark climbs at 130 x cos 20° = 122 a
    // second. Gravity takes only 90 x 0.5 = 45 off that in half a second, so each spark is still
    // rising and has to be above the emitter.
    run(*f, 0.5f);
    CaptureQueue q;
    f->draw(q, AffineTransform::IDENTITY, 255, Color3B::WHITE);
    ASSERT_EQ(q.calls.size(), 1u);
    int quads = static_cast<int>(q.calls[0].vertices.size() / 4);
    int above = 0;
    for (int i = 0; i < quads; ++i) {
        above += quadCentre(q.calls[0].vertices, i).y > 0.f ? 1 : 0;
    }
    EXPECT_EQ(above, quads);
}

TEST_F(ParticlesTest, WarmUpByDirectUpdatesSpreadsSnowDownTheScreen) {
    auto snow = ParticleSystem::createSnow();
    snow->setPosition(480, 1280);
    snow->setSpeed(15.f);
    // 100 s is longer than the longest life of 45 + 15 = 60 s, so births and deaths have come into
    // balance by the end.
    for (int i = 0; i < 100; ++i) {
        snow->update(1.f);
    }
    // 10 a second living 45 +- 15 s: about 450 once the oldest start to die.
    EXPECT_GT(snow->getParticleCount(), 350);
    EXPECT_LT(snow->getParticleCount(), 600);

    CaptureQueue q;
    snow->draw(q, snow->getNodeToWorldTransform(), 255, Color3B::WHITE);
    ASSERT_EQ(q.calls.size(), 1u);
    const auto& v = q.calls[0].vertices;
    // The limits start the wrong way round, so the first flake replaces them all.
    float minY = 1e9f, maxY = -1e9f, minX = 1e9f, maxX = -1e9f;
    for (size_t i = 0; i < v.size() / 4; ++i) {
        Vec2 c = quadCentre(v, static_cast<int>(i));
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
    }
    // Starting at 1280 with speed 15 and a pull of 1, a flake falls about 15 x 25 + 25² / 2 = 687
    // in 25 s. Flakes older than that are therefore below 600, and many live longer.
    EXPECT_LT(minY, 600.f) << "old flakes have fallen far";
    EXPECT_GT(maxY, 1250.f) << "new flakes are near the top";
    // Around an emitter at x 480 these two bounds need flakes more than 380 away on either side.
    EXPECT_LT(minX, 100.f);
    EXPECT_GT(maxX, 860.f);
}

// A filled system looks like one stepped there: as many flakes, spread down the screen and faded
// alike (the quartiles of height and of alpha), and it goes on as a stepped one does.
TEST_F(ParticlesTest, PrefillSpreadsSnowAsSteppingThereDoes) {
    // Quartiles describe how the flakes are spread, which a mean would hide: all of them bunched
    // half-way down could have the same mean height as an even spread.
    struct Look {
        int count;
        std::vector<float> heights, alphas;  // quartiles
    };
    // Draws the system once and sums it up. Heights are in world space, as the node's own
    // transform is passed in, and each quad's alpha is read from its first corner.
    auto look = [](ParticleSystem& p) {
        CaptureQueue q;
        p.draw(q, p.getNodeToWorldTransform(), 255, Color3B::WHITE);
        Look out{p.getParticleCount(), {}, {}};
        std::vector<float> ys, as;
        for (const auto& call : q.calls) {
            for (size_t i = 0; i < call.vertices.size() / 4; ++i) {
                ys.push_back(quadCentre(call.vertices, static_cast<int>(i)).y);
                as.push_back(call.vertices[i * 4].a);
            }
        }
        // Heights and alphas are sorted separately, so equal positions in the two lists no longer
        // belong to the same flake.
        std::sort(ys.begin(), ys.end());
        std::sort(as.begin(), as.end());
        for (float f : {0.25f, 0.5f, 0.75f}) {
            // For 400 values the indices are 100, 200 and 300. As `f` stays below 1 the index is
            // always inside the list, and an empty list gives 0.
            out.heights.push_back(ys.empty() ? 0.f : ys[static_cast<size_t>(f * ys.size())]);
            out.alphas.push_back(as.empty() ? 0.f : as[static_cast<size_t>(f * as.size())]);
        }
        return out;
    };
    auto make = [] {
        auto snow = ParticleSystem::createSnow();
        snow->setPosition(480, 1280);
        snow->setSpeed(15.f);
        return snow;
    };
    // The two systems draw different numbers from the one random sequence, so they can be compared
    // only as a whole, not flake by flake.
    auto stepped = make();
    for (int i = 0; i < 100; ++i) {
        stepped->update(1.f);
    }
    auto filled = make();
    filled->prefill(100.f);
    const Look a = look(*stepped);
    const Look b = look(*filled);
    // An integer division: with 450 flakes, the counts may lie 56 apart.
    EXPECT_NEAR(b.count, a.count, a.count / 8);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(b.heights[i], a.heights[i], 80.f) << "height quartile " << i;
        EXPECT_NEAR(b.alphas[i], a.alphas[i], 20.f) << "alpha quartile " << i;
    }
    EXPECT_FLOAT_EQ(filled->getElapsed(), 100.f);

    // Going on for 20 s tests what the first look cannot show: if the filled flakes had the wrong
    // life left, too many or too few would die now and the counts would part.
    for (int i = 0; i < 20; ++i) {
        stepped->update(1.f);
        filled->update(1.f);
    }
    EXPECT_NEAR(filled->getParticleCount(), stepped->getParticleCount(), a.count / 8)
        << "and it goes on alike";
}

TEST_F(ParticlesTest, FreeParticlesKeepTheirWorldPlaceRelativeOnesFollow) {
    for (auto type : {ParticleSystem::PositionType::Free, ParticleSystem::PositionType::Relative}) {
        bool isFree = type == ParticleSystem::PositionType::Free;
        SCOPED_TRACE(isFree ? "free" : "relative");
        auto parent = Node::create();
        // One slot at 10 births a second, so the single particle is born well within the 0.2 s
        // run, while the node is at x 100, and outlives the test.
        auto s = steady(1, 10.f, 100.f);
        s.positionType = type;
        auto p = ParticleSystem::create(s);
        parent->addChild(p);
        p->setPosition(100, 100);
        run(*p, 0.2f);
        ASSERT_EQ(p->getParticleCount(), 1);
        // The node moves after the birth and no update follows, so the difference between the two
        // types has to come from the drawing itself.
        p->setPosition(300, 100);

        CaptureQueue q;
        p->draw(q, p->getNodeToWorldTransform(), 255, Color3B::WHITE);
        Vec2 c = quadCentre(q.calls.at(0).vertices, 0);
        EXPECT_NEAR(c.x, isFree ? 100.f : 300.f, 1e-3);
        EXPECT_NEAR(c.y, 100.f, 1e-3);
    }
}

TEST_F(ParticlesTest, DrawsOneBatchWithSizeColourAndBlending) {
    auto s = steady(3, 30.f, 10.f);
    s.startSize = 10.f;
    s.endSize = 30.f;
    s.startColor = Color4F(1.f, 0.5f, 0.f, 1.f);
    s.endColor = Color4F(1.f, 0.5f, 0.f, 0.f);
    s.blend = BlendMode::Additive;
    auto p = ParticleSystem::create(s);
    CaptureQueue empty;
    p->draw(empty, AffineTransform::IDENTITY, 255, Color3B::WHITE);
    EXPECT_TRUE(empty.calls.empty()) << "nothing to draw before the first particle";

    // The three particles are born within the first 0.1 s, so their ages differ slightly. Size
    // grows by (30 - 10) / 10 = 2 a second, which makes that at most about 0.2 and explains the
    // tolerance of 0.5.
    run(*p, 5.f);  // half their life
    CaptureQueue q;
    p->draw(q, AffineTransform::IDENTITY, 128, Color3B(255, 255, 0));
    ASSERT_EQ(q.calls.size(), 1u);
    EXPECT_EQ(q.calls[0].texture, nullptr);
    EXPECT_EQ(q.calls[0].blend, BlendMode::Additive);
    ASSERT_EQ(q.calls[0].vertices.size(), 12u);
    const Vertex* v = q.calls[0].vertices.data();
    EXPECT_NEAR(v[1].x - v[0].x, 20.f, 0.5f);  // halfway from 10 to 30
    EXPECT_NEAR(v[2].y - v[0].y, 20.f, 0.5f);
    EXPECT_EQ(v[0].r, 255);
    EXPECT_EQ(v[0].g, 128);  // 0.5 of the node's yellow
    EXPECT_EQ(v[0].b, 0);
    EXPECT_NEAR(v[0].a, 64, 2);  // half faded, at half the node's opacity
    EXPECT_EQ(v[0].u, 0.f);
    EXPECT_EQ(v[0].v, 1.f);  // bottom-left samples the texture's bottom row
    EXPECT_EQ(v[3].u, 1.f);
    EXPECT_EQ(v[3].v, 0.f);
}

// The world-space bounds of quad i of a batch.
Rect quadBounds(const std::vector<Vertex>& v, int i) {
    // Goes through all four corners, since in a turned or sheared quad any of them can be the
    // outermost.
    float x0 = v[static_cast<size_t>(i) * 4].x, x1 = x0, y0 = v[static_cast<size_t>(i) * 4].y, y1 = y0;
    for (int k = 1; k < 4; ++k) {
        const Vertex& c = v[static_cast<size_t>(i) * 4 + static_cast<size_t>(k)];
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

TEST_F(ParticlesTest, LeavesOutOnlyTheQuadsWhollyOutsideWhatShows) {
    // Reports a small visible area, where the plain `CaptureQueue` keeps the base class's answer
    // and serves below as the record of every quad.
    struct AreaQueue : CaptureQueue {
        Rect area;
        Rect getVisibleArea() const override { return area; }
    };
    // Flakes spread well beyond a small window, upright or turned (then their corners reach further
    // than their size), drawn through a sheared, scaled and moved node.
    for (const float spin : {0.f, 30.f}) {
        SCOPED_TRACE(spin);
        // 4000 births a second fill the 400 slots in 0.1 s, and a life of 100 s keeps them all
        // alive, so quad i can be counted on for each i below 400.
        auto s = steady(400, 4000.f, 100.f);
        s.posVar = Vec2(100.f, 100.f);
        s.startSize = 8.f;
        s.startSpin = spin;
        s.endSpin = spin;
        auto p = ParticleSystem::create(s);
        run(*p, 0.2f);
        ASSERT_EQ(p->getParticleCount(), 400);
        const AffineTransform world{1.5f, 0.2f, -0.3f, 1.2f, 10.f, -5.f};

        CaptureQueue all;
        p->draw(all, world, 255, Color3B::WHITE);
        ASSERT_EQ(all.calls.size(), 1u);
        AreaQueue window;
        window.area = Rect(-40.f, -30.f, 90.f, 70.f);
        p->draw(window, world, 255, Color3B::WHITE);
        ASSERT_EQ(window.calls.size(), 1u);

        // The kept quads are, in order, exactly those that touch the window.
        std::vector<Vertex> expected;
        // Builds the expected list from the full batch by bounds alone, independently of how the
        // system decides what to leave out. Quads are copied whole and in order, as the comparison
        // goes vertex by vertex.
        for (int i = 0; i < 400; ++i) {
            if (quadBounds(all.calls[0].vertices, i).intersectsRect(window.area)) {
                auto from = all.calls[0].vertices.begin() + i * 4;
                expected.insert(expected.end(), from, from + 4);
            }
        }
        // These limits keep the comparison meaningful: a window that caught nearly nothing or
        // nearly everything would pass without testing the choice.
        const size_t kept = window.calls[0].vertices.size() / 4;
        EXPECT_GT(kept, 20u);
        EXPECT_LT(kept, 300u);
        ASSERT_EQ(window.calls[0].vertices.size(), expected.size());
        // Compared exactly, without a tolerance: leaving quads out must not alter the position of
        // those that stay.
        for (size_t k = 0; k < expected.size(); ++k) {
            EXPECT_EQ(window.calls[0].vertices[k].x, expected[k].x) << "vertex " << k;
            EXPECT_EQ(window.calls[0].vertices[k].y, expected[k].y) << "vertex " << k;
        }

        AreaQueue away;
        away.area = Rect(1000.f, 1000.f, 10.f, 10.f);
        p->draw(away, world, 255, Color3B::WHITE);
        EXPECT_TRUE(away.calls.empty()) << "nothing shows, nothing is submitted";
    }
}

TEST_F(ParticlesTest, EachQuantityChangesOverLifeOnItsOwn) {
    // One particle, half-way through a life of 10 s, with one quantity going from start to end.
    struct Case {
        // `set` changes one setting and `check` measures it on the four corners of the only quad.
        // Both are plain function pointers, which works because the lambdas capture nothing.
        const char* name;
        void (*set)(ParticleSystem::Settings&);
        void (*check)(const Vertex* quad);
    };
    const Case cases[] = {
        {"size", [](ParticleSystem::Settings& s) { s.endSize = 30.f; },
         [](const Vertex* q) { EXPECT_NEAR(q[1].x - q[0].x, 20.f, 0.1f); }},
        {"spin", [](ParticleSystem::Settings& s) { s.endSpin = 90.f; },
         [](const Vertex* q) {  // turned 45 degrees clockwise: the bottom edge runs down to the right
             // The edge is 10 long, and 10 x cos 45° = 7.07, both across and down.
             EXPECT_NEAR(q[1].x - q[0].x, 7.07f, 0.1f);
             EXPECT_NEAR(q[1].y - q[0].y, -7.07f, 0.1f);
         }},
        {"red", [](ParticleSystem::Settings& s) { s.endColor = Color4F(0.f, 1.f, 1.f, 1.f); },
         [](const Vertex* q) { EXPECT_NEAR(q[0].r, 128, 1); }},
        {"green", [](ParticleSystem::Settings& s) { s.endColor = Color4F(1.f, 0.f, 1.f, 1.f); },
         [](const Vertex* q) { EXPECT_NEAR(q[0].g, 128, 1); }},
        {"blue", [](ParticleSystem::Settings& s) { s.endColor = Color4F(1.f, 1.f, 0.f, 1.f); },
         [](const Vertex* q) { EXPECT_NEAR(q[0].b, 128, 1); }},
        {"alpha", [](ParticleSystem::Settings& s) { s.endColor = Color4F(1.f, 1.f, 1.f, 0.f); },
         [](const Vertex* q) { EXPECT_NEAR(q[0].a, 128, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = steady(1, 100.f, 10.f);
        s.startSize = 10.f;
        // Start and end colour are made equal before `c.set` runs, so a colour changes only in the
        // cases that ask for it. Set the other way round, this line would wipe out their end
        // colour.
        s.endColor = s.startColor;
        c.set(s);
        auto p = ParticleSystem::create(s);
        // Rounded to a single step, in which the one particle is born. The later run adds 299
        // steps, 300 in all, so the check happens at 5 s, half of its life.
        run(*p, 0.02f);
        // Since the change is still expected after the settings have been replaced, the living
        // particle has to go by what it was given at birth and not by the current settings.
        p->setSettings([&] {  // later particles would not change; the one alive still does
            auto still = s;
            still.endSize = ParticleSystem::kStartSizeEqualToEndSize;
            still.endSpin = still.startSpin;
            still.endColor = still.startColor;
            return still;
        }());
        run(*p, 4.98f);
        CaptureQueue q;
        p->draw(q, AffineTransform::IDENTITY, 255, Color3B::WHITE);
        ASSERT_EQ(q.calls.size(), 1u);
        ASSERT_EQ(q.calls[0].vertices.size(), 4u);
        c.check(q.calls[0].vertices.data());
    }
}

TEST_F(ParticlesTest, SeededRunsReplayExactly) {
    // Seeds inside the lambda, before the system is created, so both runs start from the same
    // point of the random sequence. The vertices are returned by value because the queue ends with
    // the call.
    auto once = [] {
        seedRandom(99);
        auto p = ParticleSystem::createFireworks(200);
        run(*p, 1.f);
        CaptureQueue q;
        p->draw(q, AffineTransform::IDENTITY, 255, Color3B::WHITE);
        return q.calls.at(0).vertices;
    };
    auto a = once();
    auto b = once();
    // The sizes have to match before the loop, which indexes both lists by the first one's length.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].x, b[i].x);
        ASSERT_EQ(a[i].y, b[i].y);
        ASSERT_EQ(a[i].a, b[i].a);
    }
}

// A capacity of zero gives no system at all, whereas a bad capacity set later is ignored and the
// old one of 5 stays.
TEST_F(ParticlesTest, RefusesAnEmptySystem) {
    EXPECT_FALSE(ParticleSystem::createWithTotalParticles(0));
    auto p = ParticleSystem::createWithTotalParticles(5);
    p->setTotalParticles(-3);
    EXPECT_EQ(p->getTotalParticles(), 5);
}

TEST(RandomTest, SeedReplaysAndUnitStaysInRange) {
    seedRandom(42);
    std::vector<uint32_t> first;
    for (int i = 0; i < 8; ++i) {
        first.push_back(random32());
    }
    // Seeding again has to rewind the sequence: the same eight numbers come back in the same
    // order.
    seedRandom(42);
    for (uint32_t v : first) {
        EXPECT_EQ(random32(), v);
    }
    EXPECT_TRUE(isRandomSeeded());
    seedRandom(43);
    EXPECT_NE(random32(), first[0]);

    // Of 10000 draws about 0.5 %, some 50, should fall below -0.99 and as many above 0.99, so a
    // generator that covers its whole range reaches both ends.
    float lo = 1.f, hi = -1.f;
    for (int i = 0; i < 10000; ++i) {
        float u = randomUnit();
        float m = randomMinus1To1();
        // `randomUnit` leaves out 1 itself, while `randomMinus1To1` may return either end.
        ASSERT_GE(u, 0.f);
        ASSERT_LT(u, 1.f);
        ASSERT_GE(m, -1.f);
        ASSERT_LE(m, 1.f);
        lo = std::min(lo, m);
        hi = std::max(hi, m);
    }
    EXPECT_LT(lo, -0.99f);
    EXPECT_GT(hi, 0.99f);
    // The seed is global, so it is given up here and does not carry over to whatever runs next in
    // the process.
    unseedRandom();
    EXPECT_FALSE(isRandomSeeded());
}

}  // namespace
