#include "Monkey.h"

#include <algorithm>
#include <cmath>

#include "Nodes/GameObject.h"
#include "Player.h"
#include "ScreenReading.h"
#include "engine/Director.h"
#include "engine/EventLog.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Transition.h"

namespace play {

using namespace eng;

namespace {

// The places of one whole game the player offers, about: each gets a share of the events, however
// often the game comes back to it.
constexpr long kPlacesPerGame = 140;
// Presses that may leave a settled screen (a back button, play), in all: each costs the player the
// way back, so they are spread over the round.
constexpr long kLeavesPerRound = 16;

// The screen's nodes under `node`: buttons apart (switches that stay on the screen, and buttons that
// may leave it), parts with where they go, and every other node's centre.
void collect(const Node* node, Monkey::Targets& t, const Rect& view, int depth) {
    if (!node->isVisible() || depth > 24) {
        return;
    }
    for (const RefPtr<Node>& child : node->getChildren()) {
        const Node* c = child.get();
        if (!c->isVisible()) {
            continue;
        }
        const Size size = c->getContentSize();
        const bool sized = size.width > 0 && size.height > 0;
        const Vec2 centre = sized ? centreOf(screenBox(c)) : Vec2(-1, -1);
        const bool seen = sized && view.containsPoint(centre);
        if (dynamic_cast<const MenuItem*>(c)) {
            if (seen) {
                (dynamic_cast<const MenuItemToggle*>(c) ? t.switches : t.buttons).push_back(centre);
            }
            continue;
        }
        // A menu's box is its button's, or the whole screen: its buttons speak for it.
        if (seen && !dynamic_cast<const Menu*>(c)) {
            t.nodes.push_back(centre);
            if (const auto* part = dynamic_cast<const GameObject*>(c)) {
                t.parts.emplace_back(centre, c->getParent()->convertToWorldSpace(part->getTargetPosition()));
            }
        }
        collect(c, t, view, depth + 1);
    }
}

}  // namespace

Monkey::Monkey(FrameClock& clock, TouchWriter& touches, uint32_t seed, long events,
               std::function<void(bool)> toBackground)
    : _clock(clock),
      _touches(touches),
      _rng(seed ^ 0x6d6f6e6bu),
      _total(std::max(0L, events)),
      _share(std::max(20L, _total / kPlacesPerGame)),
      _toBackground(std::move(toBackground)) {}

bool Monkey::burst(const std::string& where) {
    if (left() == 0) {
        return false;
    }
    long& spentHere = _spentAt[where];
    const long until = where == kTheEnd ? _total : std::min(_total, _spent + _share - spentHere);
    const long from = _spent;
    if (where != kTheEnd && until - from < std::min(10L, _share)) {
        return false;  // not worth a burst
    }
    // A burst belongs to its screen: once the game has moved on, the next screen gets its own.
    const Scene* scene = Director::getInstance()->getRunningScene();
    // The last burst follows the game wherever it goes.
    const bool last = where == kTheEnd;
    while (_spent < until &&
           (_spent == from || last || Director::getInstance()->getRunningScene() == scene)) {
        gesture();
    }
    handBack();
    spentHere += _spent - from;
    if (Director::getInstance()->getRunningScene() != scene) {
        // The monkey sent the game elsewhere (a back button, a sign): the player comes back here by
        // playing the way again, once is enough.
        spentHere = std::max(spentHere, _share);
        _leaves = std::max(0, _leaves - 1);
    }
    const long every = std::max(1L, _total / kLeavesPerRound);
    if (_spent / every > from / every) {
        ++_leaves;
    }
    log("monkey: %ld events at %s (%ld of %ld)", _spent - from, where.c_str(), _spent, _total);
    return true;
}

bool Monkey::chance(double p) {
    return std::uniform_real_distribution<double>(0.0, 1.0)(_rng) < p;
}

int Monkey::frames(int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(_rng);
}

Vec2 Monkey::clampToView(const Vec2& at) const {
    const Size view = viewSize();
    return Vec2(std::clamp(at.x, 0.f, view.width), std::clamp(at.y, 0.f, view.height));
}

Vec2 Monkey::anyPoint() {
    const Size view = viewSize();
    return Vec2(std::uniform_real_distribution<float>(0.f, view.width)(_rng),
                std::uniform_real_distribution<float>(0.f, view.height)(_rng));
}

Vec2 Monkey::interestingPoint() {
    if (_targets.nodes.empty() || chance(0.15)) {
        return anyPoint();
    }
    const Vec2 at = _targets.nodes[std::uniform_int_distribution<size_t>(0, _targets.nodes.size() - 1)(_rng)];
    // Fingers are not precise: a little off the centre.
    return clampToView(at + Vec2(std::normal_distribution<float>(0.f, 12.f)(_rng),
                                 std::normal_distribution<float>(0.f, 12.f)(_rng)));
}

// Reads what the screen offers now; during a cross-fade the screens on both sides, and the buttons
// the last settled screen showed.
void Monkey::look() {
    Director* director = Director::getInstance();
    const Size view = viewSize();
    const Rect area(0, 0, view.width, view.height);
    Targets t;
    Scene* scene = director->getRunningScene();
    if (auto* transition = dynamic_cast<TransitionScene*>(scene)) {
        for (Scene* side : {transition->getInScene(), transition->getOutScene()}) {
            if (side) {
                collect(side, t, area, 0);
            }
        }
        t.buttons.insert(t.buttons.end(), _lastSettled.buttons.begin(), _lastSettled.buttons.end());
        t.switches.insert(t.switches.end(), _lastSettled.switches.begin(), _lastSettled.switches.end());
    } else if (scene) {
        collect(scene, t, area, 0);
        _lastSettled = t;
    }
    _targets = std::move(t);
}

void Monkey::gesture() {
    look();
    int kind = std::uniform_int_distribution<int>(0, 99)(_rng);
    if (Director::getInstance()->isInTransition() && chance(0.5)) {
        kind = 84;  // a press on a button of either screen
    }
    if (kind < 28) {
        tap(interestingPoint());
    } else if (kind < 36) {
        tap(anyPoint());
    } else if (kind < 52) {
        // A part dragged to where it goes, near it, or anywhere.
        if (!_targets.parts.empty() && chance(0.8)) {
            const auto& [from, to] =
                _targets.parts[std::uniform_int_distribution<size_t>(0, _targets.parts.size() - 1)(_rng)];
            const Vec2 end = chance(0.5)   ? to
                             : chance(0.5) ? clampToView(to + (anyPoint() - to) * 0.2f)
                                           : anyPoint();
            drag(from, clampToView(end), frames(3, 40), false);
        } else {
            drag(interestingPoint(), interestingPoint(), frames(3, 40), false);
        }
    } else if (kind < 60) {
        drag(interestingPoint(), interestingPoint(), frames(1, 3), false);  // a flick
    } else if (kind < 65) {
        drag(interestingPoint(), interestingPoint(), frames(1, 20), true);  // a cancel
    } else if (kind < 80) {
        manyFingers();
    } else if (kind < 84) {
        lostLift();
    } else if (kind < 92) {
        pressButton();
    } else if (kind < 96) {
        backgroundTrip();
    } else {
        idle();
    }
}

// A button or a switch. While a cross-fade runs, any; on a settled screen the buttons that may leave
// it only as often as the allowance says, or the player would walk every toy's way again for every
// burst.
void Monkey::pressButton() {
    const bool fading = Director::getInstance()->isInTransition();
    const bool mayLeave = fading || _leaves > 0;
    std::vector<Vec2> choices = _targets.switches;
    if (mayLeave) {
        choices.insert(choices.end(), _targets.buttons.begin(), _targets.buttons.end());
    }
    if (choices.empty()) {
        tap(interestingPoint());
        return;
    }
    tap(clampToView(choices[std::uniform_int_distribution<size_t>(0, choices.size() - 1)(_rng)]));
}

void Monkey::frame() {
    _clock.tick();
}

void Monkey::down(int finger, const Vec2& at) {
    _touches.touch(ScriptedPhase::Down, at, "the monkey", finger);
    _fingers[static_cast<size_t>(finger)] = {true, at};
    ++_spent;
}

void Monkey::move(int finger, const Vec2& at) {
    _touches.touch(ScriptedPhase::Move, at, "the monkey", finger);
    _fingers[static_cast<size_t>(finger)].at = at;
    ++_spent;
}

void Monkey::up(int finger, bool cancel) {
    Finger& f = _fingers[static_cast<size_t>(finger)];
    _touches.touch(cancel ? ScriptedPhase::Cancel : ScriptedPhase::Up, f.at, "the monkey", finger);
    f.down = false;
    ++_spent;
}

// Down, held for a few frames (none: down and up in one frame), up.
void Monkey::tap(const Vec2& at) {
    down(0, at);
    for (int n = frames(0, 8); n > 0; --n) {
        frame();
    }
    up(0);
    frame();
}

// Down, `steps` moves a frame apart along the line, up (or a cancel).
void Monkey::drag(const Vec2& from, const Vec2& to, int steps, bool cancel) {
    down(0, from);
    frame();
    for (int k = 1; k <= steps; ++k) {
        move(0, from + (to - from) * (static_cast<float>(k) / static_cast<float>(steps)));
        frame();
    }
    up(0, cancel);
    frame();
}

// Two or three fingers: sometimes the first finger is not the first down; each moves, and they lift
// in any order.
void Monkey::manyFingers() {
    const int count = chance(0.3) ? 3 : 2;
    std::array<int, 3> order = {0, 1, 2};
    std::shuffle(order.begin(), order.begin() + count, _rng);
    for (int i = 0; i < count; ++i) {
        down(order[static_cast<size_t>(i)], interestingPoint());
        if (chance(0.5)) {
            frame();
        }
    }
    for (int n = frames(1, 12); n > 0; --n) {
        for (int i = 0; i < count; ++i) {
            if (chance(0.6)) {
                move(i, clampToView(
                            _fingers[static_cast<size_t>(i)].at +
                            Vec2(static_cast<float>(frames(-30, 30)), static_cast<float>(frames(-30, 30)))));
            }
        }
        frame();
    }
    std::shuffle(order.begin(), order.begin() + count, _rng);
    for (int i = 0; i < count; ++i) {
        up(order[static_cast<size_t>(i)], chance(0.1));
        if (chance(0.5)) {
            frame();
        }
    }
    frame();
}

// The first finger comes down again without its lift having arrived.
void Monkey::lostLift() {
    down(0, interestingPoint());
    frame();
    if (chance(0.5)) {
        move(0, interestingPoint());
        frame();
    }
    down(0, interestingPoint());
    frame();
    up(0);
    frame();
}

// To the background and back, now and then with a finger down or during a cross-fade.
void Monkey::backgroundTrip() {
    const bool holding = chance(0.3);
    if (holding) {
        down(0, interestingPoint());
        frame();
    }
    EventLog::record("app", {{"state", std::string("background")}});
    _toBackground(true);
    ++_spent;
    for (int n = frames(0, 6); n > 0; --n) {
        frame();
    }
    if (holding && chance(0.5)) {
        up(0, chance(0.5));
    }
    EventLog::record("app", {{"state", std::string("foreground")}});
    _toBackground(false);
    ++_spent;
    frame();
    if (_fingers[0].down) {
        up(0);
        frame();
    }
}

// A child stops and looks: long enough now and then for the screen's hints, but no longer than the
// screen stays.
void Monkey::idle() {
    const Scene* scene = Director::getInstance()->getRunningScene();
    for (int n = chance(0.025) ? frames(300, 720) : frames(5, 60);
         n > 0 && Director::getInstance()->getRunningScene() == scene; --n) {
        frame();
    }
}

// Back to the player: the other fingers lift and the game is in the foreground; the first finger may
// stay down on whatever it holds.
void Monkey::handBack() {
    for (int finger = 1; finger < 3; ++finger) {
        if (_fingers[static_cast<size_t>(finger)].down) {
            up(finger);
        }
    }
    if (!Director::getInstance()->isAnimating()) {
        EventLog::record("app", {{"state", std::string("foreground")}});
        _toBackground(false);
    }
    if (_fingers[0].down && chance(0.5)) {
        up(0);
    }
    frame();
}

}  // namespace play
