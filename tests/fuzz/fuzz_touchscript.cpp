// The touch-script parser on arbitrary text: a script it takes comes back in time order with finite
// times and points and plays to its end; a script it refuses names the line and gives no touches.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/TouchScript.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<eng::ScriptedTouch> touches;
    std::string error;
    if (!eng::parseTouchScript(text, 1.0 / 60.0, touches, error)) {
        fuzzCheck(touches.empty() && error.rfind("line ", 0) == 0);
        return 0;
    }
    fuzzCheck(error.empty());
    double last = 0.0;
    for (const eng::ScriptedTouch& t : touches) {
        fuzzCheck(std::isfinite(t.time) && t.time >= last);
        fuzzCheck(std::isfinite(t.location.x) && std::isfinite(t.location.y));
        last = t.time;
    }
    eng::TouchScriptPlayer player(touches);
    size_t played = 0;
    player.playUntil(player.endTime(), [&](const eng::ScriptedTouch&) { ++played; });
    fuzzCheck(player.finished() && played == touches.size());
    return 0;
}
