#include "engine/Random.h"

#include <random>

namespace eng {

namespace {

// PCG32 (XSH RR): small, fast, and good enough for games; its whole state is two integers, so a
// seed replays exactly on every platform (std::mt19937 distributions are not portable).
struct Pcg32 {
    uint64_t state = 0;
    uint64_t inc = 1;

    void seed(uint64_t initState, uint64_t sequence) {
        state = 0;
        inc = (sequence << 1u) | 1u;
        next();
        state += initState;
        next();
    }
    uint32_t next() {
        uint64_t old = state;
        state = old * 6364136223846793005ULL + inc;
        auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
        auto rot = static_cast<uint32_t>(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
    }
};

struct RandomState {
    Pcg32 gen;
    bool seeded = false;
    bool initialised = false;
};

RandomState& state() {
    static RandomState s;
    return s;
}

void seedFromSystem(RandomState& s) {
    std::random_device device;
    uint64_t a = (static_cast<uint64_t>(device()) << 32) | device();
    uint64_t b = (static_cast<uint64_t>(device()) << 32) | device();
    s.gen.seed(a, b);
    s.seeded = false;
    s.initialised = true;
}

}  // namespace

uint32_t random32() {
    RandomState& s = state();
    if (!s.initialised) {
        seedFromSystem(s);
    }
    return s.gen.next();
}

void seedRandom(uint32_t seed) {
    RandomState& s = state();
    s.gen.seed(seed, 0x5eedULL);
    s.seeded = true;
    s.initialised = true;
}

void unseedRandom() {
    seedFromSystem(state());
}

bool isRandomSeeded() {
    return state().seeded;
}

float randomUnit() {
    // 24 bits fill a float's mantissa exactly, so the result never rounds up to 1.
    return static_cast<float>(random32() >> 8) * (1.f / 16777216.f);
}

float randomMinus1To1() {
    return static_cast<float>(random32() >> 8) * (2.f / 16777215.f) - 1.f;
}

}  // namespace eng
