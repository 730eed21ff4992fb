// Whole frames of 1/60 s stepped since a test began, so that a test reads and steps to show times.
#pragma once

#include <cmath>

#include "engine/Director.h"

class FrameSteps {
public:
    static constexpr float kFrame = 1.f / 60;

    // Steps `n` frames.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            ++frame;
            eng::Director::getInstance()->tick(kFrame);
        }
    }
    // Steps to the frame nearest `seconds` (nothing when it is already past).
    void stepTo(float seconds) { step(static_cast<int>(std::lround(seconds * 60.f)) - frame); }
    // Seconds stepped so far.
    float now() const { return static_cast<float>(frame) * kFrame; }

    int frame = 0;
};
