// How the sound player's values map onto OpenSL ES on Android: gain to millibels, pitch to a
// playback rate in per mille (the range Android's players accept), pan to a stereo position; and the
// decoded effects brought to the one format every effect voice plays (mono, 16 bits, 44.1 kHz),
// and resampled for a pitch. Plain arithmetic, so the desktop tests check it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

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

// The format of every effect voice.
inline constexpr int kVoiceRate = 44100;

// Interleaved 16-bit frames of `channels` channels at `rate` Hz as mono at kVoiceRate: channels
// averaged, then resampled linearly. Empty for a format that makes no sense (no channels, no rate).
inline std::vector<int16_t> toVoiceFormat(const int16_t* samples, size_t frames, int channels, int rate) {
    std::vector<int16_t> out;
    if (!samples || frames == 0 || channels <= 0 || channels > 8 || rate < 1000 || rate > 384000) {
        return out;
    }
    std::vector<int16_t> mono(frames);
    for (size_t f = 0; f < frames; ++f) {
        int sum = 0;
        for (int c = 0; c < channels; ++c) {
            sum += samples[f * static_cast<size_t>(channels) + static_cast<size_t>(c)];
        }
        mono[f] = static_cast<int16_t>(sum / channels);
    }
    if (rate == kVoiceRate) {
        return mono;
    }
    const double step = static_cast<double>(rate) / kVoiceRate;  // source frames per voice frame
    const size_t count =
        static_cast<size_t>(static_cast<uint64_t>(frames) * kVoiceRate / static_cast<uint64_t>(rate));
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const double at = static_cast<double>(i) * step;
        const size_t a = static_cast<size_t>(at);
        const size_t b = std::min(a + 1, frames - 1);
        const double t = at - static_cast<double>(a);
        out.push_back(static_cast<int16_t>(std::lround(mono[a] * (1.0 - t) + mono[b] * t)));
    }
    return out;
}

// `voice` played at `pitch` (1 = as recorded; clamped as pitchToRatePermille does): resampled
// linearly, so a higher pitch is shorter.
inline std::vector<int16_t> repitch(const std::vector<int16_t>& voice, float pitch) {
    const int permille = pitchToRatePermille(pitch);
    const double step = permille / 1000.0;
    std::vector<int16_t> out;
    if (voice.empty()) {
        return out;
    }
    const size_t count =
        static_cast<size_t>(static_cast<uint64_t>(voice.size()) * 1000 / static_cast<uint64_t>(permille));
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const double at = static_cast<double>(i) * step;
        const size_t a = std::min(static_cast<size_t>(at), voice.size() - 1);
        const size_t b = std::min(a + 1, voice.size() - 1);
        const double t = at - static_cast<double>(a);
        out.push_back(static_cast<int16_t>(std::lround(voice[a] * (1.0 - t) + voice[b] * t)));
    }
    return out;
}

}  // namespace eng::android
