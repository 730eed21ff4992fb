// The engine's random source: 32-bit values, as the game's random choices need them (r mod n, r & 1).
// Unseeded it draws from a generator seeded once from the system's entropy, so runs differ; after
// seedRandom(n) the same n replays the same sequence (tests and headless runs). Main thread only.
#pragma once

#include <cstdint>

namespace eng {

// A fresh uniformly distributed unsigned 32-bit value.
uint32_t random32();
// Makes every later value follow from `seed` alone, so a run replays.
void seedRandom(uint32_t seed);
// Returns to the system's randomness (a new entropy seed).
void unseedRandom();
// Whether seedRandom() is in force.
bool isRandomSeeded();
// A float in [0, 1), from one random32() value.
float randomUnit();
// A float in [-1, 1], from one random32() value (the sign-and-size of a variance).
float randomMinus1To1();

}  // namespace eng
