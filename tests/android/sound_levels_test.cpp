// The sound player's values as OpenSL ES takes them on the device.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SoundLevels.h"

using namespace eng::android;

// Runs tables of gain, pitch and pan through their conversions to integers, with values inside the
// range, past its ends and NaN.
TEST(SoundLevels, GainPitchAndPanMapOntoWhatThePlayersTake) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Gain {
        float gain;
        int millibel;
    };
    // A gain becomes 2000 * log10(gain) millibels: 0.5 gives -602.06, so -602. Gains above 1 stay
    // at 0; zero, negative and NaN gains have no usable logarithm and give kSilentMillibel.
    for (const Gain& g :
         {Gain{1.f, 0}, Gain{2.f, 0}, Gain{0.5f, -602}, Gain{0.1f, -2000}, Gain{0.f, kSilentMillibel},
          Gain{-1.f, kSilentMillibel}, Gain{nan, kSilentMillibel}, Gain{0.001f, -6000}}) {
        SCOPED_TRACE(g.gain);
        EXPECT_EQ(gainToMillibel(g.gain), g.millibel);
    }
    struct Pitch {
        float pitch;
        int permille;
    };
    // Zero and NaN fall back to the normal rate of 1000, while a small positive pitch such as 0.1
    // is clamped to kMinRatePermille.
    for (const Pitch& p : {Pitch{1.f, 1000}, Pitch{1.25f, 1250}, Pitch{0.1f, kMinRatePermille},
                           Pitch{9.f, kMaxRatePermille}, Pitch{0.f, 1000}, Pitch{nan, 1000}}) {
        SCOPED_TRACE(p.pitch);
        EXPECT_EQ(pitchToRatePermille(p.pitch), p.permille);
    }
    struct Pan {
        float pan;
        int permille;
    };
    for (const Pan& p : {Pan{0.f, 0}, Pan{-1.f, -1000}, Pan{0.5f, 500}, Pan{3.f, 1000}, Pan{nan, 0}}) {
        SCOPED_TRACE(p.pan);
        EXPECT_EQ(panToPermille(p.pan), p.permille);
    }
}

// Whatever the platform's decoder hands back becomes mono 44.1 kHz once, at preload.
TEST(SoundLevels, DecodedEffectsBecomeTheVoicesFormat) {
    const std::vector<int16_t> stereo = {100, 300, -200, -400, 1000, 1000, 0, 0};  // 4 frames
    EXPECT_EQ(toVoiceFormat(stereo.data(), 4, 2, kVoiceRate), (std::vector<int16_t>{200, -300, 1000, 0}));
    // 22.05 kHz doubles: every other sample is halfway between its neighbours.
    const std::vector<int16_t> low = {0, 1000, 2000};
    const std::vector<int16_t> up = toVoiceFormat(low.data(), 3, 1, 22050);
    ASSERT_EQ(up.size(), 6u);
    EXPECT_EQ(up[1], 500);
    EXPECT_EQ(up[4], 2000);
    // 48 kHz, one second: one second at 44.1 kHz.
    const std::vector<int16_t> second(48000, 7);
    EXPECT_EQ(toVoiceFormat(second.data(), second.size(), 1, 48000).size(), 44100u);
    // Formats that make no sense give nothing rather than garbage.
    EXPECT_TRUE(toVoiceFormat(stereo.data(), 4, 0, kVoiceRate).empty());
    EXPECT_TRUE(toVoiceFormat(stereo.data(), 4, 2, 0).empty());
    EXPECT_TRUE(toVoiceFormat(nullptr, 4, 2, kVoiceRate).empty());
    EXPECT_TRUE(toVoiceFormat(stereo.data(), 0, 2, kVoiceRate).empty());
    // A full-scale sum of channels does not wrap around.
    const std::vector<int16_t> loud = {32767, 32767, -32768, -32768};
    EXPECT_EQ(toVoiceFormat(loud.data(), 2, 2, kVoiceRate), (std::vector<int16_t>{32767, -32768}));
}

TEST(SoundLevels, APitchResamplesTheVoice) {
    std::vector<int16_t> ramp(1000);
    for (size_t i = 0; i < ramp.size(); ++i) {
        ramp[i] = static_cast<int16_t>(i);
    }
    EXPECT_EQ(repitch(ramp, 1.f), ramp);
    const std::vector<int16_t> higher = repitch(ramp, 2.f);
    ASSERT_EQ(higher.size(), 500u);
    EXPECT_EQ(higher[10], 20);
    EXPECT_EQ(repitch(ramp, 0.5f).size(), 2000u);
    EXPECT_EQ(repitch(ramp, 10.f).size(), 500u);  // clamped as the players' rates are
    EXPECT_EQ(repitch(ramp, std::numeric_limits<float>::quiet_NaN()), ramp);
    EXPECT_TRUE(repitch({}, 1.5f).empty());
}
