/*
 * Builds and runs the title screen as one layer whose upper half lies above the view until the
 * layer is moved down by one screen height. handleInit() loads the picture sheets and prepares the
 * next scene, then onEnter() places the scenery once. From there two paths, the timed pan in
 * onEnterTransitionDidFinish() or an immediate shift in onEnter(), meet in
 * runTopPartEntranceAnimation(), which adds the upper half and opens _playLock. That flag is
 * shared by the play button and the touch handler, so both stay quiet during the entrance and
 * after a press. Positions are fractions of the layer or of the parent picture, so each parent
 * must be placed before its children.
 */
#include "Scenes/Home.h"

#include <algorithm>
#include <cmath>

#include "Nodes/SoundMenu.h"
#include "Scenes/Selector.h"
#include "Utils/AudioEngine.h"
#include "Utils/ScreenLayout.h"
#include "Utils/Utils.h"
#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/MenuItem.h"
#include "engine/NotificationCenter.h"
#include "engine/Random.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/Touch.h"

using namespace eng;

// These are image files of their own, loaded by name in addSnowFlake(), not frames of the two
// sheets below.
const std::vector<std::string> Home::kSnowPictures = {"opening_snowflex2.png", "opening_snowflex3.png",
                                                      "opening_snowflex5.png", "opening_snowflex6.png",
                                                      "opening_snowflex7.png", "opening_snowflex8.png"};

namespace {

// The names are shared by loadAssets(), which adds the frames, and clear(), which removes them;
// both must use the same ones.
constexpr const char* kHomeSheet = "HomeScreen0.plist";
constexpr const char* kHomeBackgroundSheet = "HomeScreenBg0.plist";

RefPtr<FiniteTimeAction> call(std::function<void()> fn) {
    return CallFunc::create(std::move(fn));
}

// A sprite of the frame, or an empty one (the frame cache has logged the name): a missing picture
// leaves a hole that nothing can tap, and the screen goes on.
Sprite* addSprite(Node* parent, const std::string& frameName, int z, const Vec2& position) {
    // The local RefPtr ends with this function; the raw pointer returned stays good because the
    // parent holds the sprite from addChild() on.
    RefPtr<Sprite> sprite = Utils::frameSprite(frameName);
    sprite->setPosition(position);
    Sprite* raw = sprite.get();
    parent->addChild(sprite, z);
    return raw;
}

// RotateBy is relative, so repeating it turns on from the angle reached, without a jump.
RefPtr<ActionInterval> slowTurn(float seconds, float degrees) {
    return RotateBy::create(seconds, degrees);
}

// One fast turn, then the endless slow turn again.
void spin(Node* cog, float spinSeconds, float spinDegrees, float slowSeconds, float slowDegrees) {
    // The endless slow turn has to go first, or both turns would act on the cog at once. A second
    // tap during a fast turn also starts a new one from the angle reached so far.
    cog->stopAllActions();
    cog->runAction(Sequence::create(EaseSineOut::create(RotateBy::create(spinSeconds, spinDegrees)),
                                    call([cog, slowSeconds, slowDegrees] {
                                        // RepeatForever has no end and so cannot be a step of the
                                        // sequence; it is started by a callback as the last step
                                        // instead.
                                        cog->runAction(
                                            RepeatForever::create(slowTurn(slowSeconds, slowDegrees)));
                                    })));
}

}  // namespace

RefPtr<Scene> Home::createScene() {
    return wrapInScene(create(), kLayerTag);
}

// A running screen is replaced by a fresh one because its positions were computed from the old
// size when it was built. While it is not running, or during a scene transition, and also when the
// new screen cannot be made, the base class's own layout has to do.
void Home::layOutForView(const Size& oldView) {
    if (!isRunning() || Director::getInstance()->isInTransition()) {
        BaseScene::layOutForView(oldView);
        return;
    }
    RefPtr<Home> again = create();
    if (!again) {
        BaseScene::layOutForView(oldView);
        return;
    }
    // The flag must be set before the scene is shown, since onEnter() reads it to choose between
    // the village and the factory.
    again->setShouldRunEntranceAnimation(false);
    replaceScene(wrapInScene(again, kLayerTag), false);
}

RefPtr<Home> Home::create() {
    RefPtr<Home> home(new Home());
    return home->init() ? home : nullptr;
}

// The observer's callback holds a plain pointer to this screen, so it has to be removed before the
// object is gone.
Home::~Home() {
    TextureCache::getInstance()->removeUnusedTextures();
    NotificationCenter::getInstance()->removeObserver(this, AudioEngine::kMusicStateToggledNotification);
}

bool Home::handleInit() {
    _shouldRunEntranceAnimation = true;
    setTouchEnabled(true, true);
    _headPictureNumber = 1;
    // Stays locked until runTopPartEntranceAnimation() has built the button and the decorations a
    // touch refers to.
    _playLock = true;
    NotificationCenter::getInstance()->addObserver(this, AudioEngine::kMusicStateToggledNotification,
                                                   [this](Ref* object) { musicStateToggled(object); });
    loadAssets();
    return true;
}

void Home::loadAssets() {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kHomeSheet);
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kHomeBackgroundSheet);
    // Built now so that its sheets load on the worker while the home screen is shown.
    _preparedSelector = Selector::createScene();
    // createScene() hands back the wrapping scene, so the selector layer is looked up in it by its
    // tag. A missing scene, a missing child or a child of another type all end as null here.
    auto* selector = _preparedSelector
                         ? dynamic_cast<Selector*>(_preparedSelector->getChildByTag(Selector::kLayerTag))
                         : nullptr;
    if (selector) {
        selector->setShouldRunEntranceAnimation(true);
    } else {
        log("Home: the level selector could not be built in advance");
        // Dropping a scene without a usable selector leaves one case to test later:
        // playButtonPressed() finds the pointer empty and unlocks the button again.
        _preparedSelector = nullptr;
    }
}

// ------------------------------------------------------------------------------------------- music

void Home::playBackgroundMusic() {
    AudioEngine* audio = AudioEngine::getInstance();
    audio->playBackgroundMusic(kBackgroundMusicFilename.c_str(), true, false);
    audio->setBackgroundMusicVolume(kBackgroundMusicVolume);
}

// The notification carries a plain Ref, so its type is checked before the value is read. Off stops
// the song at once; on starts it only when it is silent.
void Home::musicStateToggled(Ref* object) {
    auto* box = dynamic_cast<BoolBox*>(object);
    if (!box) {
        log("Home: the music notification came without the switch's value; ignored");
        return;
    }
    if (!box->getValue()) {
        AudioEngine::getInstance()->stopBackgroundMusic();
    } else if (!AudioEngine::getInstance()->isBackgroundMusicPlaying()) {
        // A switch set on twice must not start the song over.
        playBackgroundMusic();
    }
}

// ------------------------------------------------------------------------------------------- stage

void Home::onEnter() {
    BaseScene::onEnter();
    // The stage is built on the first entry only; a later onEnter() would otherwise add every
    // sprite and snow emitter a second time.
    if (_built) {
        return;
    }
    _built = true;
    AudioEngine* audio = AudioEngine::getInstance();
    if (audio->isMusicOn() && !audio->isBackgroundMusicPlaying()) {
        playBackgroundMusic();
    }
    // The order matters: the stars are children of the cloud made here, and the upper part takes
    // its chimney points from the chimneys.
    addBackgrounds();
    initStarsAnimation();
    // The emitters sit at the top edge of the lower screen. A warm-up of 10 becomes prefill(100),
    // so the snow is already falling when the village appears.
    generateSnow(10.f, kSnowPictures, this, Vec2(0.5f, 1.f), 10.f);
    if (!_shouldRunEntranceAnimation) {
        // This jumps to where the pan ends: with a height of 1280 the layer moves down by 1280,
        // and the view shows its part from 1280 to 2560. The candy cane gets the same half-height
        // drop that its own animation would give it.
        setPositionY(getPositionY() - getContentSize().height);
        _candyCane1->setPositionY(_candyCane1->getPositionY() - _candyCane1->getContentSize().height / 2);
        runTopPartEntranceAnimation();
    }
}

// The factory is a tree of sprites hung on the cloud: building, part and wheel each sit in their
// parent's space, so sizes are read from each parent before its children are placed. A z of -1
// draws a piece behind its parent, 0 in front of it.
void Home::addBackgrounds() {
    const Size win = getContentSize();
    const float w = win.width;
    const float h = win.height;
    _lowerBackground = addSprite(this, "bg1.png", 0, Vec2(w / 2, h / 2));
    // The upper sky sits right on the lower one (1.5 h at 1280 high); on tall phones more sky above.
    _upperBackground = addSprite(this, "bg2.png", 0, Vec2(w / 2, h / 2 + Utils::designResolution.height));
    ScreenLayout::extendScenery(_upperBackground, "bg3.png", "");
    _village = addSprite(this, "village.png", 0, Vec2(w / 2, 0.f));
    // The height is known only once the sprite exists, so y is set in a second step; half the
    // height puts the picture's bottom on the screen's bottom edge.
    _village->setPositionY(_village->getContentSize().height / 2);

    _cloud = addSprite(this, "cloud.png", 5, Vec2(w / 2, h));
    const Size c = _cloud->getContentSize();
    _factoryBuilding =
        addSprite(_cloud, "factory_building_1.png", -1, Vec2(0.815f * c.width, 1.04f * c.height));
    const Size b = _factoryBuilding->getContentSize();
    _factoryPart =
        addSprite(_factoryBuilding, "factory_part.png", -1, Vec2(-0.54f * b.width, 0.445f * b.height));
    const Size p = _factoryPart->getContentSize();
    _factoryWheel =
        addSprite(_factoryPart, "factory_wheel.png", -1, Vec2(0.975f * p.width, 0.95f * p.height));
    _factoryWheel->runAction(RepeatForever::create(slowTurn(6.f, -90.f)));
    // The wheel's hub is not quite in the middle of its picture, so the anchor it turns about is
    // moved slightly.
    Utils::setAnchor(_factoryWheel, Vec2(0.493f, 0.487f));
    _candyCane1 = addSprite(_factoryPart, "candycane_1.png", -1, Vec2(0.86f * p.width, 0.f));
    // The cane starts at 0.6 of its height and later drops by 0.5, which leaves it at 0.1 of its
    // height above the part's lower edge.
    _candyCane1->setPositionY(0.6f * _candyCane1->getContentSize().height);
    _candyCane2 = addSprite(_factoryPart, "candycane_2.png", -1, Vec2(0.755f * p.width, 0.f));
    _candyCane2->setPositionY(0.45f * _candyCane2->getContentSize().height);
    _factoryCog2 =
        addSprite(_factoryBuilding, "factory_cog_2.png", -1, Vec2(-0.19f * b.width, 0.28f * b.height));
    _factoryCog2->runAction(RepeatForever::create(slowTurn(4.f, 90.f)));
    _chimneys = addSprite(_cloud, "factory_chimneys.png", -1, Vec2(0.27f * c.width, c.height));
    _chimneys->setPositionY(c.height + 0.35f * _chimneys->getContentSize().height);
    _factoryCog1 = addSprite(_cloud, "factory_cog_1.png", -1, Vec2(0.14f * c.width, 1.05f * c.height));
    _factoryCog1->runAction(RepeatForever::create(slowTurn(4.f, -90.f)));

    _santaBody = addSprite(_cloud, "santa_body.png", -1, Vec2(0.5f * c.width, 1.1f * c.height));
    const Size body = _santaBody->getContentSize();
    _santaHead =
        addSprite(_santaBody, "santa_head_1.png", 0, Vec2(0.544f * body.width, 0.804f * body.height));
    // Bottom centre, without correcting the position: the head sits on the body's neck.
    _santaHead->setAnchorPoint(Vec2(0.5f, 0.f));
    const Size head = _santaHead->getContentSize();
    _santaHat = addSprite(_santaHead, "santa_hat.png", 0, Vec2(0.582f * head.width, 0.682f * head.height));
    _santaEyes = addSprite(_santaHead, "santa_eyes.png", 0, Vec2(head.width / 2, head.height / 2));
    Utils::alternateSprite(_santaEyes, "santa_blink.png", "santa_eyes.png", 4.f, 0.25f);
    _santaEyebrows = addSprite(_santaHead, "santa_eyebrows.png", 0, Vec2(head.width / 2, head.height / 2));

    // With the entrance, the bobbing has to wait for popUpSanta(), which starts it after its
    // bounce.
    if (!_shouldRunEntranceAnimation) {
        startSantaIdleAnimation();
    }
}

void Home::onEnterTransitionDidFinish() {
    BaseScene::onEnterTransitionDidFinish();
    // _entranceStarted keeps the pan from running twice; a second MoveBy would push the layer a
    // further screen down.
    if (!_shouldRunEntranceAnimation || _entranceStarted) {
        return;
    }
    _entranceStarted = true;
    const float h = getContentSize().height;
    // The steps run at 1 s (textures), 1.8 s (Santa hidden) and 1.8 to 4.8 s (pan); the upper part
    // is built only when the pan has ended. Santa is made invisible before the cloud comes into
    // view, so that he can pop up later.
    runAction(Sequence::create(DelayTime::create(1.f),
                               call([] { TextureCache::getInstance()->removeUnusedTextures(); }),
                               DelayTime::create(0.8f), call([this] {
                                   for (Sprite* piece : santaPieces()) {
                                       piece->setOpacity(0);
                                   }
                               }),
                               EaseSineInOut::create(MoveBy::create(3.f, Vec2(0.f, -h))),
                               call([this] { runTopPartEntranceAnimation(); })));
    // Runs beside the pan on the cane itself: it starts at 2.3 s and ends at 5.3 s, half a second
    // after the layer has come to rest.
    _candyCane1->runAction(Sequence::create(
        DelayTime::create(2.3f),
        EaseSineInOut::create(MoveBy::create(3.f, Vec2(0.f, -_candyCane1->getContentSize().height / 2)))));
}

// Opacity is set on each piece in turn, because cascading opacity is not switched on for Santa's
// body here as it is for the headline.
std::vector<Sprite*> Home::santaPieces() const {
    return {_santaBody, _santaHead, _santaEyebrows, _santaEyes, _santaHat};
}

// Both ways onto the screen end here, and _topPartShown lets the work happen once. The lock opens
// as the last step, when the button, the ornaments and the chimney points exist.
void Home::runTopPartEntranceAnimation() {
    if (_topPartShown) {
        return;
    }
    _topPartShown = true;
    // These emitters hang at the top of the upper screen and start without a warm-up, so their
    // snow drifts in gradually.
    generateSnow(10.f, kSnowPictures, this, Vec2(0.5f, 2.f), 0.f);
    addHeadline();
    addOrnament(1, Vec2(0.88f, 2.05f));
    addOrnament(2, Vec2(0.76f, 2.24f));
    addPlayButton();
    addSoundMenu();
    const Vec2 c = _chimneys->getPosition();
    const Size s = _chimneys->getContentSize();
    // The two mouths are given in the cloud's space, where the chimneys, the stars and the sparks
    // all live. For chimneys 200 wide and 100 high they lie at (+5, +37.5) and (-38, +47.5) from
    // the chimneys' position.
    _chimneyPoints = {Vec2(c.x + 0.025f * s.width, c.y + 0.375f * s.height),
                      Vec2(c.x - 0.19f * s.width, c.y + 0.475f * s.height)};
    runStarsAnimation();
    if (_shouldRunEntranceAnimation) {
        popUpSanta();
    }
    _playLock = false;
}

void Home::addHeadline() {
    const Size win = getContentSize();
    // Heights above 1 lie in the upper screen: 1.79 of 1280 is 2291, which shows at about 1011
    // once the layer has moved down by 1280.
    _headline = addSprite(this, "headline.png", 1, Vec2(win.width / 2, 1.79f * win.height));
    const Size hs = _headline->getContentSize();
    _headlineCog1 = addSprite(_headline, "headline_cog_1.png", 0,
                              Vec2(0.48847926267281105f * hs.width, 0.7451737451737451f * hs.height));
    _headlineCog1->runAction(RepeatForever::create(slowTurn(5.f, -90.f)));
    _headlineCog2 = addSprite(_headline, "headline_cog_2.png", 0,
                              Vec2(0.6036866359447005f * hs.width, 0.2528957528957529f * hs.height));
    _headlineCog2->runAction(RepeatForever::create(slowTurn(5.f, 90.f)));
    // The cogs are the headline's o's: they fade in with it.
    _headline->setCascadeOpacityEnabled(true);
    _headline->setOpacity(0);
    _headline->runAction(FadeTo::create(0.5f, 255));
}

void Home::addPlayButton() {
    const Size win = getContentSize();
    RefPtr<Sprite> normal = Utils::frameSprite("button_1.png");
    RefPtr<Sprite> pressed = Utils::frameSprite("button_2.png");
    RefPtr<MenuItemSprite> item =
        MenuItemSprite::create(normal, pressed, [this](Ref*) { playButtonPressed(); });
    // The menu carries the position, so the item stays at its origin.
    item->setPosition(Vec2::ZERO);
    // An item without a width cannot be hit by a finger; onTouchBegan() makes the same test and
    // lets a tap elsewhere start the game.
    if (item->getContentSize().width <= 0.f) {
        log("Home: the play button has no picture; a tap anywhere else on the screen starts the game");
    }
    _playButton = item.get();
    RefPtr<Menu> menu = Menu::createWithItem(item);
    menu->setPosition(win.width / 2, 1.575f * win.height);
    _playMenu = menu.get();
    addChild(menu);
    menu->setOpacity(0);
    menu->runAction(FadeTo::create(0.5f, 255));
}

void Home::addSoundMenu() {
    RefPtr<SoundMenu> menu = SoundMenu::create({SoundMenu::kMusic, SoundMenu::kEffects});
    if (!menu) {
        log("Home: no sound menu");
        return;
    }
    const Size win = getContentSize();
    const Size size = menu->getContentSize();
    float x = (Utils::isSmallScreen ? 0.83f : 0.88f) * win.width;
    // On a narrow screen that does not call itself small the row would reach past the right edge.
    // The screen ends up showing the layer's upper half: its safe bottom-right corner is the menu's.
    const Rect safe = ScreenLayout::safeArea();
    // The position is the menu's middle, hence the half width. On a 720 wide screen with a 200
    // wide menu, 0.88 gives 633.6, but the cap is 620, so the menu ends exactly at the edge.
    x = std::min(x, safe.getMaxX() - size.width / 2);
    menu->setPosition(x, win.height + safe.getMinY() + 0.66f * size.height);
    _soundMenu = menu.get();
    addChild(menu, 10);
    _soundMenu->fadeIn(0.5f);
}

// Santa is lowered by his own height while still invisible, made visible there behind the cloud,
// and bounced back up by the same distance, so he ends where addBackgrounds() put him. The idle
// bob starts only after the bounce, so the two moves never add up.
void Home::popUpSanta() {
    const float h = _santaBody->getContentSize().height;
    _santaBody->setPositionY(_santaBody->getPositionY() - h);
    for (Sprite* piece : santaPieces()) {
        piece->setOpacity(255);
    }
    playEffect("sounds/organic_whoosh.ogg");
    _santaBody->runAction(Sequence::create(EaseBounceOut::create(MoveBy::create(0.7f, Vec2(0.f, h))),
                                           call([this] { startSantaIdleAnimation(); })));
}

void Home::onExit() {
    BaseScene::onExit();
    clear();
}

void Home::clear() {
    // Gives up this screen's own references to the stars; the cloud holds them as children as
    // well.
    _stars.clear();
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kHomeSheet);
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kHomeBackgroundSheet);
}

// ------------------------------------------------------------------------------------ play button

void Home::playButtonPressed() {
    if (_playLock) {
        return;
    }
    // Locked before the delay, so that a second tap within the 0.33 s cannot queue another change
    // of scene. After a successful press it stays locked.
    _playLock = true;
    runAction(Sequence::create(DelayTime::create(kPlayDelay), call([this] {
                                   playEffect("sounds/click.ogg");
                                   // Moving the scene out leaves _preparedSelector empty, so it
                                   // can be handed over only once.
                                   RefPtr<Scene> selector = std::move(_preparedSelector);
                                   if (!selector) {
                                       log("Home: no level selector to open");
                                       _playLock = false;
                                       return;
                                   }
                                   replaceScene(std::move(selector), true);
                               })));
}

// ------------------------------------------------------------------------------------------ touches

Rect Home::santaArea() const {
    // The body's box does not cover the head, which is a child and sticks out above it. The origin
    // stays, so the box grows upwards: a body 200 high with a head 100 high gives 270.
    Rect area = _santaBody->getBoundingBox();
    area.size.height += 0.7f * _santaHead->getContentSize().height;
    return area;
}

Rect Home::ornamentArea(const Sprite* ornament) {
    const Rect box = ornament->getBoundingBox();
    // The first child is the ball, the only one addOrnament() adds. Without a child the size is
    // zero, and so is the area.
    const auto& children = ornament->getChildren();
    const Size ball = children.empty() ? Size() : children.front()->getContentSize();
    return Rect(box.getMinX() - ball.width / 2, box.getMinY() - ball.height / 2, ball.width, ball.height);
}

bool Home::onTouchBegan(Touch* touch, Event* /*event*/) {
    if (_playLock || !_topPartShown) {
        return true;
    }
    const Vec2 screen = touch->getLocation();
    // A bounding box is given in its parent's space, so the one touch is converted for each parent
    // whose children are tested below.
    const Vec2 inLayer = convertToNodeSpace(screen);
    const Vec2 inCloud = _cloud->convertToNodeSpace(screen);
    const Vec2 inBuilding = _factoryBuilding->convertToNodeSpace(screen);
    const Vec2 inPart = _factoryPart->convertToNodeSpace(screen);

    // Ornaments are tried first. One that is already jumping is passed over, so the touch can
    // still reach whatever lies behind it.
    for (Sprite* ornament : _ornaments) {
        if (ornamentArea(ornament).containsPoint(inLayer) && !ornament->getActionByTag(kOrnamentJumpTag)) {
            jumpOrnament(ornament);
            return true;
        }
    }
    // The first match wins, so where areas overlap the headline comes before Santa, Santa before
    // the cogs and the cogs before the chimneys.
    if (_headline && _headline->getBoundingBox().containsPoint(inLayer)) {
        spinHeadlineCogs();
    } else if (santaArea().containsPoint(inCloud)) {
        handleTouchOnSanta();
    } else if (_factoryWheel->getBoundingBox().containsPoint(inPart) ||
               _factoryCog1->getBoundingBox().containsPoint(inCloud) ||
               _factoryCog2->getBoundingBox().containsPoint(inBuilding)) {
        spinFactoryCogs();
    } else if (_chimneys->getBoundingBox().containsPoint(inCloud)) {
        chimneyTouched();
    } else if (_playButton && _playButton->getContentSize().width <= 0.f) {
        // A play button without its picture is nowhere for a finger to find; the child must not be
        // kept on this screen for good.
        playButtonPressed();
    }
    return true;
}

// -------------------------------------------------------------------------------------- decorations

void Home::startSantaIdleAnimation() {
    // The two moves are equal and opposite, so the bob does not drift however long it runs: a body
    // 300 high sinks by 12 and rises by 12 every 3.5 s.
    const float dy = -0.04f * _santaBody->getContentSize().height;
    _santaBody->runAction(RepeatForever::create(
        Sequence::create(EaseSineInOut::create(MoveBy::create(1.75f, Vec2(0.f, dy))),
                         EaseSineInOut::create(MoveBy::create(1.75f, Vec2(0.f, -dy))))));
}

void Home::handleTouchOnSanta() {
    // Counts 1, 2, 3, 4 and back to 1, matching the numbers in the face frames' names.
    _headPictureNumber = _headPictureNumber + 1 > 4 ? 1 : _headPictureNumber + 1;
    playEffect("sounds/home_santa_touch_" + Utils::to_string(static_cast<int>(random32() % 4)) + ".ogg");
    _santaHead->setSpriteFrame("santa_head_" + Utils::to_string(_headPictureNumber) + ".png");
    // Every face wears the hat: Santa is never seen bald.

    const Size head = _santaHead->getContentSize();
    const float h = getContentSize().height;
    ParticleSystem::Settings s = ParticleSystem::fireworksSettings(40);
    // The emitter removes itself when it is done; otherwise each tap would leave one more child on
    // the head. At 15 a second for 1.3 s a tap gives about 20 bubbles.
    s.autoRemoveOnFinish = true;
    s.posVar = Vec2(0.125f * head.width, 0.07f * head.height);
    s.startSize = 0.025f * h;
    s.endSize = 0.03f * h;
    s.startColor = Color4F(1.f, 1.f, 1.f, 1.f);
    s.startColorVar = Color4F(0.f, 0.f, 0.f, 0.f);
    s.endColor = Color4F(1.f, 1.f, 1.f, 0.f);
    s.endColorVar = Color4F(0.1f, 0.1f, 0.1f, 0.f);
    s.duration = 1.3f;
    s.emissionRate = 15.f;
    s.speed = 160.f;
    RefPtr<ParticleSystem> bubbles = ParticleSystem::create(s);
    if (!bubbles) {
        return;
    }
    if (RefPtr<Texture2D> texture = TextureCache::getInstance()->addImage("bubble.png")) {
        bubbles->setTexture(texture);
    }
    bubbles->setPosition(0.54f * head.width, 0.56f * head.height);
    _santaHead->addChild(bubbles);
}

void Home::spinHeadlineCogs() {
    // The last two numbers must match the slow turns set in addHeadline(), or the cogs would keep
    // a different pace after a tap.
    spin(_headlineCog1, 1.f, -360.f, 5.f, -90.f);
    spin(_headlineCog2, 1.f, 360.f, 5.f, 90.f);
    playEffect("sounds/logo_cogs.ogg");
}

void Home::spinFactoryCogs() {
    // The slow values repeat those in addBackgrounds(): 6 s for the wheel and 4 s for the cogs,
    // with the same directions.
    spin(_factoryWheel, 1.25f, -360.f, 6.f, -90.f);
    spin(_factoryCog2, 1.25f, 360.f, 4.f, 90.f);
    spin(_factoryCog1, 1.25f, -360.f, 4.f, -90.f);
    playEffect("sounds/cogs.ogg");
}

void Home::chimneyTouched() {
    playEffect("sounds/chimney" + Utils::to_string(static_cast<int>(random32() % 3)) + ".ogg");
    const float h = getContentSize().height;
    // Fetched once for both chimneys. If it does not load, the sparks are still emitted, just
    // without this picture.
    RefPtr<Texture2D> texture = TextureCache::getInstance()->addImage("home_star.png");
    for (const Vec2& point : _chimneyPoints) {
        ParticleSystem::Settings s = ParticleSystem::fireworksSettings(30);
        s.autoRemoveOnFinish = true;
        s.startSize = 0.018f * h;
        s.startColor = Color4F(1.f, 1.f, 1.f, 1.f);
        s.endColor = Color4F(128.f / 255, 128.f / 255, 0.f, 0.f);
        s.endSize = 0.03f * h;
        s.duration = 2.5f;
        s.speed = 170.f;
        RefPtr<ParticleSystem> sparks = ParticleSystem::create(s);
        if (!sparks) {
            continue;
        }
        if (texture) {
            sparks->setTexture(texture);
        }
        sparks->setPosition(point);
        // Behind the chimneys, so that the sparks come out of their mouths.
        _cloud->addChild(sparks, -2);
    }
}

void Home::addOrnament(int n, const Vec2& relative) {
    const Size win = getContentSize();
    RefPtr<Sprite> string = Utils::frameSprite("ornament" + Utils::to_string(n) + "_1.png");
    const Size s = string->getContentSize();
    RefPtr<Sprite> ball = Utils::frameSprite("ornament" + Utils::to_string(n) + "_2.png");
    // The ball's position is the middle of the string's lower edge, so it hangs from the string
    // and moves with it.
    ball->setPosition(s.width / 2, 0.f);
    string->addChild(ball);
    // The jump fades the string out and in again: the ball goes with it.
    string->setCascadeOpacityEnabled(true);
    // Half the string's height is taken off because the position is the string's middle. With a
    // height of 1280, a string of 400 and 2.05, the middle comes to rest at 2424 and the top at
    // 2624, just above the upper edge at 2560. It starts at 2960, with its lower end at 2760, out
    // of view.
    const Vec2 target(win.width * relative.x, win.height * relative.y - s.height / 2);
    string->setPosition(win.width * relative.x, 2.f * win.height + s.height);
    addChild(string);
    string->runAction(
        Sequence::create(DelayTime::create(1.6f), EaseElasticOut::create(MoveTo::create(1.f, target), 1.f)));
    _ornaments.push_back(string.get());
}

void Home::jumpOrnament(Sprite* ornament) {
    if (!ornament || ornament->getActionByTag(kOrnamentJumpTag)) {
        return;
    }
    playEffect("sounds/ornament.ogg");
    // A little more than its own height takes the string out of view: one of 400 whose lower end
    // hangs at 2224 rises by 440 to 2664, above the edge at 2560.
    const float lift = 1.1f * ornament->getContentSize().height;
    // The ornament comes back unseen: it is faded out above the screen, moved down by the same
    // lift and only then faded in, so it ends where it began. The whole run takes 3.91 s.
    RefPtr<Sequence> jump = Sequence::create(
        EaseElasticIn::create(MoveBy::create(0.7f, Vec2(0.f, lift)), 1.f), DelayTime::create(2.f),
        FadeTo::create(0.01f, 0), MoveBy::create(0.7f, Vec2(0.f, -lift)), FadeTo::create(0.5f, 255));
    // This tag is what the test above and onTouchBegan() look for; without it a second tap would
    // start another jump on top of this one.
    jump->setTag(kOrnamentJumpTag);
    ornament->runAction(jump);
}

void Home::initStarsAnimation() {
    _stars.clear();
    for (int i = 0; i < 6; ++i) {
        RefPtr<Sprite> star = Utils::frameSprite("home_star.png");
        // Unseen until its first shot: it would sit on the cloud's corner.
        star->setOpacity(0);
        // A z of -2 puts the stars behind the chimneys, which are at -1, so they seem to come out
        // of the mouths.
        _cloud->addChild(star, -2);
        _stars.push_back(star);
    }
}

void Home::runStarsAnimation() {
    std::vector<RefPtr<FiniteTimeAction>> steps;
    // The delays add up along one sequence: star 0 starts after 1.5 s, star 1 after 3 s and star 5
    // after 9 s.
    for (int i = 0; i < static_cast<int>(_stars.size()); ++i) {
        steps.push_back(DelayTime::create(1.5f));
        steps.push_back(call([this, i] { runStarAnimation(i); }));
    }
    if (!steps.empty()) {
        runAction(Sequence::create(steps));
    }
}

void Home::runStarAnimation(int index) {
    // The stars are started by timed callbacks, while clear() empties the list and the chimney
    // points are filled in elsewhere, so both are checked on each call.
    if (index < 0 || index >= static_cast<int>(_stars.size()) || _chimneyPoints.size() < 2) {
        return;
    }
    Sprite* star = _stars[static_cast<size_t>(index)].get();
    // Stars 0 to 2 use the first chimney, 3 to 5 the second.
    const Vec2 start = _chimneyPoints[index < 3 ? 0 : 1];
    const Vec2 top = start + Vec2(0.f, 0.15f * getContentSize().height);
    // A hundredth of a second per unit of height: on a 1280 high screen the star climbs 192 and
    // needs 1.92 s each way.
    const float t = std::fabs(top.y - start.y) * 0.01f;
    // Between 2 and 3.98 s, drawn once per star, so each star keeps its own rhythm and they do not
    // shoot in step.
    const float pause = static_cast<float>(random32() % 100) / 50.f + 2.f;
    star->stopAllActions();
    star->setPosition(start);
    star->setOpacity(255);
    // All three parts last 2t: the fade waits 0.75t and takes 1.25t, the climb and the fall take t
    // each, and so does the turn in total. The star has therefore vanished just as it is back at
    // the mouth.
    RefPtr<Spawn> shot =
        Spawn::create(Sequence::create(DelayTime::create(0.75f * t), FadeTo::create(1.25f * t, 0)),
                      Sequence::create(EaseOut::create(MoveTo::create(t, top), 3.f),
                                       EaseIn::create(MoveTo::create(t, start), 3.f)),
                      RotateBy::create(2.f * t, 960.f));
    star->runAction(RepeatForever::create(Sequence::create(
        shot, MoveTo::create(0.01f, start), FadeTo::create(0.01f, 255), DelayTime::create(pause))));
}

void Home::generateSnow(float rate, const std::vector<std::string>& names, Node* parent, const Vec2& relative,
                        float warmUp) {
    // The rate holds for each picture, so six names at a rate of 10 give about 60 flakes a second.
    for (const std::string& name : names) {
        addSnowFlake(name, rate, parent, relative, warmUp);
    }
}

void Home::addSnowFlake(const std::string& name, float rate, Node* parent, const Vec2& relative,
                        float warmUp) {
    if (!parent) {
        return;
    }
    // This sprite is never shown; it only supplies the picture's size and texture for the emitter.
    RefPtr<Sprite> flake = Sprite::create(name);
    if (!flake || !flake->getTexture()) {
        log("Home: no snow of %s (the picture did not load)", name.c_str());
        return;
    }
    const Size fs = flake->getContentSize();
    // The engine's snow look: flakes keep their size and melt away as they fall, a little
    // see-through from the start, so the headline and the play button read through the snow.
    ParticleSystem::Settings s = ParticleSystem::snowSettings();
    s.emissionRate = rate;
    const float size = std::max(fs.width, fs.height);
    s.startSize = size;
    // A third either way: a picture 30 across gives flakes of about 20 to 40.
    s.startSizeVar = size / 3;
    s.endSize = ParticleSystem::kStartSizeEqualToEndSize;
    s.startColor.a = kSnowOpacity;
    // A whole number from 10 to 19, drawn once per picture, so the different flakes fall at
    // different speeds.
    s.speed = static_cast<float>(random32() % 10) + 10.f;
    s.duration = ParticleSystem::kDurationInfinity;
    RefPtr<ParticleSystem> snow = ParticleSystem::create(s);
    if (!snow) {
        return;
    }
    snow->setTexture(RefPtr<Texture2D>(flake->getTexture()));
    const Size ps = parent->getContentSize();
    // Half a flake above the given point, so that at the top edge new flakes appear out of view.
    snow->setPosition(ps.width * relative.x, ps.height * relative.y + fs.height / 2);
    ParticleSystem* raw = snow.get();
    parent->addChild(snow, 0);
    raw->prefill(static_cast<float>(static_cast<int>(warmUp * 10)));
}
