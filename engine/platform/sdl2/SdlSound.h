// The real sound backend on SDL_mixer: music from mp3 and ogg on SDL_mixer's music channel, effects
// from ogg and wav on mixing channels, with pan, gain, and pitch by resampling. It opens the audio
// device itself (SDL's audio subsystem) and closes it when destroyed. Runs under
// SDL_AUDIODRIVER=dummy in CI.
#pragma once

#include <memory>

#include "engine/platform/PlatformSound.h"

namespace eng {

// A backend on the default audio device, or nullptr (and a log line with SDL's reason) when no
// device can be opened; the caller then keeps the recording backend.
std::unique_ptr<PlatformSound> createSdlSound();

}  // namespace eng
