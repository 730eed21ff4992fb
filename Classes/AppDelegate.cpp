/*
 * Brings the game up and carries it through trips to the background and back. The constructor
 * registers the platform services, and launch restores saved state and settles the resolution
 * before it makes a scene. Launch then takes one of two routes, the loading screen followed by
 * home or a toy's task directly, and both end in a single runWithScene call. Background and
 * foreground calls undo each other in pairs.
 */
#include "AppDelegate.h"

#include "GameStart.h"
#include "Scenes/GameAScene.h"
#include "Scenes/GameBScene.h"
#include "Scenes/GameDScene.h"
#include "Scenes/Home.h"
#include "Scenes/Loading.h"
#include "Scenes/Selector.h"
#include "Utils/AudioEngine.h"
#include "Utils/FlurryWrapper.h"
#include "Utils/Utils.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/SoundPlayer.h"
#include "engine/SpriteFrameCache.h"

using namespace eng;

const std::array<const char*, 6> AppDelegate::kStartupSheets = {"HomeScreen0.plist", "HomeScreenBg0.plist",
                                                                "Common0.plist",     "Common1.plist",
                                                                "Common2.plist",     "Common3.plist"};

// The pointer is kept as well as registered, because initSearchResolutionOrder asks it about the
// screen size and allows for null.
AppDelegate::AppDelegate(PlatformUtils* platform) : _platform(platform) {
    PlatformUtils::initInstance(platform);
    Director::getInstance()->setDesignResolutionSize(kDesignSize.width, kDesignSize.height,
                                                     ResolutionPolicy::FixedHeight);
}

bool AppDelegate::applicationDidFinishLaunching() {
    FlurryWrapper::initialise();
    FlurryWrapper::startSession();
    // What the last launch kept: the finished toys and the sound switches.
    Selector::restoreDoneLevels();
    AudioEngine::getInstance()->restoreSwitches();
    // The host has made the drawing surface before launching finishes.
    initSearchResolutionOrder();
    Director* director = Director::getInstance();
    director->setAnimationInterval(1.0 / 60.0);
    RefPtr<Scene> first;
    const std::string& startLevel = getGameStart().level;
    const int startTask = getGameStart().task;
    if (startLevel.empty()) {
        // The loading screen shows the logo while the shared sheets load, then the home screen.
        first = Loading::createScene();
        // A scene that was not made, a missing child or a child of another type all leave
        // `loading` null; the scene then gets neither a sheet list nor a next scene.
        if (auto* loading =
                first ? dynamic_cast<Loading*>(first->getChildByTag(Loading::kLayerTag)) : nullptr) {
            loading->setNextResourcesToLoad({kStartupSheets.begin(), kStartupSheets.end()});
            // The home scene is made when the callback runs, not here, so it can rely on sheets
            // that are still to be loaded at this point.
            loading->setNextSceneCallback([] { return Home::createScene(); });
        }
    } else {
        // A toy named by the host starts at once (development and tests): its sheets load now.
        for (const char* sheet : kStartupSheets) {
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        }
        // For a toy X, task 2 loads X0.plist and X1.plist and opens GameBScene, and task 4 does
        // the same for GameDScene. Other numbers, 3 included, start at GameAScene.
        if (startTask == 2 || startTask == 4) {
            // The later tasks use the toy's sheets that task 1 loads.
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(startLevel + "0.plist");
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(startLevel + "1.plist");
            first =
                startTask == 2 ? GameBScene::createScene(startLevel) : GameDScene::createScene(startLevel);
        } else {
            first = GameAScene::createScene(startLevel);
        }
    }
    // Covers both routes. Launch still reports true, but the director is given no scene to run.
    if (!first) {
        log("AppDelegate: the first screen could not be made");
        return true;
    }
    director->runWithScene(first);
    return true;
}

// Must run before a scene is made or a sheet is added, since the folder, the design size and the
// image setting below apply to what is loaded afterwards.
void AppDelegate::initSearchResolutionOrder() {
    Director* director = Director::getInstance();
    const Size frame = director->getFrameSize();
    log("frameSize: %f, %f", frame.width, frame.height);
    const Size win = director->getWinSize();
    log("winSize: %f, %f", win.width, win.height);
    const Size design = kDesignSize;
    const char* const directory = "sd";
    Utils::designResolution = design;
    Utils::isSmallScreen = _platform ? _platform->isSmallScreen() : false;
    log("smallScreen = %d", Utils::isSmallScreen ? 1 : 0);
    log("App Resource: %.1fx%.1f dir: %s, policy: %d", design.width, design.height, directory,
        static_cast<int>(ResolutionPolicy::FixedHeight));
    director->setDesignResolutionSize(design.width, design.height, ResolutionPolicy::FixedHeight);
    FileUtils::getInstance()->setSearchResolutionsOrder({directory});
    Image::setPVRImagesHavePremultipliedAlpha(true);
}

// The session ended here was opened by launch or by the last return to the foreground, so sessions
// stay paired while the host alternates the two calls.
void AppDelegate::applicationDidEnterBackground() {
    Director::getInstance()->stopAnimation();
    SoundPlayer::getInstance()->pauseAll();
    FlurryWrapper::endSession();
}

void AppDelegate::applicationWillEnterForeground() {
    Director::getInstance()->startAnimation();
    SoundPlayer::getInstance()->resumeAll();
    FlurryWrapper::startSession();
}
