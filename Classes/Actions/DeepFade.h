// A fade of a node and its direct children together, so that a picture made of a base with parts
// fixed onto it fades as one. Grandchildren are left alone.
#pragma once

#include <cstdint>

#include "engine/ActionInterval.h"

class DeepFadeTo : public eng::ActionInterval {
public:
    // Fades to `opacity` (0..255) over `duration` seconds.
    static eng::RefPtr<DeepFadeTo> create(float duration, uint8_t opacity);

    // A new fade with the same duration and opacity.
    eng::RefPtr<eng::Action> clone() const override;
    // Cannot be undone: logs an assertion line and gives no action.
    eng::RefPtr<eng::Action> reverse() const override;
    void startWithTarget(eng::Node* target) override;
    // The node and each direct child get from + (to - from) t, truncated.
    void update(float t) override;

    uint8_t getToOpacity() const { return _toOpacity; }

private:
    DeepFadeTo() = default;
    uint8_t _toOpacity = 0;
    uint8_t _fromOpacity = 0;
};
