// Plays the game the way a child would: one toy task after task, or the whole game from wherever it
// stands (the loading screen, the home screen, the selector, any task, a celebration) until every toy
// is done and the selector rests. Every decision comes from the running screen's nodes and its own
// drop rules, never from coordinates written in here; the touches go through the input queue like a
// finger's, one frame of the program at a time.
//
// Strict, it stops at the first thing the game does not do as expected (the end-to-end tests). Not
// strict (the program's --autoplay), it reads the screen afresh after a surprise and only gives up
// when a screen never makes way within a generous limit.
//
// It also gathers header lines for a touch script of its play (see toy_player.cpp), and the moments
// worth a screenshot.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Config/DropRule.h"
#include "FrameClock.h"
#include "TouchWriter.h"
#include "engine/Types.h"

class Hint;

class GameAScene;
class GameBScene;
class GameDScene;
class GameObject;
class LevelButton;
class RobotArm;
class Selector;
class TransitionLayer;

namespace eng {
class Node;
class Scene;
}  // namespace eng

namespace play {

// Where the interlude is offered on the selector once every toy is done.
constexpr const char* kTheEnd = "the end";

// The toys in the selector's order with the middle two of every four swapped: the order a child
// takes them in by default.
std::vector<std::string> preferredToyOrder();

struct PlayerOptions {
    // Empty: the whole game from whatever screen runs; else this toy from `task` to the next screen.
    std::string level;
    int task = 1;
    // The order the child prefers the toys in; the next chosen is the first the game has not marked
    // done. From a fresh start: none, one on, two back, one on, none, one on, two back, one on.
    std::vector<std::string> toys = preferredToyOrder();
    bool strict = true;
    // Simulated seconds one screen may keep the player busy before it counts as stuck (not strict).
    double stuckLimit = 600.0;
};

class Player {
public:
    Player(PlayerOptions options, FrameClock& clock, TouchWriter& touches);

    // Plays as the options say; throws PlayerFailure (where and why) or PlayerStopped.
    void play();
    // Called at moments worth disturbing (a screen's arrival, a step's start) with where the player is;
    // answers whether anything was done there, after which the player reads the screen afresh.
    void setInterlude(std::function<bool(const std::string& where)> interlude) {
        _interlude = std::move(interlude);
    }
    // Asked once every toy is done: whether to play on, one more lap of the toys (the monkey still
    // has events to spend).
    void setKeepPlaying(std::function<bool()> keepPlaying) { _keepPlaying = std::move(keepPlaying); }
    // Gives a line to the program's log for what the player saw (the hint hand, each selector's done
    // stickers) and every surprise it got over (not strict).
    void setNoteSink(std::function<void(const std::string&)> sink) { _note = std::move(sink); }

    // The header lines for a touch script of this play ("# NAME value").
    const std::string& header() const { return _header; }
    // Moments worth a screenshot, in time order: (script time, label).
    std::vector<std::pair<double, std::string>> shots() const;
    // When the play ended (simulated seconds).
    double endTime() const { return _end; }
    // The toys chosen on the selector, in order.
    const std::vector<std::string>& order() const { return _order; }

private:
    // --- time and touches (Player.cpp)
    double now() const { return _clock.now(); }
    double scriptTime() const { return _clock.scriptTime(); }
    void tick() { _clock.tick(); }
    void wait(double seconds) { _clock.wait(seconds); }
    bool waitUntil(const std::function<bool()>& done, double seconds) {
        return _clock.waitUntil(done, seconds);
    }
    [[noreturn]] void fail(const std::string& message) const;
    void note(const std::string& message) const;
    // Lets the interlude run once at `where` of the current screen; throws PlayerDisturbed if it did.
    void interlude(const std::string& where);
    void shot(const std::string& label, double delay = 0.0) { shotAt(label, scriptTime() + delay); }
    void shotAt(const std::string& label, double t);
    void header(const std::string& name, double value, const char* fmt = "%.0f");
    void headerText(const std::string& name, const std::string& value);
    void touch(eng::ScriptedPhase phase, const eng::Vec2& at, const std::string& what);
    void tap(const eng::Vec2& at, const std::string& what);
    void drag(const eng::Vec2& from, const eng::Vec2& to, const eng::Node* backButton,
              const std::function<bool()>& taken, const std::function<void()>& beforeLift,
              const std::string& what);
    void judgedDrag(const eng::Vec2& from, const eng::Vec2& to, const eng::Node* backButton,
                    const std::function<bool()>& taken, const std::function<bool()>& takes, bool wanted,
                    const std::string& what);
    std::optional<eng::Vec2> pointAround(const eng::Vec2& from, const eng::Vec2& towards, float distance,
                                         const std::function<bool(const eng::Vec2&)>& ok) const;
    void expectInView(const eng::Node* node, const std::string& what) const;

    // --- following the screens (Player.cpp)
    void playLevel();
    void playGame();
    // One look at the running screen and what the child does there; false once the game is finished.
    bool playRunningScreen();
    void playTasks(int first);
    void enterTask(const std::string& level, int task);
    void startToy(const std::string& toy);
    void watchTheNextScreen(eng::Scene* scene);

    // --- task 1 (PlayerTask1.cpp)
    int countLandingPoints(GameAScene* screen) const;
    std::string where(int step) const;
    void playTask1(GameAScene* screen);
    void playStep(int step, bool fresh);
    // The child waits idle until the screen's hint hand (`hint()` reads it afresh) has shown a drag
    // within `within` seconds, and a picture `label` is taken of it; `task` names it in the notes.
    void watchHint(const std::function<Hint*()>& hint, const std::string& task, const std::string& label,
                   double within);
    eng::Vec2 dragPart(GameAScene* screen, GameObject* part, const eng::Vec2& to, const std::string& what);
    std::optional<std::pair<GameObject*, eng::Vec2>> rightPart(GameAScene* screen) const;
    bool rightDrop(GameAScene* screen, int step, const std::string& label);
    bool tryDropNearHome(GameAScene* screen, int step, Drop::Kind wanted, const std::string& what);
    bool tryFarWrongDrop(GameAScene* screen, int step);
    void wrongDrop(GameAScene* screen, GameObject* part, const eng::Vec2& at, const std::string& what);
    void watchTask1End();

    // --- task 2 (PlayerTask2.cpp)
    void playTask2(GameBScene* screen);
    void wrongDeliveryDrop(GameBScene* b, GameObject* part, RobotArm* arm, const std::string& what);
    void rightDeliveryDrop(GameBScene* b, GameObject* part, const std::string& what);
    void watchTask2End(GameBScene* b);

    // --- task 4 (PlayerTask4.cpp)
    void playTask4(GameDScene* screen);
    void watchBoxClosing(GameDScene* d);
    void missedChoiceDrop(GameDScene* d, GameObject* choice, size_t slot, const std::string& what);
    void boxDrop(GameDScene* d, GameObject* choice, const std::string& what);
    void watchTask4End(GameDScene* d);

    // --- loading, home, selector, celebration (PlayerGame.cpp)
    void watchLoading();
    void pressPlay();
    bool chooseOnSelector(const std::string& toy);
    std::string moveRow(Selector* s, int from, int dir);
    void flickRow(Selector* s, int from, int dir, const std::string& what);
    LevelButton* buttonOf(Selector* s, int level) const;
    int centredToy(Selector* s) const;
    void watchCelebration(bool tapCharacter);
    // The next toy to choose: the first of the options' order the game has not marked done.
    std::string nextToy() const;
    // "3 toys done": where in the game the player is, for the interludes.
    std::string doneCount() const;

    PlayerOptions _o;
    FrameClock& _clock;
    TouchWriter& _touches;
    std::function<bool(const std::string&)> _interlude;
    std::function<void(const std::string&)> _note;
    std::function<bool()> _keepPlaying;
    std::set<std::string> _interludesDone;
    // Counts the screens seen, so that an interlude runs once per visit of a screen.
    const eng::Scene* _scene = nullptr;
    int _sceneVisits = 0;
    double _sceneSince = 0.0;
    // Someone else played since this screen came: its own start may be over, counts do not add up.
    bool _disturbed = false;
    std::string _lastFailure;
    int _playedVisit = -1;  // the screen visit on which the toy's counts were last reset
    int _landingPoints = 0;
    int _right = 0;
    int _wrongNear = 0;
    int _wrongFar = 0;
    int _wrongQuiet = 0;
    int _drops = 0;
    bool _heldShot = false;
    bool _shotsWanted = true;
    bool _loadingSeen = false;
    int _selectors = 0;
    int _celebrations = 0;
    int _rowMoves[3][2] = {};  // ways of moving the row used, by way and direction
    int _rowMovesMade = 0;
    double _completedAt = 0.0;
    double _end = 0.0;
    std::string _level;
    std::string _prefix;
    std::string _header;
    std::vector<std::string> _order;
    std::vector<std::pair<double, std::string>> _shots;
};

}  // namespace play
