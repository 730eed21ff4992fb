/*
 * Gives a screen its common skeleton and the helpers that derived screens build on. Initialisation
 * wires the touch listener, makes the layout node and then runs the subclass hook, so the hook
 * finds both ready; resizes are listened for only after that. One listener object serves the
 * screen for its whole life and is moved between registrations by setTouchEnabled. On a resize the
 * children are shifted by half the change, while the back button is placed afresh from its
 * remembered distance.
 */
#include "Scenes/BaseScene.h"

#include "Nodes/Conveyor.h"
#include "Utils/AudioEngine.h"
#include "Utils/ScreenLayout.h"
#include "Utils/Utils.h"
#include "engine/BackButton.h"
#include "engine/Director.h"
#include "engine/MenuItem.h"
#include "engine/NotificationCenter.h"
#include "engine/Transition.h"

using namespace eng;

BaseScene::~BaseScene() {
    // The resize callback and the touch handlers capture a bare `this`, so both must be unhooked
    // before the object goes.
    NotificationCenter::getInstance()->removeObserver(this, Director::kViewResizedNotification);
    // This comes before the listener is cleared, because setTouchEnabled returns early without
    // one.
    setTouchEnabled(false, true);
    _touchListener = nullptr;
}

bool BaseScene::init() {
    if (!Layer::init()) {
        return false;
    }
    _touchListener = EventListenerTouchOneByOne::create();
    _eventDispatcher = Director::getInstance()->getEventDispatcher();
    _touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    _touchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    _touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    _touchListener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    // The listener and the dispatcher must both be set by now, or this call would do nothing.
    setTouchEnabled(true, true);
    createLayout();
    handleInit();
    NotificationCenter::getInstance()->addObserver(this, Director::kViewResizedNotification, [this](Ref*) {
        // Until layOutForView stores the new size, the content size is still the one last laid out
        // for.
        const Size laidOutFor = getContentSize();
        layOutForView(laidOutFor);
    });
    return true;
}

void BaseScene::layOutForView(const Size& oldView) {
    const Size view = ScreenLayout::view();
    // Going from 960 to 1160 wide shifts children by 100: one at the old centre, 480, lands on the
    // new centre, 580.
    const Vec2 shift((view.width - oldView.width) / 2, (view.height - oldView.height) / 2);
    setContentSize(view);
    for (const RefPtr<Node>& child : getChildren()) {
        // The back menu stays at the origin, since its button gets a full new position below;
        // shifting the menu as well would move the button twice.
        if (child.get() != _backMenu) {
            child->setPosition(child->getPosition() + shift);
        }
    }
    if (_backItem) {
        _backItem->setPosition(ScreenLayout::topLeft(_backFromLeft, kBackButtonFromTop));
    }
}

void BaseScene::setTouchEnabled(bool enabled, bool sceneGraphPriority) {
    if (!_touchListener || !_eventDispatcher) {
        return;
    }
    _eventDispatcher->removeEventListener(_touchListener.get());
    if (!enabled) {
        return;
    }
    if (sceneGraphPriority) {
        _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
    } else {
        _eventDispatcher->addEventListenerWithFixedPriority(_touchListener, kFixedTouchPriority);
    }
}

void BaseScene::createLayout() {
    RefPtr<Node> layout = Node::create();
    layout->setContentSize(Utils::designResolution);
    layout->setAnchorPoint(Vec2(0.5f, 0.5f));
    const Size visible = Director::getInstance()->getVisibleSize();
    // With the anchor in its middle, a 960-wide layout on a 1160-wide view has its left edge at
    // 580 - 480 = 100, so play coordinates are the same on every shape.
    layout->setPosition(visible.width / 2, visible.height / 2);
    _layout = layout.get();
    addChild(layout);
}

void BaseScene::replaceScene(RefPtr<Scene> scene, bool crossFade) {
    // An empty scene leaves the running one in place, so a factory's empty result can be passed
    // straight in.
    if (!scene) {
        return;
    }
    if (crossFade) {
        Director::getInstance()->replaceScene(TransitionCrossFade::create(0.3f, scene));
    } else {
        Director::getInstance()->replaceScene(scene);
    }
}

void BaseScene::playGrabSound() {
    AudioEngine::getInstance()->playEffect("sounds/pick.ogg", false, 1.f, 0.f, 0.5f);
}

void BaseScene::playMissSound(bool far) {
    AudioEngine::getInstance()->playEffect(far ? "sounds/very_wrong.ogg" : "sounds/wrong.ogg", false, 1.f,
                                           0.f, 0.5f);
}

void BaseScene::playEffect(const std::string& fileName) {
    AudioEngine::getInstance()->playEffect(fileName.c_str(), false, 1.f, 0.f, 1.f);
}

Sprite* BaseScene::addWorkshop(Conveyor** conveyor) {
    RefPtr<Sprite> background = Sprite::createWithSpriteFrameName("background.png");
    if (!background) {
        background = Sprite::create();
        background->setContentSize(Utils::designResolution);
    }
    const Size screen = getContentSize();
    background->setPosition(screen.width / 2, screen.height / 2);
    // Tall phones see more of the wall above and of the belt's base below.
    ScreenLayout::extendScenery(background.get(), "background_top.png", "background_bottom.png");
    addChild(background);
    RefPtr<Conveyor> belt = Conveyor::create(1);
    if (belt) {
        belt->setPosition(background->getContentSize().width * 0.5f,
                          belt->getContentSize().height * kConveyorRelativeYPosition);
        // As a child of the background, the belt moves with it when the view is laid out again.
        background->addChild(belt);
    }
    if (conveyor) {
        *conveyor = belt.get();
    }
    return background.get();
}

Menu* BaseScene::addBackButton(std::function<void()> onPress, int z, MenuItem** item) {
    RefPtr<Sprite> normal = Sprite::createWithSpriteFrameName("back1.png");
    RefPtr<Sprite> pressed = Sprite::createWithSpriteFrameName("back2.png");
    if (!normal) {
        // Nothing is added in this case, and `*item` keeps the caller's value.
        return nullptr;
    }
    RefPtr<MenuItemSprite> button =
        MenuItemSprite::create(normal, pressed, [onPress = std::move(onPress)](Ref*) {
            playEffect("sounds/click.ogg");
            onPress();
        });
    button->setScale(Utils::isSmallScreen ? 1.33f : 1.f);
    button->setName(kBackButtonName);  // the system's back presses it
    // Near the top-left corner of the safe area on every shape (64 points down: 0.95 of 1280).
    _backFromLeft = normal->getContentSize().width * 0.75f;
    button->setPosition(ScreenLayout::topLeft(_backFromLeft, kBackButtonFromTop));
    _backItem = button.get();
    if (item) {
        *item = button.get();
    }
    RefPtr<Menu> menu = Menu::createWithItem(button);
    // With the menu at the origin, the button's position is also its position on the screen.
    menu->setPosition(Vec2::ZERO);
    _backMenu = menu.get();
    addChild(menu, z);
    return menu.get();
}

RefPtr<Scene> BaseScene::wrapInScene(RefPtr<BaseScene> screen, int tag) {
    if (!screen) {
        return nullptr;
    }
    RefPtr<Scene> scene = Scene::create();
    if (tag == Node::kInvalidTag) {
        scene->addChild(screen);
    } else {
        scene->addChild(screen, 0, tag);
    }
    return scene;
}
