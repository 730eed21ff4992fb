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
