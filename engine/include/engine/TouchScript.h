// Touch scripts: touches to inject at given simulated times, one event a line, `#` comments.
//   T down X Y | T move X Y | T up X Y | T cancel X Y | T drag X1 Y1 X2 Y2 D
// Times in seconds since the start, coordinates in screen points (origin bottom-left of the visible
// area). A drag is a down, a move every frame for D seconds along the line, and an up at its end.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/Types.h"

namespace eng {

enum class ScriptedPhase { Down, Move, Up, Cancel };

struct ScriptedTouch {
    double time = 0.0;
    ScriptedPhase phase = ScriptedPhase::Down;
    Vec2 location;
};

// The phase's name as the script and the event log write it ("down", "move", "up", "cancel").
const char* scriptedPhaseName(ScriptedPhase phase);

// Caps of a script: a longer file, a longer line or more touches than this (drags expanded) is
// refused with the line it reached and the reason. A whole game played by a script is far below.
constexpr size_t kMaxTouchScriptBytes = 64u * 1024u * 1024u;
constexpr size_t kMaxTouchScriptLine = 4096;
constexpr size_t kMaxTouches = 4u * 1000u * 1000u;
// The latest time a script may name, in simulated seconds: a day.
constexpr double kMaxScriptTime = 86400.0;

// Reads a script a line at a time into `out` (cleared first). After a false from addLine, `error`
// says "line N: reason" and `out` is empty; finish() puts the touches in time order. Times up to
// `maxTime` are taken (a script file: a day; the autoplay reading its own lines back, any finite
// time, as a long monkey round plays for more than a day).
class TouchScriptReader {
public:
    TouchScriptReader(double frameInterval, std::vector<ScriptedTouch>& out, double maxTime = kMaxScriptTime);
    bool addLine(std::string line, std::string& error);
    void finish();

private:
    bool fail(const std::string& reason, std::string& error);
    bool room(size_t touches, std::string& error);

    double _interval;
    double _maxTime;
    std::vector<ScriptedTouch>& _out;
    int _line = 0;
};

// Parses a script; drags are expanded with one move per `frameInterval`. The touches come back in time
// order (lines with equal times keep their order). On a bad line returns false and sets `error` to
// "line N: reason".
bool parseTouchScript(const std::string& text, double frameInterval, std::vector<ScriptedTouch>& out,
                      std::string& error, double maxTime = kMaxScriptTime);

// Reads the script file at `path` as a stream, within the caps; a FIFO, a device or a folder is
// refused. On failure `error` says why ("cannot be read (it is a folder)", "line N: reason").
bool readTouchScriptFile(const std::string& path, double frameInterval, std::vector<ScriptedTouch>& out,
                         std::string& error);

// Hands out the scripted touches as simulated time passes.
class TouchScriptPlayer {
public:
    TouchScriptPlayer() = default;
    explicit TouchScriptPlayer(std::vector<ScriptedTouch> touches) : _touches(std::move(touches)) {}
    // Calls `fn` for every touch due at or before `now`, each once, in order.
    template <typename Fn>
    void playUntil(double now, Fn&& fn) {
        while (_next < _touches.size() && _touches[_next].time <= now + 1e-9) {
            fn(_touches[_next++]);
        }
    }
    bool finished() const { return _next >= _touches.size(); }
    // Time of the last touch (0 without touches).
    double endTime() const { return _touches.empty() ? 0.0 : _touches.back().time; }

private:
    std::vector<ScriptedTouch> _touches;
    size_t _next = 0;
};

}  // namespace eng
