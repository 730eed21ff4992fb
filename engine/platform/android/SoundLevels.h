// How the sound player's values map onto OpenSL ES on Android: gain to millibels, pitch to a
// playback rate in per mille (the range Android's players accept), pan to a stereo position.
// Plain arithmetic, so the desktop tests check it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace eng::android {

// OpenSL's "silent" level (SL_MILLIBEL_MIN).
inline constexpr int16_t kSilentMillibel = -32768;
// The rates Android's audio players take, per mille.
inline constexpr int kMinRatePermille = 500;
inline constexpr int kMaxRatePermille = 2000;

// A gain of 0..1 as millibels (0 at full volume, silent at 0 and below).
inline int16_t gainToMillibel(float gain) {
    if (!(gain > 0.0001f)) {  // also NaN
        return kSilentMillibel;
    }
    const float mb = 2000.f * std::log10(std::min(gain, 1.f));
    return static_cast<int16_t>(std::lround(std::max(mb, -9600.f)));
}

// A pitch (1 = as recorded) as a playback rate, clamped to what the players take.
inline int pitchToRatePermille(float pitch) {
    if (!(pitch > 0.f)) {
        return 1000;
    }
    return std::clamp(static_cast<int>(std::lround(pitch * 1000.f)), kMinRatePermille, kMaxRatePermille);
}

// A pan of -1 (left) .. 1 (right) as a stereo position, -1000 .. 1000.
inline int16_t panToPermille(float pan) {
    if (!(pan == pan)) {
        return 0;
    }
    return static_cast<int16_t>(std::lround(std::clamp(pan, -1.f, 1.f) * 1000.f));
}

}  // namespace eng::android
