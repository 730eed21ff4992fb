// Gives touches to the game through the input queue, as a finger would, and writes each to the event
// log exactly as a touch script's line would be; asked to, it keeps the first finger's touches as a
// script (a replay test does; a long run keeps nothing, so its memory stays flat).
#pragma once

#include <string>

#include "FrameClock.h"
#include "engine/TouchScript.h"
#include "engine/Types.h"

namespace play {

class TouchWriter {
public:
    TouchWriter(FrameClock& clock, bool keepScript = false) : _clock(clock), _keepScript(keepScript) {}

    // Queues one touch for the next frame; `what` names it in a failure. The location is rounded as
    // the script writes it, so a replay of the script gives the game the very same touch. Throws
    // PlayerFailure for a point off the screen.
    void touch(eng::ScriptedPhase phase, const eng::Vec2& at, const std::string& what, int finger = 0);
    // The first finger's touches as touch-script lines (empty unless the writer keeps the script).
    const std::string& scriptLines() const { return _lines; }

private:
    FrameClock& _clock;
    bool _keepScript;
    std::string _lines;
};

}  // namespace play
