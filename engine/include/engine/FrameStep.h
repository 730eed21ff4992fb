// One engine frame, the same in every loop that runs the game (a desktop window, a headless run, the
// Android frame loop, the browser page, the autoplay through the program's loop): the touches queued
// since the last frame are dispatched, the game ticks by the step, and the frame is drawn and shown
// when the draw rule says so. The loop only decides the step and how it waits between frames.
#pragma once

#include <functional>

namespace eng {

// Which frames are drawn.
enum class FrameDraw {
    WhenChanged,  // only when the scene moved or a redraw was asked for: a still scene keeps its picture
    Never,        // none (headless: pictures are taken for screenshots only; a page drawing seldom)
};

struct FrameStep {
    float dt = 0.f;  // seconds to tick: the fixed step, or the real time since the last frame
    FrameDraw draw = FrameDraw::WhenChanged;
};

// The step of a loop paced by real time (Android, a page at its own pace): the seconds since the
// last frame, at most `maxStep` so that the game does not jump after a stall or a debugger, and 0
// for a frame after time that does not count (the first frame, the background, no surface).
class MeasuredStep {
public:
    explicit MeasuredStep(double maxStep) : _maxStep(maxStep) {}
    // `now`: seconds on a steady clock. `counted`: whether the time since the last call was play.
    double next(double now, bool counted);

private:
    double _maxStep;
    double _last = 0.0;
    bool _started = false;
};

struct FrameResult {
    bool ticked = false;  // the game runs (it is not in the background) and ticked by the step
    bool drew = false;    // `present` ran
};

// Runs one frame; `present` draws the running scene and shows it. In the background (the director
// stopped) nothing ticks, nothing is drawn and queued touches wait: the result says so, and the loop
// waits its own way (a window sleeps until the next frame, Android until a command comes, a headless
// run goes straight on).
FrameResult runFrame(const FrameStep& step, const std::function<void()>& present);

}  // namespace eng
