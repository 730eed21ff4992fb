// The sparkle burst of a right drop, a right choice or a celebration: a particle system with the
// game's own defaults (additive, gravity-free, golden-red, "fire.png"), tuned by each caller.
#pragma once

#include "engine/ParticleSystem.h"

class SuccessParticles : public eng::ParticleSystem {
public:
    // A system of `n` particles with the defaults, emitting n a second until its duration ends; empty
    // when it cannot be made.
    static eng::RefPtr<SuccessParticles> createWithTotalParticles(int n);
    bool initWithTotalParticles(int n) override;
    // The sparkle of a right drop: `n` silvery particles growing from 0.66 to 1 times `size` (start
    // variance 0.25 size), flying at `speed` for `duration` seconds, removed once they have died.
    static eng::RefPtr<SuccessParticles> createBurst(int n, float size, float speed, float duration);

private:
    SuccessParticles() = default;
};
