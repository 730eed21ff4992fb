// Scene 2 of the tour: the home screen, two screens tall. It opens on the village and pans up to the
// factory, where Santa blinks, the cogs turn, a sign of the toy selector hangs and the play button
// leads back to the workshop.
#include <algorithm>

#include "DemoAssets.h"
#include "Scenes.h"
#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Transition.h"

namespace demo {

namespace {

using namespace eng;

// Turns by `degrees` every `seconds`, forever (positive is clockwise).
void turnForever(Node* node, float seconds, float degrees) {
    // RotateBy adds to the current angle, so each round goes on from the last: -90 in 6 s is a
    // full turn in 24 s.
    node->runAction(RepeatForever::create(RotateBy::create(seconds, degrees)));
}

// A child of `parent` at a point given as shares of the parent's size.
Sprite* addAt(Node* parent, const char* frame, float x, float y, int z) {
    // The returned pointer does not own the sprite; it holds as long as `parent` keeps the child.
    auto sprite = frameSprite(frame);
    const Size& s = parent->getContentSize();
    sprite->setPosition(x * s.width, y * s.height);
    Sprite* raw = sprite.get();
    parent->addChild(sprite, z);
    return raw;
}

RefPtr<MenuItemSprite> toggleItem(const char* frame) {
    // Both states show the same frame, and the callback is empty because the enclosing
    // MenuItemToggle carries the one that acts.
    return MenuItemSprite::create(frameSprite(frame), frameSprite(frame), RefPtr<Node>(), MenuItem::Callback());
}

// The scenery and menus hang on `_layer`, which is two screens tall and slides down by one screen;
// a place at height y in the upper half ends up at y - H.
class HomeScene : public Scene {
public:
    // The RefPtr owns the scene while init runs, so a failed init frees it and the caller gets
    // null.
    static RefPtr<HomeScene> create() {
        RefPtr<HomeScene> s(new HomeScene());
        return s->init() ? s : nullptr;
    }

    bool init() override {
        if (!Scene::init()) {
            return false;
        }
        setName("DemoHome");
        const Size v = Director::getInstance()->getVisibleSize();
        const float W = v.width;
        const float H = v.height;
        auto layer = Node::create();
        _layer = layer.get();
        addChild(layer, 0);

        // Takes points of the layer, where addAt takes shares of a parent.
        auto place = [this](const char* frame, float x, float y, int z) {
            auto sprite = frameSprite(frame);
            sprite->setPosition(x, y);
            Sprite* raw = sprite.get();
            _layer->addChild(sprite, z);
            return raw;
        };
        // Both skies stretch sideways on screens wider than the design.
        Sprite* lower = place("bg1.png", W / 2, H / 2, 0);
        // The lower sky is centred at H / 2, so this one is centred one screen higher.
        Sprite* upper = place("bg2.png", W / 2, 1.5f * H, 0);
        for (Sprite* sky : {lower, upper}) {
            // Never below 1, so a wide sky is not squeezed: a 1000-point sky on a 1200-point
            // screen gets 1.2, on an 800-point screen 1.
            sky->setScaleX(std::max(1.f, W / sky->getContentSize().width));
        }
        Sprite* village = place("village.png", W / 2, 0, 0);
        // Half its own height up, so the picture stands on the bottom edge whatever its size.
        village->setPositionY(village->getContentSize().height / 2);
        // Centred on the seam of the two skies and drawn over it.
        Sprite* cloud = place("cloud.png", W / 2, H, 5);

        // The -1 draws this piece behind its parent, and the nested pieces below do the same, each
        // behind the one it hangs on.
        Sprite* building = addAt(cloud, "factory_building_1.png", 0.815f, 1.04f, -1);
        Sprite* part = addAt(building, "factory_part.png", -0.54f, 0.445f, -1);
        Sprite* wheel = addAt(part, "factory_wheel.png", 0.975f, 0.95f, -1);
        turnForever(wheel, 6.f, -90.f);
        Sprite* cane1 = addAt(part, "candycane_1.png", 0.86f, 0.f, -1);
        // Set again because this height depends on the cane's own size, not the parent's: the
        // centre is 0.6 of its height up, so its foot is 0.1 of it above the parent's bottom edge.
        cane1->setPositionY(0.6f * cane1->getContentSize().height);
        Sprite* cane2 = addAt(part, "candycane_2.png", 0.755f, 0.f, -1);
        cane2->setPositionY(0.45f * cane2->getContentSize().height);
        turnForever(addAt(building, "factory_cog_2.png", -0.19f, 0.28f, -1), 4.f, 90.f);
        Sprite* chimneys = addAt(cloud, "factory_chimneys.png", 0.27f, 1.f, -1);
        // Measured from the cloud's top edge: with the centre 0.35 of their height above it, the
        // lowest 0.15 reaches behind the cloud.
        chimneys->setPositionY(cloud->getContentSize().height + 0.35f * chimneys->getContentSize().height);
        turnForever(addAt(cloud, "factory_cog_1.png", 0.14f, 1.05f, -1), 4.f, -90.f);
        addSanta(addAt(cloud, "santa_body.png", 0.5f, 1.1f, -1));

        addSign(W, H);
        addMenus(W, H);
        // A child of the scene, not of the layer, so the emitter stays 20 points above the screen
        // while the scenery pans.
        if (auto snow = fallingSnow(W, Vec2(W / 2, H + 20.f))) {
            addChild(snow, 8);
        }
        // The village first, then the pan up to the factory.
        _layer->runAction(Sequence::create({DelayTime::create(0.8f),
                                            EaseSineInOut::create(MoveBy::create(3.f, Vec2(0, -H)))}));
        return true;
    }

private:
    void addSanta(Sprite* body) {
        Size b = body->getContentSize();
        auto head = frameSprite("santa_head_1.png");
        // Anchored at the middle of its lower edge, so the position below is where the head meets
        // the body.
        head->setAnchorPoint(Vec2(0.5f, 0.f));
        head->setPosition(0.544f * b.width, 0.804f * b.height);
        addAt(head.get(), "santa_hat.png", 0.582f, 0.682f, 0);
        Sprite* eyes = addAt(head.get(), "santa_eyes.png", 0.5f, 0.5f, 0);
        addAt(head.get(), "santa_eyebrows.png", 0.5f, 0.5f, 0);
        body->addChild(head, 0);
        auto blink = Animation::create(0.25f);
        blink->addSpriteFrameWithName("santa_blink.png");
        // Puts the open eyes back after the 0.25 s blink; without it the blink frame would stay.
        blink->setRestoreOriginalFrame(true);
        eyes->runAction(RepeatForever::create(Sequence::create({DelayTime::create(4.f), Animate::create(blink)})));
    }

    // A board of the toy selector with the balloon's name on it: the selector's sheets are PVR.
    void addSign(float W, float H) {
        auto board = frameSprite("selector_sign.png");
        board->setScale(0.7f);
        // At 1.8 H it is out of sight at first and stands at 0.8 H after the pan.
        board->setPosition(W / 2, 1.8f * H);
        addAt(board.get(), "balloon-sign.png", 0.5f, 0.5f, 1);
        // RotateTo aims at fixed angles, so the swing stays between 2.5 and -2.5 degrees and does
        // not drift.
        board->runAction(RepeatForever::create(Sequence::create({
            EaseSineInOut::create(RotateTo::create(1.6f, 2.5f)), EaseSineInOut::create(RotateTo::create(1.6f, -2.5f))})));
        _layer->addChild(board, 1);
    }

    void addMenus(float W, float H) {
        // The workshop is built only when the button is pressed, so it starts fresh each time.
        auto play = frameButton("button_1.png", "button_2.png", [] {
            log("demo: play pressed");
            Director::getInstance()->replaceScene(TransitionCrossFade::create(0.3f, createWorkshopScene()));
        });
        auto playMenu = Menu::createWithItem(play);
        playMenu->setPosition(W / 2, 1.575f * H);
        _layer->addChild(playMenu, 2);

        auto music = MenuItemToggle::createWithCallback(
            [](Ref* sender) {
                // Index 0 is the "on" picture, by the order of the items listed below; swapping
                // them would reverse the switch.
                bool on = static_cast<MenuItemToggle*>(sender)->getSelectedIndex() == 0;
                log("demo: music %s", on ? "on" : "off");
                setMusicOn(on);
                playEffect("sounds/click.ogg");
            },
            {toggleItem("music_on.png"), toggleItem("music_off.png")});
        // A new home scene takes its picture from the shared flag, so it agrees with what was
        // chosen before.
        music->setSelectedIndex(musicOn() ? 0 : 1);
        auto effects = MenuItemToggle::createWithCallback(
            [](Ref* sender) {
                bool on = static_cast<MenuItemToggle*>(sender)->getSelectedIndex() == 0;
                log("demo: effects %s", on ? "on" : "off");
                setEffectsOn(on);
                // Played after the flag is set, so switching effects on is heard and switching
                // them off is silent.
                playEffect("sounds/click.ogg");
            },
            {toggleItem("effects_on.png"), toggleItem("effects_off.png")});
        effects->setSelectedIndex(effectsOn() ? 0 : 1);
        auto sound = Menu::create({music, effects});
        sound->alignItemsVerticallyWithPadding(10.f);
        // 160 points below the top of the upper screen, so the toggles come into view with the
        // pan.
        sound->setPosition(W - 90.f, 2.f * H - 160.f);
        _layer->addChild(sound, 10);
    }

    Node* _layer = nullptr;  // owned as a child
};

}  // namespace

RefPtr<Scene> createHomeScene() { return HomeScene::create(); }

}  // namespace demo
