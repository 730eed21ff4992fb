#include "Scenes/Selector.h"

#include "Scenes/GameAScene.h"
#include "Scenes/Home.h"
#include "Utils/AudioEngine.h"
#include "Utils/Defaults.h"
#include "Utils/ScreenLayout.h"
#include "Utils/Utils.h"
#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/BackButton.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

using namespace eng;

std::array<bool, Selector::kLevelCount> Selector::_doneLevels = {};
// -1 means that no level is waiting for its celebration.
int Selector::_lastCompletedLevel = -1;

namespace {

RefPtr<FiniteTimeAction> call(std::function<void()> fn) {
    return CallFunc::create(std::move(fn));
}

// The move is relative to where the node stands, so the entrance and exit steps can give distances
// in the node's own size.
RefPtr<ActionInterval> sineMoveBy(float seconds, const Vec2& delta) {
    return EaseSineInOut::create(MoveBy::create(seconds, delta));
}

}  // namespace

RefPtr<Scene> Selector::createScene() {
    return wrapInScene(create(), kLayerTag);
}

void Selector::layOutForView(const Size& oldView) {
    if (!isRunning() || _busy || Director::getInstance()->isInTransition()) {
        BaseScene::layOutForView(oldView);
        return;
    }
    replaceScene(createScene(), false);
}

RefPtr<Selector> Selector::create() {
    RefPtr<Selector> selector(new Selector());
    return selector->init() ? selector : nullptr;
}

Selector::~Selector() = default;

std::string Selector::sheetName(int i) {
    return "Selector" + Utils::to_string(i) + ".plist";
}

// The picture and the list of one sheet share the number: 0 gives "Selector0.pvr.ccz" and
// "Selector0.plist".
std::string Selector::textureName(int i) {
    return "Selector" + Utils::to_string(i) + ".pvr.ccz";
}

void Selector::levelDone(int level) {
    if (level < 0 || level >= kLevelCount) {
        log("Selector: level %d is no level; nothing marked done", level);
        return;
    }
    _doneLevels[static_cast<size_t>(level)] = true;
    _lastCompletedLevel = level;
    Defaults::getInstance()->setLevelDone(level);
}

void Selector::restoreDoneLevels() {
    for (int i = 0; i < kLevelCount; ++i) {
        _doneLevels[static_cast<size_t>(i)] = Defaults::getInstance()->isLevelDone(i);
    }
    _lastCompletedLevel = -1;
}

// Call this after creation, which resets the flag, and before onEnter(), which places the row by
// it. Either value also puts the shared step position back to 0, so even passing false loses the
// remembered toy.
void Selector::setShouldRunEntranceAnimation(bool run) {
    _shouldRunEntranceAnimation = run;
    LevelButtonsMenu::_stepPosition = 0;
}

bool Selector::handleInit() {
    _busy = false;
    _shouldRunEntranceAnimation = false;
    _santa = nullptr;
    _santaArm = nullptr;
    _handle = nullptr;
    for (int i = 0; i < kSheetCount; ++i) {
        const std::string texture = textureName(i);
        const std::string sheet = sheetName(i);
        log("Loading texture async: %s", texture.c_str());
        // The callback may arrive after this selector is gone, so it keeps nothing of it.
        TextureCache::getInstance()->addImageAsync(texture, [texture, sheet](Texture2D* loaded) {
            log("Loaded texture: %s", texture.c_str());
            // Passing the loaded texture along ties the frames to it, with no second decoding of
            // the same picture.
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet, loaded);
        });
    }
    return true;
}

// The sprites built right after this look up their frames by name, so a sheet whose callback is
// still outstanding is loaded here on the spot, at the price of a pause.
void Selector::loadMissingSheets() {
    for (int i = 0; i < kSheetCount; ++i) {
        const std::string sheet = sheetName(i);
        if (SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(sheet)) {
            continue;
        }
        log("Selector: %s has not arrived yet; loading it now", sheet.c_str());
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    }
}

// ------------------------------------------------------------------------------------- building

void Selector::onEnter() {
    BaseScene::onEnter();
    // A node can enter the stage more than once; without this guard a second entry would build
    // everything twice.
    if (_built) {
        return;
    }
    _built = true;
    loadMissingSheets();
    // The background comes first because the back button and the row are placed in its space and
    // added to it.
    addBackgrounds();
    addBackButton();
    addLevelMenu();
    for (int i = 0; _levelMenu && i < kLevelCount; ++i) {
        // The level just finished is skipped because its sticker is added with animation once the
        // transition is over. With levels 0 and 2 done and 2 the latest, only 0 gets its sticker
        // here.
        if (_doneLevels[static_cast<size_t>(i)] && i != _lastCompletedLevel) {
            _levelMenu->addDoneSticker(i, false);
        }
    }
}

void Selector::addBackgrounds() {
    RefPtr<Sprite> background = Sprite::createWithSpriteFrameName("background.png");
    if (!background) {
        // An empty node of the design size keeps every placement below working.
        background = Sprite::create();
        background->setContentSize(Utils::designResolution);
    }
    background->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    ScreenLayout::extendScenery(background.get(), "background_top.png", "background_bottom.png");
    _background = background.get();
    addChild(background);
    const Size bg = _background->getContentSize();
    // What waits out of view below the design box must also wait below a tall view's bottom.
    const float below = ScreenLayout::beyondDesignBox();

    if (RefPtr<Conveyor> conveyor = Conveyor::create(1)) {
        // One conveyor height below its place on the task screens: out of view until a toy is chosen.
        const float c = conveyor->getContentSize().height;
        conveyor->setPosition(0.5f * bg.width, c * kConveyorRelativeYPosition - c - below);
        _conveyor = conveyor.get();
        _background->addChild(conveyor);
    }

    RefPtr<Sprite> handle = Utils::frameSprite("handle.png");
    handle->setPosition(0.5739583333333333f * bg.width,
                        0.026171875f * bg.height - handle->getContentSize().height - below);
    _handle = handle.get();
    _background->addChild(handle);
    Utils::setAnchor(_handle, Vec2(0.5f, 0.f));
}

void Selector::addBackButton() {
    RefPtr<Sprite> normal = Utils::frameSprite("back1.png");
    const float normalWidth = normal->getContentSize().width;
    RefPtr<MenuItemSprite> item = MenuItemSprite::create(normal, Utils::frameSprite("back2.png"),
                                                         [this](Ref*) { backButtonPressed(); });
    item->setScale(Utils::isSmallScreen ? 1.33f : 1.f);
    item->setName(kBackButtonName);  // the system's back presses it
    _backButton = item.get();
    RefPtr<Menu> menu = Menu::createWithItem(item);
    menu->setPosition(ScreenLayout::topLeft(0.75f * normalWidth, BaseScene::kBackButtonFromTop, _background));
    _backMenu = menu.get();
    // Above the sign board (z 2), which on a phone's width reaches over the button's corner.
    _background->addChild(menu, 3);
}

void Selector::addLevelMenu() {
    const Size bg = _background->getContentSize();
    RefPtr<Sprite> rope = Utils::frameSprite("red_rope.png");
    rope->setPosition(0.5f * bg.width, 0.738f * bg.height);
    _rope = rope.get();
    _background->addChild(rope);

    // The sign starts with the first toy's name, and the index has to agree with it:
    // didScrollToIndex() ignores a report of the toy already shown. The sign, its text and the
    // flicker must all exist before the row is added below, since the row may report a toy at
    // once.
    _signIndex = 0;
    RefPtr<Sprite> sign = Utils::frameSprite("selector_sign.png");
    sign->setScale(kSignScale);
    const Size board = sign->getContentSize();
    RefPtr<Sprite> text = Utils::frameSprite(kLevelNames[0] + "-sign.png");
    text->setScale(kSignScale);
    text->setPosition(board.width / 2, 0.3f * board.height);
    _signText = text.get();
    sign->addChild(text);
    // The sign waits just above the top edge. With a background 1000 high and a scaled board 200
    // high its centre is at 1100, and signRestingPosition() gives 900, where the top edges meet.
    sign->setPosition(bg.width / 2, bg.height + board.height / 2 * kSignScale);
    _sign = sign.get();

    RefPtr<Sprite> flicker = Utils::frameSprite("sign_animation1.png");
    flicker->setPosition(board.width / 2, board.height / 2);
    flicker->setOpacity(0);
    _signFlicker = flicker.get();
    _sign->addChild(flicker);
    _background->addChild(sign, 2);

    // This sprite is made just to measure a button and is dropped again. A width of 300 sets the
    // signs 296 apart, so neighbours overlap by 4; a width of 0 would give -4, which the check
    // below replaces.
    const float buttonWidth = Utils::frameSprite("airplane-selector.png")->getContentSize().width;
    float spacing = buttonWidth - 4.f;
    if (!(spacing > 0.f)) {
        log("Selector: airplane-selector.png gives no width; the signs stand %.0f apart", kFallbackSpacing);
        spacing = kFallbackSpacing;
    }
    RefPtr<LevelButtonsMenu> menu = LevelButtonsMenu::create(spacing, this);
    // Without a row _levelMenu stays unset, which onEnter() and onEnterTransitionDidFinish() test
    // before using it.
    if (!menu) {
        return;
    }
    const Vec2 centre(bg.width / 2, bg.height / 2);
    if (_shouldRunEntranceAnimation) {
        menu->setPosition(centre.x + 2.f * buttonWidth, centre.y);
    } else {
        menu->setPosition(centre);
        _sign->setPosition(signRestingPosition());
    }
    // The base is the centre in both cases; for the entrance it is also the target the row slides
    // to.
    menu->setBasePosition(centre);
    _levelMenu = menu.get();
    // Entering the stage here, the menu jumps to the remembered toy and reports it.
    _background->addChild(menu);
}

Vec2 Selector::signRestingPosition() const {
    const Size bg = _background->getContentSize();
    const Size board = _sign->getContentSize() * kSignScale;
    Vec2 resting(bg.width / 2, bg.height - board.height / 2);
    // On a view narrow enough for the board's top-left corner to reach under the back button (9:16
    // phones), the board hangs lower, clear of it: it may cover the rope's knot but not the button.
    if (_backButton) {
        const Rect back = _backButton->getBoundingBox();
        const Vec2 lo =
            _background->convertToNodeSpace(_backButton->getParent()->convertToWorldSpace(back.origin));
        const float bodyLeft = resting.x - board.width / 2 + kBoardBodyLeft * board.width;
        const float bodyTop = resting.y + board.height / 2 - kBoardBodyTop * board.height;
        const float backRight = lo.x + back.size.width;
        if (bodyLeft < backRight && bodyTop > lo.y - kBoardClearance) {
            resting.y -= bodyTop - (lo.y - kBoardClearance);
        }
    }
    return resting;
}

// ------------------------------------------------------------------------- entrance and celebration

void Selector::onEnterTransitionDidFinish() {
    BaseScene::onEnterTransitionDidFinish();
    if (!_levelMenu) {
        return;
    }
    if (_shouldRunEntranceAnimation) {
        preloadToy(LevelButtonsMenu::_stepPosition);
        _levelMenu->setTouchEnabled(false);
        const Vec2 centre = _levelMenu->getBasePosition();
        _levelMenu->runAction(Sequence::create(
            DelayTime::create(0.15f), call([] { TextureCache::getInstance()->removeUnusedTextures(); }),
            EaseIn::create(EaseElasticOut::create(MoveTo::create(1.5f, centre), 1.1f), 2.f), call([this] {
                _levelMenu->setTouchEnabled(true);
                _sign->runAction(EaseSineInOut::create(MoveTo::create(0.5f, signRestingPosition())));
            })));
        return;
    }
    TextureCache::getInstance()->removeUnusedTextures();
    if (_lastCompletedLevel < 0) {
        preloadToy(LevelButtonsMenu::_stepPosition);
        return;
    }
    // The row steps on from the toy just done; the toy it comes to rest on is the one to preload.
    _levelMenu->addDoneSticker(_lastCompletedLevel, true);
    _lastCompletedLevel = -1;
    _levelMenu->setTouchEnabled(false);
    runAction(Sequence::create(DelayTime::create(1.33f), call([this] { _levelMenu->moveLeft(); }),
                               DelayTime::create(0.7f), call([this] { _levelMenu->setTouchEnabled(true); })));
}

// ------------------------------------------------------------------------------------------ sign

void Selector::preloadToy(int index, bool chosen) {
    if (index == _preloadedLevel || index < 0 || index >= static_cast<int>(kLevelNames.size())) {
        return;
    }
    // The row rests on toys already built all the time on its way elsewhere; such a toy is decoded
    // when it is chosen again (the conveyor's run before the task gives the worker time enough).
    if (!chosen && _doneLevels[static_cast<size_t>(index)]) {
        return;
    }
    _preloadedLevel = index;
    _toyTextures.clear();  // the cache keeps the toy passed by while there is room, for a later choice
    const std::string level = kLevelNames[static_cast<size_t>(index)];
    for (const char* part : {"0.plist", "1.plist"}) {
        // The selector may be gone, or on another toy, when the picture arrives.
        WeakPtr<Selector> self(this);
        SpriteFrameCache::getInstance()->preloadTextureOfFile(
            level + part, [self, index](Texture2D* texture) {
                Selector* selector = self.get();
                if (selector && selector->_preloadedLevel == index) {
                    selector->_toyTextures.emplace_back(texture);
                }
            });
    }
}

void Selector::didScrollToIndex(int index, bool animated) {
    if (animated) {
        // The row came to rest on it: once it stays a moment the child may choose it, and its sheets
        // start decoding. Toys only flicked past are not decoded for nothing.
        unschedule("preloadToy");
        scheduleOnce([this, index](float) { preloadToy(index); }, kPreloadAfterRest, "preloadToy");
    }
    showSign(index, animated);
}

void Selector::willScrollToIndex(int index) {
    showSign(index, true);
}

void Selector::showSign(int index, bool flicker) {
    if (index == _signIndex || index < 0 || index >= static_cast<int>(kLevelNames.size()) || !_signText) {
        return;
    }
    _signIndex = index;
    if (flicker) {
        animateSign();
    }
    // A fade still pending for an earlier name would show this one too early.
    _signText->stopAllActions();
    _signText->setOpacity(0);
    _signText->setSpriteFrame(kLevelNames[static_cast<size_t>(index)] + "-sign.png");
    _signText->runAction(Sequence::create(DelayTime::create(0.4f), FadeTo::create(0.05f, 255)));
}

void Selector::animateSign() {
    RefPtr<Animation> animation = Animation::create(0.1f);
    for (int i = 1; i <= 4; ++i) {
        animation->addSpriteFrameWithName("sign_animation" + Utils::to_string(i) + ".png");
    }
    // Puts the first picture back at the end, so the next flicker fades in from the same frame.
    animation->setRestoreOriginalFrame(true);
    // When toys pass quickly, a flicker may still be running; two at once would fight over frame
    // and opacity.
    _signFlicker->stopAllActions();
    _signFlicker->runAction(
        Sequence::create(FadeTo::create(0.05f, 255), Animate::create(animation), FadeTo::create(0.05f, 0)));
}

// ------------------------------------------------------------------------------------ choosing

void Selector::levelPressed(int index) {
    if (_busy) {
        return;
    }
    preloadToy(index, true);
    _levelMenu->setTouchEnabled(false);
    _backButton->setEnabled(false);
    playEffect("sounds/click.ogg");
    _busy = true;
    _chosenLevel = index;
    showConveyor();
    AudioEngine::getInstance()->fadeOutBackgroundMusic(1.f);
}

void Selector::showConveyor() {
    if (_conveyor) {
        _conveyor->runAction(Sequence::create(
            sineMoveBy(1.f, Vec2(0.f, _conveyor->getContentSize().height + ScreenLayout::beyondDesignBox())),
            call([this] { showSanta(); })));
    } else {
        runAction(Sequence::create(DelayTime::create(1.f), call([this] { showSanta(); })));
    }
    // Up from below the view to its place in the design box.
    _handle->runAction(
        sineMoveBy(1.f, Vec2(0.f, _handle->getContentSize().height + ScreenLayout::beyondDesignBox())));
}

void Selector::showSanta() {
    RefPtr<Sprite> santa = Utils::frameSprite("selector_santa.png");
    const Size s = santa->getContentSize();
    // Placed by his top, in the design box on every shape: his upper part (640 points high) centred at
    // 0.59 of 1280, his legs standing on the belt below it.
    constexpr float kUpperPart = 640.f;
    const float top = 0.59f * Utils::designResolution.height + kUpperPart / 2;
    santa->setPosition(-0.7f * s.width, top - s.height / 2);
    RefPtr<Sprite> arm = Utils::frameSprite("selector_santa_arm.png");
    arm->setPosition(0.8370622568093385f * s.width, s.height - (1.f - 0.3275426405559065f) * kUpperPart);
    arm->setRotation(-2.f);
    _santaArm = arm.get();
    santa->addChild(arm, -1);
    Utils::setAnchor(_santaArm, Vec2(0.f, 1.f));
    _santa = santa.get();
    _background->addChild(santa, 3);
    _santa->runAction(Sequence::create(sineMoveBy(1.f, Vec2(0.8f * s.width, 0.f)), DelayTime::create(0.33f),
                                       call([this] { runSantaHandleAnimation(); })));
    playEffect("sounds/santa_pull_handle.ogg");
}

void Selector::runSantaHandleAnimation() {
    if (!_handle || !_santaArm) {
        return;
    }
    // Handle and arm turn by 6 degrees in opposite directions over the same 0.3 s, so they read as
    // one pull. The 0.55 s wait below leaves a quarter of a second before the stage is cleared.
    _handle->runAction(
        Spawn::create(RotateBy::create(0.3f, -6.f),
                      MoveBy::create(0.3f, Vec2(0.f, -0.05f * _handle->getContentSize().height))));
    _santaArm->runAction(RotateBy::create(0.3f, 6.f));
    runAction(Sequence::create(DelayTime::create(0.55f), call([this] { removeContentAndLoadGame(); })));
}

void Selector::removeContentAndLoadGame() {
    // The rope leaves with the row, behind its signs.
    Utils::removeFromParentToChild(_rope, _levelMenu, -1);
    _sign->runAction(sineMoveBy(0.25f, Vec2(0.f, _sign->getContentSize().height)));
    _santa->runAction(sineMoveBy(0.7f, Vec2(-_santa->getContentSize().width, 0.f)));
    _levelMenu->runAction(sineMoveBy(1.f, Vec2(0.f, getContentSize().height)));
    _handle->runAction(sineMoveBy(0.5f, Vec2(0.f, -_handle->getContentSize().height)));
    // The row's move takes 1 s but is cut off at 0.7 s, when loadGame() removes it. The sign,
    // Santa and the handle have finished by then.
    runAction(Sequence::create(DelayTime::create(0.7f), call([this] { loadGame(); })));
}

void Selector::loadGame() {
    // Task 1 replaces the selector within this step, so nothing of it shows again: its pictures go
    // first. Its sheets are then free to be evicted for the toy's, and the celebration's stay.
    removeAllChildrenWithCleanup(true);
    // The sprites and menus are gone from the screen, so the pointers are emptied to keep later
    // code from reaching them.
    _levelMenu = nullptr;
    _backMenu = nullptr;
    _backButton = nullptr;
    _conveyor = nullptr;
    _background = _handle = _santa = _santaArm = nullptr;
    _sign = _signText = _rope = _signFlicker = nullptr;
    replaceScene(GameAScene::createScene(kLevelNames[static_cast<size_t>(_chosenLevel)]), false);
}

// The flag has to be set before the scene is shown, because the home screen decides by it on
// entering whether to start at the village. If the screen cannot be made, nothing here has changed
// and the button can be pressed again.
void Selector::backButtonPressed() {
    RefPtr<Scene> scene = Home::createScene();
    auto* home = scene ? dynamic_cast<Home*>(scene->getChildByTag(Home::kLayerTag)) : nullptr;
    if (!home) {
        log("Selector: the home screen could not be made; staying");
        return;
    }
    home->setShouldRunEntranceAnimation(false);
    replaceScene(scene, false);
}
