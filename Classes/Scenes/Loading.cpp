/*
 * Runs the launch screen as a fixed timeline driven by actions on the logo. handleInit builds the
 * children, starts the picture download and preloads the sounds. At 0.5 s the logo's sequence
 * loads the lists given to setNextResourcesToLoad and starts the song, and near its end it calls
 * showLoadingMessage. That either puts up the picture taken from ImageDownloadHelper's shared slot
 * or hands over at once. The display timer, a touch and the end of the logo leave through
 * loadNextScene, where _readyToLeave lets one of them through. The scene callback and the lists
 * are set after creation, the lists before 0.5 s have passed.
 */
#include "Scenes/Loading.h"

#include <memory>

#include "Utils/AudioEngine.h"
#include "Utils/Defaults.h"
#include "Utils/ImageDownloadHelper.h"
#include "Utils/PlatformUtils.h"
#include "Utils/ScreenLayout.h"
#include "Utils/Utils.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/PlistReader.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

using namespace eng;

// The array's size is fixed in the header too. Adding a name means raising both counts; a count
// larger than the list would leave null pointers at the end, which preloadEffects would pass on.
const std::array<const char*, 43> Loading::kEffectFiles = {
    "sounds/bubble_pop.ogg",
    "sounds/catch_part.ogg",
    "sounds/characters_entrance.ogg",
    "sounds/chimney0.ogg",
    "sounds/chimney1.ogg",
    "sounds/chimney2.ogg",
    "sounds/click.ogg",
    "sounds/click2.ogg",
    "sounds/cogs.ogg",
    "sounds/end_game.ogg",
    "sounds/first_after_handle.ogg",
    "sounds/game_over1.ogg",
    "sounds/game_over2.ogg",
    "sounds/hand_insert_parts.ogg",
    "sounds/hoho.ogg",
    "sounds/hohoho.ogg",
    "sounds/home_particles.ogg",
    "sounds/home_santa_touch_0.ogg",
    "sounds/home_santa_touch_1.ogg",
    "sounds/home_santa_touch_2.ogg",
    "sounds/home_santa_touch_3.ogg",
    "sounds/in_place.ogg",
    "sounds/logo_cogs.ogg",
    "sounds/magical_music_finale_1.ogg",
    "sounds/moving_arm.ogg",
    "sounds/organic_whoosh.ogg",
    "sounds/ornament.ogg",
    "sounds/part_being_dragged.ogg",
    "sounds/part_in_place_click.ogg",
    "sounds/pick.ogg",
    "sounds/release_toy.ogg",
    "sounds/santa_enter.ogg",
    "sounds/santa_holds_final_box.ogg",
    "sounds/santa_music.ogg",
    "sounds/santa_pull_handle.ogg",
    "sounds/selector_conveyor.ogg",
    "sounds/task_2_robot.ogg",
    "sounds/task_4_cover.ogg",
    "sounds/task_4_robot.ogg",
    "sounds/very_wrong.ogg",
    "sounds/windc_1.ogg",
    "sounds/wrap.ogg",
    "sounds/wrong.ogg",
};

namespace {

// Both sheet names are used twice, to load the frames and to remove them in the destructor, so
// they have to stay the same in both places.
constexpr const char* kBackgroundSheet = "Loading.plist";
constexpr const char* kLogoSheet = "Logo.plist";
// Three frames of 0.2 s make a blink of 0.6 s. The text's 2.1 s wait in addLogo counts on that
// length, so a change here must be matched there.
constexpr float kBlinkFrameTime = 0.2f;
// The background's own mean colour, shown while its sheet goes up.
constexpr Color4B kCoverColor{234, 240, 245, 255};

RefPtr<FiniteTimeAction> call(std::function<void()> fn) {
    return CallFunc::create(std::move(fn));
}

// The logo's blink; a plain wait of the same length when a frame is missing, so that the timeline
// keeps its 5.6 s.
RefPtr<FiniteTimeAction> blink() {
    RefPtr<Animation> animation = Animation::create(kBlinkFrameTime);
    // The first picture comes back at the end, so the logo looks the same after the blink as
    // before it.
    for (const char* frame : {"logo1.png", "logo2.png", "logo1.png"}) {
        animation->addSpriteFrameWithName(frame);
    }
    if (animation->getFrames().size() != 3) {
        log("Loading: the logo's blink frames are missing; the logo stays still");
        return DelayTime::create(3 * kBlinkFrameTime);
    }
    return Animate::create(animation);
}

// The picture file a sheet list names, resolved as the sprite-frame cache resolves it (the
// metadata's textureFileName beside the list, else the list's name with ".png"); "" when the list
// is missing or names a file outside its folder (the cache logs those when it loads the list).
std::string textureOfSheet(const std::string& list) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(list);
    if (fullPath.empty()) {
        return "";
    }
    // A list that does not parse to a map is no error here: the name stays empty and the fallback
    // below derives it from the list's own name.
    const Value root = PlistReader::readFile(fullPath);
    std::string name;
    if (root.getType() == Value::Type::Map) {
        const ValueMap& dict = root.asValueMap();
        auto meta = dict.find("metadata");
        if (meta != dict.end() && meta->second.getType() == Value::Type::Map) {
            auto texture = meta->second.asValueMap().find("textureFileName");
            if (texture != meta->second.asValueMap().end()) {
                name = texture->second.asString();
            }
        }
    }
    const std::string folder = FileUtils::directoryOf(fullPath);
    if (name.empty()) {
        // Relies on the folder keeping its trailing separator, as the join at the end does. For
        // "a/Toy.plist" the folder is "a/", the base "Toy.plist" and the picture "a/Toy.png".
        const std::string base = fullPath.substr(folder.size());
        name = base.substr(0, base.rfind('.')) + ".png";
    }
    // The name may come from the list's metadata, so it is checked before it is joined to the
    // folder. The empty result makes setNextResourcesToLoad skip the early decoding.
    return FileUtils::isSafeRelativeName(name) ? folder + name : "";
}

void startSong() {
    AudioEngine* audio = AudioEngine::getInstance();
    // The volume first, so the song never starts at full loudness.
    audio->setBackgroundMusicVolume(kBackgroundMusicVolume);
    audio->playBackgroundMusic(kBackgroundMusicFilename.c_str(), true, false);
}

}  // namespace

RefPtr<Scene> Loading::createScene() {
    return wrapInScene(create(), kLayerTag);
}

RefPtr<Loading> Loading::create() {
    RefPtr<Loading> loading(new Loading());
    return loading->init() ? loading : nullptr;
}

Loading::~Loading() {
    // A late answer must not fill the picture slot after the screen is gone, nor a picture stay held.
    ImageDownloadHelper::cancelDownload();
    ImageDownloadHelper::clearDownloadedMessage();
    // The sprites go first: while they hold the sheets' textures, none of them would count as unused.
    removeAllChildrenWithCleanup(true);
    // The frames of both sheets go before the sweep below, which drops just those textures that
    // nothing uses any more.
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kLogoSheet);
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kBackgroundSheet);
    TextureCache::getInstance()->removeUnusedTextures();
}

bool Loading::onTouchBegan(Touch* touch, Event* event) {
    BaseScene::onTouchBegan(touch, event);
    // showLoadingMessage raises this flag and loadNextScene lowers it, so touches during the logo,
    // or after the change of scene has begun, start nothing.
    if (_readyToLeave) {
        loadNextScene();
    }
    return true;
}

bool Loading::handleInit() {
    log("loading");
    AudioEngine::getInstance()->preloadBackgroundMusic(kBackgroundMusicFilename.c_str());
    log("loaded");
    _readyToLeave = false;
    // Cleared during initialisation, so a callback has to be set after this has run or it is lost.
    _nextSceneCallback = nullptr;
    addBackground();
    loadWebResources();
    // Must come before addLogo, which builds its sprites from this sheet's frames.
    loadResources();
    preloadEffects();
    addLogo();
    // Comes last because it hides the background, logo and text that the steps above have made.
    coverUntilUploaded();
    return true;
}

void Loading::coverUntilUploaded() {
    RefPtr<LayerColor> cover = LayerColor::create(kCoverColor);
    cover->setPosition(Director::getInstance()->getVisibleOrigin());
    // Depth 2 puts the cover above the background at 0 and the logo and text at 1.
    addChild(cover, 2);
    _cover = cover.get();
    // Looks the sprites up afresh at each call. The logo and text are weak pointers, so one that
    // has removed itself comes back as null instead of dangling.
    auto screen = [this] { return std::array<Sprite*, 3>{_background, _logo.get(), _logoText.get()}; };
    for (Sprite* sprite : screen()) {
        if (sprite) {
            sprite->setVisible(false);  // not drawn, so not uploaded whole in one frame
        }
    }
    float waited = 0.f;
    // An interval of 0 runs the check every frame. The lambda is mutable because it adds up the
    // elapsed time in its own copy of waited, which lasts from one call to the next.
    schedule(
        [this, screen, waited](float dt) mutable {
            waited += dt;
            bool up = true;
            bool taken = false;  // a backend is taking them
            for (Sprite* sprite : screen()) {
                // A missing sprite or texture counts as uploaded, since waiting for it would only
                // use up the whole time limit.
                const bool has = !sprite || !sprite->getTexture() || sprite->getTexture()->getBackendHandle();
                up = up && has;
                // Unlike the test above, this one needs a real texture with a handle; a missing
                // sprite says nothing about a backend at work.
                taken = taken || (sprite && sprite->getTexture() && has);
            }
            // With no texture taken, the cover goes once 0.5 s have passed. With one of three
            // taken at 0.4 s, the limit becomes 1.5 s, and the cover still goes earlier if the
            // other two follow.
            if (!up && waited < (taken ? kCoverMaxTimeUploading : kCoverMaxTime)) {
                return;
            }
            for (Sprite* sprite : screen()) {
                if (sprite) {
                    sprite->setVisible(true);
                }
            }
            _cover->removeFromParent();
            _cover = nullptr;
            // Left to the end because the schedule holds this very lambda; nothing it captured is
            // used afterwards.
            unschedule("cover");
        },
        0.f, "cover");
}

void Loading::addBackground() {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kBackgroundSheet);
    RefPtr<Sprite> background = Utils::frameSprite("logo_bg.png");
    const Vec2 origin = Director::getInstance()->getVisibleOrigin();
    const Size visible = Director::getInstance()->getVisibleSize();
    background->setPosition(origin.x + visible.width / 2, origin.y + visible.height / 2);
    ScreenLayout::extendScenery(background.get(), "logo_bg_top.png", "logo_bg_bottom.png");
    // A bare pointer is enough: the local reference keeps the sprite until addChild makes this
    // screen its owner.
    _background = background.get();
    addChild(background, 0);
}

void Loading::loadWebResources() {
    // Only starts the fetch. The result is picked up from ImageDownloadHelper::downloadedMessage
    // when the logo ends, so a slow answer does not hold up the timeline.
    downloadImage(kMessageNumber);
}

void Loading::downloadImage(int number) {
    const std::string url = Utils::messageURL(number);
    const std::string fileName = formatString(kMessageFileFormat, number);
    ImageDownloadHelper::downloadImage(url.c_str(), fileName.c_str());
}

void Loading::loadResources() {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kLogoSheet);
}

void Loading::preloadEffects() {
    for (const char* file : kEffectFiles) {
        AudioEngine::getInstance()->preloadEffect(file);
    }
}

void Loading::addLogo() {
    const bool small = PlatformUtils::getInstance()->isSmallScreen();
    const float logoScale = small ? kSmallScreenLogoScale : 1.f;
    const float textScale = small ? kSmallScreenTextScale : 1.f;
    const Size visible = Director::getInstance()->getVisibleSize();

    RefPtr<Sprite> logo = Utils::frameSprite("logo1.png");
    const float logoHeight = logo->getContentSize().height;
    // The centre sits a quarter of the scaled height above the middle, leaving room for the text.
    // On a 1280 high view, a logo 400 high at scale 1 is centred at 640 + 100 = 740.
    logo->setPosition(visible.width / 2, visible.height / 2 + logoHeight / 4 * logoScale);
    logo->setOpacity(0);
    logo->setScale(logoScale);
    addChild(logo, 1);

    RefPtr<Sprite> text = Utils::frameSprite("logo_text.png");
    // Half the scaled logo and half the text's own height below the logo's centre. With that logo
    // at 740 and a text 100 high, the text is centred at 740 - 200 - 50 = 490 and its top meets
    // the logo's bottom edge at 540.
    text->setPosition(logo->getPositionX(),
                      logo->getPositionY() - logoHeight * logoScale / 2 - text->getContentSize().height / 2);
    text->setOpacity(0);
    text->setScale(textScale);
    addChild(text, 1);

    _logo = logo.get();
    _logoText = text.get();
    // Times add up as 0.5 wait, 1 fade in, 2 wait, 0.6 blink, 1 wait, 0.5 fade out: 5.6 s. The
    // sheets load before the song starts, and the logo is invisible during that load, so a long
    // frame there does not break its fade.
    logo->runAction(Sequence::create(DelayTime::create(0.5f), call([this] { loadNextResources(); }),
                                     call(startSong), FadeIn::create(1.f), DelayTime::create(2.f), blink(),
                                     DelayTime::create(1.f), FadeOut::create(0.5f),
                                     call([this] { showLoadingMessage(); }), RemoveSelf::create(true)));
    // 2 + 1 + 2.1 puts the start of the fade out at 5.1 s, the same moment as the logo's, so both
    // vanish together.
    text->runAction(Sequence::create(DelayTime::create(2.f), FadeIn::create(1.f), DelayTime::create(2.1f),
                                     FadeOut::create(0.5f), RemoveSelf::create(true)));
}

void Loading::setNextResourcesToLoad(std::vector<std::string> resources) {
    _nextResources = std::move(resources);
    for (const std::string& list : _nextResources) {
        const std::string texture = textureOfSheet(list);
        // A list without a usable picture path is only skipped here; it stays in _nextResources
        // and loadNextResources still asks for it.
        if (!texture.empty()) {
            // No callback is needed, because loadNextResources finds the decoded picture through
            // the texture cache.
            TextureCache::getInstance()->addImageAsync(texture, nullptr);
        }
    }
}

void Loading::loadNextResources() {
    // The frame cache takes each picture from the texture cache when the worker has delivered it,
    // and decodes it here otherwise, so the sheets are in at 0.5 s whatever the worker's pace.
    for (const std::string& sheet : _nextResources) {
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    }
}

void Loading::showLoadingMessage() {
    // Raised before anything else, since loadNextScene returns at once while it is false.
    _readyToLeave = true;
    if (ImageDownloadHelper::isDownloading()) {
        log("Loading: the message picture did not arrive before the end of the logo; going on without it");
        // Stops a late picture from landing in the slot after it has been emptied below.
        ImageDownloadHelper::cancelDownload();
    }
    // The counter as it stood before this launch: 0 on the first launch, so the picture shows from
    // the second launch on.
    const int launchesBefore = Defaults::getInstance()->getSessionCounter();
    // Has to follow the read above, because recordLaunch advances the counter that decides whether
    // the picture shows.
    updateSessionCounters();
    // Taken in every case: a picture that is not shown now never will be.
    std::unique_ptr<Image> picture = std::move(ImageDownloadHelper::downloadedMessage);
    if (launchesBefore < 1) {
        log("Loading: first launch; the message picture shows from the second launch on");
    } else if (!picture) {
        log("Loading: no message picture to show");
    } else if (addMessage(std::move(*picture))) {
        // The timer runs on the screen itself and carries a tag, so that loadNextScene can stop it
        // when a touch comes first.
        RefPtr<Action> timer =
            Sequence::create(DelayTime::create(kMessageDisplayTime), call([this] { loadNextScene(); }));
        timer->setTag(kMessageTimerTag);
        runAction(timer);
        return;
    }
    // Reached on a first launch, without a picture, or when addMessage fails: none of these waits
    // for the display time.
    loadNextScene();
}

bool Loading::addMessage(Image&& picture) {
    RefPtr<Texture2D> texture = Texture2D::createWithImage(std::move(picture));
    RefPtr<Sprite> sprite = texture ? Sprite::createWithTexture(texture) : nullptr;
    const Size size = sprite ? sprite->getContentSize() : Size();
    // A null sprite arrives here as an empty size. Testing for positive sides and negating also
    // rejects a NaN, and it keeps the divisions below from a zero height.
    if (!(size.width > 0.f && size.height > 0.f)) {
        log("Loading: the message picture could not be made into a sprite; going on without it");
        return false;
    }
    // Fit inside 90 % of the visible area, aspect ratio kept.
    const Size visible = Director::getInstance()->getVisibleSize();
    // The side that is relatively longer sets the scale. A 1000 x 500 picture on a 720 x 1280 view
    // has ratio 2 against 0.5625, so the width decides: 0.72, times 0.9 gives 0.648 and a size of
    // 648 x 324.
    const float scale = size.width / size.height > visible.width / visible.height
                            ? visible.width / size.width
                            : visible.height / size.height;
    sprite->setScale(scale * kMessageFitFactor);
    sprite->setPosition(visible.width / 2, visible.height / 2);
    sprite->setOpacity(0);
    // Shares depth 0 with the background and relies on being added later to be drawn over it.
    addChild(sprite, 0);
    sprite->runAction(FadeIn::create(kMessageFadeIn));
    _message = sprite.get();
    log("Loading: showing the message picture (%.0f x %.0f) for %.0f s", size.width, size.height,
        kMessageDisplayTime);
    return true;
}

void Loading::loadNextScene() {
    // Without a callback the flag stays raised, so a touch after one has been set still leaves the
    // screen.
    if (!_readyToLeave || !_nextSceneCallback) {
        return;
    }
    // Lowered before the callback runs, so that a further call meanwhile cannot build a second
    // scene.
    _readyToLeave = false;
    // After a touch the 7 s timer would otherwise still fire. It is not started again if the scene
    // fails, which leaves a touch as the way to retry.
    stopActionByTag(kMessageTimerTag);
    RefPtr<Scene> next = _nextSceneCallback();
    if (!next) {
        // Staying is all that is left; a touch may try again.
        log("Loading: the next scene could not be made; staying");
        _readyToLeave = true;
        return;
    }
    replaceScene(next, true);
}

void Loading::updateSessionCounters() {
    Defaults* defaults = Defaults::getInstance();
    // The three old values are read before recordLaunch changes them, so that the log line can
    // show each one beside its new value.
    const int sessions = defaults->getSessionCounter();
    const int versionSessions = defaults->currentVersionSessionCounter();
    const int lastVersion = defaults->lastInstalledVersion();
    defaults->recordLaunch(kInternalVersion);
    log("Loading: session_counter %d -> %d, version_session_counter %d -> %d, last_version %d -> %d",
        sessions, defaults->getSessionCounter(), versionSessions, defaults->currentVersionSessionCounter(),
        lastVersion, defaults->lastInstalledVersion());
}
