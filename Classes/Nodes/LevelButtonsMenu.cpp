/*
 * Turns each touch on the row into a button press or a scroll, and keeps _stepPosition and the
 * node's x in agreement. onTouchBegan may press a button, onTouchMoved drags the row and drops the
 * press, and onTouchEnded lets the button call levelPressed or else has snap pick a toy. Taps
 * scroll through move and lifts through snap; both tag their actions kScrollTag, so a new touch or
 * scroll can stop the old one. _levelPressed tells the lift that a tap has already dealt with the
 * row.
 */
#include "Nodes/LevelButtonsMenu.h"

#include <cmath>

#include "Utils/AudioEngine.h"
#include "Utils/Utils.h"
#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"

using namespace eng;

int LevelButtonsMenu::_stepPosition = 0;

namespace {

double now() {
    return Director::getInstance()->getTotalTime();
}

// The bounding box shrunk to 75 % about its centre: a press must land well inside a sign.
Rect pressArea(const Node* button) {
    const Rect box = button->getBoundingBox();
    return Rect(box.origin.x + 0.125f * box.size.width, box.origin.y + 0.125f * box.size.height,
                0.75f * box.size.width, 0.75f * box.size.height);
}

}  // namespace

RefPtr<LevelButtonsMenu> LevelButtonsMenu::create(float spacing, LevelButtonsMenuDelegate* delegate) {
    RefPtr<LevelButtonsMenu> menu(new LevelButtonsMenu());
    if (!menu->init()) {
        return nullptr;
    }
    menu->handleInit(spacing, delegate);
    return menu;
}

LevelButtonsMenu::~LevelButtonsMenu() {
    if (_touchListener) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(_touchListener.get());
    }
}

bool LevelButtonsMenu::handleInit(float spacing, LevelButtonsMenuDelegate* delegate) {
    _spacing = spacing;
    _delegate = delegate;
    // The delegate interface is not an engine object itself, so the cast looks at the real object
    // behind it. If it is one, a weak pointer can tell when it dies.
    Ref* ref = dynamic_cast<Ref*>(delegate);
    _delegateIsRef = ref != nullptr;
    _delegateRef = ref;
    _levelPressed = false;
    _pressedButton = nullptr;
    _buttons.clear();
    _touchListener = EventListenerTouchOneByOne::create();
    _touchListener->setSwallowTouches(true);
    _touchListener->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
    _touchListener->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
    _touchListener->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t); };
    _touchListener->onTouchCancelled = [this](Touch* t, Event*) { onTouchCancelled(t); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_touchListener,
                                                                                          this);
    createLevelButtons();
    // The touch zone, the drag threshold and the flick test all use this size, so it must be set
    // before the first touch.
    _windowSize = Director::getInstance()->getWinSize();
    return true;
}

void LevelButtonsMenu::createLevelButtons() {
    for (size_t i = 0; i < kLevelNames.size(); ++i) {
        createLevelButton(static_cast<int>(i), kLevelNames[i]);
    }
}

void LevelButtonsMenu::createLevelButton(int index, const std::string& levelName) {
    RefPtr<LevelButton> button =
        LevelButton::create(index, levelName, [this](int level) { levelPressed(level); });
    if (!button) {
        return;  // the frame's absence is logged by the frame cache
    }
    // Slots run to the right from the menu's origin: with a spacing of 300, toy 2 sits at x = 600.
    // slotX moves the menu the same distance left to centre it.
    button->setPosition(static_cast<float>(index) * _spacing, 0.f);
    Utils::setAnchor(button.get(), Vec2(0.5f, 1.f));
    _buttons.push_back(button);
    addChild(button);
}

// Ask here before every call out. A delegate that is no engine object cannot be watched and is
// returned as it is, so it must outlive the menu.
LevelButtonsMenuDelegate* LevelButtonsMenu::delegate() const {
    if (_delegateIsRef && !_delegateRef) {
        return nullptr;
    }
    return _delegate;
}

void LevelButtonsMenu::setTouchEnabled(bool enabled) {
    if (_touchListener) {
        _touchListener->setEnabled(enabled);
    }
}

bool LevelButtonsMenu::isTouchEnabled() const {
    return _touchListener && _touchListener->isEnabled();
}

void LevelButtonsMenu::onEnter() {
    Node::onEnter();
    // move adds its steps to _stepPosition, so the remembered value is taken out first: 3 becomes
    // 0 + 3, not 6. The jump is relative, so the row must be standing at level 0's place when it
    // enters. If the remembered toy is out of range, move refuses and the row stays on 0.
    const int steps = _stepPosition;
    _stepPosition = 0;
    move(steps, false, true);
}

// ---------------------------------------------------------------------------------------- touches

bool LevelButtonsMenu::onTouchBegan(Touch* touch) {
    _touchStartTime = now();
    const Vec2 location = touch->getLocation();
    // In a window 1000 high the row takes touches from y = 300 up. Lower ones are refused and go
    // on to other listeners.
    const Rect zone(0.f, kTouchZoneBottom * _windowSize.height, _windowSize.width,
                    (1.f - kTouchZoneBottom) * _windowSize.height);
    if (!zone.containsPoint(location)) {
        return false;
    }
    // A finger holds the row where it is: a settling scroll stops under it.
    stopAllActionsByTag(kScrollTag);
    const Vec2 point = convertToNodeSpace(location);
    _touchStartLocation = location;
    _lastTouchLocation = location;
    for (const RefPtr<LevelButton>& button : _buttons) {
        if (pressArea(button.get()).containsPoint(point)) {
            button->touchDown(point);
            _pressedButton = button.get();
            break;
        }
    }
    return true;
}

void LevelButtonsMenu::onTouchMoved(Touch* touch) {
    const Vec2 location = touch->getLocation();
    const float dx = location.x - _lastTouchLocation.x;
    // Measured from where the finger went down, so that a slow drag ends the press too.
    if (location.distance(_touchStartLocation) > kMoveThreshold * _windowSize.width) {
        // Once released, the button is forgotten, so the lift cannot choose a toy after a drag. In
        // a window 1000 wide this happens beyond 25 points.
        releasePressedButton();
    }
    _lastTouchLocation = location;
    setPositionX(getPositionX() + dx);
}

void LevelButtonsMenu::onTouchEnded(Touch* touch) {
    // touchUp may run the pressed callback at once, and with it levelPressed and move, so
    // _levelPressed can change before the next test. The local reference holds the button through
    // all of that.
    if (RefPtr<LevelButton> button = _pressedButton.lock()) {
        button->touchUp(convertToNodeSpace(touch->getLocation()));
        _pressedButton = nullptr;
    }
    // The tap has chosen a toy or started its own scroll; a snap now would replace that scroll.
    if (_levelPressed) {
        return;
    }
    const float elapsed = static_cast<float>(now() - _touchStartTime);
    const float share = std::fabs(_lastTouchLocation.x - _touchStartLocation.x) / _windowSize.width;
    // Faster than one screen width a second (share / elapsed > 1), written without the division so
    // that a touch lifted in the frame it began counts as fast.
    int bias = 0;
    // In a window 1000 wide, 300 points in 0.2 s is a flick (0.3 > 0.2), but in 0.5 s it is a
    // plain drag.
    if (share > kMoveThreshold && share > elapsed) {
        bias = _lastTouchLocation.x > _touchStartLocation.x ? 1 : -1;
    }
    snap(bias, true);
}

void LevelButtonsMenu::onTouchCancelled(Touch*) {
    // Like a lift that activates nothing: the press look goes and the row settles on a toy.
    snap(0, true);
}

// Does nothing when no button is held, so move and snap can call it every time.
void LevelButtonsMenu::releasePressedButton() {
    if (RefPtr<LevelButton> button = _pressedButton.lock()) {
        _pressedButton = nullptr;
        button->cancelTouch();
    }
}

// ------------------------------------------------------------------------------------- scrolling

void LevelButtonsMenu::levelPressed(int index) {
    if (index == _stepPosition) {
        if (LevelButtonsMenuDelegate* d = delegate()) {
            d->levelPressed(index);
        }
        _levelPressed = true;
    } else if (index < _stepPosition) {
        _levelPressed = true;
        moveRight();
    } else {
        _levelPressed = true;
        moveLeft();
    }
}

void LevelButtonsMenu::playClick() {
    AudioEngine::getInstance()->playEffect("sounds/click2.ogg", false, 1.f, 0.f, 1.f);
}

void LevelButtonsMenu::moveLeft() {
    playClick();
    if (_stepPosition == count() - 1) {
        // From the last of eight toys this is -7 steps, back to toy 0.
        move(1 - count(), true, true);
    } else {
        move(1, true, true);
    }
}

void LevelButtonsMenu::moveRight() {
    playClick();
    move(-1, true, true);
}

bool LevelButtonsMenu::move(int steps, bool animated, bool notify) {
    releasePressedButton();
    const int target = _stepPosition + steps;
    // An empty row fails here for any target, since count() - 1 is then -1.
    if (target < 0 || target > count() - 1) {
        return false;
    }
    _stepPosition = target;
    // A new scroll replaces the one still running, movement and report alike: two moves stacking
    // would leave the row between toys.
    stopAllActionsByTag(kScrollTag);
    if (!animated) {
        setPositionX(getPositionX() - static_cast<float>(steps) * _spacing);
        if (notify) {
            if (LevelButtonsMenuDelegate* d = delegate()) {
                d->didScrollToIndex(_stepPosition, false);
            }
        }
        return true;
    }
    if (LevelButtonsMenuDelegate* d = delegate()) {
        d->willScrollToIndex(target);
    }
    // To the toy's own slot, not a step from wherever a slow drag left the row.
    const float dx = slotX(target) - getPositionX();
    // The flag is cleared by the scroll's first step, not here, because onTouchEnded has yet to
    // read it after a tap. Clearing it at the start rather than the end lets a finger that catches
    // the row midway snap it again.
    Action* scroll = runAction(
        Sequence::create(CallFunc::create([this] { _levelPressed = false; }),
                         EaseElasticOut::create(MoveBy::create(kStepDuration, Vec2(dx, 0.f)), kElasticPeriod),
                         reportScroll()));
    scroll->setTag(kScrollTag);
    return true;
}

RefPtr<FiniteTimeAction> LevelButtonsMenu::reportScroll() {
    // The index is read when the call runs: a later scroll may have changed it.
    return CallFunc::create([this] {
        if (LevelButtonsMenuDelegate* d = delegate()) {
            d->didScrollToIndex(_stepPosition, true);
        }
    });
}

void LevelButtonsMenu::snap(int bias, bool) {
    releasePressedButton();
    // How many slots the row stands from its base, negative to the left. The cast cuts towards
    // zero, so half is added away from zero to round: with a spacing of 300, 440 points left gives
    // -1.47, then -1.97, then k = -1, which is toy 1.
    const float r = (getPositionX() - _basePosition.x) / _spacing;
    int k = static_cast<int>(r >= 0.f ? r + 0.5f : r - 0.5f);
    // The flick counts only if the nearest toy is still the old one; a drag past halfway has
    // already changed toys. A leftward flick from toy 1 turns k = -1 into -2, toy 2.
    if (-k == _stepPosition) {
        k += bias;
    }
    // Keeps k between -7 and 0 for eight toys, so a flick past either end settles back on the end
    // toy.
    k = std::max(1 - count(), std::min(k, 0));
    _stepPosition = -k;
    const float dx = slotX(_stepPosition) - getPositionX();
    // Time grows with the distance left: 90 points at a spacing of 300 take 0.36 s, and the click
    // comes after about 0.065 s.
    const float duration = std::fabs(dx) / _spacing * kSnapSecondsPerStep;
    stopAllActionsByTag(kScrollTag);
    Action* settle = runAction(Sequence::create(
        EaseElasticOut::create(MoveBy::create(duration, Vec2(dx, 0.f)), kElasticPeriod), reportScroll()));
    settle->setTag(kScrollTag);
    Action* click =
        runAction(Sequence::create(DelayTime::create(duration * kSnapClickShare), CallFunc::create([this] {
                                       if (!_levelPressed) {
                                           playClick();
                                       }
                                   })));
    // The click is an action of its own beside the settling one, so it needs the same tag to be
    // stopped along with it.
    click->setTag(kScrollTag);
}

void LevelButtonsMenu::addDoneSticker(int index, bool animated) {
    for (const RefPtr<LevelButton>& button : _buttons) {
        // Compares the stored level index, not the place in _buttons, because a button that could
        // not be created is left out and shifts the later ones. An unknown index does nothing.
        if (button->getLevelIndex() == index) {
            button->addDoneSticker(animated);
            return;
        }
    }
}
