// The loading screen on the headless engine at 60 frames a second, with a fake HTTP transport: the
// logo's timeline, the preloads and the song, the launch counters around the decision at 5.6 s, the
// message picture on time, late, refused or broken, its fit on phone and tablet, touches, the next
// scene made once, and what the screen leaves behind. The fetcher's header check on its own last.
#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "GameTest.h"
#include "Scenes/Loading.h"
#include "SettingsFolder.h"
#include "Utils/Defaults.h"
#include "Utils/ImageDownloadHelper.h"
#include "Utils/PlatformUtils.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Image.h"
#include "engine/InputQueue.h"
#include "engine/Scheduler.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/Transition.h"

using namespace eng;
using namespace std::chrono_literals;

namespace {

// The https scheme matters: plain HTTP is refused unless the client has been told to allow it, as
// one case of ARefusedOrBrokenAnswerGoesOnAtTheDecisionWithItsReason shows.
constexpr const char* kHost = "https://127.0.0.1";
constexpr const char* kMessageUrl = "https://127.0.0.1/web/msg/kelvo/and/msg4s.png";
// The address of the tests' own marker request. FakeTransport gives it a fixed 204 whatever answer
// is set, so deliverAnswers() works in the tests of broken answers too.
constexpr const char* kProbeUrl = "https://127.0.0.1/probe";
// 5.6 s and 12.6 s at 60 frames a second.
constexpr int kDecisionFrame = 336;
// The message stays for 7 s, which is 420 frames, so the end falls on frame 336 + 420 = 756.
constexpr int kMessageEndFrame = kDecisionFrame + 420;
constexpr int kFadeFrames = 18;  // the 0.3 s cross-fade and the picture's fade-in

// What the fake server answers, and what it was asked. Answers can be held back until released.
struct FakeServer {
    // Guards the fields below: get() uses them on the HTTP worker while the test reads and changes
    // them from the main thread. Code that reads a field directly must take it too.
    std::mutex mutex;
    std::condition_variable released;
    std::condition_variable asked;
    // While true, requests wait inside get(), the probe included, so a test must switch it off
    // before it calls deliverAnswers().
    bool hold = false;
    HttpResult answer;
    // Filled together with `limits`, one entry per request in order of arrival, so the same index
    // in both lists belongs to the same request. The probe is listed as well.
    std::vector<std::string> urls;
    std::vector<HttpLimits> limits;

    // The answer is read when get() returns, not when the request comes in, so a request held back
    // gets whatever was set last.
    void set(int status, std::vector<uint8_t> body, std::string error = "") {
        std::lock_guard<std::mutex> lock(mutex);
        answer = HttpResult{status, std::move(body), std::move(error)};
    }
    void setHold(bool on) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            hold = on;
        }
        // Notified after the lock is gone, so a woken worker can take the mutex at once. Switching
        // the hold on also notifies, which is harmless: the waiting loop looks at `hold` again.
        released.notify_all();
    }
    std::vector<std::string> askedFor() {
        std::lock_guard<std::mutex> lock(mutex);
        return urls;
    }
    // What it was asked once `count` requests are in: the HTTP worker is a real thread, which a busy
    // machine may start late, so this waits for it (a generous bound, for a worker that never asks).
    std::vector<std::string> askedFor(size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        // The condition is tested before the first wait, so a request that arrived earlier is not
        // missed, and the mutex is free while waiting so that get() can add to the list. If the
        // time runs out, the shorter list is returned and the caller's comparison fails instead of
        // the test hanging.
        asked.wait_for(lock, std::chrono::seconds(60), [&] { return urls.size() >= count; });
        return urls;
    }
};

// Stands in for the network. It shares ownership of the server with the fixture, so a request
// still running on the worker has a live server even when the fixture lets go of its own pointer.
class FakeTransport : public PlatformHttp {
public:
    explicit FakeTransport(std::shared_ptr<FakeServer> server) : _server(std::move(server)) {}
    HttpResult get(const std::string& url, const HttpLimits& limits,
                   const std::atomic<bool>& abort) override {
        std::unique_lock<std::mutex> lock(_server->mutex);
        _server->urls.push_back(url);
        _server->limits.push_back(limits);
        // The request is recorded and announced before any holding back, so askedFor(1) can return
        // while the answer is still being held.
        _server->asked.notify_all();
        while (_server->hold && !abort) {
            // The wait is cut into 5 ms pieces because nothing signals the condition when `abort`
            // is set; without the limit, a held request would not notice that it should stop.
            _server->released.wait_for(lock, 5ms);
        }
        if (abort) {
            return HttpResult{0, {}, "aborted"};
        }
        return url == kProbeUrl ? HttpResult{204, {}, ""} : _server->answer;
    }

private:
    std::shared_ptr<FakeServer> _server;
};

// Fills the four bytes of each pixel with 200, alpha included. The sides are widened to size_t
// before they are multiplied, so the product is not computed in int.
std::vector<uint8_t> png(int width, int height) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 200);
    return Image::encodePNG(rgba.data(), width, height);
}

// A PNG whose header claims another size (its pixels and checksum stay those of a 4 x 4 picture).
std::vector<uint8_t> pngClaiming(uint32_t width, uint32_t height) {
    std::vector<uint8_t> bytes = png(4, 4);
    // In a PNG the width starts at byte 16 and the height at byte 20, after 8 bytes of signature,
    // 4 of chunk length and 4 of chunk type. Both are big-endian: 3000 is 0x0BB8, so shifts of 24,
    // 16, 8 and 0 write 0, 0, 0x0B, 0xB8.
    for (int i = 0; i < 4; ++i) {
        bytes[16 + static_cast<size_t>(i)] = static_cast<uint8_t>(width >> (24 - 8 * i));
        bytes[20 + static_cast<size_t>(i)] = static_cast<uint8_t>(height >> (24 - 8 * i));
    }
    return bytes;
}

std::vector<uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

class SmallScreenPlatform : public PlatformUtils {
public:
    bool isSmallScreen() override { return true; }
};

// Puts the fake server behind the shared HttpClient and drives the screen by frame number. A test
// first sets the counters, the host and the answer, because start() already sets the fetch going;
// then it calls deliverAnswers() to let the answer in and tickToFrame() to move the game's clock.
class LoadingTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        folder = std::make_unique<SettingsFolder>();
        server = std::make_shared<FakeServer>();
        // A good picture is the default answer, so a test that sets nothing else gets a message
        // from the second launch on.
        server->set(200, png(200, 100));
        // The client is shared by the tests, so limits that an earlier one changed would otherwise
        // still apply here.
        HttpClient::getInstance()->resetLimits();
        HttpClient::getInstance()->setTransport(std::make_unique<FakeTransport>(server));
        Utils::setMessageHost(kHost);
        // The sheets the screen is asked to load come in at 0.5 s, not before.
        for (const char* sheet : AppDelegate::kStartupSheets) {
            SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(sheet);
        }
    }
    void TearDown() override {
        // Drops the fixture's own hold on the scene before the base class tears down, since the
        // fixture's members would otherwise keep it until the fixture is destroyed.
        next = nullptr;
        GameTest::TearDown();
        // The client, the download helper, the message host and the platform are shared state that
        // outlives the fixture, so they are put back here by hand. A picture left in the helper,
        // for one, would already be there when the next test starts.
        HttpClient::getInstance()->setTransport(nullptr);
        HttpClient::getInstance()->resetLimits();
        ImageDownloadHelper::cancelDownload();
        ImageDownloadHelper::clearDownloadedMessage();
        Utils::setMessageHost("");
        PlatformUtils::initInstance(nullptr);
        folder.reset();
    }

    // Stores the counters of earlier launches.
    static void storeLaunches(int sessions, int versionSessions, int lastVersion) {
        Defaults::getInstance()->setSessionCounter(sessions);
        Defaults::getInstance()->setCurrentVersionSessionCounter(versionSessions);
        Defaults::getInstance()->setLastInstalledVersion(lastVersion);
    }
    // One launch stored by this very build: the decision raises both counters to 2, and from the
    // second launch on the message may show.
    static void storeSecondLaunch() { storeLaunches(1, 1, kInternalVersion); }

    // Makes the screen as start-up does (six sheets, a callback giving a plain scene) and runs it.
    void start(bool withCallback = true) {
        RefPtr<Scene> scene = Loading::createScene();
        ASSERT_TRUE(scene);
        // The layer is found by its tag and kept in a weak pointer. Once start() returns, the
        // local `scene` is gone too, so resetting the Director is enough to destroy the screen.
        screen = dynamic_cast<Loading*>(scene->getChildByTag(Loading::kLayerTag));
        ASSERT_NE(screen.get(), nullptr);
        // Set before the scene runs, because the pictures begin to decode at this call, ahead of
        // their use at 0.5 s.
        screen->setNextResourcesToLoad(
            {AppDelegate::kStartupSheets.begin(), AppDelegate::kStartupSheets.end()});
        if (withCallback) {
            screen->setNextSceneCallback(nextSceneCallback());
        }
        Director::getInstance()->runWithScene(scene);
    }
    Loading::NextSceneCallback nextSceneCallback() {
        // Counts the calls and keeps the scene it made, so a test can check both that it ran once
        // and that this same scene is the one shown. It captures the fixture, so it must not be
        // called after the fixture is gone.
        return [this] {
            ++nextCalls;
            next = Scene::create();
            return next;
        };
    }
    // Hands the fetch's answer to the screen without moving the game's clock: the worker is a real
    // thread, so real time passes while only queued main-thread work runs. The bound is generous: a
    // loaded machine may take seconds over decoding a picture under the sanitizers.
    static bool deliverAnswers() {
        bool probed = false;
        RefPtr<HttpRequest> probe = HttpRequest::create();
        probe->setUrl(kProbeUrl);
        probe->setResponseCallback([&probed](HttpClient*, HttpResponse*) { probed = true; });
        // Requests run in order, so once the probe is back every answer before it has been handled.
        HttpClient::getInstance()->send(probe);
        const auto end = std::chrono::steady_clock::now() + 60s;
        // Ends with the probe's callback or after 60 s; a timeout returns false, which callers
        // assert on. An update of 0 seconds runs the work queued for the main thread but adds no
        // time and no frame, so a test can take the answer in at an exact frame.
        while (!probed && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(1ms);
            Director::getInstance()->getScheduler()->update(0.f);
        }
        return probed;
    }
    // Ticks until `frame` frames have run since the screen started.
    static void tickToFrame(int frame) {
        // The frame number is absolute, so calls must come in rising order: a frame already
        // reached runs nothing. After a Director reset the count starts afresh, which lets the
        // looped cases reuse the same numbers.
        while (static_cast<int>(Director::getInstance()->getTotalFrames()) < frame) {
            ticks(1);
        }
    }
    // Puts a press and its lift in the input queue without running a frame, so the screen sees
    // them at the next tick.
    static void touch(const Vec2& at = Vec2(480.f, 640.f)) {
        Director::getInstance()->getInputQueue()->pushDown(at);
        Director::getInstance()->getInputQueue()->pushUp(at);
    }
    static bool transitionTo(Scene* scene) {
        // During the cross-fade the running scene is the transition itself, with the new scene
        // inside it. If no transition is running the cast gives null and the answer is false.
        auto* t = dynamic_cast<TransitionScene*>(Director::getInstance()->getRunningScene());
        return t && t->getInScene() == scene;
    }
    // True only once the cross-fade is over, since until then the running scene is the transition.
    // The test of `next` keeps a missing scene from matching an empty Director.
    bool nextIsRunning() const { return next && Director::getInstance()->getRunningScene() == next.get(); }
    static int storedSessions() { return Defaults::getInstance()->getSessionCounter(); }
    // The index of the first sound call of `op`, or -1.
    static int callIndex(const std::string& op) {
        const auto& calls = sound()->calls();
        for (size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].op == op) {
                return static_cast<int>(i);
            }
        }
        // A missing call gives -1, which sorts before any real index. A test that compares the
        // order of two calls must therefore first check that both took place.
        return -1;
    }

    std::unique_ptr<SettingsFolder> folder;
    std::shared_ptr<FakeServer> server;
    // Weak, so that the fixture does not keep the screen alive: some tests check that this pointer
    // has become empty.
    WeakPtr<Loading> screen;
    RefPtr<Scene> next;
    int nextCalls = 0;
};

TEST_F(LoadingTest, TheLogoPlaysItsTimelineAndAFirstLaunchGoesOnAt5_6Seconds) {
    start();
    ASSERT_TRUE(deliverAnswers());  // the picture is there in time, but a first launch never shows it
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    // Raw pointers, good only up to the decision: there the screen lets go of both sprites, and
    // getLogo() and getLogoText() return null.
    Sprite* logo = screen->getLogo();
    Sprite* text = screen->getLogoText();
    ASSERT_TRUE(logo && text);
    EXPECT_EQ(screen->getBackground()->getPosition(), Vec2(480.f, 640.f));
    EXPECT_EQ(logo->getOpacity(), 0);
    EXPECT_EQ(text->getOpacity(), 0);
    EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded("Common0.plist"));

    struct Moment {
        int frame;
        int logoMin, logoMax, textMin, textMax;
        const char* logoFrame;
    };
    // Halfway through a fade the opacity is about 127, hence the range 120 to 135: the logo at
    // frame 60, the text at 150, both on their way out at 321. At 335, one frame before the
    // decision, a little may be left, so 0 to 20 is allowed. Frames 215, 225 and 240 catch the
    // logo before, during and after its blink.
    const Moment moments[] = {
        {29, 0, 0, 0, 0, "logo1.png"},          {60, 120, 135, 0, 0, "logo1.png"},
        {90, 255, 255, 0, 0, "logo1.png"},      {150, 255, 255, 120, 135, "logo1.png"},
        {180, 255, 255, 255, 255, "logo1.png"}, {215, 255, 255, 255, 255, "logo1.png"},
        {225, 255, 255, 255, 255, "logo2.png"}, {240, 255, 255, 255, 255, "logo1.png"},
        {305, 255, 255, 255, 255, "logo1.png"}, {321, 120, 135, 120, 135, "logo1.png"},
        {335, 0, 20, 0, 20, "logo1.png"},
    };
    for (const Moment& m : moments) {
        tickToFrame(m.frame);
        SCOPED_TRACE(m.frame);
        EXPECT_GE(logo->getOpacity(), m.logoMin);
        EXPECT_LE(logo->getOpacity(), m.logoMax);
        EXPECT_GE(text->getOpacity(), m.textMin);
        EXPECT_LE(text->getOpacity(), m.textMax);
        EXPECT_TRUE(logo->isFrameDisplayed(frames->findSpriteFrame(m.logoFrame).get()));
        // The sheets must be absent at frame 29 and present from the next moment on, which ties
        // the load to the 0.5 s mark.
        EXPECT_EQ(frames->isSpriteFramesWithFileLoaded("Common0.plist"), m.frame >= 30);
    }
    EXPECT_FALSE(screen->isReadyToLeave());
    EXPECT_EQ(nextCalls, 0);
    EXPECT_EQ(storedSessions(), 0) << "the counters move at the decision, not before";

    tickToFrame(kDecisionFrame);
    EXPECT_EQ(screen->getLogo(), nullptr);
    EXPECT_EQ(screen->getLogoText(), nullptr);
    EXPECT_EQ(screen->getMessage(), nullptr);
    EXPECT_EQ(nextCalls, 1);
    EXPECT_TRUE(transitionTo(next.get()));
    EXPECT_TRUE(logged("first launch"));
    EXPECT_EQ(ImageDownloadHelper::downloadedMessage, nullptr) << "a picture that is not shown is let go";
    tickToFrame(kDecisionFrame + kFadeFrames);
    EXPECT_TRUE(nextIsRunning());
}

// The first frames show the background's plain colour over the hidden screen while its sheets go
// up to the drawing backend (drawn at once, they would make the launch frame the longest): the screen
// shows in the frame after they are up, after kCoverMaxTime when nothing takes them, and after the
// longer kCoverMaxTimeUploading when the backend has taken some but not all.
TEST_F(LoadingTest, APlainCoverShowsUntilTheScreensSheetsAreUp) {
    struct Case {
        const char* name;
        size_t upFirst;  // sprites whose sheets are up in the fourth frame
        float shownAfter;
    };
    const Case cases[] = {
        {"all up", 3, 0.f},
        {"none taken", 0, Loading::kCoverMaxTime},
        {"one taken", 1, Loading::kCoverMaxTimeUploading},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the previous case's screen and sets the frame count back, so that each case sees
        // its cover from the first frame.
        Director::getInstance()->reset();
        start();
        const std::array<Sprite*, 3> sprites{screen->getBackground(), screen->getLogo(),
                                             screen->getLogoText()};
        auto shown = [&] {
            return std::all_of(sprites.begin(), sprites.end(), [](Sprite* s) { return s->isVisible(); });
        };
        // Not simply the opposite of `shown`: with some sprites visible and others not, both are
        // false, so a screen that appears piece by piece fails either check.
        auto hidden = [&] {
            return std::none_of(sprites.begin(), sprites.end(), [](Sprite* s) { return s->isVisible(); });
        };
        ticks(3);
        EXPECT_TRUE(hidden());
        ASSERT_NE(screen->getCover(), nullptr);
        EXPECT_EQ(screen->getCover()->getParent(), screen.get());
        for (size_t i = 0; i < c.upFirst; ++i) {
            // An empty handle is enough to mark the texture as taken by the drawing backend. No
            // real backend runs here, so without it nothing would count as up.
            sprites[i]->getTexture()->setBackendHandle(std::make_unique<Texture2D::BackendHandle>());
        }
        if (c.shownAfter > 0.f) {
            // With n = shownAfter * 60 frames, the screen must still be hidden at 3 + (n - 5) = n
            // - 2 and shown four frames later, at n + 2. The margin on both sides absorbs the
            // rounding of the float product.
            ticks(static_cast<int>(c.shownAfter * 60.f) - 5);
            EXPECT_TRUE(hidden());
            ticks(4);
        } else {
            ticks(1);
        }
        EXPECT_TRUE(shown());
        EXPECT_EQ(screen->getCover(), nullptr);
    }
}

TEST_F(LoadingTest, EverySheetAndSoundIsLoadedAndTheSongStartsSoftlyAtHalfASecond) {
    start();
    std::vector<std::string> effects;
    for (const auto& c : sound()->callsOf("preloadEffect")) {
        // The recorded path has a folder in front, so it is cut to start at "sounds/" before it is
        // compared with the list. The comparison of whole vectors checks the order and any repeats
        // as well.
        effects.push_back(c.path.substr(c.path.find("sounds/")));
    }
    EXPECT_EQ(effects, std::vector<std::string>(Loading::kEffectFiles.begin(), Loading::kEffectFiles.end()));
    for (const auto& c : sound()->calls()) {
        EXPECT_TRUE(c.ok) << c.op << " " << c.path << ": every file is in the built content";
    }
    ASSERT_EQ(sound()->callsOf("preloadMusic").size(), 1u);
    EXPECT_NE(sound()->callsOf("preloadMusic")[0].path.find(kBackgroundMusicFilename), std::string::npos);
    const auto loading = std::find(logLines.begin(), logLines.end(), "loading");
    ASSERT_NE(loading, logLines.end());
    // The search starts at the "loading" line, so a "loaded" that came earlier would not count:
    // this checks the order as well as the presence.
    EXPECT_NE(std::find(loading, logLines.end(), "loaded"), logLines.end());
    EXPECT_TRUE(SpriteFrameCache::getInstance()->findSpriteFrame("logo_bg.png"));
    EXPECT_TRUE(SpriteFrameCache::getInstance()->findSpriteFrame("logo_text.png"));

    tickToFrame(29);
    EXPECT_TRUE(sound()->callsOf("playMusic").empty());
    tickToFrame(30);
    for (const char* sheet : AppDelegate::kStartupSheets) {
        EXPECT_TRUE(SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(sheet)) << sheet;
    }
    const auto plays = sound()->callsOf("playMusic");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_TRUE(plays[0].loop);
    EXPECT_NE(plays[0].path.find(kBackgroundMusicFilename), std::string::npos);
    const auto volumes = sound()->callsOf("setMusicVolume");
    ASSERT_EQ(volumes.size(), 1u);
    EXPECT_FLOAT_EQ(volumes[0].value, kBackgroundMusicVolume);
    EXPECT_LT(callIndex("setMusicVolume"), callIndex("playMusic")) << "never a moment at full volume";
    EXPECT_TRUE(sound()->callsOf("playEffect").empty()) << "the screen itself plays no effect";
}

TEST_F(LoadingTest, TheNextSheetsDecodeAheadAndAMissingOneIsOnlyLogged) {
    // Builds the screen without start(), because the number of pending pictures has to be read
    // between handing over the list and running the scene.
    RefPtr<Scene> scene = Loading::createScene();
    auto* loading = static_cast<Loading*>(scene->getChildByTag(Loading::kLayerTag));
    TextureCache::getInstance()->waitForQuit();  // nothing of earlier tests in flight
    loading->setNextResourcesToLoad({"Common0.plist", "Missing.plist", "Common3.plist"});
    EXPECT_EQ(TextureCache::getInstance()->getPendingAsyncCount(), 2u) << "the two pictures that exist";
    Director::getInstance()->runWithScene(scene);
    tickToFrame(30);
    EXPECT_TRUE(SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("Common0.plist"));
    EXPECT_TRUE(SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("Common3.plist"));
    EXPECT_TRUE(logged("Missing.plist"));
}

TEST_F(LoadingTest, WithTheMusicSwitchedOffTheSongStaysSilent) {
    AudioEngine::getInstance()->setMusicOn(false);
    start();
    tickToFrame(60);
    EXPECT_TRUE(sound()->callsOf("playMusic").empty());
    // The switch affects playing alone: the song is still preloaded once.
    EXPECT_EQ(sound()->callsOf("preloadMusic").size(), 1u);
}

// The counters as they stand before the decision and after it, and whether the picture (there in
// time) shows: from the second launch on, whichever build stored them.
TEST_F(LoadingTest, TheCountersMoveOnceAtTheDecisionAndTheMessageShowsFromTheSecondLaunchOn) {
    struct Case {
        const char* name;
        bool stored;
        int sessions, versionSessions, lastVersion;
        int wantSessions, wantVersionSessions, wantLastVersion;
        bool message;
    };
    // The total rises by one in each case. The version count starts again at 1 when an older build
    // stored it (7 becomes 1) and goes on when a newer one did (4 becomes 5); in that last case
    // the stored version is kept, not lowered to this build's.
    const Case cases[] = {
        {"first launch", false, 0, 0, 0, 1, 1, kInternalVersion, false},
        {"second launch", true, 1, 1, kInternalVersion, 2, 2, kInternalVersion, true},
        {"this build newer than the one that stored them", true, 7, 7, kInternalVersion - 1, 8, 1,
         kInternalVersion, true},
        {"this build older than the one that stored them", true, 5, 4, kInternalVersion + 2, 6, 5,
         kInternalVersion + 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Director::getInstance()->reset();
        // Settings outlive a Director reset, so without this the first-launch case or the next one
        // would start from counters left by an earlier run.
        Settings::getInstance()->clear();
        if (c.stored) {
            storeLaunches(c.sessions, c.versionSessions, c.lastVersion);
        }
        nextCalls = 0;
        start();
        ASSERT_TRUE(deliverAnswers());
        tickToFrame(kDecisionFrame - 1);
        EXPECT_EQ(storedSessions(), c.sessions);
        EXPECT_EQ(Defaults::getInstance()->currentVersionSessionCounter(), c.versionSessions);
        EXPECT_EQ(Defaults::getInstance()->lastInstalledVersion(), c.lastVersion);

        tickToFrame(kDecisionFrame);
        // Read from the file rather than from Defaults, so this also shows that the decision
        // writes the counters out at once and does not leave them in memory.
        EXPECT_EQ(folder->storedOnDisk("session_counter"), c.wantSessions);
        EXPECT_EQ(folder->storedOnDisk("version_session_counter"), c.wantVersionSessions);
        EXPECT_EQ(folder->storedOnDisk("last_version"), c.wantLastVersion);
        EXPECT_EQ(screen->getMessage() != nullptr, c.message);
        EXPECT_EQ(nextCalls, c.message ? 0 : 1);

        // Late enough for both ways out: with a message the next scene has just finished fading
        // in, without one it has been running for about 7 s. One more call or count in that time
        // would show.
        tickToFrame(kMessageEndFrame + kFadeFrames);
        EXPECT_TRUE(nextIsRunning());
        EXPECT_EQ(nextCalls, 1);
        EXPECT_EQ(folder->storedOnDisk("session_counter"), c.wantSessions) << "counted once a launch";
    }
}

TEST_F(LoadingTest, APictureOnTimeFadesInAndTheNextSceneFollowsSevenSecondsLater) {
    storeSecondLaunch();
    // Set before start(), since the worker may pick the request up before start() has even
    // returned.
    server->setHold(true);
    start();
    EXPECT_EQ(server->askedFor(1), std::vector<std::string>{kMessageUrl});
    EXPECT_TRUE(logged(std::string("Downloading image: ") + kMessageUrl + ", local path: " + folder->path() +
                       "msg4.png"));
    // Frame 300 leaves 36 frames before the decision. The clock stands still in deliverAnswers(),
    // so the answer counts as arriving at exactly 5 s however long the worker takes.
    tickToFrame(300);  // the answer comes in at 5 s, still in time
    server->setHold(false);
    ASSERT_TRUE(deliverAnswers());
    ASSERT_NE(ImageDownloadHelper::downloadedMessage, nullptr);

    tickToFrame(kDecisionFrame);
    Sprite* message = screen->getMessage();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(ImageDownloadHelper::downloadedMessage, nullptr) << "the screen took the picture";
    EXPECT_TRUE(logged("Loading: showing the message picture (200 x 100) for 7 s"));
    EXPECT_EQ(message->getOpacity(), 0);
    EXPECT_EQ(message->getLocalZOrder(), 0);
    // From here on a touch may leave the screen; during the logo this is still false.
    EXPECT_TRUE(screen->isReadyToLeave());
    tickToFrame(kDecisionFrame + kFadeFrames);
    EXPECT_EQ(message->getOpacity(), 255);

    tickToFrame(kMessageEndFrame - 1);
    EXPECT_EQ(nextCalls, 0);
    tickToFrame(kMessageEndFrame);
    EXPECT_EQ(nextCalls, 1);
    EXPECT_TRUE(transitionTo(next.get()));
}

TEST_F(LoadingTest, TouchesDoNothingDuringTheLogoAndLeaveOnceDuringTheMessage) {
    storeSecondLaunch();
    start();
    ASSERT_TRUE(deliverAnswers());
    // The touch made at the last of these frames is handled in the tick that reaches the decision,
    // the closest a touch can come without being made during the message.
    for (int frame : {60, 200, kDecisionFrame - 1}) {
        tickToFrame(frame);
        touch();
    }
    tickToFrame(kDecisionFrame);
    EXPECT_EQ(nextCalls, 0);
    ASSERT_NE(screen->getMessage(), nullptr);

    tickToFrame(360);
    touch();
    touch();  // two touches in one frame
    ticks(1);
    // Both touches are handled in the same tick. The first starts the change of scene, so the
    // second must not ask for another one.
    EXPECT_EQ(nextCalls, 1);
    EXPECT_TRUE(transitionTo(next.get()));
    touch();  // during the cross-fade
    ticks(1);
    tickToFrame(kMessageEndFrame + 60);  // the 7-second timer would have fired by now
    EXPECT_EQ(nextCalls, 1);
    EXPECT_TRUE(nextIsRunning());
}

TEST_F(LoadingTest, WithoutACallbackTheScreenStaysUntilOneIsSet) {
    storeSecondLaunch();
    start(false);
    ASSERT_TRUE(deliverAnswers());
    // Both the 7-second timer and a touch try to leave here; with no callback set, neither may
    // take the screen down.
    tickToFrame(kMessageEndFrame + 60);
    touch();
    ticks(1);
    EXPECT_TRUE(screen);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), screen->getParent());

    screen->setNextSceneCallback([] { return RefPtr<Scene>(); });  // the next screen cannot be made
    touch();
    ticks(1);
    EXPECT_TRUE(logged("the next scene could not be made"));
    EXPECT_TRUE(screen->isReadyToLeave()) << "a later touch may try again";

    screen->setNextSceneCallback(nextSceneCallback());
    touch();
    // One frame to handle the touch and 18 for the cross-fade.
    ticks(1 + kFadeFrames);
    EXPECT_EQ(nextCalls, 1);
    EXPECT_TRUE(nextIsRunning());
}

// A picture that comes after the decision is never shown and never held, whether the screen is
// still cross-fading or already gone.
TEST_F(LoadingTest, MissingLogoPicturesKeepTheTimeline) {
    const std::vector<std::vector<std::string>> cases = {
        {"logo2.png"},
        {"logo1.png", "logo2.png", "logo_text.png", "logo_bg.png"},
    };
    for (const auto& missing : cases) {
        SCOPED_TRACE(missing.size());
        Director::getInstance()->reset();
        Settings::getInstance()->clear();  // a first launch: straight on at the decision
        nextCalls = 0;
        logLines.clear();
        // Loaded once, so the screen's own load skips them; then the pictures go.
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Loading.plist");
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Logo.plist");
        for (const std::string& frame : missing) {
            SpriteFrameCache::getInstance()->removeSpriteFrameByName(frame);
        }
        start();
        // The sprites must exist even without their pictures, because the fades and the decision
        // after them run on.
        ASSERT_TRUE(screen->getLogo() && screen->getLogoText());
        tickToFrame(kDecisionFrame - 1);
        EXPECT_EQ(nextCalls, 0);
        tickToFrame(kDecisionFrame);
        EXPECT_EQ(nextCalls, 1);
        // Expected in both cases, since each lacks logo2.png and the blink needs that frame.
        EXPECT_TRUE(logged("the logo's blink frames are missing"));
        EXPECT_TRUE(logged(missing[0])) << "the frame cache names what is missing";
    }
}

TEST_F(LoadingTest, ALatePictureIsDroppedAndTheScreenGoesOnTime) {
    // Five frames after the decision is inside the 18-frame cross-fade, with the old screen still
    // alive; sixty frames after, that screen is gone.
    for (int releaseAt : {kDecisionFrame + 5, kDecisionFrame + 60}) {
        SCOPED_TRACE(releaseAt);
        Director::getInstance()->reset();
        Settings::getInstance()->clear();
        storeSecondLaunch();
        nextCalls = 0;
        logLines.clear();
        server->setHold(true);
        start();
        tickToFrame(kDecisionFrame);
        EXPECT_EQ(nextCalls, 1);
        EXPECT_TRUE(transitionTo(next.get()));
        EXPECT_TRUE(logged("did not arrive before the end of the logo"));
        tickToFrame(releaseAt);
        server->setHold(false);
        ASSERT_TRUE(deliverAnswers());
        EXPECT_EQ(ImageDownloadHelper::downloadedMessage, nullptr);
        // Dropping the picture must still end the download, or the helper would go on reporting
        // one in progress.
        EXPECT_FALSE(ImageDownloadHelper::isDownloading());
        tickToFrame(releaseAt + kFadeFrames);
        EXPECT_TRUE(nextIsRunning());
        EXPECT_EQ(nextCalls, 1);
    }
}

TEST_F(LoadingTest, AnAnswerForAScreenDroppedEarlyIsNotKept) {
    storeSecondLaunch();
    server->setHold(true);
    start();
    tickToFrame(120);
    Director::getInstance()->reset();  // as the program does when it quits
    // The weak pointer proves that the reset destroyed the screen while its request was still
    // held, so the answer below arrives with no screen left to take it.
    ASSERT_FALSE(screen);
    server->setHold(false);
    ASSERT_TRUE(deliverAnswers());
    EXPECT_EQ(ImageDownloadHelper::downloadedMessage, nullptr);
    EXPECT_FALSE(ImageDownloadHelper::isDownloading());
}

// Whatever goes wrong with the answer, a second launch goes on at 5.6 s with a line naming why.
TEST_F(LoadingTest, ARefusedOrBrokenAnswerGoesOnAtTheDecisionWithItsReason) {
    std::vector<uint8_t> truncated = png(64, 64);
    // The signature takes 8 bytes and the whole header chunk 25, together 33. Cutting at 40 keeps
    // the header intact, so the check of the size passes and the fault shows only in decoding.
    truncated.resize(40);
    std::vector<uint8_t> huge(ImageDownloadHelper::kMaxBodyBytes + 1, 0);
    const std::vector<uint8_t> good = png(8, 8);
    // Gives the oversized body a real signature and header, 33 bytes in all, so that its length
    // alone, one byte over the cap, is the reason to refuse it.
    std::copy(good.begin(), good.begin() + 33, huge.begin());
    struct Case {
        const char* name;
        const char* host;
        HttpResult answer;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"not found",
         kHost,
         {404, bytesOf("not here"), ""},
         {std::string("Request failed: ") + kMessageUrl + ", code: 404", "the server answered 404"}},
        {"no answer in time",
         kHost,
         {0, {}, "Timeout was reached"},
         {std::string("Request failed: ") + kMessageUrl + ", code: 0", "Timeout was reached"}},
        {"plain HTTP without leave",
         "http://127.0.0.1",
         {200, png(8, 8), ""},
         {"Request failed: http://127.0.0.1/web/msg/kelvo/and/msg4s.png, code: 0",
          "plain HTTP is not allowed"}},
        {"garbage", kHost, {200, bytesOf("<html>hello</html>"), ""}, {"the answer is not a PNG picture"}},
        {"empty", kHost, {200, {}, ""}, {"the answer is empty"}},
        {"a picture too big by its header",
         kHost,
         {200, pngClaiming(3000, 3000), ""},
         {"3000 x 3000 pixels is outside 1 to 2048 a side"}},
        {"a body over the cap", kHost, {200, huge, ""}, {"byte cap"}},
        {"a good header and broken pixels", kHost, {200, truncated, ""}, {"does not decode"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Director::getInstance()->reset();
        Settings::getInstance()->clear();
        storeSecondLaunch();
        nextCalls = 0;
        logLines.clear();
        // Set anew for each case because one of them changes the host to plain HTTP. The probe
        // keeps its own https address, so deliverAnswers() still works in that case.
        Utils::setMessageHost(c.host);
        server->set(c.answer.status, c.answer.body, c.answer.error);
        start();
        ASSERT_TRUE(deliverAnswers());
        for (const std::string& line : c.lines) {
            EXPECT_TRUE(logged(line)) << line;
        }
        EXPECT_EQ(ImageDownloadHelper::downloadedMessage, nullptr);
        tickToFrame(kDecisionFrame);
        EXPECT_EQ(screen->getMessage(), nullptr);
        EXPECT_EQ(nextCalls, 1);
        EXPECT_TRUE(logged("no message picture to show"));
        // The launch is counted even though the fetch failed.
        EXPECT_EQ(storedSessions(), 2);
    }
}

// A picture from the web is decoded on the HTTP worker, never on the main thread: one whose data
// inflates to 64 times its header's 512 x 512 (the kind that froze the screen for seconds)
// is refused there, and the screen goes on at its time.
TEST_F(LoadingTest, TheMessageIsDecodedOffTheMainThreadWithinItsOwnSize) {
    std::vector<uint8_t> bomb = FileUtils::readWholeFile(std::string(GAME_FIXTURES_DIR) +
                                                         "/../fuzz/corpus/message/bomb_512_16bit.png");
    ASSERT_FALSE(bomb.empty());
    std::string reason;
    // The header by itself is acceptable, which shows that the refusal further down comes from
    // decoding and not from this earlier check.
    ASSERT_TRUE(ImageDownloadHelper::checkPicture(bomb.data(), bomb.size(), reason)) << reason;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::mutex mutex;
    std::vector<std::thread::id> decodedOn;
    // The sink runs on the thread that writes the log line, so its thread id tells where the
    // picture was decoded. The lock is needed because that is expected to be the worker.
    const int sink = addLogSink([&](const std::string& line) {
        if (line.find("Image: ") == 0 && line.find("inflates to more than") != std::string::npos) {
            std::lock_guard<std::mutex> lock(mutex);
            decodedOn.push_back(std::this_thread::get_id());
        }
    });
    storeSecondLaunch();
    server->set(200, bomb);
    start();
    ASSERT_TRUE(deliverAnswers());
    removeLogSink(sink);
    // Exactly one line: the picture is tried once, and not a second time on the main thread.
    ASSERT_EQ(decodedOn.size(), 1u);
    EXPECT_NE(decodedOn[0], mainThread);
    EXPECT_TRUE(logged(std::string("ImageDownloadHelper: ") + kMessageUrl + ": the picture does not decode"));
    EXPECT_EQ(ImageDownloadHelper::downloadedMessage, nullptr);
    tickToFrame(kDecisionFrame);
    EXPECT_EQ(nextCalls, 1);
}

TEST_F(LoadingTest, WithoutAHostNothingIsFetched) {
    Utils::setMessageHost("");
    storeSecondLaunch();
    start();
    ASSERT_TRUE(deliverAnswers());
    // Requests run in order, so if the screen had sent one it would stand in front of the probe in
    // this list.
    EXPECT_EQ(server->askedFor(), std::vector<std::string>{kProbeUrl});
    EXPECT_TRUE(logged("no message host is set"));
    tickToFrame(kDecisionFrame);
    EXPECT_EQ(nextCalls, 1);
}

TEST_F(LoadingTest, TheFetchHasShortLimitsOfItsOwn) {
    // Changed from the default so that the test can tell a setting carried over from the client
    // from one the fetch sets for itself.
    HttpClient::getInstance()->setAllowPlainHttp(true);
    const HttpLimits before = HttpClient::getInstance()->getLimits();
    start();
    ASSERT_TRUE(deliverAnswers());
    std::lock_guard<std::mutex> lock(server->mutex);
    ASSERT_GE(server->limits.size(), 1u);
    // The screen's request went out before the probe, so the first entry is the fetch's; the
    // probe's limits come after it.
    const HttpLimits& used = server->limits[0];
    EXPECT_EQ(used.connectTimeoutMs, 2000);
    EXPECT_EQ(used.totalTimeoutMs, 4000);
    EXPECT_LT(used.totalTimeoutMs, 5600) << "every answer is in before the decision";
    EXPECT_EQ(used.maxBodyBytes, ImageDownloadHelper::kMaxBodyBytes);
    EXPECT_EQ(used.maxRedirects, 2);
    EXPECT_TRUE(used.allowPlainHttp) << "the program's choice stands";
    const HttpLimits& after = HttpClient::getInstance()->getLimits();
    EXPECT_EQ(after.connectTimeoutMs, before.connectTimeoutMs);
    EXPECT_EQ(after.totalTimeoutMs, before.totalTimeoutMs);
    EXPECT_EQ(after.maxBodyBytes, before.maxBodyBytes);
    EXPECT_EQ(after.maxRedirects, before.maxRedirects);
}

// The picture fits inside 90 % of the visible area, by its width or its height.
TEST_F(LoadingTest, TheMessageFitsNinetyPercentOfTheVisibleArea) {
    struct Case {
        float frameWidth;
        int width, height;
        float scale;
    };
    // The scale is 0.9 times the smaller of visible width / width and visible height / height. For
    // 200 x 100 on 960 x 1280 that is the smaller of 4.8 and 12.8, giving 4.32. For 600 x 1000 on
    // 720 x 1280 it is 1.2 against 1.28, giving 1.08, and for 500 x 1000 it is 1.44 against 1.28,
    // giving 1.152.
    const Case cases[] = {
        {960.f, 200, 100, 960.f / 200 * 0.9f},   // wide picture, tablet: by the width
        {960.f, 100, 400, 1280.f / 400 * 0.9f},  // tall picture, tablet: by the height
        {720.f, 600, 1000, 720.f / 600 * 0.9f},  // a little wider than the phone: by the width
        {720.f, 500, 1000, 1280.f / 1000 * 0.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameWidth << " " << c.width << "x" << c.height);
        Director* director = Director::getInstance();
        director->reset();
        director->setFrameSize(Size(c.frameWidth, 1280.f));
        // With the height fixed at 1280, the visible width follows the frame: a 720-wide frame
        // shows 720 units, so the centre moves to x = 360.
        director->setDesignResolutionSize(960.f, 1280.f, ResolutionPolicy::FixedHeight);
        Settings::getInstance()->clear();
        storeSecondLaunch();
        server->set(200, png(c.width, c.height));
        start();
        ASSERT_TRUE(deliverAnswers());
        tickToFrame(kDecisionFrame);
        Sprite* message = screen->getMessage();
        ASSERT_NE(message, nullptr);
        EXPECT_NEAR(message->getScale(), c.scale, 1e-4f);
        EXPECT_EQ(message->getPosition(), Vec2(c.frameWidth / 2, 640.f));
        EXPECT_EQ(screen->getBackground()->getPosition(), Vec2(c.frameWidth / 2, 640.f));
    }
}

TEST_F(LoadingTest, ASmallScreenEnlargesTheLogoAndItsText) {
    SmallScreenPlatform small;
    for (bool isSmall : {false, true}) {
        SCOPED_TRACE(isSmall);
        PlatformUtils::initInstance(isSmall ? &small : nullptr);
        Director::getInstance()->reset();
        start();
        Sprite* logo = screen->getLogo();
        Sprite* text = screen->getLogoText();
        const float a = isSmall ? 1.33f : 1.f;
        const float b = isSmall ? 1.15f : 1.f;
        const float logoHeight = logo->getContentSize().height;
        EXPECT_FLOAT_EQ(logo->getScale(), a);
        EXPECT_FLOAT_EQ(text->getScale(), b);
        // The logo sits a quarter of its scaled height above the centre, and the text's centre
        // lies half its own unscaled height below the logo's lower edge. For a logo 400 high at
        // scale 1.33, the logo is at 640 + 133 = 773 and its lower edge at 773 - 266 = 507.
        EXPECT_EQ(logo->getPosition(), Vec2(480.f, 640.f + logoHeight / 4 * a));
        EXPECT_FLOAT_EQ(text->getPositionY(),
                        logo->getPositionY() - logoHeight * a / 2 - text->getContentSize().height / 2);
        EXPECT_EQ(logo->getLocalZOrder(), 1);
        EXPECT_EQ(text->getLocalZOrder(), 1);
    }
}

TEST_F(LoadingTest, TheGoneScreenLeavesNeitherItsSheetsNorItsTexturesNorAPicture) {
    storeSecondLaunch();
    start();
    // Weak pointers to the textures themselves, because a sheet removed from the frame cache could
    // still have its texture held elsewhere.
    WeakPtr<Texture2D> background(screen->getBackground()->getTexture());
    WeakPtr<Texture2D> logo(screen->getLogo()->getTexture());
    ASSERT_TRUE(background && logo);
    ASSERT_TRUE(deliverAnswers());
    tickToFrame(kDecisionFrame);
    // Can be taken only now: the message sprite does not exist before the decision.
    WeakPtr<Texture2D> message(screen->getMessage()->getTexture());
    touch();
    // One frame to handle the touch, 18 for the cross-fade and one more for the old scene to be
    // let go.
    tickToFrame(kDecisionFrame + 2 + kFadeFrames);
    ASSERT_TRUE(nextIsRunning());
    EXPECT_FALSE(screen) << "nothing holds the screen after the cross-fade";
    EXPECT_FALSE(SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("Loading.plist"));
    EXPECT_FALSE(SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("Logo.plist"));
    EXPECT_FALSE(background);
    EXPECT_FALSE(logo);
    EXPECT_FALSE(message);
    EXPECT_TRUE(SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("Common0.plist"))
        << "the next screen's sheets stay";
}

// Uses no fixture: checkPicture() works on plain bytes and needs neither the engine nor the fake
// server.
TEST(ImageDownloadHelperCheck, OnlyASmallPngPassesTheHeaderCheck) {
    const std::vector<uint8_t> good = png(2, 3);
    std::vector<uint8_t> notIhdr = good;
    // Byte 12 is the first letter of the first chunk's type, after 8 bytes of signature and 4 of
    // length. A PNG must begin with its header chunk, so another type there has to be refused.
    notIhdr[12] = 'X';
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;  // nullptr: passes
    };
    // 2048 passes and 2049 does not, which fixes the limit exactly. pngClaiming() leaves the old
    // checksum in place, so the passing 2048 x 1 case also shows that this check does not verify
    // it. The last case would be negative as a signed int and slip under a plain upper limit; its
    // reason must print the unsigned value.
    const std::vector<Case> cases = {
        {"a small PNG", good, nullptr},
        {"the largest side allowed", pngClaiming(2048, 1), nullptr},
        {"nothing", {}, "empty"},
        {"eight bytes of signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8), "damaged"},
        {"a JPEG", {0xff, 0xd8, 0xff, 0xe0, 0, 0x10, 'J', 'F', 'I', 'F', 0}, "not a PNG"},
        {"another first chunk", notIhdr, "damaged"},
        {"no width", pngClaiming(0, 10), "0 x 10 pixels"},
        {"one pixel too wide", pngClaiming(2049, 10), "2049 x 10 pixels"},
        {"a side that reads negative as int", pngClaiming(10, 0x80000000u), "10 x 2147483648 pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reason;
        const bool ok = ImageDownloadHelper::checkPicture(c.bytes.data(), c.bytes.size(), reason);
        EXPECT_EQ(ok, c.reason == nullptr) << reason;
        // Failing is not enough: the reason must name the expected fault, so a case refused on
        // other grounds does not pass.
        if (c.reason) {
            EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        }
    }
}

}  // namespace
