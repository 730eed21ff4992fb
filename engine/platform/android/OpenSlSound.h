// The sound backend on Android, on OpenSL ES. Effects are decoded once, when they are preloaded (or
// first played), by the platform's own decoders on the backend's worker thread, into mono 16-bit
// PCM kept in memory; a fixed set of buffer-queue voices, made at start, plays them, so playing an
// effect creates nothing. The song is streamed by an OpenSL player on its asset descriptor, made and
// destroyed on the worker too: no decoder is ever made on the frame thread. Pitch resamples the
// effect's samples, pan is the voice's stereo position, gain its volume level; all of it on the
// media stream, which the volume keys set.
#pragma once

#include <android/asset_manager.h>

#include <memory>
#include <string>

#include "engine/platform/PlatformSound.h"

namespace eng::android {

// A backend over the asset manager; nullptr (logged) when OpenSL ES cannot start.
// `assetRoot` is the resource root the sound player's full paths begin with.
std::unique_ptr<PlatformSound> createOpenSlSound(AAssetManager* manager, const std::string& assetRoot);

}  // namespace eng::android
