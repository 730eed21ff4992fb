/*
 * Turns one touch request into a script line, reads that line back, and uses the parsed result for
 * both the event log and the input queue. Both failure checks throw before anything is logged,
 * kept or queued, so a rejected touch leaves no trace.
 */
#include "TouchWriter.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <vector>

#include "PlayerError.h"
#include "engine/Director.h"
#include "engine/EventLog.h"
#include "engine/EventLogFile.h"
#include "engine/InputQueue.h"

namespace play {

using namespace eng;

void TouchWriter::touch(ScriptedPhase phase, const Vec2& at, const std::string& what, int finger) {
    const Size view = Director::getInstance()->getWinSize();
    char text[96];
    // Written as a negated test so that a NaN coordinate, which fails every comparison, is
    // rejected too; points exactly on the edges pass.
    if (!(at.x >= 0 && at.y >= 0 && at.x <= view.width && at.y <= view.height)) {
        std::snprintf(text, sizeof text, ": a touch at (%.0f, %.0f) is off the screen", at.x, at.y);
        throw PlayerFailure(what + text);
    }
    // A script time below zero is written as 0.0000.
    std::snprintf(text, sizeof text, "%.4f %s %.2f %.2f\n", std::max(0.0, _clock.scriptTime()),
                  scriptedPhaseName(phase), at.x, at.y);
    const std::string line = text;
    std::vector<ScriptedTouch> parsed;
    std::string error;
    // Any finite time: a long monkey round plays for more than the day a script file may span.
    if (!parseTouchScript(line, _clock.step(), parsed, error, DBL_MAX) || parsed.size() != 1) {
        throw PlayerFailure("the script line '" + line + "' does not read back: " + error);
    }
    // Indexed by the numeric value of ScriptedPhase, so the order here must match that enum.
    static constexpr InputEvent::Type kTypes[] = {InputEvent::Type::Down, InputEvent::Type::Move,
                                                  InputEvent::Type::Up, InputEvent::Type::Cancel};
    if (finger == 0) {
        recordScriptedTouch(parsed[0]);
        if (_keepScript) {
            _lines += line;
        }
    } else {
        // Scripts know one finger only; the log still names the others.
        EventLog::record("touch", {{"phase", std::string(scriptedPhaseName(phase))},
                                   {"x", static_cast<double>(parsed[0].location.x)},
                                   {"y", static_cast<double>(parsed[0].location.y)},
                                   {"finger", static_cast<int64_t>(finger)}});
    }
    // Pushes the parsed location, not `at`: an x of 12.346 reaches the game as 12.35, just as the
    // line says.
    Director::getInstance()->getInputQueue()->push(kTypes[static_cast<int>(phase)], parsed[0].location,
                                                   finger);
}

}  // namespace play
