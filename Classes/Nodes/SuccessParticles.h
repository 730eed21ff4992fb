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

private:
    SuccessParticles() = default;
};
