#include "FrameClock.h"

#include <cmath>

#include "PlayerError.h"
#include "engine/Director.h"

namespace play {

void FrameClock::tick() {
    // The program's frame runs the engine's frame step; the frames the game ticked in are the
    // director's count, so a frame in the background does not move the clock.
    const uint64_t before = eng::Director::getInstance()->getTotalFrames();
    if (!_frame()) {
        throw PlayerStopped{};
    }
    _frames += eng::Director::getInstance()->getTotalFrames() - before;
}

void FrameClock::tickWhileWaiting() {
    if (_headless && !eng::Director::getInstance()->isAnimating()) {
        throw PlayerFailure("the game is in the background");
    }
    tick();
}

void FrameClock::wait(double seconds) {
    // With a step of 1/60, 0.5 seconds is 30 frames; a negative time gives none.
    const uint64_t until = _frames + static_cast<uint64_t>(std::max(0L, std::lround(seconds / _step)));
    while (_frames < until) {
        tickWhileWaiting();
    }
}

bool FrameClock::waitUntil(const std::function<bool()>& done, double seconds) {
    const uint64_t until = _frames + static_cast<uint64_t>(std::max(0L, std::lround(seconds / _step)));
    while (_frames < until) {
        if (done()) {
            return true;
        }
        tickWhileWaiting();
    }
    // One last check, for a condition met by the final frame or a wait of zero frames.
    return done();
}

}  // namespace play
