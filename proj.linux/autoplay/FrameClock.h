// The player's and the monkey's time: frames of the program's own loop, passed in by the program, each
// one run of the engine's frame step (eng::runFrame) with the screenshots due before it.
#pragma once

#include <cstdint>
#include <functional>

namespace play {

class FrameClock {
public:
    // `frame` runs one frame of the program and answers false when the run must end.
    FrameClock(std::function<bool()> frame, double step) : _frame(std::move(frame)), _step(step) {}

    double step() const { return _step; }
    // Simulated seconds: frames in which the game ticked (the director counts them), times the step.
    double now() const { return static_cast<double>(_frames) * _step; }
    // A touch given before the next frame is written half a frame early, so that rounding its time
    // to the script's digits never moves it to the next frame.
    double scriptTime() const { return now() - _step / 2; }

    // One frame of the program; throws PlayerStopped when the run must end.
    void tick();
    // Frames until `seconds` of game time have passed. Throws PlayerFailure when the game sits in the
    // background of a headless run, where nothing would ever bring it back.
    void wait(double seconds);
    // Frames until `done` holds; false when `seconds` of game time passed first.
    bool waitUntil(const std::function<bool()>& done, double seconds);
    // Whether a stalled background counts as a failure (headless), or is a window being minimised.
    void setHeadless(bool headless) { _headless = headless; }

private:
    void tickWhileWaiting();

    std::function<bool()> _frame;
    double _step;
    uint64_t _frames = 0;
    bool _headless = true;
};

}  // namespace play
