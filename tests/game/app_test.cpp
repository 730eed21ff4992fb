// The application object: launch (its log lines, analytics, the fixed-height design resolution,
// the first screen), trips to the background and back, and a platform that reports a small screen.
#include "GameStart.h"
#include "GameTest.h"
#include "Scenes/GameAScene.h"
#include "Scenes/Home.h"
#include "Scenes/Loading.h"
#include "engine/Image.h"

using namespace eng;

namespace {

// Notes whether the frame loop ran at each session call, to tell the order of the two.
class SessionOrderAnalytics : public RecordingAnalytics {
public:
    void startSession() override {
        RecordingAnalytics::startSession();
        animatingAtStart.push_back(Director::getInstance()->isAnimating());
    }
    void endSession() override {
        RecordingAnalytics::endSession();
        animatingAtEnd.push_back(Director::getInstance()->isAnimating());
    }
    std::vector<bool> animatingAtStart, animatingAtEnd;
};

class AppTest : public GameTest {
protected:
    void TearDown() override {
        PlatformUtils::initInstance(nullptr);
        setGameStart(GameStart{});
        GameTest::TearDown();
    }
    // Launches on a clean director with a frame of `width` x 1280 pixels.
    void launch(float width, PlatformUtils* platform, const std::string& level = "balloon") {
        Director::getInstance()->reset();
        Director::getInstance()->setFrameSize(Size(width, 1280.f));
        Utils::isSmallScreen = false;
        logLines.clear();
        analytics->calls.clear();
        GameStart start;
        start.level = level;
        setGameStart(start);
        app = std::make_unique<AppDelegate>(platform);
        ASSERT_TRUE(app->applicationDidFinishLaunching());
    }
    // The index of the first log line containing `text`, or -1.
    int lineOf(const std::string& text) const {
        for (size_t i = 0; i < logLines.size(); ++i) {
            if (logLines[i].find(text) != std::string::npos) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    // Where the first screen's base picture is on screen (it rides in on the belt).
    static Vec2 baseOnScreen(GameAScene* screen) {
        const Sprite* base = screen->getBasePicture();
        return base->getParent()->convertToWorldSpace(base->getPosition());
    }
    static GameAScene* task1() {
        Scene* s = Director::getInstance()->getRunningScene();
        return s && s->getChildrenCount() > 0 ? dynamic_cast<GameAScene*>(s->getChildren()[0].get())
                                              : nullptr;
    }

    std::unique_ptr<AppDelegate> app;
};

// Process-wide like the real one: the registered instance must outlive every test that uses it.
PlatformUtilsDesktop& tablet() {
    static PlatformUtilsDesktop p(false);
    return p;
}
PlatformUtilsDesktop& phone() {
    static PlatformUtilsDesktop p(true);
    return p;
}

// A phone and a tablet both see 1280 points of height; only the width differs.
TEST_F(AppTest, LaunchAdaptsTheScreenLogsAndStartsTask1) {
    struct Case {
        float width;
        const char* frameLine;
        const char* level;  // empty: the default
        const char* expectedLevel;
    };
    for (const Case c : {Case{720.f, "frameSize: 720.000000, 1280.000000", "balloon", "balloon"},
                         Case{960.f, "frameSize: 960.000000, 1280.000000", "castle", "castle"}}) {
        SCOPED_TRACE(c.width);
        launch(c.width, &tablet(), c.level);
        Director* d = Director::getInstance();
        EXPECT_FLOAT_EQ(d->getVisibleSize().width, c.width);
        EXPECT_FLOAT_EQ(d->getVisibleSize().height, 1280.f);
        EXPECT_FLOAT_EQ(d->getWinSize().height, 1280.f);
        EXPECT_FLOAT_EQ(d->getDesignResolutionSize().width, 960.f);
        EXPECT_FLOAT_EQ(d->getDesignResolutionSize().height, 1280.f);
        EXPECT_FLOAT_EQ(Utils::designResolution.width, 960.f);
        EXPECT_FLOAT_EQ(Utils::designResolution.height, 1280.f);
        EXPECT_DOUBLE_EQ(d->getAnimationInterval(), 1.0 / 60.0);
        EXPECT_EQ(FileUtils::getInstance()->getSearchResolutionsOrder(), std::vector<std::string>{"sd"});
        EXPECT_TRUE(Image::getPVRImagesHavePremultipliedAlpha());

        const int frame = lineOf(c.frameLine);
        const int win = lineOf("winSize: ");
        const int small = lineOf("smallScreen = 0");
        const int resource = lineOf("App Resource: 960.0x1280.0 dir: sd, policy: 3");
        EXPECT_GE(frame, 0);
        EXPECT_GT(win, frame);
        EXPECT_GT(small, win);
        EXPECT_GT(resource, small);

        ASSERT_GE(analytics->calls.size(), 2u);
        EXPECT_EQ(analytics->calls[0].op, "init");
        EXPECT_EQ(analytics->calls[1].op, "start");
        EXPECT_EQ(analytics->count("start"), 1);

        GameAScene* screen = task1();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->getLevelName(), c.expectedLevel);
        // The first screen plays: its base rides in.
        const Vec2 base = baseOnScreen(screen);
        ticks(30);
        EXPECT_NE(baseOnScreen(screen), base);
    }
}

// Each trip to the background stops the frame loop before the session ends; each return restarts
// it before a new session starts. While stopped, frames do nothing.
TEST_F(AppTest, BackgroundAndForegroundTwiceStopAndRestartTheLoop) {
    auto client = std::make_unique<SessionOrderAnalytics>();
    SessionOrderAnalytics* sessions = client.get();
    launch(960.f, &tablet());
    FlurryWrapper::setClient(std::move(client));
    analytics = sessions;
    GameAScene* screen = task1();
    ASSERT_NE(screen, nullptr);
    Director* d = Director::getInstance();
    for (int trip = 0; trip < 2; ++trip) {
        SCOPED_TRACE(trip);
        ticks(10);
        app->applicationDidEnterBackground();
        EXPECT_FALSE(d->isAnimating());
        const uint64_t frames = d->getTotalFrames();
        const double time = d->getTotalTime();
        const Vec2 base = baseOnScreen(screen);
        ticks(60);
        EXPECT_EQ(d->getTotalFrames(), frames);
        EXPECT_EQ(d->getTotalTime(), time);
        EXPECT_EQ(baseOnScreen(screen), base);
        app->applicationWillEnterForeground();
        EXPECT_TRUE(d->isAnimating());
        ticks(10);
        EXPECT_EQ(d->getTotalFrames(), frames + 10);
        EXPECT_NE(baseOnScreen(screen), base);
    }
    EXPECT_EQ(sessions->count("end"), 2);
    EXPECT_EQ(sessions->count("start"), 2);
    EXPECT_EQ(sessions->animatingAtEnd, (std::vector<bool>{false, false}));
    EXPECT_EQ(sessions->animatingAtStart, (std::vector<bool>{true, true}));
    EXPECT_EQ(sound()->callsOf("pauseAll").size(), 2u);
    EXPECT_EQ(sound()->callsOf("resumeAll").size(), 2u);
}

// What the platform answers about the screen holds for the run and enlarges the back button.
TEST_F(AppTest, SmallScreenEnlargesTheBackButton) {
    struct Case {
        PlatformUtils* platform;
        bool small;
        const char* line;
        float scale;
    };
    for (const Case c :
         {Case{&tablet(), false, "smallScreen = 0", 1.f}, Case{&phone(), true, "smallScreen = 1", 1.33f}}) {
        SCOPED_TRACE(c.small);
        launch(720.f, c.platform);
        EXPECT_EQ(Utils::isSmallScreen, c.small);
        EXPECT_GE(lineOf(c.line), 0);
        EXPECT_EQ(PlatformUtils::getInstance(), c.platform);
        GameAScene* screen = task1();
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(screen->getBackButton(), nullptr);
        EXPECT_FLOAT_EQ(screen->getBackButton()->getScale(), c.scale);
        ticks(60);
        EXPECT_EQ(Utils::isSmallScreen, c.small);
    }
}

}  // namespace

// Without a toy named, the game opens on the loading screen, which leads to the home screen.
TEST_F(AppTest, WithoutALevelTheGameOpensOnTheLoadingScreen) {
    launch(720.f, &tablet(), "");
    Scene* s = Director::getInstance()->getRunningScene();
    ASSERT_NE(s, nullptr);
    EXPECT_NE(dynamic_cast<Loading*>(s->getChildByTag(Loading::kLayerTag)), nullptr);
    EXPECT_EQ(task1(), nullptr);
    // Both screens sit under the tag 100 of their scenes.
    auto home = [] {
        Scene* running = Director::getInstance()->getRunningScene();
        return running ? dynamic_cast<Home*>(running->getChildByTag(Home::kLayerTag)) : nullptr;
    };
    for (int f = 0; f < 60 * 15 && !home(); ++f) {
        ticks(1);
    }
    EXPECT_NE(home(), nullptr);
}
