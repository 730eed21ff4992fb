// The sound backend on Android: OpenSL ES audio players that stream the packed .ogg and .mp3 files
// from their asset descriptors, so the platform's own decoders do the decoding (no decoder of ours
// in the app). One player for the song, one per sounding effect; pitch is the player's playback
// rate (which resamples), pan its stereo position, gain its volume level.
#pragma once

#include <android/asset_manager.h>

#include <memory>
#include <string>

#include "PlatformSound.h"

namespace eng::android {

// A backend over the asset manager; nullptr (logged) when OpenSL ES cannot start.
// `assetRoot` is the resource root the sound player's full paths begin with.
std::unique_ptr<PlatformSound> createOpenSlSound(AAssetManager* manager, const std::string& assetRoot);

}  // namespace eng::android
