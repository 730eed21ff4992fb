// Task 1: the bases ride in on the belt and the child drags each loose part onto a landing point that
// wants it, with one wrong drop of each kind on the way and a wait for the hint hand.
#include <cmath>
#include <cstdio>
#include <numbers>

#include "Config/GameConfig.h"
#include "Player.h"
#include "Scenes/GameAScene.h"
#include "ScreenReading.h"
#include "Utils/Utils.h"

namespace play {

using namespace eng;

namespace {

// GameObject::pick grows a held part to this scale; drops are planned to hold at 1 and at this.
constexpr float kHeldScale = 1.15f;

std::string format(const char* fmt, double a, double b = 0) {
    char text[160];
    std::snprintf(text, sizeof text, fmt, a, b);
    return text;
}

bool sameDropResult(GameAScene* screen, const GameObject* part, const Vec2& at, Drop::Kind wanted) {
    return plannedDrop(screen, part, at, 1.f).kind == wanted &&
           plannedDrop(screen, part, at, kHeldScale).kind == wanted;
}

// Whether a drop at `at` (background space) keeps the touch on screen.
bool touchable(GameAScene* screen, const Vec2& at) {
    const Rect view = viewIn(screen->getBackground());
    return at.x >= view.getMinX() + kEdge && at.x <= view.getMaxX() - kEdge && at.y >= view.getMinY() + 150 &&
           at.y <= view.getMaxY() - kEdge;
}

// The screen is still at `step` and takes touches.
bool stepOpen(int step) {
    GameAScene* s = running<GameAScene>();
    return s && s->getCurrentStep() == step && !s->isInputLocked();
}

}  // namespace

Drop plannedDrop(const GameAScene* screen, const GameObject* part, const Vec2& at, float scale) {
    const Size size = part->getContentSize();
    const Vec2 anchor = part->getAnchorPoint();
    const Rect box(at.x - anchor.x * size.width * scale, at.y - anchor.y * size.height * scale,
                   size.width * scale, size.height * scale);
    return judgeDrop(screen->getSuccessAreas(), part->getNumber(), box, at);
}

int Player::countLandingPoints(GameAScene* screen) const {
    RefPtr<GameConfig> config = GameConfig::createTask1Config(_level);
    int points = 0;
    for (int step = 0; step < config->getNumberOfSteps(); ++step) {
        for (const SuccessArea& area : config->successAreasForStep(step, screen->getBackground(), 0.f)) {
            points += static_cast<int>(area.targetPositions.size());
        }
    }
    return points;
}

std::string Player::where(int step) const {
    return _level + " task 1 step " + std::to_string(step + 1);
}

void Player::playTask1(GameAScene* screen) {
    // From its start, every landing point is the child's to fill.
    const bool fresh = !_disturbed && screen->getCurrentStep() == 0 && screen->getPlacedParts().empty();
    _landingPoints = countLandingPoints(screen);
    const int steps = screen->getNumberOfSteps();
    for (int step = std::max(0, screen->getCurrentStep()); step < steps; ++step) {
        playStep(step, fresh);
    }
    if (fresh && _right != _landingPoints) {
        fail(_level + ": " + std::to_string(_right) + " right drops finished the toy, but it has " +
             std::to_string(_landingPoints) + " landing points");
    }
    watchTask1End();
    header("landing-points", _landingPoints);
    header("wrong-near", _wrongNear);
    header("wrong-far", _wrongFar);
    header("wrong-quiet", _wrongQuiet);
    header("task1-completed-at", _completedAt, "%.4f");
}

// Drags a part to `to` (background space); returns where the part was when it was let go.
Vec2 Player::dragPart(GameAScene* screen, GameObject* part, const Vec2& to, const std::string& what) {
    Sprite* background = screen->getBackground();
    expectInView(part, what);
    Vec2 released;
    drag(
        background->convertToWorldSpace(part->getPosition()), background->convertToWorldSpace(to),
        screen->getBackButton(), [&] { return screen->getSelectedPart() == part; },
        [&] { released = part->getPosition(); }, what);
    return released;
}

void Player::playStep(int step, bool fresh) {
    const bool open = waitUntil(
        [&] {
            GameAScene* s = running<GameAScene>();
            if (!s || s->getCurrentStep() != step || s->isCompleted() || s->getSanta()) {
                return true;  // the step is over already
            }
            return !s->isInputLocked() && !s->getLooseParts().empty();
        },
        30.0);
    if (!open) {
        fail(where(step) + ": the parts never became ready to take");
    }
    if (!stepOpen(step)) {
        return;
    }
    interlude(where(step));
    const std::string label = "t1-s" + std::to_string(step + 1);
    shot(label + "-parts");
    if (step == 0 && fresh) {
        watchHint([] { return running<GameAScene>() ? running<GameAScene>()->getHint() : nullptr; }, "task 1",
                  "t1-s1-hint", GameAScene::kHintInterval + 2.0);
    }
    int placed = 0;
    while (stepOpen(step)) {
        wait(0.4 + 0.1 * (_drops % 4));  // a child looks before it reaches
        if (!stepOpen(step)) {
            break;
        }
        GameAScene* screen = running<GameAScene>();
        if (_wrongNear == 0 &&
            tryDropNearHome(screen, step, Drop::Kind::Wrong, "a near wrong drop on an area")) {
            ++_wrongNear;
            continue;
        }
        if (_wrongFar == 0 && tryFarWrongDrop(screen, step)) {
            continue;
        }
        if (_wrongQuiet == 0 &&
            tryDropNearHome(screen, step, Drop::Kind::Nowhere, "a near wrong drop on no area")) {
            ++_wrongQuiet;
            continue;
        }
        if (rightDrop(screen, step, label + "-landed" + std::to_string(placed + 1))) {
            ++placed;
            continue;
        }
        // Nothing fits now: parts may still be flying; the step must go on by itself soon.
        if (!waitUntil(
                [&] {
                    GameAScene* s = running<GameAScene>();
                    return !stepOpen(step) || rightPart(s).has_value();
                },
                5.0)) {
            fail(where(step) + ": no loose part fits a free landing point, and the step does not end");
        }
    }
}

// The first hint of a task: the child waits until the hand has shown a drag, and a picture is taken.
void Player::watchHint(const std::function<Hint*()>& hint, const std::string& task, const std::string& label,
                       double within) {
    auto handShown = [&hint] {
        Hint* h = hint();
        return h && h->getHand() && h->getHand()->isVisible();
    };
    if (!waitUntil(handShown, within)) {
        fail(_level + " " + task + ": no hint hand after " + std::to_string(static_cast<int>(within)) +
             " s without a touch");
    }
    note("autoplay: saw the hint hand on " + _level + " " + task);
    shot(label, 1.0);
    if (!waitUntil([&] { return !handShown(); }, 8.0)) {
        fail(_level + ": the hint hand stays on screen");
    }
    wait(0.3);
}

// A part and a free landing point it may go to now, in the order the screen lists them.
std::optional<std::pair<GameObject*, Vec2>> Player::rightPart(GameAScene* screen) const {
    const std::vector<SuccessArea>& areas = screen->getSuccessAreas();
    for (const RefPtr<GameObject>& part : screen->getLooseParts()) {
        if (const std::optional<Drop> place = placeFor(areas, part->getNumber())) {
            return std::make_pair(part.get(), areas[place->area].targetPositions[place->landing]);
        }
    }
    return std::nullopt;
}

bool Player::rightDrop(GameAScene* screen, int step, const std::string& label) {
    const auto choice = rightPart(screen);
    if (!choice) {
        return false;
    }
    RefPtr<GameObject> part(choice->first);
    const std::string what = where(step) + ": part " + std::to_string(part->getNumber());
    const Vec2 released = dragPart(screen, part.get(), choice->second, what);
    if (!contains(screen->getPlacedParts(), part.get())) {
        fail(what + format(" dropped on its landing point (%.0f, %.0f) was not taken", choice->second.x,
                           choice->second.y));
    }
    const double flight =
        released.distance(part->getTargetPosition()) * GameObject::kMoveDurationFactor * 1.5;
    shot(label, flight + 2 * _clock.step());
    ++_right;
    return true;
}

// A wrong drop near home, with the drop rule answering `wanted` there: Wrong (an area that does not
// want the part: it flies back with a boing) or Nowhere (it goes back without a sound).
bool Player::tryDropNearHome(GameAScene* screen, int step, Drop::Kind wanted, const std::string& what) {
    for (const RefPtr<GameObject>& part : screen->getLooseParts()) {
        const Vec2 home = part->getInitPosition();
        const float side = largerSide(part.get());
        for (float share : {0.3f, 0.45f, 0.6f, 0.75f, 0.85f, 0.15f, 0.f}) {
            for (int a = 0; a < 16; ++a) {
                const float angle = std::numbers::pi_v<float> * 2.f * static_cast<float>(a) / 16.f;
                const Vec2 at = home + Vec2(std::cos(angle), std::sin(angle)) * (share * side);
                if (!touchable(screen, at) || !sameDropResult(screen, part.get(), at, wanted)) {
                    continue;
                }
                wrongDrop(screen, part.get(), at, where(step) + ": " + what);
                return true;
            }
        }
    }
    return false;
}

// A wrong drop far from home on no area: the part spins home with a wobble.
bool Player::tryFarWrongDrop(GameAScene* screen, int step) {
    const Rect view = viewIn(screen->getBackground());
    for (const RefPtr<GameObject>& part : screen->getLooseParts()) {
        const Vec2 home = part->getInitPosition();
        const float far = largerSide(part.get()) * 1.3f;
        const float halfW = part->getContentSize().width * kHeldScale / 2;
        std::optional<Vec2> best;
        for (float x = view.getMinX() + halfW; x <= view.getMaxX() - halfW; x += 20.f) {
            for (float y = view.getMinY() + 300.f; y <= view.getMaxY() - 100.f; y += 20.f) {
                const Vec2 at(x, y);
                if (at.distance(home) <= far ||
                    !sameDropResult(screen, part.get(), at, Drop::Kind::Nowhere)) {
                    continue;
                }
                if (!best || at.distance(home) < best->distance(home)) {
                    best = at;
                }
            }
        }
        if (best) {
            wrongDrop(screen, part.get(), *best, where(step) + ": a far wrong drop");
            ++_wrongFar;
            return true;
        }
    }
    return false;
}

void Player::wrongDrop(GameAScene* screen, GameObject* part, const Vec2& at, const std::string& what) {
    RefPtr<GameObject> keep(part);
    dragPart(screen, part, at, what);
    if (!contains(screen->getLooseParts(), part)) {
        fail(what + format(" at (%.0f, %.0f) was taken", at.x, at.y));
    }
    if (!waitUntil([&] { return part->getPosition().distance(part->getInitPosition()) < 0.5f; }, 3.0)) {
        fail(what + ": the part did not fly home");
    }
}

// After the last step: the finished toy, Santa rising, and the completion.
void Player::watchTask1End() {
    if (!waitUntil(
            [] {
                GameAScene* s = running<GameAScene>();
                return !s || s->getSanta();
            },
            10.0)) {
        fail(_level + ": Santa did not come after the last step of task 1");
    }
    shot("t1-toy-finished", -2 * _clock.step());
    shot("t1-santa-risen", 1.0);
    shot("t1-santa-hat", 1.35);
    shot("t1-santa-blink", 2.5);
    if (!waitUntil(
            [] {
                GameAScene* s = running<GameAScene>();
                return !s || s->isCompleted();
            },
            10.0)) {
        fail(_level + ": task 1 did not complete after Santa");
    }
    _completedAt = now();
}

}  // namespace play
