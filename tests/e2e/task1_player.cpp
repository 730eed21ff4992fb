// Plays task 1 of one toy the way a child would and writes every touch it made as a touch script.
//
// It runs the program's own start in-process (the same services, frame, application delegate, seed
// and fixed step as the program's headless run) and reads the live screen, so it also finds parts
// that lie at random spots. The touches go into the script at the frame they were given, and the
// real program, started with the same seed and size, replays the same session from it. The header
// of the script says what a test should find in the program's event log:
//
//   # landing-points N   right drops the toy needs (counted from its configuration)
//   # wrong-near N       drops near home on an area that does not want the part (sounds/wrong.ogg)
//   # wrong-far N        drops far from home on no area (sounds/very_wrong.ogg)
//   # wrong-quiet N      drops near home on no area (no sound)
//   # completed-at T     when GAME_TASK1_COMPLETED was logged
//   # quit-at T          when to stop the program
//   # shot T LABEL       moments worth a screenshot (parts out, a held part, landings, Santa)
//
//   task1_player --level NAME --seed N --size WxH --resources DIR --data-dir DIR --script FILE
//                [--event-log FILE]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "EventLogFile.h"
#include "PlatformWindow.h"
#include "Scenes/GameAScene.h"
#include "SdlWindow.h"
#include "TouchScript.h"
#include "Utils/Utils.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/InputQueue.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/TextureCache.h"

using namespace eng;

namespace {

// GameObject::pick grows a held part to this scale; drops are planned to hold at 1 and at this.
constexpr float kHeldScale = 1.15f;
// The background's band a 9:16 phone shows; the player keeps its drops inside it.
constexpr float kPhoneX0 = 120.f, kPhoneX1 = 840.f;

struct Options {
    std::string level = "balloon";
    uint32_t seed = 1;
    int width = 720, height = 1280;
    std::string resources, dataDir, script, eventLog;
};

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "task1_player: %s\n", message.c_str());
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

// The running task-1 screen, or nullptr once another screen has replaced it.
GameAScene* taskScreen() {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) {
        return nullptr;
    }
    for (const RefPtr<Node>& child : scene->getChildren()) {
        if (auto* screen = dynamic_cast<GameAScene*>(child.get())) {
            return screen;
        }
    }
    return nullptr;
}

bool contains(const std::vector<RefPtr<GameObject>>& parts, const GameObject* part) {
    return std::any_of(parts.begin(), parts.end(),
                       [part](const RefPtr<GameObject>& p) { return p.get() == part; });
}

// What the screen's drop test would answer for `part` resting at `at` (background space) with
// `scale`: 1 taken, -1 on an area that does not want it (now), 0 on no area. Nothing is consumed.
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

float largerSide(const GameObject* part) {
    return std::max(part->getContentSize().width, part->getContentSize().height);
}

class Player {
public:
    Player(const Options& o, double step) : _o(o), _step(step) {}

    void play() {
        // A loading screen may come first.
        if (!waitUntil([] { return taskScreen() != nullptr; }, 10.0)) {
            fail(_o.level + ": no task-1 screen within 10 s of the launch");
        }
        GameAScene* screen = taskScreen();
        _landingPoints = countLandingPoints(screen);
        _steps = screen->getNumberOfSteps();
        for (int step = 0; step < _steps; ++step) {
            playStep(step);
        }
        if (_right != _landingPoints) {
            fail(_o.level + ": " + std::to_string(_right) + " right drops finished the toy, but it has " +
                 std::to_string(_landingPoints) + " landing points");
        }
        watchTheEnd();
    }

    void writeScript() const {
        std::ofstream out(_o.script, std::ios::binary);
        out << "# task 1 of " << _o.level << " as task1_player played it: --seed " << _o.seed << " --size "
            << _o.width << "x" << _o.height << "\n";
        out << "# landing-points " << _landingPoints << "\n";
        out << "# wrong-near " << _wrongNear << "\n";
        out << "# wrong-far " << _wrongFar << "\n";
        out << "# wrong-quiet " << _wrongQuiet << "\n";
        out << "# completed-at " << format("%.4f", _completedAt) << "\n";
        out << "# quit-at " << format("%.4f", _completedAt + 1.0) << "\n";
        out << _shots << _lines;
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

    void shot(const std::string& label, double delay = 0.0) {
        _shots += format("# shot %.4f ", std::max(scriptTime() + delay, 0.0)) + label + "\n";
    }

    // --- touches

    // Gives one touch before the next tick, written exactly as the program will read it back.
    void touch(ScriptedPhase phase, const Vec2& at) {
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

    Vec2 toScreen(GameAScene* screen, const Vec2& backgroundPoint) const {
        return screen->getBackground()->convertToWorldSpace(backgroundPoint);
    }

    bool onBackButton(GameAScene* screen, const Vec2& at) const {
        Node* button = screen->getBackButton();
        if (!button || !button->getParent()) {
            return false;
        }
        const Rect box = button->getBoundingBox();
        const Vec2 lo = button->getParent()->convertToWorldSpace(box.origin);
        const Vec2 hi = button->getParent()->convertToWorldSpace(Vec2(box.getMaxX(), box.getMaxY()));
        return Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y).containsPoint(at);
    }

    // Picks `part` up, carries it along a gentle arc to `to` (background space), holds still until it
    // has caught up with the finger and lets go. Returns where the part was when it was let go.
    Vec2 drag(GameAScene* screen, GameObject* part, const Vec2& to, const std::string& what) {
        const Vec2 from = toScreen(screen, part->getPosition());
        const Vec2 end = toScreen(screen, to);
        if (onBackButton(screen, from)) {
            fail(what + ": the part lies under the back button");
        }
        touch(ScriptedPhase::Down, from);
        tick();
        if (screen->getSelectedPart() != part) {
            fail(what + format(": a touch at (%.0f, %.0f) did not take the part", from.x, from.y));
        }
        wait(0.1);
        const Vec2 way = end - from;
        const float length = way.length();
        const Vec2 side = length > 0 ? Vec2(-way.y / length, way.x / length) : Vec2::ZERO;
        const float bend = std::min(60.f, length * 0.12f) * (_drops % 2 == 0 ? 1.f : -1.f);
        const long moves = std::max(6L, std::lround((0.35 + length / 1400.0) / _step));
        for (long k = 1; k <= moves; ++k) {
            const float f = static_cast<float>(k) / static_cast<float>(moves);
            const float eased = 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * f);
            touch(ScriptedPhase::Move,
                  from + way * eased + side * (bend * std::sin(std::numbers::pi_v<float> * f)));
            if (k == moves / 2 && !_heldShot) {
                shot("held");
                _heldShot = true;
            }
            tick();
        }
        wait(0.2);
        const Vec2 released = part->getPosition();
        touch(ScriptedPhase::Up, end);
        tick();
        ++_drops;
        return released;
    }

    // --- the game

    int countLandingPoints(GameAScene* screen) const {
        RefPtr<GameConfig> config = GameConfig::createTask1Config(_o.level);
        int points = 0;
        for (int step = 0; step < config->getNumberOfSteps(); ++step) {
            for (const RefPtr<SuccessArea>& area :
                 config->successAreasForStep(step, screen->getBackground())) {
                points += static_cast<int>(area->targetPositions.size());
            }
        }
        return points;
    }

    std::string where(int step) const { return _o.level + " step " + std::to_string(step + 1); }

    void playStep(int step) {
        const bool open = waitUntil(
            [&] {
                GameAScene* s = taskScreen();
                return s && s->getCurrentStep() == step && !s->isInputLocked() && !s->getLooseParts().empty();
            },
            30.0);
        if (!open) {
            fail(where(step) + ": the parts never became ready to take");
        }
        const std::string label = "s" + std::to_string(step + 1);
        shot(label + "-parts");
        if (step == 0) {
            watchHint();
        }
        int placed = 0;
        while (true) {
            GameAScene* screen = taskScreen();
            if (!screen || screen->getCurrentStep() != step || screen->isInputLocked()) {
                break;
            }
            wait(0.4 + 0.1 * (_drops % 4));  // a child looks before it reaches
            screen = taskScreen();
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
                        GameAScene* s = taskScreen();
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
            GameAScene* s = taskScreen();
            return s && s->getHint() && s->getHint()->getHand() && s->getHint()->getHand()->isVisible();
        };
        if (!waitUntil(handShown, 12.0)) {
            fail(_o.level + ": no hint hand after 12 s without a touch");
        }
        shot("s1-hint", 1.0);
        if (!waitUntil([&] { return !handShown(); }, 8.0)) {
            fail(_o.level + ": the hint hand stays on screen");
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
        const Vec2 released = drag(screen, part.get(), choice->second, what);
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
                    if (at.x < kPhoneX0 + 10 || at.x > kPhoneX1 - 10 || at.y < 150 || at.y > 1270 ||
                        !sameDropResult(screen, part.get(), at, wanted)) {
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
        for (const RefPtr<GameObject>& part : screen->getLooseParts()) {
            const Vec2 home = part->getInitPosition();
            const float far = largerSide(part.get()) * 1.3f;
            const float halfW = part->getContentSize().width * kHeldScale / 2;
            std::optional<Vec2> best;
            for (float x = kPhoneX0 + halfW; x <= kPhoneX1 - halfW; x += 20.f) {
                for (float y = 300.f; y <= 1180.f; y += 20.f) {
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
        drag(screen, part, at, what);
        if (!contains(screen->getLooseParts(), part)) {
            fail(what + format(" at (%.0f, %.0f) was taken", at.x, at.y));
        }
        if (!waitUntil([&] { return part->getPosition().distance(part->getInitPosition()) < 0.5f; }, 3.0)) {
            fail(what + ": the part did not fly home");
        }
    }

    // After the last step: the finished toy, Santa rising, and the completion.
    void watchTheEnd() {
        if (!waitUntil(
                [] {
                    GameAScene* s = taskScreen();
                    return !s || s->getSanta();
                },
                10.0)) {
            fail(_o.level + ": Santa did not come after the last step");
        }
        shot("toy-finished", -2 * _step);
        shot("santa-risen", 1.0);
        shot("santa-hat", 1.35);
        shot("santa-blink", 2.5);
        if (!waitUntil(
                [] {
                    GameAScene* s = taskScreen();
                    return !s || s->isCompleted();
                },
                10.0)) {
            fail(_o.level + ": task 1 did not complete after Santa");
        }
        _completedAt = now();
        wait(1.0);
    }

    const Options& _o;
    double _step;
    uint64_t _frames = 0;
    int _steps = 0;
    int _landingPoints = 0;
    int _right = 0;
    int _wrongNear = 0;
    int _wrongFar = 0;
    int _wrongQuiet = 0;
    int _drops = 0;
    bool _heldShot = false;
    double _completedAt = 0.0;
    std::string _lines;
    std::string _shots;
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
