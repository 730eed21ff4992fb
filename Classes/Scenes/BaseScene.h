// The base of every full screen: a layer with one single-touch listener wired to four overridable
// handlers (switchable between scene-graph order, the fixed priority 10, or off), a centred layout
// node of the design size that is the screen's frame for play, scene switching and a one-line effect.
#pragma once

#include <functional>
#include <string>

#include "engine/EventDispatcher.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

class Conveyor;

class BaseScene : public eng::Layer {
public:
    static constexpr int kFixedTouchPriority = 10;
    // The back button's centre below the safe area's top edge, in points.
    static constexpr float kBackButtonFromTop = 64.f;

    ~BaseScene() override;

    // Layer initialisation, the listener, the layout, then handleInit(). False when the layer fails.
    bool init() override;

    // Claims the touch (true) by default.
    bool onTouchBegan(eng::Touch* /*touch*/, eng::Event* /*event*/) override { return true; }
    void onTouchMoved(eng::Touch* /*touch*/, eng::Event* /*event*/) override {}
    void onTouchEnded(eng::Touch* /*touch*/, eng::Event* /*event*/) override {}
    void onTouchCancelled(eng::Touch* /*touch*/, eng::Event* /*event*/) override {}
    // The subclass's initialisation hook, called last by init(); its result is ignored.
    virtual bool handleInit() { return true; }

    // Unregisters the listener, then registers it again when `enabled`: in scene-graph order, or at
    // the fixed priority 10. Never registers it twice.
    void setTouchEnabled(bool enabled, bool sceneGraphPriority);
    // The screen's play frame: 960 by 1280 points, centred on the visible area.
    eng::Node* getLayout() const { return _layout; }
    // Replaces the running scene, through a 0.3 s cross-fade when asked.
    static void replaceScene(eng::RefPtr<eng::Scene> scene, bool crossFade);
    // Plays an effect once at full gain.
    static void playEffect(const std::string& fileName);
    // The tasks' part sounds, at half gain: a small plip when a finger takes a part, and when one is
    // let go where it does not belong a soft bounce home (dropped far from it) or a gentle boing.
    static void playGrabSound();
    static void playMissSound(bool far);

    eng::EventListenerTouchOneByOne* getTouchListener() const { return _touchListener.get(); }

protected:
    BaseScene() = default;
    void createLayout();
    // The workshop of the task screens: "background.png" centred on the screen (an empty node of the
    // design size when the picture is missing) and a type-1 conveyor at its foot (none without its
    // frame). Returns the background.
    eng::Sprite* addWorkshop(Conveyor** conveyor);
    // The back button ("back1.png", pressed "back2.png"), enlarged on small screens, near the top
    // left, alone in a menu added at z-order `z`; nullptr without its picture. `item` gets the button.
    eng::Menu* addBackButton(std::function<void()> onPress, int z, eng::MenuItem** item = nullptr);
    // Wraps a screen in a new scene.
    static eng::RefPtr<eng::Scene> wrapInScene(eng::RefPtr<BaseScene> screen,
                                               int tag = eng::Node::kInvalidTag);
    // The view changed size (a window resized, a foldable opened): by default the screen takes the
    // new size, everything on it keeps its place from the view's centre and the back button goes to
    // the new safe corner. `oldView` is the size it was laid out for.
    virtual void layOutForView(const eng::Size& oldView);

private:
    eng::MenuItem* _backItem = nullptr;  // in a menu that is a child: the screen graph owns it
    eng::Menu* _backMenu = nullptr;
    float _backFromLeft = 0.f;

    eng::RefPtr<eng::EventListenerTouchOneByOne> _touchListener;
    eng::EventDispatcher* _eventDispatcher = nullptr;
    eng::Node* _layout = nullptr;  // a child: the screen graph owns it
};
