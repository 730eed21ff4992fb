// The assets packed in the app (the Resources tree: sd/..., game_config/..., sounds/...), read
// through the Android asset manager. FileUtils reads everything under kAssetRoot through it.
#pragma once

#include <android/asset_manager.h>

#include <memory>
#include <string>

#include "engine/FileUtils.h"

namespace eng::android {

// The resource root the engine sees on Android: full asset paths read "/android_asset/sd/a.png".
inline constexpr const char* kAssetRoot = "/android_asset";

// A reader over `manager` (kept alive by the Java side's global reference, see AndroidHost).
std::shared_ptr<ResourceReader> createAssetReader(AAssetManager* manager);

// An open file descriptor on a packed asset, for players that stream it; fd is -1 when the asset is
// missing or stored compressed (the build stores .ogg and .mp3 uncompressed).
struct AssetFd {
    int fd = -1;
    long long start = 0;
    long long length = 0;
};
AssetFd openAssetFd(AAssetManager* manager, const std::string& relativePath);

}  // namespace eng::android
