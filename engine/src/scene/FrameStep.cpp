#include "engine/FrameStep.h"

#include <algorithm>

#include "engine/Director.h"

namespace eng {

double MeasuredStep::next(double now, bool counted) {
    const double dt = counted && _started ? std::clamp(now - _last, 0.0, _maxStep) : 0.0;
    _last = now;
    _started = true;
    return dt;
}

FrameResult runFrame(const FrameStep& step, const std::function<void()>& present) {
    Director* director = Director::getInstance();
    FrameResult result;
    result.ticked = director->isAnimating();
    if (step.draw == FrameDraw::Never) {
        director->tick(step.dt);
        return result;
    }
    // Asked before the tick: a scene that was still is ticked (its clock and timers go on) but the
    // picture it showed stays.
    if (director->stepFrame(step.dt) && present) {
        present();
        result.drew = true;
    }
    return result;
}

}  // namespace eng
