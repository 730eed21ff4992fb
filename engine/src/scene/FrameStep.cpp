#include "engine/FrameStep.h"

#include "engine/Director.h"

namespace eng {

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
