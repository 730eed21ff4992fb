// Plays one toy the way a child would, task after task, or the whole game from the loading screen,
// and writes every touch it made as a touch script.
//
// It runs the program's own start in-process (the same services, frame, application delegate, seed
// and fixed step as the program's headless run) and follows the running screen: whatever screen
// comes first is waited out, each task screen of the toy is played when it shows (task 1 on the
// conveyor, task 2 off the robot arms, task 4 the wrapping), and the first other screen after task 4
// ends the play. Every decision comes from the screen's nodes and its own drop rules, never from
// coordinates written in here. The touches go into the script at the frame they were given, and the
// real program, started with the same seed and size, replays the same session from it. The header of
// the script says what a test should find in the program's event log:
//
//   # landing-points N      task 1: right drops the toy needs (counted from its configuration)
//   # wrong-near N          task 1: drops near home on an area that does not want the part (wrong.ogg)
//   # wrong-far N           task 1: drops far from home on no area (very_wrong.ogg)
//   # wrong-quiet N         task 1: drops near home on no area (no sound)
//   # task1-completed-at T
//   # task2-deliveries N    task 2: parts the arms bring (counted from its configuration)
//   # task2-wrong N         task 2: parts let go near the hook, which went back onto it
//   # task2-completed-at T
//   # task4-turns N         task 4: choices put on the box
//   # task4-missed N        task 4: choices dropped away from the box, which went back to their arm
//   # task4-completed-at T
//   # next-screen NAME      the screen after task 4 (a GameAScene is followed by its toy's name)
//   # next-screen-at T
//   # quit-at T             when to stop the program
//   # shot T LABEL          moments worth a screenshot
//
// Without --level it plays the whole game: it taps the loading screen's logo once while it plays,
// presses play on the home screen after its entrance, and on each selector moves the row one toy at a
// time (a tap on the neighbour's sign, a flick, a slow drag, in turn both ways) to the next toy of
// --toys and taps its sign; it plays that toy's tasks as above, watches the celebration (tapping the
// character of every second toy), and reads the next selector. Each toy's lines above then start with
// its name ("# castle landing-points 6"), and the header also holds:
//
//   # order A,B,...            the toys in the order chosen
//   # loading-tapped-at T      the tap on the logo
//   # play-pressed-at T        the tap on the play button
//   # TOY celebration CHARACTER tapped|watched
//   # selector K arrived-on TOY sign TOY done A,B|- moves WAY+|WAY-,...|- chose TOY|- [sign TOY]
//                              selector K once it rested: the centred toy, the board's name, the
//                              signs wearing the done sticker; then the child's moves of the row one
//                              toy on (+) or back (-) by tap, flick or drag, the toy tapped and the
//                              board's name at the tap
//
//   toy_player [--level NAME [--task 1|2|4] | --toys A,B,...] --seed N --size WxH --resources DIR
//              --data-dir DIR --script FILE [--event-log FILE]
#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "EventLogFile.h"
#include "Nodes/CharacterSprite.h"
#include "Nodes/LevelButton.h"
#include "Nodes/LevelButtonsMenu.h"
#include "PlatformWindow.h"
#include "Scenes/GameAScene.h"
#include "Scenes/GameBScene.h"
#include "Scenes/GameDScene.h"
#include "Scenes/Home.h"
#include "Scenes/Loading.h"
#include "Scenes/Selector.h"
#include "Scenes/TransitionLayer.h"
#include "SdlWindow.h"
#include "TouchScript.h"
#include "Utils/AudioEngine.h"
#include "Utils/Utils.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/InputQueue.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

using namespace eng;

namespace {

// GameObject::pick grows a held part to this scale; task-1 drops are planned to hold at 1 and at this.
constexpr float kHeldScale = 1.15f;
// Touches stay this far inside the visible area, as a child's finger would.
constexpr float kEdge = 10.f;

struct Options {
    std::string level;  // empty: the whole game from the loading screen
    // The toys the child chooses in turn in the whole game, from where the row rests each time: none,
    // one on, two back, one on, none, one on, two back, one on.
    std::vector<std::string> toys = {"balloon", "airplane", "castle", "space",
                                     "train",   "dino",     "robot",  "boat"};
    int task = 1;
    uint32_t seed = 1;
    int width = 720, height = 1280;
    std::string resources, dataDir, script, eventLog;
};

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "toy_player: %s\n", message.c_str());
    std::exit(1);
}

Options parseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) {
            fail(name + " wants a value");
        }
        const std::string value = argv[++i];
        if (name == "--level") {
            o.level = value;
        } else if (name == "--toys") {
            o.toys.clear();
            for (size_t from = 0; from <= value.size();) {
                const size_t comma = std::min(value.find(',', from), value.size());
                const std::string toy = value.substr(from, comma - from);
                if (std::find(kLevelNames.begin(), kLevelNames.end(), toy) == kLevelNames.end()) {
                    fail("--toys: '" + toy + "' is no toy");
                }
                o.toys.push_back(toy);
                from = comma + 1;
            }
        } else if (name == "--task") {
            o.task = std::atoi(value.c_str());
            if (o.task != 1 && o.task != 2 && o.task != 4) {
                fail("--task wants 1, 2 or 4");
            }
        } else if (name == "--seed") {
            o.seed = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
        } else if (name == "--size") {
            if (std::sscanf(value.c_str(), "%dx%d", &o.width, &o.height) != 2) {
                fail("--size wants WxH");
            }
        } else if (name == "--resources") {
            o.resources = value;
        } else if (name == "--data-dir") {
            o.dataDir = value;
        } else if (name == "--script") {
            o.script = value;
        } else if (name == "--event-log") {
            o.eventLog = value;
        } else {
            fail("unknown option '" + name + "'");
        }
    }
    if (o.resources.empty() || o.dataDir.empty() || o.script.empty()) {
        fail("--resources, --data-dir and --script are needed");
    }
    return o;
}

std::string format(const char* fmt, double a, double b = 0, double c = 0) {
    char text[160];
    std::snprintf(text, sizeof text, fmt, a, b, c);
    return text;
}

// The first child of class T of `parent`, or nullptr (also without a parent).
template <typename T>
T* childOf(const Node* parent) {
    if (!parent) {
        return nullptr;
    }
    for (const RefPtr<Node>& child : parent->getChildren()) {
        if (auto* found = dynamic_cast<T*>(child.get())) {
            return found;
        }
    }
    return nullptr;
}

// The running screen of class T, or nullptr (another screen, or a cross-fade under way).
template <typename T>
T* running() {
    return childOf<T>(Director::getInstance()->getRunningScene());
}

Size viewSize() {
    return Director::getInstance()->getWinSize();
}

// The visible area in `node`'s space (the screens never rotate or scale their background).
Rect viewIn(const Node* node) {
    const Vec2 lo = node->convertToNodeSpace(Vec2::ZERO);
    const Vec2 hi = node->convertToNodeSpace(viewSize().asVec2());
    return Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
}

// A node's bounding box on screen.
Rect screenBox(const Node* node) {
    return node->getParent()->getNodeToWorldTransform().applyRect(node->getBoundingBox());
}

Vec2 screenPoint(const Node* node) {
    return node->getParent()->convertToWorldSpace(node->getPosition());
}

Vec2 centreOf(const Rect& r) {
    return Vec2(r.getMidX(), r.getMidY());
}

bool contains(const std::vector<RefPtr<GameObject>>& parts, const GameObject* part) {
    return std::any_of(parts.begin(), parts.end(),
                       [part](const RefPtr<GameObject>& p) { return p.get() == part; });
}

// What task 1's drop test would answer for `part` resting at `at` (background space) with `scale`:
// 1 taken, -1 on an area that does not want it (now), 0 on no area. Nothing is consumed.
int dropResult(GameAScene* screen, const GameObject* part, const Vec2& at, float scale) {
    const Size size = part->getContentSize();
    const Vec2 anchor = part->getAnchorPoint();
    const Rect box(at.x - anchor.x * size.width * scale, at.y - anchor.y * size.height * scale,
                   size.width * scale, size.height * scale);
    int result = 0;
    for (const RefPtr<SuccessArea>& area : screen->getSuccessAreas()) {
        if (!box.intersectsRect(area->rect) && !area->rect.containsPoint(at)) {
            continue;
        }
        if (area->check(part, at, false) == 1 && !area->targetPositions.empty()) {
            return 1;
        }
        result = -1;
    }
    return result;
}

bool sameDropResult(GameAScene* screen, const GameObject* part, const Vec2& at, int wanted) {
    return dropResult(screen, part, at, 1.f) == wanted && dropResult(screen, part, at, kHeldScale) == wanted;
}

float largerSide(const Node* node) {
    return std::max(node->getContentSize().width, node->getContentSize().height);
}

class Player {
public:
    Player(const Options& o, double step) : _o(o), _step(step) {}

    // Follows the running screen until the first screen after the toy's wrapping task, or, without
    // a toy, through the whole game.
    void play() {
        if (_o.level.empty()) {
            playGame();
            return;
        }
        _level = _o.level;
        playTasks(_o.task);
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

    void writeScript() const {
        std::ofstream out(_o.script, std::ios::binary);
        if (_o.level.empty()) {
            out << "# the whole game as toy_player played it";
        } else {
            out << "# " << _level << " as toy_player played it from task " << _o.task;
        }
        out << ": --seed " << _o.seed << " --size " << _o.width << "x" << _o.height << "\n";
        out << _header;
        out << "# quit-at " << format("%.4f", _end) << "\n";
        // In time order, so that pictures numbered in the script's order follow the play.
        std::vector<std::pair<double, std::string>> shots = _shots;
        std::stable_sort(shots.begin(), shots.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [t, label] : shots) {
            out << format("# shot %.4f ", t) << label << "\n";
        }
        out << _lines;
        if (!out) {
            fail(_o.script + ": cannot write the script");
        }
    }

private:
    // --- time

    double now() const { return static_cast<double>(_frames) * _step; }

    // Scripted times sit half a frame before the frame they belong to, so that rounding them to the
    // script's digits never moves them to the next frame.
    double scriptTime() const { return now() - _step / 2; }

    void tick() {
        Director::getInstance()->tick(static_cast<float>(_step));
        ++_frames;
    }

    void wait(double seconds) {
        for (long n = std::lround(seconds / _step); n > 0; --n) {
            tick();
        }
    }

    // Ticks until `done` holds; false when `seconds` passed first.
    bool waitUntil(const std::function<bool()>& done, double seconds) {
        for (long n = std::lround(seconds / _step); n > 0; --n) {
            if (done()) {
                return true;
            }
            tick();
        }
        return done();
    }

    // A screenshot `delay` seconds from now (a negative delay looks back).
    // While the whole game is played, the tasks' own moments are left to the toy reviews.
    void shot(const std::string& label, double delay = 0.0) { shotAt(label, scriptTime() + delay); }
    void shotAt(const std::string& label, double t) {
        if (_shotsWanted) {
            _shots.emplace_back(std::max(t, 0.0), label);
        }
    }

    // A header line; while the whole game is played a toy's lines start with its name.
    void header(const std::string& name, double value, const char* fmt = "%.0f") {
        headerText(name, format(fmt, value));
    }
    void headerText(const std::string& name, const std::string& value) {
        _header += "# " + _prefix + name + " " + value + "\n";
    }

    // --- touches

    // Gives one touch before the next tick, written exactly as the program will read it back. A
    // child's finger never leaves the screen.
    void touch(ScriptedPhase phase, const Vec2& at, const std::string& what) {
        const Size view = viewSize();
        if (at.x < 0 || at.y < 0 || at.x > view.width || at.y > view.height) {
            fail(what + format(": a touch at (%.0f, %.0f) is off the screen", at.x, at.y));
        }
        const std::string line =
            format("%.4f ", scriptTime()) + scriptedPhaseName(phase) + format(" %.2f %.2f\n", at.x, at.y);
        std::vector<ScriptedTouch> parsed;
        std::string error;
        if (!parseTouchScript(line, _step, parsed, error) || parsed.size() != 1) {
            fail("the script line '" + line + "' does not read back: " + error);
        }
        recordScriptedTouch(parsed[0]);
        static constexpr InputEvent::Type kTypes[] = {InputEvent::Type::Down, InputEvent::Type::Move,
                                                      InputEvent::Type::Up, InputEvent::Type::Cancel};
        Director::getInstance()->getInputQueue()->push(kTypes[static_cast<int>(parsed[0].phase)],
                                                       parsed[0].location);
        _lines += line;
    }

    static bool onButton(const Node* button, const Vec2& at) {
        if (!button || !button->getParent()) {
            return false;
        }
        return screenBox(button).containsPoint(at);
    }

    // A finger's drag from `from` to `to` (screen points): down, `taken` must then hold, a short look,
    // a gentle arc, a hold until the dragged thing has caught up, then `beforeLift` (which may fail),
    // and up.
    void drag(const Vec2& from, const Vec2& to, const Node* backButton, const std::function<bool()>& taken,
              const std::function<void()>& beforeLift, const std::string& what) {
        if (onButton(backButton, from)) {
            fail(what + ": it lies under the back button");
        }
        touch(ScriptedPhase::Down, from, what);
        tick();
        if (!taken()) {
            fail(what + format(": a touch at (%.0f, %.0f) did not take it", from.x, from.y));
        }
        wait(0.1);
        const Vec2 way = to - from;
        const float length = way.length();
        const Vec2 side = length > 0 ? Vec2(-way.y / length, way.x / length) : Vec2::ZERO;
        const float bend = std::min(60.f, length * 0.12f) * (_drops % 2 == 0 ? 1.f : -1.f);
        const long moves = std::max(6L, std::lround((0.35 + length / 1400.0) / _step));
        for (long k = 1; k <= moves; ++k) {
            const float f = static_cast<float>(k) / static_cast<float>(moves);
            const float eased = 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * f);
            touch(ScriptedPhase::Move,
                  from + way * eased + side * (bend * std::sin(std::numbers::pi_v<float> * f)), what);
            if (k == moves / 2 && !_heldShot) {
                shot("held");
                _heldShot = true;
            }
            tick();
        }
        wait(0.2);
        beforeLift();
        touch(ScriptedPhase::Up, to, what);
        tick();
        ++_drops;
    }

    // A drag whose drop the screen's own rule (`takes`, asked just before the lift) must take or
    // refuse, as `wanted` says.
    void judgedDrag(const Vec2& from, const Vec2& to, const Node* backButton,
                    const std::function<bool()>& taken, const std::function<bool()>& takes, bool wanted,
                    const std::string& what) {
        drag(
            from, to, backButton, taken,
            [&] {
                if (takes() != wanted) {
                    fail(what + (wanted ? ": the drop would not be taken" : ": the drop would be taken"));
                }
            },
            what);
    }

    // A point `distance` from `from` in one of 16 directions, the first from `towards` on, with the
    // touch staying on screen and `ok` holding there.
    std::optional<Vec2> pointAround(const Vec2& from, const Vec2& towards, float distance,
                                    const std::function<bool(const Vec2&)>& ok) const {
        const Size view = viewSize();
        const float start = std::atan2(towards.y, towards.x);
        for (int a = 0; a < 16; ++a) {
            const float angle = start + std::numbers::pi_v<float> * 2.f * static_cast<float>(a) / 16.f;
            const Vec2 at = from + Vec2(std::cos(angle), std::sin(angle)) * distance;
            if (at.x >= kEdge && at.y >= kEdge && at.x <= view.width - kEdge && at.y <= view.height - kEdge &&
                ok(at)) {
                return at;
            }
        }
        return std::nullopt;
    }

    // What the child must take lies on screen: its touch point does (touch() fails otherwise) and so
    // does most of its box.
    void expectInView(const Node* node, const std::string& what) const {
        const Rect box = screenBox(node);
        const Size view = viewSize();
        const float w = std::max(0.f, std::min(box.getMaxX(), view.width) - std::max(box.getMinX(), 0.f));
        const float h = std::max(0.f, std::min(box.getMaxY(), view.height) - std::max(box.getMinY(), 0.f));
        const float share =
            box.size.width * box.size.height > 0 ? w * h / (box.size.width * box.size.height) : 0;
        if (share < 0.6f) {
            fail(what + format(": only %.0f %% of it is on screen", share * 100));
        }
    }

    // The toy's tasks from `first` on, each played when its screen shows; returns when the wrapping
    // is done and Santa has come for the present.
    void playTasks(int first) {
        bool played1 = first > 1, played2 = first > 2;
        const double limit = now() + 600.0;
        while (now() < limit) {
            if (!played1) {
                if (GameAScene* a = running<GameAScene>(); a && a->getLevelName() == _level) {
                    playTask1();
                    played1 = true;
                    continue;
                }
            }
            if (!played2) {
                if (GameBScene* b = running<GameBScene>(); b && b->getLevelName() == _level) {
                    playTask2();
                    played1 = played2 = true;
                    continue;
                }
            }
            if (GameDScene* d = running<GameDScene>(); d && d->getLevelName() == _level) {
                playTask4();
                return;
            }
            tick();
        }
        fail(_level + ": the toy's tasks did not end within 600 s");
    }

    // ================================================================================== task 1

    int countLandingPoints(GameAScene* screen) const {
        RefPtr<GameConfig> config = GameConfig::createTask1Config(_level);
        int points = 0;
        for (int step = 0; step < config->getNumberOfSteps(); ++step) {
            for (const RefPtr<SuccessArea>& area :
                 config->successAreasForStep(step, screen->getBackground())) {
                points += static_cast<int>(area->targetPositions.size());
            }
        }
        return points;
    }

    std::string where(int step) const { return _level + " task 1 step " + std::to_string(step + 1); }

    void playTask1() {
        GameAScene* screen = running<GameAScene>();
        _landingPoints = countLandingPoints(screen);
        const int steps = screen->getNumberOfSteps();
        for (int step = 0; step < steps; ++step) {
            playStep(step);
        }
        if (_right != _landingPoints) {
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

    // Drags a task-1 part to `to` (background space); returns where the part was when it was let go.
    Vec2 dragPart(GameAScene* screen, GameObject* part, const Vec2& to, const std::string& what) {
        Sprite* background = screen->getBackground();
        expectInView(part, what);
        Vec2 released;
        drag(
            background->convertToWorldSpace(part->getPosition()), background->convertToWorldSpace(to),
            screen->getBackButton(), [&] { return screen->getSelectedPart() == part; },
            [&] { released = part->getPosition(); }, what);
        return released;
    }

    void playStep(int step) {
        const bool open = waitUntil(
            [&] {
                GameAScene* s = running<GameAScene>();
                return s && s->getCurrentStep() == step && !s->isInputLocked() && !s->getLooseParts().empty();
            },
            30.0);
        if (!open) {
            fail(where(step) + ": the parts never became ready to take");
        }
        const std::string label = "t1-s" + std::to_string(step + 1);
        shot(label + "-parts");
        if (step == 0) {
            watchHint();
        }
        int placed = 0;
        while (true) {
            GameAScene* screen = running<GameAScene>();
            if (!screen || screen->getCurrentStep() != step || screen->isInputLocked()) {
                break;
            }
            wait(0.4 + 0.1 * (_drops % 4));  // a child looks before it reaches
            screen = running<GameAScene>();
            if (!screen || screen->getCurrentStep() != step || screen->isInputLocked()) {
                break;
            }
            if (_wrongNear == 0 && tryDropNearHome(screen, step, -1, "a near wrong drop on an area")) {
                ++_wrongNear;
                continue;
            }
            if (_wrongFar == 0 && tryFarWrongDrop(screen, step)) {
                continue;
            }
            if (_wrongQuiet == 0 && tryDropNearHome(screen, step, 0, "a near wrong drop on no area")) {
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
                        return !s || s->getCurrentStep() != step || s->isInputLocked() || hasRightPart(s);
                    },
                    5.0)) {
                fail(where(step) + ": no loose part fits a free landing point, and the step does not end");
            }
        }
    }

    // The first hint: the child waits until the hand has shown a drag, and a picture is taken of it.
    void watchHint() {
        auto handShown = [] {
            GameAScene* s = running<GameAScene>();
            return s && s->getHint() && s->getHint()->getHand() && s->getHint()->getHand()->isVisible();
        };
        if (!waitUntil(handShown, 12.0)) {
            fail(_level + ": no hint hand after 12 s without a touch");
        }
        shot("t1-s1-hint", 1.0);
        if (!waitUntil([&] { return !handShown(); }, 8.0)) {
            fail(_level + ": the hint hand stays on screen");
        }
        wait(0.3);
    }

    // A part and a free landing point it may go to now, in the order the screen lists them.
    std::optional<std::pair<GameObject*, Vec2>> rightPart(GameAScene* screen) const {
        for (const RefPtr<GameObject>& part : screen->getLooseParts()) {
            for (const RefPtr<SuccessArea>& area : screen->getSuccessAreas()) {
                if (!area->targetPositions.empty() && area->check(part.get(), Vec2::ZERO, false) == 1) {
                    return std::make_pair(part.get(), area->targetPositions.front());
                }
            }
        }
        return std::nullopt;
    }

    bool hasRightPart(GameAScene* screen) const { return rightPart(screen).has_value(); }

    bool rightDrop(GameAScene* screen, int step, const std::string& label) {
        const auto choice = rightPart(screen);
        if (!choice) {
            return false;
        }
        RefPtr<GameObject> part(choice->first);
        const std::string what =
            where(step) + ": part " + std::to_string(Utils::userObjectAsInteger(part.get()));
        const Vec2 released = dragPart(screen, part.get(), choice->second, what);
        if (!contains(screen->getPlacedParts(), part.get())) {
            fail(what + format(" dropped on its landing point (%.0f, %.0f) was not taken", choice->second.x,
                               choice->second.y));
        }
        const double flight =
            released.distance(part->getTargetPosition()) * GameObject::kMoveDurationFactor * 1.5;
        shot(label, flight + 2 * _step);
        ++_right;
        return true;
    }

    // Whether a task-1 drop at `at` (background space) keeps the touch on screen.
    static bool touchable(GameAScene* screen, const Vec2& at) {
        const Rect view = viewIn(screen->getBackground());
        return at.x >= view.getMinX() + kEdge && at.x <= view.getMaxX() - kEdge &&
               at.y >= view.getMinY() + 150 && at.y <= view.getMaxY() - kEdge;
    }

    // A wrong drop near home, with the drop test answering `wanted` there: -1 (an area that does not
    // want the part: it flies back with a boing) or 0 (no area: it goes back without a sound).
    bool tryDropNearHome(GameAScene* screen, int step, int wanted, const std::string& what) {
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
    bool tryFarWrongDrop(GameAScene* screen, int step) {
        const Rect view = viewIn(screen->getBackground());
        for (const RefPtr<GameObject>& part : screen->getLooseParts()) {
            const Vec2 home = part->getInitPosition();
            const float far = largerSide(part.get()) * 1.3f;
            const float halfW = part->getContentSize().width * kHeldScale / 2;
            std::optional<Vec2> best;
            for (float x = view.getMinX() + halfW; x <= view.getMaxX() - halfW; x += 20.f) {
                for (float y = view.getMinY() + 300.f; y <= view.getMaxY() - 100.f; y += 20.f) {
                    const Vec2 at(x, y);
                    if (at.distance(home) <= far || !sameDropResult(screen, part.get(), at, 0)) {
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

    void wrongDrop(GameAScene* screen, GameObject* part, const Vec2& at, const std::string& what) {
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
    void watchTask1End() {
        if (!waitUntil(
                [] {
                    GameAScene* s = running<GameAScene>();
                    return !s || s->getSanta();
                },
                10.0)) {
            fail(_level + ": Santa did not come after the last step of task 1");
        }
        shot("t1-toy-finished", -2 * _step);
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

    // ================================================================================== task 2

    void playTask2() {
        RefPtr<GameBScene> b(running<GameBScene>());  // kept: the screen is read after its hand-over
        // Every part but the first, which stands on the table from the start.
        const int deliveries =
            static_cast<int>(GameConfig::createTask2Config(_level)->itemDefs(b->getBackground()).size()) - 1;
        int wrong = 0;
        for (int k = 1; k <= deliveries; ++k) {
            const std::string what = _level + " task 2 part " + std::to_string(k + 1);
            const std::string label = "t2-p" + std::to_string(k + 1);
            if (!waitUntil([&] { return b->getArm() && b->getCurrentPart(); }, 20.0)) {
                fail(what + ": no arm brought it");
            }
            const double came = scriptTime();
            if (!waitUntil([&] { return !b->isInputLocked(); }, 10.0)) {
                fail(what + ": its arm never stopped");
            }
            shotAt(label + "-carried", (came + scriptTime()) / 2);
            GameObject* part = b->getCurrentPart();
            RobotArm* arm = b->getArm();
            if (part->getParent() != arm) {
                fail(what + ": the part is not on the arm's hook");
            }
            expectInView(part, what);
            wait(1.5);  // the child watches both trains of arrows
            shot(label + "-arrows");
            if (wrong == 0) {
                wrongDeliveryDrop(b.get(), part, arm, what);
                ++wrong;
                wait(0.4);
            }
            rightDeliveryDrop(b.get(), part, what);
            if (!waitUntil([&] { return b->getCurrentPart() != part; }, 5.0)) {
                fail(what + ": it never settled in place");
            }
            shot(label + "-landed", 2 * _step);
        }
        watchTask2End(b.get());
        header("task2-deliveries", deliveries);
        header("task2-wrong", wrong);
        header("task2-completed-at", _completedAt, "%.4f");
    }

    // Off the hook and let go near it, where the screen's drop rule says no: back onto the hook.
    void wrongDeliveryDrop(GameBScene* b, GameObject* part, RobotArm* arm, const std::string& what) {
        Sprite* background = b->getBackground();
        const Vec2 hook = screenPoint(part);
        const Vec2 place = background->convertToWorldSpace(part->getTargetPosition());
        const Vec2 away = hook - place;
        const auto at = pointAround(hook, away, 0.35f * largerSide(part), [](const Vec2&) { return true; });
        if (!at) {
            fail(what + ": no spot near the hook on screen");
        }
        judgedDrag(
            hook, *at, b->getBackButton(), [&] { return b->isDragging() && part->getParent() == background; },
            [&] { return b->isRightDrop(part); }, false, what + ": let go near the hook");
        if (!waitUntil([&] { return part->getParent() == arm; }, 3.0)) {
            fail(what + ": let go near the hook, it did not go back onto it");
        }
    }

    void rightDeliveryDrop(GameBScene* b, GameObject* part, const std::string& what) {
        Sprite* background = b->getBackground();
        const Vec2 place = background->convertToWorldSpace(part->getTargetPosition());
        judgedDrag(
            screenPoint(part), place, b->getBackButton(), [&] { return b->isDragging(); },
            [&] { return b->isRightDrop(part); }, true, what + ": dropped on its place");
        if (!b->isInputLocked()) {
            fail(what + ": dropped on its place, it was not taken");
        }
    }

    // The finished toy and its characters, the vertical arm taking it, the box riding in.
    void watchTask2End(GameBScene* b) {
        if (!waitUntil([&] { return b->getFinalItem() != nullptr; }, 10.0)) {
            fail(_level + ": task 2 showed no finished toy");
        }
        shot("t2-final-characters", 0.45);
        shot("t2-final", 1.7);
        GameObject* toy = b->getFinalItem();
        if (!waitUntil([&] { return dynamic_cast<RobotArm*>(toy->getParent()) != nullptr; }, 10.0)) {
            fail(_level + ": the vertical arm never took the finished toy");
        }
        shot("t2-arm-grabs", -_step);
        shot("t2-arm-lifts", 1.8);
        Conveyor* conveyor = b->getConveyor();
        Node* before = conveyor->getCurrentNode();
        if (!waitUntil([&] { return conveyor->getCurrentNode() != before; }, 10.0)) {
            fail(_level + ": no box rode in after task 2");
        }
        shot("t2-box-rides-in", 1.2);
        if (!waitUntil([&] { return b->isCompleted(); }, 10.0)) {
            fail(_level + ": task 2 did not complete after the box came");
        }
        shot("t2-box-arrived", -2 * _step);
        _completedAt = now();
    }

    // ================================================================================== task 4

    void playTask4() {
        RefPtr<GameDScene> d(running<GameDScene>());
        watchBoxClosing(d.get());
        int missed = 0;
        static const char* const kNames[] = {"", "paper", "ribbon", "ornament"};
        for (int turn = 1; turn <= 3; ++turn) {
            const std::string what = _level + " task 4 " + kNames[turn];
            if (!waitUntil(
                    [&] {
                        return !d->isInputLocked() && d->getItemType() == turn && d->getItems().size() == 3;
                    },
                    20.0)) {
                fail(what + ": the three choices never hung ready");
            }
            for (const RefPtr<GameObject>& choice : d->getItems()) {
                expectInView(choice.get(), what + " choice " +
                                               std::to_string(GameDScene::itemValue(choice.get(), "index")));
            }
            shot(std::string("t4-") + kNames[turn] + "-choices");
            wait(0.5 + 0.2 * turn);
            const size_t slot = static_cast<size_t>(Utils::getLevelIndex(_level) + turn) % 3;
            RefPtr<GameObject> choice = d->getItems()[slot];
            if (missed == 0) {
                missedChoiceDrop(d.get(), choice.get(), slot, what);
                ++missed;
                wait(0.4);
            }
            boxDrop(d.get(), choice.get(), what);
            // Applied when it arrives and starts to fade; the present has stopped wobbling a second on.
            if (!waitUntil([&] { return choice->getOpacity() < 255; }, 3.0)) {
                fail(what + ": it never reached the box");
            }
            shot(std::string("t4-with-") + kNames[turn], 1.15);
        }
        watchTask4End(d.get());
        header("task4-turns", 3);
        header("task4-missed", missed);
        header("task4-completed-at", _completedAt, "%.4f");
    }

    // Task 4 keeps the menu, which spans the screen; the button is its item.
    static const Node* backButton(GameDScene* d) {
        Menu* menu = d->getBackMenu();
        return menu && !menu->getChildren().empty() ? menu->getChildren().front().get() : nullptr;
    }

    void watchBoxClosing(GameDScene* d) {
        shot("t4-box", 0.1);
        shot("t4-toy-lowering", 1.0);
        // The small toy is let go into the box when the long arm's hook is empty.
        auto longArm = [d]() -> RobotArm* {
            for (const RefPtr<Node>& child : d->getBackground()->getChildren()) {
                auto* arm = dynamic_cast<RobotArm*>(child.get());
                if (arm && arm->getOrientation() == RobotArm::kArmFromTopLong) {
                    return arm;
                }
            }
            return nullptr;
        };
        if (!waitUntil([&] { return longArm() && !longArm()->getHeldItem(); }, 10.0)) {
            fail(_level + ": the long arm never let the small toy go");
        }
        shot("t4-toy-in-box", 2 * _step);
        if (!waitUntil([&] { return d->getLid() != nullptr; }, 10.0)) {
            fail(_level + ": no lid came");
        }
        shot("t4-lid-coming", 0.6);
        if (!waitUntil([&] { return d->getLid()->getParent() == d->getBoxFront(); }, 10.0)) {
            fail(_level + ": the lid never closed the box");
        }
        shot("t4-lid-closed", 2 * _step);
        shot("t4-lid-arm-leaves", 0.5);
    }

    // Dropped away from the box, where the screen's rule says it misses: back to its arm.
    void missedChoiceDrop(GameDScene* d, GameObject* choice, size_t slot, const std::string& what) {
        const Vec2 from = screenPoint(choice);
        const Rect box = screenBox(d->getBoxBack());
        const Rect mine = screenBox(choice);
        const auto at =
            pointAround(from, from - centreOf(box), 0.6f * largerSide(choice), [&](const Vec2& p) {
                const Rect moved(mine.origin + (p - from), mine.size);
                return !moved.intersectsRect(box);
            });
        if (!at) {
            fail(what + ": no spot away from the box on screen");
        }
        RobotArm* arm = d->getItemArms()[slot].get();
        judgedDrag(
            from, *at, backButton(d), [&] { return d->getSelectedItem() == choice; },
            [&] { return d->isOnBox(choice); }, false, what + ": dropped away from the box");
        if (!waitUntil([&] { return choice->getParent() == arm; }, 3.0)) {
            fail(what + ": dropped away from the box, it did not go back to its arm");
        }
    }

    void boxDrop(GameDScene* d, GameObject* choice, const std::string& what) {
        const Vec2 from = screenPoint(choice);
        const Vec2 to = centreOf(screenBox(d->getBoxBack()));
        judgedDrag(
            from, to, backButton(d), [&] { return d->getSelectedItem() == choice; },
            [&] { return d->isOnBox(choice); }, true, what + ": dropped on the box");
        if (!d->isInputLocked()) {
            fail(what + ": dropped on the box, it was not taken");
        }
    }

    // The present rides off on the belt and Santa rises holding it.
    void watchTask4End(GameDScene* d) {
        if (!waitUntil([&] { return d->isCompleted(); }, 10.0)) {
            fail(_level + ": task 4 did not complete after the ornament");
        }
        _completedAt = now();
        shot("t4-present", -2 * _step);
        shot("t4-belt-starts", 0.5);
        shot("t4-belt", 1.5);
        shot("t4-belt-ends", 2.8);
        if (!waitUntil([&] { return d->getSanta() != nullptr; }, 10.0)) {
            fail(_level + ": Santa did not come for the present");
        }
        shot("t4-santa-rising", 0.5);
        shot("t4-santa-holds", 1.1);
        shot("t4-santa-hat", 1.5);
        shot("t4-night-falls", 3.6);
        shot("t4-night", 6.0);
    }

    // ===================================================================== the screen after task 4

    void watchTheNextScreen(Scene* scene) {
        // Named as the event log names it: the scene's name, else the class of its screen.
        std::string name = scene->getName();
        if (name.empty() && !scene->getChildren().empty()) {
            const Node& screen = *scene->getChildren().front();
            int status = 0;
            char* plain = abi::__cxa_demangle(typeid(screen).name(), nullptr, nullptr, &status);
            name = status == 0 && plain ? plain : typeid(screen).name();
            std::free(plain);
        }
        if (GameAScene* a = running<GameAScene>()) {
            name += " " + a->getLevelName();
        }
        shot("next-screen", 0.5);
        _header += "# next-screen " + name + "\n";
        header("next-screen-at", now(), "%.4f");
        wait(1.0);
        _end = now();
    }

    // ====================================================================== the whole game

    // From the loading screen through every toy the options name, chosen one after another on the
    // selector, each celebrated and then marked done, to the selector after the last.
    void playGame() {
        std::string order;
        for (const std::string& toy : _o.toys) {
            order += (order.empty() ? "" : ",") + toy;
        }
        _header += "# order " + order + "\n";
        watchLoading();
        pressPlay();
        for (size_t i = 0; i < _o.toys.size(); ++i) {
            chooseOnSelector(static_cast<int>(i) + 1, _o.toys[i]);
            startToy(_o.toys[i]);
            _shotsWanted = false;
            playTasks(1);
            _shotsWanted = true;
            // Every other child taps the character to pop its balloons.
            watchCelebration(i % 2 == 1);
            _prefix.clear();
        }
        chooseOnSelector(static_cast<int>(_o.toys.size()) + 1, "");
        wait(1.0);
        _end = now();
    }

    void startToy(const std::string& toy) {
        _level = toy;
        _prefix = toy + " ";
        _landingPoints = _right = _wrongNear = _wrongFar = _wrongQuiet = 0;
        _completedAt = 0.0;
    }

    // Down, a short press, up.
    void tap(const Vec2& at, const std::string& what) {
        touch(ScriptedPhase::Down, at, what);
        tick();
        wait(0.1);
        touch(ScriptedPhase::Up, at, what);
        tick();
    }

    static bool settledOn(const std::function<bool()>& screenShows) {
        return screenShows() && !Director::getInstance()->isInTransition();
    }

    // The child taps the logo while it plays, which must not cut it short, and waits for the home
    // screen.
    void watchLoading() {
        if (!running<Loading>()) {
            fail("the game did not open on the loading screen");
        }
        shot("loading-logo", 2.5);
        wait(2.0);
        header("loading-tapped-at", scriptTime(), "%.4f");
        const Size view = viewSize();
        tap(Vec2(view.width / 2, view.height / 2), "a tap on the logo");
        if (!running<Loading>()) {
            fail("a tap on the playing logo left the loading screen");
        }
        if (!waitUntil([] { return settledOn([] { return running<Home>() != nullptr; }); }, 20.0)) {
            fail("no home screen after the loading screen");
        }
    }

    // The home screen pans up to the factory; the child presses play once the button is seen.
    void pressPlay() {
        RefPtr<Home> home(running<Home>());
        shot("home-village", 1.0);
        if (!waitUntil([&] { return !home->isPlayLocked() && home->getPlayButton(); }, 20.0)) {
            fail("the home screen's play button never came");
        }
        wait(0.8);  // it fades in over half a second
        shot("home-factory");
        MenuItem* button = home->getPlayButton();
        expectInView(button, "the play button");
        header("play-pressed-at", scriptTime(), "%.4f");
        tap(centreOf(screenBox(button)), "the play button");
        if (!waitUntil([] { return running<Selector>() != nullptr; }, 5.0)) {
            fail("the play button did not open the selector");
        }
    }

    // --- the selector, read from its nodes

    // Resting: no cross-fade, the row still and taking touches, nothing of the screen's own moving
    // (the entrance, a sticker growing, the step on, the board's flicker and its name fading in).
    static bool atRest(Selector* s) {
        LevelButtonsMenu* row = s->getLevelMenu();
        if (!row || Director::getInstance()->isInTransition() || s->isBusy() || !row->isTouchEnabled() ||
            row->getNumberOfRunningActions() > 0 || s->getNumberOfRunningActions() > 0 ||
            s->getSignBoard()->getNumberOfRunningActions() > 0 ||
            s->getSignText()->getNumberOfRunningActions() > 0 ||
            s->getSignFlicker()->getNumberOfRunningActions() > 0) {
            return false;
        }
        for (const RefPtr<LevelButton>& button : row->getButtons()) {
            Sprite* sticker = button->getDoneSticker();
            if (button->getNumberOfRunningActions() > 0 ||
                (sticker && sticker->getNumberOfRunningActions() > 0)) {
                return false;
            }
        }
        return true;
    }

    // The toy whose sign hangs in the middle, from where the row stands; it must agree with the
    // row's own count and stand exactly on its slot.
    static int centredToy(Selector* s) {
        LevelButtonsMenu* row = s->getLevelMenu();
        const float r = (row->getBasePosition().x - row->getPositionX()) / row->getSpacing();
        const int level = static_cast<int>(std::lround(r));
        if (level != LevelButtonsMenu::_stepPosition ||
            std::fabs(row->slotX(level) - row->getPositionX()) > 0.5f) {
            fail(format("the row rests at %.2f toys from the first, but counts toy %.0f as centred", r,
                        LevelButtonsMenu::_stepPosition));
        }
        return level;
    }

    static std::string toyName(int level) {
        return level >= 0 && level < static_cast<int>(kLevelNames.size())
                   ? kLevelNames[static_cast<size_t>(level)]
                   : "?";
    }

    // The toy the sign board names, once its name has faded in.
    static std::string signName(Selector* s) {
        Sprite* text = s->getSignText();
        if (text->getOpacity() < 255) {
            return "?";
        }
        for (const std::string& name : kLevelNames) {
            RefPtr<SpriteFrame> frame = SpriteFrameCache::getInstance()->findSpriteFrame(name + "-sign.png");
            if (frame && text->isFrameDisplayed(frame.get())) {
                return name;
            }
        }
        return "?";
    }

    // The toys whose signs wear the done sticker, grown to its size and on the sign, in the row's
    // order ("-" for none).
    static std::string doneList(Selector* s) {
        std::string list;
        for (const RefPtr<LevelButton>& button : s->getLevelMenu()->getButtons()) {
            Sprite* sticker = button->getDoneSticker();
            if (!sticker || !sticker->isVisible() || sticker->getOpacity() < 255 ||
                std::fabs(sticker->getScale() - LevelButton::kStickerScale) > 0.01f ||
                !screenBox(button.get()).containsPoint(centreOf(screenBox(sticker)))) {
                continue;
            }
            list += (list.empty() ? "" : ",") + button->getLevelName();
        }
        return list.empty() ? "-" : list;
    }

    static LevelButton* buttonOf(Selector* s, int level) {
        for (const RefPtr<LevelButton>& button : s->getLevelMenu()->getButtons()) {
            if (button->getLevelIndex() == level) {
                return button.get();
            }
        }
        fail("no sign for toy " + toyName(level));
    }

    // The part of a sign the row takes as a press on it (its box shrunk to 75 % about its centre),
    // on screen.
    static Rect pressArea(const LevelButton* button) {
        const Rect box = screenBox(button);
        return Rect(box.origin.x + 0.125f * box.size.width, box.origin.y + 0.125f * box.size.height,
                    0.75f * box.size.width, 0.75f * box.size.height);
    }

    // Where the row takes touches: above its lowest share of the window, inside the child's reach.
    static Rect rowTouchZone() {
        const Size view = viewSize();
        const float bottom = LevelButtonsMenu::kTouchZoneBottom * view.height + kEdge;
        return Rect(kEdge, bottom, view.width - 2 * kEdge, view.height - kEdge - bottom);
    }

    // The middle of the part of a sign's press area the child can reach, if any.
    static std::optional<Vec2> pressPoint(const LevelButton* button) {
        const Rect a = pressArea(button);
        const Rect z = rowTouchZone();
        const float x0 = std::max(a.getMinX(), z.getMinX()), x1 = std::min(a.getMaxX(), z.getMaxX());
        const float y0 = std::max(a.getMinY(), z.getMinY()), y1 = std::min(a.getMaxY(), z.getMaxY());
        if (x1 - x0 < 10.f || y1 - y0 < 10.f) {
            return std::nullopt;
        }
        return Vec2((x0 + x1) / 2, (y0 + y1) / 2);
    }

    // Selector `k`: waits until it rests, writes what it shows, moves the row one toy at a time to
    // `toy` and taps its sign (with no toy, only the look).
    void chooseOnSelector(int k, const std::string& toy) {
        if (!waitUntil([] { return settledOn([] { return running<Selector>() != nullptr; }); }, 30.0)) {
            fail("no selector came for the " + std::to_string(k) + ". time");
        }
        RefPtr<Selector> s(running<Selector>());
        const std::string label = "selector" + std::to_string(k) + "-";
        if (k == 1) {
            shot(label + "entrance", 0.9);
        } else {
            shot(label + "sticker-grows", 0.75);
            shot(label + "sticker", 1.3);
            shot(label + "steps-on", 1.5);
        }
        if (!waitUntil([&] { return atRest(s.get()); }, 15.0)) {
            fail("selector " + std::to_string(k) + " never came to rest");
        }
        const int arrived = centredToy(s.get());
        std::string line = "# selector " + std::to_string(k) + " arrived-on " + toyName(arrived) + " sign " +
                           signName(s.get()) + " done " + doneList(s.get());
        shot(label + "at-rest");
        if (toy.empty()) {
            _header += line + " moves - chose -\n";
            return;
        }
        const int target = Utils::getLevelIndex(toy);
        std::string moves;
        while (centredToy(s.get()) != target) {
            const int from = centredToy(s.get());
            const int dir = target > from ? 1 : -1;
            moves += (moves.empty() ? "" : ",") + moveRow(s.get(), from, dir) + (dir > 0 ? "+" : "-");
            if (_rowMovesMade++ == 0) {
                shot(label + "mid-scroll", 0.2);
            }
            if (!waitUntil([&] { return atRest(s.get()); }, 10.0)) {
                fail(toy + ": the row never came to rest after a move");
            }
            if (centredToy(s.get()) != from + dir) {
                fail(toy + ": the row went from " + toyName(from) + " to " + toyName(centredToy(s.get())) +
                     ", not one toy on");
            }
        }
        wait(0.5);  // the child reads the board
        expectInView(buttonOf(s.get(), target), toy + ": its centred sign");
        const std::optional<Vec2> at = pressPoint(buttonOf(s.get(), target));
        if (!at) {
            fail(toy + ": its centred sign is out of reach");
        }
        line += " moves " + (moves.empty() ? "-" : moves) + " chose " + toy + " sign " + signName(s.get());
        tap(*at, toy + ": its centred sign");
        if (!s->isBusy() || s->getChosenLevel() != target) {
            fail(toy + ": a tap on its centred sign did not choose it");
        }
        shot(label + "santa-pulls", 2.2);
        _header += line + "\n";
        if (!waitUntil(
                [&] {
                    GameAScene* a = running<GameAScene>();
                    return a && a->getLevelName() == toy;
                },
                10.0)) {
            fail(toy + ": its task 1 did not start after the choice");
        }
    }

    // One toy on (dir +1) or back (-1), each way of moving the row used in turn in both directions:
    // a tap on the neighbour's sign, a flick across the centred sign, a slow drag between the signs.
    // Returns the way's name: tap, flick or drag.
    std::string moveRow(Selector* s, int from, int dir) {
        const int d = dir > 0 ? 1 : 0;
        int way = 0;
        for (int w = 1; w < 3; ++w) {
            const auto uses = [&](int x) {
                return std::make_pair(_rowMoves[x][d], _rowMoves[x][0] + _rowMoves[x][1]);
            };
            if (uses(w) < uses(way)) {
                way = w;
            }
        }
        ++_rowMoves[way][d];
        LevelButtonsMenu* row = s->getLevelMenu();
        const std::string what = toyName(from) + (dir > 0 ? " to the next toy" : " to the previous toy");
        if (way == 0) {
            const std::optional<Vec2> at = pressPoint(buttonOf(s, from + dir));
            if (!at) {
                fail(what + ": the neighbour's sign is out of reach");
            }
            tap(*at, what + " by a tap on the neighbour's sign");
        } else if (way == 1) {
            flickRow(s, from, dir, what + " by a flick");
        } else {
            // From the gap between the centred sign and the neighbour, across the centred sign:
            // started on no sign, however slow, it is no press.
            const Rect centred = screenBox(buttonOf(s, from));
            const float spacing = row->getSpacing();
            const Vec2 start(centred.getMidX() + static_cast<float>(dir) * spacing / 2,
                             pressPoint(buttonOf(s, from))->y);
            for (const RefPtr<LevelButton>& button : row->getButtons()) {
                if (pressArea(button.get()).containsPoint(start)) {
                    fail(what + ": the drag would start on a sign");
                }
            }
            if (!rowTouchZone().containsPoint(start)) {
                fail(what + ": the drag would start where the row takes no touch");
            }
            drag(
                start, start - Vec2(static_cast<float>(dir) * 0.6f * spacing, 0.f), s->getBackButton(),
                [row] { return row->getPressedButton() == nullptr; }, [] {}, what + " by a slow drag");
        }
        if (row->getNumberOfRunningActionsByTag(LevelButtonsMenu::kScrollTag) == 0) {
            fail(what + ": the row did not start to move");
        }
        static const char* const kWays[] = {"tap", "flick", "drag"};
        return kWays[way];
    }

    // A quick swipe over the centred sign, a third of a sign long, fast enough for the row's rule of a
    // flick and with steps long enough that the sign lets the press go at once.
    void flickRow(Selector* s, int from, int dir, const std::string& what) {
        LevelButtonsMenu* row = s->getLevelMenu();
        const float width = viewSize().width;
        const float threshold = LevelButtonsMenu::kMoveThreshold * width;
        const float length = 0.35f * row->getSpacing();
        const int moves = std::max(2, static_cast<int>(length / (1.5f * threshold)));
        const double elapsed = (moves + 1) * _step;
        if (length / width < 1.5 * elapsed) {
            fail(what + ": a flick this short cannot be quick enough");
        }
        const Vec2 start = *pressPoint(buttonOf(s, from));
        touch(ScriptedPhase::Down, start, what);
        tick();
        Vec2 at = start;
        for (int k = 1; k <= moves; ++k) {
            at = start -
                 Vec2(static_cast<float>(dir) * length * static_cast<float>(k) / static_cast<float>(moves),
                      0.f);
            touch(ScriptedPhase::Move, at, what);
            tick();
            if (row->getPressedButton()) {
                fail(what + ": the sign kept its press");
            }
        }
        touch(ScriptedPhase::Up, at, what);
        tick();
    }

    // --- the celebration

    static TransitionLayer* nightSky() { return childOf<TransitionLayer>(running<GameDScene>()); }

    // The night sky over the wrapping screen: the sled crosses, the character rises on its balloons;
    // when `tapCharacter`, the child taps it while it hovers and its balloons pop.
    void watchCelebration(bool tapCharacter) {
        if (!waitUntil([] { return nightSky() && nightSky()->getSled(); }, 20.0)) {
            fail(_level + ": no sled crossed the night sky");
        }
        RefPtr<TransitionLayer> night(nightSky());
        RefPtr<CharacterSprite> character(night->getCharacter());
        if (!character) {
            fail(_level + ": no character rose in the night sky");
        }
        const double start = scriptTime();
        const std::string label = _level + "-night-";
        shotAt(label + "sled", start + 1.2);
        shotAt(label + "character-rises", start + 2.3);
        shotAt(label + "character-hovers", start + 3.9);
        headerText(
            "celebration",
            std::string(
                CharacterSprite::kCharacterImages[static_cast<size_t>(character->getCharacterType())]) +
                (tapCharacter ? " tapped" : " watched"));
        if (tapCharacter) {
            if (!waitUntil([&] { return !character->isTouchLocked(); }, 10.0)) {
                fail(_level + ": the character never took a tap");
            }
            wait(0.4);
            expectInView(character.get(), _level + ": the character");
            tap(centreOf(screenBox(character.get())), _level + ": the character");
            if (!character->getBalloons() || !character->getBalloons()->isPopped()) {
                fail(_level + ": a tap on the character popped no balloon");
            }
            shot(label + "balloons-pop", 0.05);
            shot(label + "balloons-burst", 0.25);
            shot(label + "character-falls", 0.6);
        } else {
            shotAt(label + "character-floats-away", start + 5.8);
        }
        if (!waitUntil([] { return running<Selector>() != nullptr; }, 30.0)) {
            fail(_level + ": the night sky never made way for the selector");
        }
    }

    const Options& _o;
    double _step;
    uint64_t _frames = 0;
    int _landingPoints = 0;
    int _right = 0;
    int _wrongNear = 0;
    int _wrongFar = 0;
    int _wrongQuiet = 0;
    int _drops = 0;
    bool _heldShot = false;
    bool _shotsWanted = true;
    int _rowMoves[3][2] = {};  // ways of moving the row used, by way and direction
    int _rowMovesMade = 0;
    double _completedAt = 0.0;
    double _end = 0.0;
    std::string _level;
    std::string _prefix;
    std::string _header;
    std::string _lines;
    std::vector<std::pair<double, std::string>> _shots;
};

}  // namespace

int main(int argc, char** argv) {
    const Options o = parseOptions(argc, argv);
    if (!o.eventLog.empty() && !openEventLogFile(o.eventLog)) {
        fail("cannot write the event log " + o.eventLog);
    }
    // The program's headless start: its services, its frame, its delegate, its seed and step.
    LaunchOptions launch;
    launch.headless = true;
    launch.seeded = true;
    launch.seed = o.seed;
    launch.resourceDir = o.resources;
    launch.dataDir = o.dataDir;
    launch.level = o.level;
    launch.task = o.task;
    seedRandom(launch.seed);
    FileUtils::getInstance()->setResourceRoot(launch.resourceDir);
    FileUtils::getInstance()->setWritablePath(launch.dataDir);
    Settings::getInstance()->openInFolder(FileUtils::getInstance()->getWritablePath());
    setLaunchOptions(launch);
    {
        std::unique_ptr<ApplicationDelegate> app = createApplicationDelegate();
        auto frame = HeadlessFrame::create(o.width, o.height);
        if (!frame) {
            fail("no headless frame");
        }
        Director* director = Director::getInstance();
        const double step =
            director->getAnimationInterval() > 0 ? director->getAnimationInterval() : 1.0 / 60.0;
        if (!app->applicationDidFinishLaunching()) {
            fail("the game did not start");
        }
        Player player(o, step);
        player.play();
        player.writeScript();
        Director::getInstance()->reset();
    }
    HttpClient::getInstance()->shutdown();
    TextureCache::getInstance()->waitForQuit();
    closeEventLogFile();
    return 0;
}
