// The Android frame loop's rules with a fake surface and application object, at a fixed step.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "EglKeeper.h"
#include "FrameLoopCore.h"
#include "engine/ActionInterval.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/InputQueue.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/TextureCache.h"

using namespace eng;
using namespace eng::android;

namespace {

constexpr float kStep = 1.f / 60.f;

struct FakeSurface : FrameSurface {
    bool attach(void* window) override {
        attached.push_back(window);
        return window != nullptr;
    }
    void detach() override { ++detaches; }
    bool drawAndPresent(const FrameLayout& layout) override {
        ++frames;
        lastLayout = layout;
        return !loseNext;
    }
    std::vector<void*> attached;
    int detaches = 0;
    int frames = 0;
    bool loseNext = false;
    FrameLayout lastLayout;
};

// Counts the calls and stops the director in the background, as the game's application object does.
struct FakeApp : ApplicationDelegate {
    // The game's first screen keeps moving, so every frame it ticks is drawn.
    bool applicationDidFinishLaunching() override {
        ++launches;
        visibleAtLaunch = Director::getInstance()->getVisibleSize();
        RefPtr<Scene> scene = Scene::create();
        scene->runAction(RepeatForever::create(RotateBy::create(1.f, 360.f)));
        Director::getInstance()->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {
        ++backgrounds;
        Director::getInstance()->stopAnimation();
    }
    void applicationWillEnterForeground() override {
        ++foregrounds;
        Director::getInstance()->startAnimation();
    }
    int launches = 0, backgrounds = 0, foregrounds = 0;
    Size visibleAtLaunch;
};

class FrameLoopTest : public ::testing::Test {
protected:
    void SetUp() override { Director::getInstance()->reset(); }
    void TearDown() override { Director::getInstance()->reset(); }

    void post(FrameCommand::Kind kind, int width = 0, int height = 0) {
        FrameCommand c;
        c.kind = kind;
        c.window = kind == FrameCommand::Kind::Surface ? &window : nullptr;
        c.width = width;
        c.height = height;
        core.post(c);
    }
    // One turn of the loop thread.
    bool turn() {
        core.handleCommands();
        return core.frame(kStep);
    }
    std::vector<InputEvent> drainInput() {
        std::vector<InputEvent> events;
        Director::getInstance()->getInputQueue()->drain(events);
        return events;
    }

    int window = 0;  // stands for an ANativeWindow
    FakeSurface surface;
    FakeApp app;
    bool started = false;  // whether the activity has started the native side
    FrameLoopCore core{surface, [this]() -> ApplicationDelegate* { return started ? &app : nullptr; }};
};

TEST_F(FrameLoopTest, TheGameLaunchesOnceWithASurfaceAndTheActivityResumed) {
    started = true;
    EXPECT_FALSE(turn());
    post(FrameCommand::Kind::Surface, 720, 1280);
    EXPECT_FALSE(turn());  // still paused: the activity has not resumed yet
    EXPECT_EQ(app.launches, 0);
    post(FrameCommand::Kind::Resume);
    EXPECT_TRUE(turn());
    EXPECT_TRUE(turn());
    EXPECT_EQ(app.launches, 1);
    EXPECT_EQ(app.visibleAtLaunch, Size(720.f, 1280.f));  // the layout was there before the game
    EXPECT_EQ(app.foregrounds, 0);                        // the first resume is the launch itself
    EXPECT_EQ(surface.frames, 2);
    EXPECT_EQ(surface.attached, std::vector<void*>{&window});
    // The launch frame does not count the launch's own time.
    EXPECT_NEAR(Director::getInstance()->getTotalTime(), kStep, 1e-6);
}

TEST_F(FrameLoopTest, WithoutTheNativeStartNothingLaunches) {
    post(FrameCommand::Kind::Surface, 720, 1280);
    post(FrameCommand::Kind::Resume);
    EXPECT_FALSE(turn());
    EXPECT_FALSE(core.isLaunched());
    started = true;
    EXPECT_TRUE(turn());
    EXPECT_EQ(app.launches, 1);
}

TEST_F(FrameLoopTest, BackgroundAndForegroundReachTheGameOncePerChangeInOrder) {
    started = true;
    post(FrameCommand::Kind::Surface, 720, 1280);
    post(FrameCommand::Kind::Resume);
    ASSERT_TRUE(turn());
    struct Step {
        std::vector<FrameCommand::Kind> posted;
        int backgrounds, foregrounds;
        bool draws;
    };
    using K = FrameCommand::Kind;
    const Step steps[] = {
        {{K::Pause}, 1, 0, false},
        {{K::Pause}, 1, 0, false},  // a second pause changes nothing
        {{K::Resume, K::Resume}, 1, 1, true},
        {{K::Pause, K::Resume}, 2, 2, true},   // handled in the order posted
        {{K::Resume, K::Pause}, 3, 2, false},  // resumed already: only the pause counts
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        for (K k : steps[i].posted) {
            post(k);
        }
        const int before = surface.frames;
        EXPECT_EQ(turn(), steps[i].draws);
        EXPECT_EQ(app.backgrounds, steps[i].backgrounds);
        EXPECT_EQ(app.foregrounds, steps[i].foregrounds);
        EXPECT_EQ(surface.frames - before, steps[i].draws ? 1 : 0);
    }
}

TEST_F(FrameLoopTest, ANewSurfaceGetsItsOwnLayoutAndALostOneStopsTheFrames) {
    started = true;
    post(FrameCommand::Kind::Surface, 720, 1280);
    post(FrameCommand::Kind::Resume);
    ASSERT_TRUE(turn());
    post(FrameCommand::Kind::SurfaceGone);
    EXPECT_FALSE(turn());
    EXPECT_EQ(surface.detaches, 1);
    post(FrameCommand::Kind::Surface, 1536, 2048);  // a 3:4 tablet
    EXPECT_TRUE(turn());
    EXPECT_EQ(surface.lastLayout.frameWidth, 1536);
    EXPECT_EQ(Director::getInstance()->getVisibleSize(), Size(960.f, 1280.f));

    surface.loseNext = true;
    EXPECT_TRUE(turn());   // drawn, then the surface was lost
    EXPECT_FALSE(turn());  // nothing to draw on until the activity gives a new one
    surface.loseNext = false;
    post(FrameCommand::Kind::Surface, 1536, 2048);
    EXPECT_TRUE(turn());
    EXPECT_EQ(app.launches, 1);
}

TEST_F(FrameLoopTest, FingersArriveInScreenPointsOnceASurfaceGaveTheLayout) {
    core.touch(0, 0, 10.f, 10.f);
    EXPECT_TRUE(drainInput().empty());              // no layout yet
    post(FrameCommand::Kind::Surface, 1080, 1920);  // 1.5 pixels a point
    core.handleCommands();
    core.touch(0, 7, 540.f, 1920.f);
    core.touch(1, 7, 540.f, 960.f);
    core.touch(3, 7, 0.f, 0.f);
    core.touch(9, 7, 0.f, 0.f);  // no such action
    const std::vector<InputEvent> events = drainInput();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, InputEvent::Type::Down);
    EXPECT_EQ(events[0].finger, 7);
    EXPECT_NEAR(events[0].location.x, 360.f, 1e-3);
    EXPECT_NEAR(events[0].location.y, 0.f, 1e-3);
    EXPECT_NEAR(events[1].location.y, 640.f, 1e-3);
    EXPECT_EQ(events[2].type, InputEvent::Type::Cancel);
    EXPECT_NEAR(events[2].location.y, 1280.f, 1e-3);
}

// The UI thread's surfaceDestroyed waits until the loop has let go of the surface.
TEST_F(FrameLoopTest, APosterCanWaitUntilItsCommandWasHandled) {
    FrameCommand gone;
    gone.kind = FrameCommand::Kind::SurfaceGone;
    std::atomic<bool> returned{false};
    std::thread ui([&] {
        core.waitUntilHandled(core.post(gone), [] { return false; });
        returned = true;
    });
    while (surface.detaches == 0) {
        core.waitForWork();
        core.handleCommands();
    }
    ui.join();
    EXPECT_TRUE(returned);
}

// The safe insets the activity reports reach the director as margins of the picture, again for
// every new surface, and whichever comes first.
TEST_F(FrameLoopTest, SafeInsetsReachTheDirectorAsMarginsOfThePicture) {
    const FrameLayout phone = computeFrameLayout(1080, 1920);
    EXPECT_EQ(viewportInsets(phone, {80, 100, 0, 60}).left, 80.f);
    // A 4:3 landscape-wide frame: the picture is 960 points wide in the middle, with bars beside it.
    const FrameLayout wide = computeFrameLayout(2000, 1280);
    ASSERT_GT(wide.viewportX, 100);
    const Insets covered = viewportInsets(wide, {90.f, 10.f, static_cast<float>(wide.viewportX) + 30.f, 0.f});
    EXPECT_EQ(covered.left, 0.f);  // all of it in the bar
    EXPECT_EQ(covered.right, 30.f);
    EXPECT_EQ(covered.top, 10.f);

    started = true;
    FrameCommand insets;
    insets.kind = FrameCommand::Kind::SafeInsets;
    insets.insets = {0, 120, 0, 0};  // 120 pixels of cutout at the top
    core.post(insets);               // before any surface
    post(FrameCommand::Kind::Surface, 1080, 1920);
    post(FrameCommand::Kind::Resume);
    ASSERT_TRUE(turn());
    Director* d = Director::getInstance();
    // The cutout counts twice in the height the centred design box must fit (both bars as tall).
    EXPECT_NEAR(d->getContentScale(), (1920.f - 240.f) / 1280.f, 1e-4);
    EXPECT_NEAR(d->getSafeArea().size.height, d->getVisibleSize().height - 120.f / d->getContentScale(),
                1e-3);
    post(FrameCommand::Kind::Surface, 1440, 2560);  // a new surface
    ASSERT_TRUE(turn());
    EXPECT_NEAR(d->getContentScale(), (2560.f - 240.f) / 1280.f, 1e-4);
    EXPECT_NEAR(d->getSafeArea().size.height, d->getVisibleSize().height - 120.f / d->getContentScale(),
                1e-3);
    // Margins that arrive on a shown surface change its scale too.
    insets.insets = {0, 0, 0, 0};
    core.post(insets);
    ASSERT_TRUE(turn());
    EXPECT_NEAR(d->getContentScale(), 2.f, 1e-4);
}

// Memory the system asks back comes from the texture budget, most in the background, never below
// a screen's worth; the budget is whole again once the game is in front again.
TEST_F(FrameLoopTest, ARequestForMemoryShrinksTheTextureBudgetUntilTheNextResume) {
    constexpr size_t MiB = size_t(1) << 20;
    EXPECT_EQ(trimmedTextureBudget(60 * MiB, 0), 60 * MiB);
    EXPECT_EQ(trimmedTextureBudget(60 * MiB, 10), 45 * MiB);
    EXPECT_EQ(trimmedTextureBudget(60 * MiB, 20), 30 * MiB);
    EXPECT_EQ(trimmedTextureBudget(60 * MiB, 80), 24 * MiB);  // the floor
    EXPECT_EQ(trimmedTextureBudget(16 * MiB, 80), 16 * MiB);  // never above what it was

    TextureCache* cache = TextureCache::getInstance();
    cache->setResidentBudget(60 * MiB);
    started = true;
    post(FrameCommand::Kind::Surface, 720, 1280);
    post(FrameCommand::Kind::Resume);
    ASSERT_TRUE(turn());
    FrameCommand trim;
    trim.kind = FrameCommand::Kind::TrimMemory;
    for (int level : {10, 20, 10}) {  // a milder request after a harder one keeps the smaller budget
        trim.level = level;
        core.post(trim);
        turn();
    }
    EXPECT_EQ(cache->getResidentBudget(), 30 * MiB);
    post(FrameCommand::Kind::Pause);
    trim.level = 40;
    core.post(trim);
    turn();
    EXPECT_EQ(cache->getResidentBudget(), 24 * MiB);
    post(FrameCommand::Kind::Resume);
    turn();
    EXPECT_EQ(cache->getResidentBudget(), 60 * MiB);
    cache->setResidentBudget(TextureCache::kDefaultResidentBudget);
}

// --- the EGL surface, on a stand-in driver ---------------------------------------------------------

// A driver whose calls fail as told, counting what the keeper makes and destroys.
struct FakeEgl {
    static FakeEgl* now;
    std::vector<EGLint> makeCurrentErrors;  // failures of the next makeCurrent calls (with a surface)
    std::vector<EGLint> swapErrors;         // failures of the next swaps
    EGLint lastError = EGL_SUCCESS;
    int contextsMade = 0, contextsDestroyed = 0, surfacesMade = 0, surfacesDestroyed = 0, released = 0;

    static EGLBoolean fail(std::vector<EGLint>& errors) {
        if (errors.empty()) {
            return EGL_TRUE;
        }
        now->lastError = errors.front();
        errors.erase(errors.begin());
        return now->lastError == EGL_SUCCESS ? EGL_TRUE : EGL_FALSE;
    }
    static EglCalls calls() {
        return {
            [] { return reinterpret_cast<EGLDisplay>(1); },
            [](EGLDisplay) -> EGLBoolean { return EGL_TRUE; },
            [](EGLDisplay, const EGLint*, EGLConfig* c, EGLint* n) -> EGLBoolean {
                *c = reinterpret_cast<EGLConfig>(2);
                *n = 1;
                return EGL_TRUE;
            },
            [](EGLDisplay, EGLConfig, const EGLint*) {
                return reinterpret_cast<EGLContext>(static_cast<intptr_t>(100 + ++now->contextsMade));
            },
            [](EGLDisplay, EGLContext) -> EGLBoolean {
                ++now->contextsDestroyed;
                return EGL_TRUE;
            },
            [](EGLDisplay, EGLConfig, void*) {
                return reinterpret_cast<EGLSurface>(static_cast<intptr_t>(200 + ++now->surfacesMade));
            },
            [](EGLDisplay, EGLSurface) -> EGLBoolean {
                ++now->surfacesDestroyed;
                return EGL_TRUE;
            },
            [](EGLDisplay, EGLSurface draw, EGLSurface, EGLContext) -> EGLBoolean {
                return draw == EGL_NO_SURFACE ? EGL_TRUE : fail(now->makeCurrentErrors);
            },
            [](EGLDisplay, EGLSurface) -> EGLBoolean { return fail(now->swapErrors); },
            [](EGLDisplay, EGLint) -> EGLBoolean { return EGL_TRUE; },
            [] { return now->lastError; },
            [](void*) { ++now->released; },
        };
    }
};
FakeEgl* FakeEgl::now = nullptr;

struct FakeRenderer : EglClient {
    void contextReady() override { ++ready; }
    void contextLost() override { ++lost; }
    void draw(const FrameLayout&) override { ++frames; }
    int ready = 0, lost = 0, frames = 0;
};

class EglKeeperTest : public ::testing::Test {
protected:
    void SetUp() override { FakeEgl::now = &egl; }
    FakeEgl egl;
    FakeRenderer renderer;
    EglKeeper keeper{FakeEgl::calls(), renderer};
    int window = 0, otherWindow = 0;
};

// Coming back from the background, a device may report the lost context when the new surface is
// made current, not at the next swap: it is forgotten and made again as the swap path does, and the
// renderer uploads everything again. Before, the game stayed black until it was restarted.
TEST_F(EglKeeperTest, AContextLostAtMakeCurrentIsMadeAgain) {
    ASSERT_TRUE(keeper.attach(&window));
    EXPECT_EQ(renderer.ready, 1);
    keeper.detach();  // to the background

    egl.makeCurrentErrors = {EGL_CONTEXT_LOST};
    EXPECT_TRUE(keeper.attach(&otherWindow));
    EXPECT_EQ(renderer.lost, 1);
    EXPECT_EQ(renderer.ready, 2);
    EXPECT_EQ(egl.contextsMade, 2);
    EXPECT_EQ(egl.contextsDestroyed, 1);
    EXPECT_EQ(egl.surfacesMade - egl.surfacesDestroyed, 1);  // the failed surface did not leak
    EXPECT_TRUE(keeper.drawAndPresent(FrameLayout()));
    EXPECT_EQ(renderer.frames, 1);
}

TEST_F(EglKeeperTest, OtherFailuresKeepTheContextAndADriverThatKeepsLosingItIsNotLoopedOn) {
    struct Case {
        const char* what;
        std::vector<EGLint> makeCurrent;
        std::vector<EGLint> swap;
        bool drawn;  // whether the frame's surface is usable after it
        int lost;
        int contexts;
        int draws;  // a frame whose swap failed is drawn again into the new surface
    };
    const Case cases[] = {
        {"a lost swap", {}, {EGL_CONTEXT_LOST}, true, 1, 2, 2},
        {"a bad surface at the swap", {}, {EGL_BAD_SURFACE}, true, 0, 1, 2},
        {"a refused make-current", {EGL_BAD_ACCESS}, {}, false, 0, 1, 0},
        {"lost at make-current, then again", {EGL_CONTEXT_LOST, EGL_CONTEXT_LOST}, {}, false, 2, 2, 0},
        {"lost at the swap, then at make-current", {EGL_CONTEXT_LOST}, {EGL_CONTEXT_LOST}, true, 2, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeEgl fresh;
        egl = fresh;
        FakeRenderer r;
        EglKeeper k(FakeEgl::calls(), r);
        ASSERT_TRUE(k.attach(&window));
        egl.makeCurrentErrors = c.makeCurrent;
        egl.swapErrors = c.swap;
        const bool usable =
            c.swap.empty() ? (k.detach(), k.attach(&otherWindow)) : k.drawAndPresent(FrameLayout());
        EXPECT_EQ(usable, c.drawn);
        EXPECT_EQ(k.hasSurface(), c.drawn);
        EXPECT_EQ(r.lost, c.lost);
        EXPECT_EQ(r.frames, c.draws);
        EXPECT_EQ(egl.contextsMade, c.contexts);
        EXPECT_EQ(egl.contextsMade - egl.contextsDestroyed, k.hasContext() ? 1 : 0);
        EXPECT_EQ(egl.surfacesMade - egl.surfacesDestroyed, k.hasSurface() ? 1 : 0);
        // The next surface the activity gives works again.
        egl.makeCurrentErrors.clear();
        EXPECT_TRUE(k.attach(&window));
        EXPECT_TRUE(k.drawAndPresent(FrameLayout()));
    }
}

}  // namespace

TEST_F(FrameLoopTest, AStillSceneIsTickedButNotDrawnUntilSomethingMovesOrANewSurfaceComes) {
    started = true;
    post(FrameCommand::Kind::Surface, 720, 1280);
    post(FrameCommand::Kind::Resume);
    ASSERT_TRUE(turn());
    Director::getInstance()->getActionManager()->removeAllActions();
    const int drawn = surface.frames;
    const uint64_t ticked = Director::getInstance()->getTotalFrames();
    EXPECT_FALSE(turn());
    EXPECT_FALSE(turn());
    EXPECT_EQ(surface.frames, drawn);
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), ticked + 2);  // the game's clock goes on
    post(FrameCommand::Kind::Surface, 720, 1280);
    EXPECT_TRUE(turn());  // a new surface shows nothing until it is drawn
    EXPECT_FALSE(turn());
    Director::getInstance()->getInputQueue()->pushDown(Vec2(10.f, 10.f));
    EXPECT_TRUE(turn());
    EXPECT_EQ(surface.frames, drawn + 2);
}

TEST_F(FrameLoopTest, AStillLoopSleepsUntilTheNextTimerAtMostABoundAndWakesForATouchOrACommand) {
    started = true;
    post(FrameCommand::Kind::Surface, 720, 1280);
    post(FrameCommand::Kind::Resume);
    ASSERT_TRUE(turn());
    Director* d = Director::getInstance();
    d->getActionManager()->removeAllActions();
    ASSERT_FALSE(turn());
    const double interval = d->getAnimationInterval();
    int owner = 0;
    struct Case {
        const char* what;
        float timerIn;  // < 0: no timer
        bool stopped;
        double sleep;
    };
    const Case cases[] = {
        {"nothing due", -1.f, false, kMaxIdleWait},
        {"a timer soon", 0.05f, false, 0.05 - interval},  // woken one frame early to draw what it does
        {"a timer within the next frame", 0.01f, false, 0.0},
        {"a timer far off", 5.f, false, kMaxIdleWait},
        {"in the background", 0.01f, true, kMaxIdleWait},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        d->getScheduler()->unscheduleAll();
        if (c.timerIn >= 0.f) {
            d->getScheduler()->schedule([](float) {}, &owner, c.timerIn, 0, c.timerIn, false, "timer");
        }
        if (c.stopped) {
            d->stopAnimation();
        }
        EXPECT_NEAR(core.idleWait(), c.sleep, 1e-6);
        d->startAnimation();
    }
    d->getScheduler()->unscheduleAll();
    d->getInputQueue()->pushDown(Vec2(10.f, 10.f));
    EXPECT_EQ(core.idleWait(), 0.0);  // a queued touch is a frame to run now
    drainInput();

    // Nothing came: the sleep runs out (here at once). A finger or a command ends it early.
    EXPECT_FALSE(core.waitIdle(0.0));
    core.touch(0, 0, 100.f, 100.f);
    EXPECT_TRUE(core.waitIdle(0.0));
    EXPECT_FALSE(core.waitIdle(0.0));  // that touch woke one sleep only
    post(FrameCommand::Kind::Back);
    EXPECT_TRUE(core.waitIdle(0.0));
}
