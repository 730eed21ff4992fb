// The selector's scrolling row of eight toy signs. Exactly one toy is centred at rest. The child
// drags the row; on release it settles on the nearest toy, and a quick flick moves it one toy in the
// flick's direction. A tap on the centred toy chooses it, a tap on another toy scrolls one step
// towards it. The menu owns the touch of the whole row and drives the buttons. Which toy is centred
// is remembered class-wide, so that the next selector opens on it.
#pragma once

#include <string>
#include <vector>

#include "Nodes/LevelButton.h"
#include "engine/Action.h"
#include "engine/EventListenerTouch.h"
#include "engine/Node.h"

// What the row tells its owner.
class LevelButtonsMenuDelegate {
public:
    virtual ~LevelButtonsMenuDelegate() = default;
    // The child tapped the centred toy.
    virtual void levelPressed(int index) = 0;
    // The row came to rest on (or was set to) this level; `animated` after a scroll animation.
    virtual void didScrollToIndex(int index, bool animated) = 0;
    // An animated scroll to the toy `index` has just begun (the tap or the snap that starts it).
    virtual void willScrollToIndex(int /*index*/) {}
};

class LevelButtonsMenu : public eng::Node {
public:
    static constexpr int kScrollTag = 10;            // the running scroll and its end-of-scroll report
    static constexpr float kTouchZoneBottom = 0.3f;  // share of the window height the row ignores
    static constexpr float kMoveThreshold = 0.025f;  // share of the window width
    static constexpr float kStepDuration = 1.25f;
    static constexpr float kSnapSecondsPerStep = 1.2f;
    static constexpr float kElasticPeriod = 0.8f;
    static constexpr float kSnapClickShare = 0.18f;

    // The centred level; outlives every menu (0 at program start).
    static int _stepPosition;

    // A menu of the eight toys, `spacing` apart; empty when the node cannot be made. The delegate
    // is not owned.
    static eng::RefPtr<LevelButtonsMenu> create(float spacing, LevelButtonsMenuDelegate* delegate);
    ~LevelButtonsMenu() override;

    bool handleInit(float spacing, LevelButtonsMenuDelegate* delegate);
    void createLevelButtons();
    void createLevelButton(int index, const std::string& levelName);

    // Where the menu stands in its parent when level 0 is centred.
    void setBasePosition(const eng::Vec2& position) { _basePosition = position; }
    const eng::Vec2& getBasePosition() const { return _basePosition; }
    // While disabled the row ignores touches.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const;

    // The buttons' pressed callback.
    void levelPressed(int index);
    // The next toy (toy 0 after the last), with a click.
    void moveLeft();
    // The previous toy (never wraps), with a click.
    void moveRight();
    // Moves `steps` toys on (negative: back). Animated it lands on the toy's slot over 1.25 s and then
    // reports; else it jumps and reports when `notify`. False (nothing changes) when out of range.
    bool move(int steps, bool animated, bool notify);
    // Settles on the nearest toy, or one further in the direction of `bias` (-1, 0, +1: the finger's
    // direction) when the row did not pass halfway to a neighbour.
    void snap(int bias, bool unused);
    void addDoneSticker(int index, bool animated);

    // Jumps to the remembered toy and reports it (not animated).
    void onEnter() override;

    // Touch handlers of the row's listener (screen points).
    bool onTouchBegan(eng::Touch* touch);
    void onTouchMoved(eng::Touch* touch);
    void onTouchEnded(eng::Touch* touch);
    void onTouchCancelled(eng::Touch* touch);

    // What the selector and tests read.
    float getSpacing() const { return _spacing; }
    const std::vector<eng::RefPtr<LevelButton>>& getButtons() const { return _buttons; }
    LevelButton* getPressedButton() const { return _pressedButton.get(); }
    bool isLevelPressed() const { return _levelPressed; }
    eng::EventListenerTouchOneByOne* getTouchListener() const { return _touchListener.get(); }
    // Where the menu stands when `level` is centred.
    float slotX(int level) const { return _basePosition.x - static_cast<float>(level) * _spacing; }

private:
    LevelButtonsMenu() = default;
    LevelButtonsMenuDelegate* delegate() const;
    void releasePressedButton();
    eng::RefPtr<eng::FiniteTimeAction> reportScroll();
    void playClick();
    int count() const { return static_cast<int>(_buttons.size()); }

    LevelButtonsMenuDelegate* _delegate = nullptr;
    eng::WeakPtr<eng::Ref> _delegateRef;  // set when the delegate is an engine object, to spot it gone
    bool _delegateIsRef = false;
    eng::Size _windowSize;
    float _spacing = 0.f;
    eng::Vec2 _touchStartLocation;
    eng::Vec2 _lastTouchLocation;
    std::vector<eng::RefPtr<LevelButton>> _buttons;
    eng::WeakPtr<LevelButton> _pressedButton;
    eng::Vec2 _basePosition;
    double _touchStartTime = 0.0;  // game clock (simulated seconds)
    bool _levelPressed = false;
    eng::RefPtr<eng::EventListenerTouchOneByOne> _touchListener;
};
