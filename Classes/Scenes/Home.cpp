#include "Scenes/Home.h"

#include "Scenes/Selector.h"
#include "engine/NotificationCenter.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

using namespace eng;

const std::vector<std::string> Home::kSnowPictures = {"opening_snowflex2.png", "opening_snowflex3.png",
                                                      "opening_snowflex5.png", "opening_snowflex6.png",
                                                      "opening_snowflex7.png", "opening_snowflex8.png"};

RefPtr<Scene> Home::createScene() {
    return wrapInScene(create(), kLayerTag);
}

RefPtr<Home> Home::create() {
    RefPtr<Home> home(new Home());
    return home->init() ? home : nullptr;
}

Home::~Home() {
    TextureCache::getInstance()->removeUnusedTextures();
}

bool Home::handleInit() {
    _shouldRunEntranceAnimation = true;
    _playLock = true;
    loadAssets();
    return true;
}

void Home::loadAssets() {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("HomeScreen0.plist");
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("HomeScreenBg0.plist");
    _preparedSelector = Selector::createScene();
    if (auto* selector = _preparedSelector
                             ? dynamic_cast<Selector*>(_preparedSelector->getChildByTag(Selector::kLayerTag))
                             : nullptr) {
        selector->setShouldRunEntranceAnimation(true);
    }
}

void Home::onEnter() {
    BaseScene::onEnter();
}

void Home::onEnterTransitionDidFinish() {
    BaseScene::onEnterTransitionDidFinish();
}

void Home::onExit() {
    BaseScene::onExit();
}

bool Home::onTouchBegan(Touch* touch, Event* event) {
    return true;
}
