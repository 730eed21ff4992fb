/*
 * Plays the game as a child would, reading the running scene and answering it with touches. play()
 * repeats playRunningScreen(), which recognises the scene by its type, offers the place for an
 * interlude and then plays that screen. Each pass decides from the game's present state, so play
 * can resume after a failure or a disturbance, both of which arrive as exceptions and are caught
 * there. Along the way the header text and the list of screenshots grow.
 */
#include "Player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "Nodes/LevelButtonsMenu.h"
#include "PlayerError.h"
#include "Scenes/GameAScene.h"
#include "Scenes/GameBScene.h"
#include "Scenes/GameDScene.h"
#include "Scenes/Home.h"
#include "Scenes/Loading.h"
#include "Scenes/Selector.h"
#include "ScreenReading.h"
#include "Utils/AudioEngine.h"
#include "Utils/Utils.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Transition.h"

namespace play {

using namespace eng;

namespace {

// All arguments are doubles, so `fmt` may use only floating-point conversions such as %.0f.
// Surplus arguments are ignored, and text beyond 159 characters is cut.
std::string format(const char* fmt, double a, double b = 0, double c = 0) {
    char text[160];
    std::snprintf(text, sizeof text, fmt, a, b, c);
    return text;
}

}  // namespace

// Swaps the second and third of every four names: 0 1 2 3 4 5 6 7 becomes 0 2 1 3 4 6 5 7. A tail
// of three is swapped too, a tail of one or two stays.
std::vector<std::string> preferredToyOrder() {
    std::vector<std::string> toys = kLevelNames;
    for (size_t i = 0; i + 2 < toys.size(); i += 4) {
        std::swap(toys[i + 1], toys[i + 2]);
    }
    return toys;
}

Player::Player(PlayerOptions options, FrameClock& clock, TouchWriter& touches)
    : _o(std::move(options)), _clock(clock), _touches(touches) {}

void Player::play() {
    if (_o.level.empty()) {
        playGame();
    } else {
        playLevel();
    }
}

std::vector<std::pair<double, std::string>> Player::shots() const {
    std::vector<std::pair<double, std::string>> shots = _shots;
    // Shots can be entered with times out of order. The stable sort keeps those with the same time
    // in the order they were asked for.
    std::stable_sort(shots.begin(), shots.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return shots;
}

// ============================================================================ time and touches

void Player::fail(const std::string& message) const {
    throw PlayerFailure(message);
}

void Player::note(const std::string& message) const {
    if (_note) {
        _note(message);
    }
}

void Player::interlude(const std::string& place) {
    // Every lap of the toys passes new places.
    const int lap = 1 + _celebrations / static_cast<int>(kLevelNames.size());
    // The end keeps its bare name on later laps, because Monkey::burst() compares the place with
    // kTheEnd to release all its remaining events.
    const std::string where =
        lap > 1 && place != kTheEnd ? "lap " + std::to_string(lap) + ": " + place : place;
    // The place is marked as done before the interlude runs. The replay after a disturbance passes
    // here again in the same visit, and without the mark it could be disturbed over and over.
    if (!_interlude || !_interludesDone.insert(std::to_string(_sceneVisits) + " " + where).second) {
        return;
    }
    if (_interlude(where)) {
        // The time an interlude took must not count towards the stuck limit.
        _sceneSince = now();
        throw PlayerDisturbed{};
    }
}

void Player::shotAt(const std::string& label, double t) {
    if (_shotsWanted) {
        _shots.emplace_back(std::max(t, 0.0), label);
    }
}

// Adds a line such as "# right 3" to the header; in a whole game the toy's name comes before
// "right".
void Player::header(const std::string& name, double value, const char* fmt) {
    headerText(name, format(fmt, value));
}

void Player::headerText(const std::string& name, const std::string& value) {
    _header += "# " + _prefix + name + " " + value + "\n";
}

void Player::touch(ScriptedPhase phase, const Vec2& at, const std::string& what) {
    // A child's finger never needs the cutout or the system bars to play.
    if (!Director::getInstance()->getSafeArea().containsPoint(at)) {
        fail(what + format(": a touch at (%.0f, %.0f) is outside the safe area", at.x, at.y));
    }
    _touches.touch(phase, at, what);
}

// Down, a short press, up.
void Player::tap(const Vec2& at, const std::string& what) {
    // The frame after the press lets the game see the finger down before it lifts. At a step of
    // 1/60 s the wait adds 6 frames.
    touch(ScriptedPhase::Down, at, what);
    tick();
    wait(0.1);
    touch(ScriptedPhase::Up, at, what);
    tick();
}

namespace {

// A button that is missing or has been taken out of its parent covers nothing.
bool onButton(const Node* button, const Vec2& at) {
    if (!button || !button->getParent()) {
        return false;
    }
    return screenBox(button).containsPoint(at);
}

}  // namespace

// A finger's drag from `from` to `to` (screen points): down, `taken` must then hold, a short look, a
// gentle arc, a hold until the dragged thing has caught up, then `beforeLift` (which may fail), and up.
// A drag that fails half-way still lifts its finger, so the game is never left with a part held.
void Player::drag(const Vec2& from, const Vec2& to, const Node* backButton,
                  const std::function<bool()>& taken, const std::function<void()>& beforeLift,
                  const std::string& what) {
    // Checked before the finger goes down, so this failure has nothing to lift.
    if (onButton(backButton, from)) {
        fail(what + ": it lies under the back button");
    }
    touch(ScriptedPhase::Down, from, what);
    tick();
    Vec2 at = from;
    try {
        if (!taken()) {
            EventDispatcher* touches = Director::getInstance()->getEventDispatcher();
            Touch* active = touches->getActiveTouch();
            fail(what + format(": a touch at (%.0f, %.0f) did not take it", from.x, from.y) +
                 (touches->isEnabled() ? "" : " (touches are off)") +
                 (active && active->getId() != 0 ? format(" (finger %.0f holds the touch)", active->getId())
                                                 : ""));
        }
        wait(0.1);
        const Vec2 way = to - from;
        const float length = way.length();
        const Vec2 side = length > 0 ? Vec2(-way.y / length, way.x / length) : Vec2::ZERO;
        // The path bows sideways by 12 % of its length, at most 60 points, to alternating sides
        // from one finished drag to the next: 300 points give a bend of 36, 700 give 60.
        const float bend = std::min(60.f, length * 0.12f) * (_drops % 2 == 0 ? 1.f : -1.f);
        // Longer ways take longer, with at least 6 moves: 700 points take 0.35 + 0.5 = 0.85 s,
        // which is 51 moves at a step of 1/60 s.
        const long moves = std::max(6L, std::lround((0.35 + length / 1400.0) / _clock.step()));
        for (long k = 1; k <= moves; ++k) {
            const float f = static_cast<float>(k) / static_cast<float>(moves);
            // The cosine starts and stops the finger gently: a quarter of the time covers about 15
            // % of the way, half the time exactly half. The sine is greatest half-way and fades
            // out at the end, so the arc arrives at `to`.
            const float eased = 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * f);
            at = from + way * eased + side * (bend * std::sin(std::numbers::pi_v<float> * f));
            touch(ScriptedPhase::Move, at, what);
            if (k == moves / 2 && !_heldShot) {
                shot("held");
                _heldShot = true;
            }
            tick();
        }
        // The last computed point can miss `to` by a rounding error; a lift after a failure from
        // here on uses the exact end.
        at = to;
        wait(0.2);
        beforeLift();
    } catch (const PlayerFailure&) {
        // Lifts where the finger last was, and gives the game a frame to handle it before the
        // failure travels on.
        touch(ScriptedPhase::Up, at, what);
        tick();
        throw;
    }
    touch(ScriptedPhase::Up, to, what);
    tick();
    // Only a finished drag counts, so a retry after a failure bends to the same side again.
    ++_drops;
}

// A drag whose drop the screen's own rule (`takes`, asked just before the lift) must take or refuse,
// as `wanted` says.
void Player::judgedDrag(const Vec2& from, const Vec2& to, const Node* backButton,
                        const std::function<bool()>& taken, const std::function<bool()>& takes, bool wanted,
                        const std::string& what) {
    drag(
        from, to, backButton, taken,
        [&] {
            // This runs inside drag() with the finger resting at `to`, so a wrong answer still
            // lifts the finger there before the failure is passed on.
            if (takes() != wanted) {
                fail(what + (wanted ? ": the drop would not be taken" : ": the drop would be taken"));
            }
        },
        what);
}

// A point `distance` from `from` in one of 16 directions, the first from `towards` on, with the touch
// staying on screen and `ok` holding there.
std::optional<Vec2> Player::pointAround(const Vec2& from, const Vec2& towards, float distance,
                                        const std::function<bool(const Vec2&)>& ok) const {
    const Rect safe = Director::getInstance()->getSafeArea();
    // The directions go round in steps of 22.5 degrees, always the same way, so the one just
    // behind `towards` is tried last. A zero `towards` starts at angle 0.
    const float start = std::atan2(towards.y, towards.x);
    for (int a = 0; a < 16; ++a) {
        const float angle = start + std::numbers::pi_v<float> * 2.f * static_cast<float>(a) / 16.f;
        const Vec2 at = from + Vec2(std::cos(angle), std::sin(angle)) * distance;
        // `ok` is asked only about points at least kEdge inside the safe area.
        if (at.x >= safe.getMinX() + kEdge && at.y >= safe.getMinY() + kEdge &&
            at.x <= safe.getMaxX() - kEdge && at.y <= safe.getMaxY() - kEdge && ok(at)) {
            return at;
        }
    }
    return std::nullopt;
}

// What the child must take lies wholly on screen and inside the safe area: its touch point does
// (touch() fails otherwise) and so does its box.
void Player::expectInView(const Node* node, const std::string& what) const {
    const Rect box = screenBox(node);
    const Rect safe = Director::getInstance()->getSafeArea();
    // Width and height of the overlap are each held at zero or more; otherwise a box off both
    // sides would multiply two negative numbers into a positive area.
    const float w =
        std::max(0.f, std::min(box.getMaxX(), safe.getMaxX()) - std::max(box.getMinX(), safe.getMinX()));
    const float h =
        std::max(0.f, std::min(box.getMaxY(), safe.getMaxY()) - std::max(box.getMinY(), safe.getMinY()));
    // A box 100 by 50 with 10 points beyond the edge has 90 * 50 / 5000 = 0.9 in view and fails.
    // An empty box counts as 0 and fails too; the limit of 0.999 leaves room for rounding.
    const float share = box.size.width * box.size.height > 0 ? w * h / (box.size.width * box.size.height) : 0;
    if (share < 0.999f) {
        fail(what + format(": only %.0f %% of it is inside the safe area of the screen", share * 100));
    }
}

// ============================================================================ following the screens

void Player::playLevel() {
    _level = _o.level;
    while (playRunningScreen()) {
    }
    // The loop ends with task 4 complete but its scene still running. The next screen counts only
    // once the cross-fade is over, within 60 s of game time.
    if (!waitUntil(
            [] {
                return Director::getInstance()->getRunningScene() &&
                       !Director::getInstance()->isInTransition() && !running<GameDScene>();
            },
            60.0)) {
        fail(_level + ": the wrapping screen never made way for another");
    }
    watchTheNextScreen(Director::getInstance()->getRunningScene());
}

void Player::playGame() {
    while (playRunningScreen()) {
    }
    // Written only after the loop has ended normally, as names joined by commas; a run that fails
    // or is stopped has no order line.
    std::string order;
    for (const std::string& toy : _order) {
        order += (order.empty() ? "" : ",") + toy;
    }
    _header += "# order " + order + "\n";
}

// Plays one step of whatever screen runs and answers false when there is nothing more to play. The
// caller simply calls again, and the screen is read anew.
bool Player::playRunningScreen() {
    Director* director = Director::getInstance();
    Scene* scene = director->getRunningScene();
    // A cross-fade is a running scene of its own, so it counts as a visit and restarts the stuck
    // timer too.
    if (scene != _scene) {
        _scene = scene;
        ++_sceneVisits;
        _sceneSince = now();
        _disturbed = false;
    }
    // This stands outside the try block, so being stuck ends the run even when single failures are
    // forgiven.
    if (now() - _sceneSince > _o.stuckLimit) {
        fail("stuck on " + sceneName(scene) +
             (director->isInTransition() ? " (a cross-fade under way)" : "") +
             format(" for %.0f s of play", now() - _sceneSince) +
             (_lastFailure.empty() ? "" : "; the last surprise: " + _lastFailure));
    }
    try {
        if (!scene || director->isInTransition()) {
            if (auto* fade = dynamic_cast<TransitionScene*>(scene)) {
                interlude("a cross-fade into " + sceneName(fade->getInScene()) + ", " + doneCount());
            }
            tick();
            return true;
        }
        const bool wholeGame = _o.level.empty();
        // A single level takes shots on every screen. A whole game turns them on only for loading,
        // home, the selector and the celebration, not for the tasks.
        _shotsWanted = !wholeGame;
        if (running<Loading>()) {
            _shotsWanted = true;
            interlude("the loading screen");
            // The loading screen is watched closely once at most; later or disturbed visits only
            // wait for it to go.
            if (!_loadingSeen && !_disturbed) {
                _loadingSeen = true;
                watchLoading();
            } else if (!waitUntil([] { return !running<Loading>(); }, 30.0)) {
                fail("the loading screen never made way");
            }
            return true;
        }
        if (running<Home>()) {
            _shotsWanted = true;
            interlude("the home screen");
            pressPlay();
            return true;
        }
        if (running<Selector>()) {
            _shotsWanted = true;
            std::string toy = nextToy();
            // An empty name means that every toy is done, and ends the game unless another lap is
            // wanted.
            if (toy.empty() && _keepPlaying && _keepPlaying()) {
                // Another lap: the toy the row has stepped on to after the last celebration.
                toy = kLevelNames[static_cast<size_t>(std::clamp(LevelButtonsMenu::_stepPosition, 0,
                                                                 static_cast<int>(kLevelNames.size()) - 1))];
            }
            interlude(toy.empty() ? kTheEnd : "the selector, " + doneCount());
            // Finished once every toy is done and the selector has rested.
            return !chooseOnSelector(toy) || !toy.empty();
        }
        if (GameAScene* a = running<GameAScene>()) {
            // The game can replace its scene during any frame played below; this reference keeps
            // the object alive until the function returns.
            RefPtr<GameAScene> keep(a);
            enterTask(a->getLevelName(), 1);
            playTask1(a);
            return true;
        }
        if (GameBScene* b = running<GameBScene>()) {
            RefPtr<GameBScene> keep(b);
            enterTask(b->getLevelName(), 2);
            playTask2(b);
            return true;
        }
        if (GameDScene* d = running<GameDScene>()) {
            RefPtr<GameDScene> keep(d);
            // After a disturbance the task may already be complete, in which case only the
            // celebration is left.
            if (!d->isCompleted()) {
                enterTask(d->getLevelName(), 4);
                playTask4(d);
            }
            if (!wholeGame) {
                return false;
            }
            // Every other child taps the character to pop its balloons.
            _shotsWanted = true;
            // The same count gives interlude() its lap number.
            watchCelebration(_celebrations++ % 2 == 1);
            _prefix.clear();
            return true;
        }
        // An unknown screen gets frames to pass by itself, until the stuck limit ends the wait.
        tick();
    } catch (const PlayerDisturbed&) {
        _disturbed = true;
    } catch (const PlayerFailure& failure) {
        if (_o.strict) {
            throw;
        }
        _lastFailure = failure.what();
        note(std::string("autoplay: ") + failure.what() + "; looking at the screen again");
        _disturbed = true;
        // Moves the time on. A failure that comes before any frame would otherwise repeat at the
        // same instant and never reach the stuck limit.
        tick();
    }
    return true;
}

// A task screen of `level`: the toy's counts start afresh with its task 1, or with a toy not met before.
void Player::enterTask(const std::string& level, int task) {
    // Replaying task 1 within the same visit, as after a disturbance, keeps the counts; a new
    // visit to it resets them.
    if (_level != level || (task == 1 && _playedVisit != _sceneVisits)) {
        startToy(level);
    }
    interlude(_level + " task " + std::to_string(task));
}

void Player::startToy(const std::string& toy) {
    _level = toy;
    _playedVisit = _sceneVisits;
    _prefix = _o.level.empty() ? toy + " " : "";
    _landingPoints = _right = _wrongNear = _wrongFar = _wrongQuiet = 0;
    _completedAt = 0.0;
}

// This text is part of the place names given to interlude(), so the selector becomes a new place,
// with its own share of the monkey's events, after each newly finished toy.
std::string Player::doneCount() const {
    const auto done = std::count(Selector::_doneLevels.begin(), Selector::_doneLevels.end(), true);
    return std::to_string(done) + (done == 1 ? " toy done" : " toys done");
}

std::string Player::nextToy() const {
    // A single level is returned even when it is done, so the selector never takes such a run for
    // finished.
    if (!_o.level.empty()) {
        return _o.level;
    }
    for (const std::string& toy : _o.toys) {
        const int level = Utils::getLevelIndex(toy);
        // Names whose index lies outside the selector's levels are passed over.
        if (level >= 0 && level < Selector::kLevelCount &&
            !Selector::_doneLevels[static_cast<size_t>(level)]) {
            return toy;
        }
    }
    return "";
}

// ============================================================================ after task 4

void Player::watchTheNextScreen(Scene* scene) {
    std::string name = sceneName(scene);
    if (GameAScene* a = running<GameAScene>()) {
        name += " " + a->getLevelName();
    }
    shot("next-screen", 0.5);
    _header += "# next-screen " + name + "\n";
    header("next-screen-at", now(), "%.4f");
    // The recorded end thus lies a second of game time after the moment written as next-screen-at.
    wait(1.0);
    _end = now();
}

}  // namespace play
